#pragma once

#include <string>
#include <vector>

namespace travo::db {

// One administrative region of China as shipped in server/data/regions.tsv.
struct RegionRecord {
    std::string code;
    std::string parentCode; // "-1" for a province
    std::string name;
    std::string fullName; // province + city + district
    int level = 0; // 1 province, 2 city, 3 district
};

// The folder of shipped data files: share/travo of the installed program's prefix, else the
// source tree's.
std::string serverDataDir();

// Reads regions.tsv; throws std::runtime_error when it is missing or damaged.
std::vector<RegionRecord> loadRegions(const std::string& path = serverDataDir() + "/regions.tsv");

} // namespace travo::db
