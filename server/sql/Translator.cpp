#include "server/sql/Translator.h"

#include "server/sql/CountStatement.h"
#include "server/sql/Parser.h"
#include "server/sql/QueryRewriter.h"
#include "server/sql/SqliteGenerator.h"

namespace travo::sql {

SqlError::SqlError(std::size_t position, const std::string& message)
    : std::runtime_error(message), position_(position)
{
}

std::size_t SqlError::position() const { return position_; }

Translation translateToSqlite(std::string_view oracleSql, const Catalog& catalog)
{
    Parser parser(oracleSql);
    std::unique_ptr<Select> select = parser.parseStatement();
    QueryRewriter(oracleSql, catalog).rewrite(*select);
    Translation translation;
    translation.sql = SqliteGenerator().generate(*select);
    translation.columnLabels.reserve(select->items.size());
    for (const SelectItem& item : select->items)
        translation.columnLabels.push_back(item.label);
    reduceToCount(*select, catalog);
    translation.countSql = "SELECT COUNT(*) FROM (" + SqliteGenerator().generate(*select) + ")";
    return translation;
}

} // namespace travo::sql
