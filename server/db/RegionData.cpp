/*
 * Locates the folder of shipped data and parses the tab-separated region table in it into records.
 * The folder search depends on where the running executable lies, with a path fixed at build time
 * as the fallback. The loader skips the header and blank lines, and throws rather than return a
 * partial or empty list.
 */
#include "server/db/RegionData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace travo::db {

// An installed program finds share/travo under its prefix: travo-server lives in bin/, the
// host beside its library in lib/travo/. A program in the build tree reads the source tree's.
std::string serverDataDir()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const char* relative : {"../share/travo", "../../share/travo"}) {
            const fs::path folder = (program.parent_path() / relative).lexically_normal();
            // Requiring the region file itself passes over an unrelated share/travo folder. For
            // /opt/t/bin/travo-server the first candidate is /opt/t/share/travo.
            if (fs::is_regular_file(folder / "regions.tsv", error))
                return folder.string();
        }
    }
    return TRAVO_SERVER_DATA_DIR;
}

namespace {

// Empty fields between tabs are kept, but one after a final tab is not: "a\t\tb" gives three
// fields, "a\tb\t" two.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

} // namespace

std::vector<RegionRecord> loadRegions(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the region data file " + path);
    std::vector<RegionRecord> regions;
    std::string line;
    std::getline(file, line); // header
    int lineNumber = 1;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (line.empty())
            continue;
        auto fields = splitTabs(line);
        if (fields.size() != 5)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber)
                                     + ": expected 5 fields");
        regions.push_back({fields[0], fields[1], fields[2], fields[3], std::stoi(fields[4])});
    }
    if (regions.empty())
        throw std::runtime_error("the region data file " + path + " holds no regions");
    return regions;
}

} // namespace travo::db
