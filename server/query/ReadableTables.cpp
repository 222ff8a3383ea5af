#include "server/query/ReadableTables.h"

#include "server/db/Schema.h"

#include <regex>
#include <set>

namespace travo::query {

namespace {

// The schema's steps are the one list of the platform's tables.
std::set<std::string> platformTables()
{
    std::set<std::string> names;
    const std::regex create(R"(CREATE TABLE ([A-Z_0-9]+))");
    for (const db::Migration& step : db::schemaMigrations()) {
        for (std::sregex_iterator it(step.sql.begin(), step.sql.end(), create), end; it != end;
             ++it)
            names.insert((*it)[1]);
    }
    names.erase("SYS_ACCOUNT"); // password hashes are no one's to read
    return names;
}

} // namespace

bool isReadableTable(const std::string& upperTableName)
{
    static const std::set<std::string> readable = platformTables();
    return readable.count(upperTableName) > 0;
}

} // namespace travo::query
