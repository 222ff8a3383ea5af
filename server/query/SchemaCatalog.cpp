#include "server/query/SchemaCatalog.h"

#include "server/query/ReadOnlyConnection.h"

#include <algorithm>
#include <cctype>

namespace travo::query {

namespace {

bool isPlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '$' || c == '#';
    });
}

std::string toUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Restores the query phase however the lookup ends.
class CatalogPhase {
public:
    explicit CatalogPhase(ReadOnlyConnection& connection) : connection_(connection)
    {
        connection_.setPhase(ReadOnlyConnection::Phase::Catalog);
    }
    ~CatalogPhase() { connection_.setPhase(ReadOnlyConnection::Phase::Query); }

private:
    ReadOnlyConnection& connection_;
};

} // namespace

std::optional<std::vector<std::string>> SchemaCatalog::columns(
    const std::string& upperTableName) const
{
    // Only plain identifiers reach the pragma; anything else is no table of ours.
    if (!isPlainName(upperTableName))
        return std::nullopt;
    CatalogPhase phase(connection_);
    db::Statement info(connection_.connection(), "PRAGMA table_info(\"" + upperTableName + "\")");
    std::vector<std::string> names;
    while (info.step())
        names.push_back(toUpper(info.text(1)));
    if (names.empty())
        return std::nullopt;
    return names;
}

} // namespace travo::query
