/*
 * Offers the SQLite schema through the translator's Catalog interface, asking the database anew at
 * each lookup instead of keeping results.
 */
#pragma once

#include "server/sql/Translator.h"

namespace travo::query {

class ReadOnlyConnection;

// The translator's view of the schema, read from the database with PRAGMA table_info.
class SchemaCatalog : public sql::Catalog {
public:
    explicit SchemaCatalog(ReadOnlyConnection& connection) : connection_(connection) { }

    std::optional<std::vector<std::string>> columns(
        const std::string& upperTableName) const override;
    std::vector<std::vector<std::string>> uniqueKeys(
        const std::string& upperTableName) const override;
    std::vector<sql::ForeignKey> foreignKeys(const std::string& upperTableName) const override;
    bool leadsIndex(const std::string& upperTableName,
                    const std::string& upperColumnName) const override;
    std::optional<sql::ColumnDeclaration> columnDeclaration(
        const std::string& upperTableName, const std::string& upperColumnName) const override;

private:
    ReadOnlyConnection& connection_;
};

} // namespace travo::query
