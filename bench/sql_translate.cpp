// Translation time of typical statements; the goal is well under 100 µs each.

#include "server/sql/Translator.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Answers the translator's column questions from a map filled once, so the measured time holds no
// database reads. It knows just the four tables that the two statements below use; a new statement
// over another table needs its columns added here.
class BenchCatalog : public travo::sql::Catalog {
public:
    BenchCatalog()
    {
        // Keys are upper case and the lookup is exact, so a request for "bas_org" would find
        // nothing.
        tables_["BAS_ORG"] = {
            "ORG_ID",      "ORG_CODE", "ORG_NAME",    "ORG_ABBR",  "ORG_NAME_PY", "ORG_NAME_WB",
            "ORG_TYPE",    "ORG_KIND", "ORG_ADDRESS", "REGION_ID", "LINK_MAN",    "LINK_PHONE",
            "ENABLE_FLAG", "REMARK",   "CREATE_DATE", "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"};
        tables_["UNI_ORG"] = {"UNION_ID",  "ORG_ID",      "ORG_TYPE_ID", "REMARK",
                              "LAST_USER", "LAST_UPDATE", "LAST_OPERATE"};
        tables_["BAS_PRODUCT"] = {
            "PRODUCT_ID",      "PRODUCT_SERIAL", "PRODUCT_NAME",    "PRODUCT_NAME_PY",
            "PRODUCT_NAME_WB", "TRADE_NAME",     "TRADE_NAME_PY",   "TRADE_NAME_WB",
            "DOSE_NAME",       "FULL_SPEC",      "WRAP_NAME",       "UNIT_NAME",
            "FACTORY_NAME",    "FACTORY_ABBR",   "FACTORY_NAME_PY", "PRODUCT_LEVEL",
            "PRODUCT_CLASS",   "ENABLE_FLAG",    "LAST_OPERATE"};
        tables_["UNI_PRODUCT"] = {"UNION_ID", "PRODUCT_ID", "LAST_USER", "LAST_UPDATE",
                                  "LAST_OPERATE"};
    }

    // A table that is not in the map gives nullopt, which is distinct from a known table with an
    // empty list. A hit returns a copy, so the caller cannot alter the map.
    std::optional<std::vector<std::string>> columns(const std::string& table) const override
    {
        // find() rather than operator[], which would insert a missing table and cannot be called
        // in a const method.
        auto found = tables_.find(table);
        if (found == tables_.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, std::vector<std::string>> tables_;
};

// Packs several Oracle forms into one statement: NVL, VARCHAR2, an outer join marked (+),
// mixed-case names and a doubled quote inside a literal, which stands for one quote character.
const char* const memberCandidates =
    " SELECT '0' AS SELECTED,    '0' AS BUYER_FLAG,    '0' AS SALER_FLAG,    '0' AS SENDER_FLAG,"
    "    '0' AS ADMIN_FLAG,    CAST('' AS CHAR(10)) AS ORG_TYPE_ID,    CAST(' ' AS VARCHAR2(100))"
    " AS REMARK,    A.org_id, a.org_name   FROM BAS_ORG A,     (      SELECT ORG_ID FROM UNI_ORG"
    "      WHERE NVL(LAST_OPERATE, '0') <> 'D'        AND Union_ID='U0001'    ) B "
    " WHERE A.ENABLE_FLAG= '1'    AND B.ORG_ID IS NULL    AND A.ORG_ID=B.ORG_ID(+)  and "
    "((UPPER(A.ORG_CODE) like '%O''BRIEN%') or (UPPER(A.ORG_NAME) like '%O''BRIEN%') or "
    "(UPPER(A.ORG_ABBR) like '%O''BRIEN%') or (UPPER(A.ORG_NAME_PY) like '%O''BRIEN%') or "
    "(UPPER(A.ORG_NAME_WB) like '%O''BRIEN%')) and A.ORG_TYPE= '4' ORDER BY A.ORG_NAME ";

// The alias A means UNI_PRODUCT inside the subquery and BAS_PRODUCT outside, so names must be
// resolved per scope. A.* also depends on the outer meaning.
const char* const productsNotMaintained =
    " SELECT '0' AS SELECTED,A.* FROM BAS_PRODUCT A,    ( SELECT A.PRODUCT_ID        FROM "
    "UNI_PRODUCT A        WHERE A.UNION_ID='U0001'         AND nvl(A.LAST_OPERATE,'null') <> "
    "'D'        ) B  WHERE NVL(A.LAST_OPERATE,'NULL')<>'D'    AND A.PRODUCT_ID=B.PRODUCT_ID(+)"
    "    AND A.ENABLE_FLAG='1'    AND B.PRODUCT_ID IS  NULL  AND ((UPPER(A.PRODUCT_SERIAL) like "
    "'%AMXL%') or (UPPER(A.PRODUCT_NAME) like '%AMXL%') or (UPPER(A.PRODUCT_NAME_PY) like "
    "'%AMXL%') or (UPPER(A.PRODUCT_NAME_WB) like '%AMXL%') or (UPPER(A.TRADE_NAME) like "
    "'%AMXL%') or (UPPER(A.TRADE_NAME_PY) like '%AMXL%') or (UPPER(A.TRADE_NAME_WB) like "
    "'%AMXL%'))";

// Builds the catalog once, so filling its map is not part of the measurement.
void translate(benchmark::State& state, const char* sql)
{
    BenchCatalog catalog;
    for (auto _ : state) {
        // The result is created and destroyed in each iteration, so freeing it is timed too.
        travo::sql::Translation t = travo::sql::translateToSqlite(sql, catalog);
        // Passing the text's address on keeps the compiler from discarding the translation as
        // unused.
        benchmark::DoNotOptimize(t.sql.data());
    }
}

void BM_TranslateMemberCandidates(benchmark::State& state) { translate(state, memberCandidates); }

void BM_TranslateProductsNotMaintained(benchmark::State& state)
{
    translate(state, productsNotMaintained);
}

} // namespace

BENCHMARK(BM_TranslateMemberCandidates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateProductsNotMaintained)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
