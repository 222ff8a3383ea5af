/*
 * Turns the text of an Oracle SELECT into SQLite or PostgreSQL text, with the result's column
 * labels and a statement that counts its rows. One template parses the text into a tree, rewrites
 * the tree against the catalog and prints it with the dialect's generator; the public functions
 * only choose the generator, the IN-list planning and, for PostgreSQL, an extra pass and a name
 * for the counted subquery. The steps share one tree and change it in place, so their order
 * matters.
 */
#include "server/sql/Translator.h"

#include "server/sql/CountStatement.h"
#include "server/sql/Parser.h"
#include "server/sql/PostgresGenerator.h"
#include "server/sql/QueryRewriter.h"
#include "server/sql/SqliteGenerator.h"

namespace travo::sql {

SqlError::SqlError(std::size_t position, const std::string& message)
    : std::runtime_error(message), position_(position)
{
}

std::size_t SqlError::position() const { return position_; }

namespace {

template <typename Generator>
Translation translate(std::string_view oracleSql, const Catalog& catalog, bool paged,
                      InListPlanning planning, void (*adapt)(Select&) = nullptr,
                      const char* countAlias = "")
{
    // Checked before parsing, so an overlong text costs no parse; a text of exactly
    // kMaxStatementBytes still passes.
    if (oracleSql.size() > kMaxStatementBytes)
        throw SqlError(0, "the statement is longer than " + std::to_string(kMaxStatementBytes)
                              + " bytes");
    Parser parser(oracleSql);
    std::unique_ptr<Select> select = parser.parseStatement();
    QueryRewriter rewriter(oracleSql, catalog, planning);
    rewriter.rewrite(*select);
    if (paged) {
        rewriter.makeOrderTotal(*select);
        rewriter.walkOrderIndex(*select);
    }
    if (adapt)
        adapt(*select);
    Translation translation;
    translation.sql = Generator().generate(*select);
    translation.columnLabels.reserve(select->items.size());
    for (const SelectItem& item : select->items)
        translation.columnLabels.push_back(item.label);
    // This cuts the tree down in place, so it has to follow the printing of sql and the reading of
    // the labels, which need the whole tree.
    reduceToCount(*select, catalog);
    translation.countSql =
        "SELECT COUNT(*) FROM (" + Generator().generate(*select) + ")" + countAlias;
    return translation;
}

} // namespace

Translation translateToSqlite(std::string_view oracleSql, const Catalog& catalog, bool paged)
{
    return translate<SqliteGenerator>(oracleSql, catalog, paged, InListPlanning::ByGuess);
}

Translation translateToPostgres(std::string_view oracleSql, const Catalog& catalog, bool paged)
{
    return translate<PostgresGenerator>(oracleSql, catalog, paged, InListPlanning::ByEstimate,
                                        &makeConversionsExplicit,
                                        // PostgreSQL wants every subquery in FROM named.
                                        " AS n");
}

} // namespace travo::sql
