/*
 * Posts drug stores and their user assignments, then compares the answer codes with what is left
 * in TRA_BUY_CATALOG and TRA_USER_BUY_CATALOG. Most cases rely on rows the test server starts
 * with: drug store C1 at O1, assigned to U1. Drug stores are saved by key and checked by name
 * within their organisation, while a posted assignment list replaces the one before it. The last
 * test follows a newly made key from the answer into the list query and the change log.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.admin.TraBuyCatalog";

// An empty id asks for a new drug store and a filled one renames that row.
ParamRow catalogRow(const std::string& id, const std::string& name, const std::string& org = "O1")
{
    return {{"CATALOG_ID", id},
            {"CATALOG_NAME", name},
            {"BUY_ORGID", org},
            {"LAST_USER_ID", "U1"},
            {"LAST_USER", "张三"}};
}

ParamRow assignRow(const std::string& user, const std::string& relation,
                   const std::string& catalog = "C1")
{
    return {{"USER_ID", user},           {"CATALOG_ID", catalog}, {"BUY_ORGID", "O1"},
            {"RELATION_FLAG", relation}, {"LAST_USER", "张三"},   {"LAST_USER_ID", "U1"}};
}

// Ordering by rowid puts the starting row before an inserted one, so the expected text needs no
// generated key.
const std::string kCatalogs = listSql("CATALOG_NAME || LAST_OPERATE", "TRA_BUY_CATALOG", "rowid");
// Joining NULL with || gives NULL, which group_concat skips, so without COALESCE a row with no
// RELATION_FLAG would drop out of the text. "U2-1" reads as user U2, no flag, live.
const std::string kAssigned = listSql("USER_ID || COALESCE(RELATION_FLAG, '-') || LAST_OPERATE",
                                      "TRA_USER_BUY_CATALOG", "USER_ID");

TEST(TraBuyCatalog, DrugStoresAreNamedOncePerOrganisation)
{
    // A name already in use answers "-1", other refusals "0". The long name has 11 characters, one
    // over the limit. The limit counts characters, not bytes: 西药一库 is accepted although its 4
    // characters take 12 bytes in UTF-8. The delete case reads the assignments instead of the drug
    // stores, to show that U1's row goes to "D" with its drug store.
    runCases(kClass, {
                         {"new drug store",
                          "insertUpdateBuyCatalog",
                          {catalogRow("", "中药库")},
                          {"1"},
                          kCatalogs,
                          "西药库1,中药库1"},
                         {"name of a live drug store of the organisation",
                          "insertUpdateBuyCatalog",
                          {catalogRow("", "西药库")},
                          {"-1"},
                          kCatalogs,
                          "西药库1"},
                         {"the same name at another organisation",
                          "insertUpdateBuyCatalog",
                          {catalogRow("", "西药库", "O2")},
                          {"1"},
                          kCatalogs,
                          "西药库1,西药库1"},
                         {"renaming keeps the key",
                          "insertUpdateBuyCatalog",
                          {catalogRow("C1", "西药一库")},
                          {"1"},
                          kCatalogs,
                          "西药一库1"},
                         {"a name over 10 characters",
                          "insertUpdateBuyCatalog",
                          {catalogRow("", "一二三四五六七八九十一")},
                          {"0"},
                          kCatalogs,
                          "西药库1"},
                         {"deleting ends the user assignments",
                          "deleteBuyCatalog",
                          {catalogRow("C1", "")},
                          {"1"},
                          kAssigned,
                          "U11D"},
                     });
}

TEST(TraBuyCatalog, PostedListBecomesTheWholeAssignment)
{
    // Replacement posts only U2, so U1 is soft-deleted and the text becomes "U11D,U2-1". Each
    // refused list must leave "U111", which also proves that U1's old row was not ended on the
    // way. The case with two drug stores first inserts C2, so that mixing C1 and C2 is what gets
    // refused and not an unknown key. Emptying the list has a method of its own, whose row names
    // the drug store but no user.
    runCases(kClass,
             {
                 {"a disabled user rolls the whole list back",
                  "insertUpdateTraUserBuyCatalog",
                  {assignRow("U2", "0"), assignRow("U3", "")},
                  {"0"},
                  kAssigned,
                  "U111"},
                 {"only enabled users of the organisation",
                  "insertUpdateTraUserBuyCatalog",
                  {assignRow("U2", "1"), assignRow("U6", "1")},
                  {"0"},
                  kAssigned,
                  "U111"},
                 {"replacement",
                  "insertUpdateTraUserBuyCatalog",
                  {assignRow("U2", "")},
                  {"1"},
                  kAssigned,
                  "U11D,U2-1"},
                 {"bad relation flag",
                  "insertUpdateTraUserBuyCatalog",
                  {assignRow("U1", "x")},
                  {"0"},
                  kAssigned,
                  "U111"},
                 {"one post, one drug store",
                  "insertUpdateTraUserBuyCatalog",
                  {assignRow("U1", "1"), assignRow("U2", "1", "C2")},
                  {"0"},
                  kAssigned,
                  "U111",
                  "INSERT INTO TRA_BUY_CATALOG (CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_OPERATE)"
                  " VALUES ('C2', '中药库', 'O1', '1')"},
                 {"empty assignment",
                  "deleteTraUserBuyCatalog",
                  {{{"CATALOG_ID", "C1"}, {"BUY_ORGID", "O1"}, {"LAST_USER", "张三"}}},
                  {"1"},
                  kAssigned,
                  "U11D"},
             });
}

TEST(TraBuyCatalog, NewDrugStoreHandsBackItsKeyAndShowsInTheCatalogList)
{
    BusinessTestServer server;
    auto answer = server.post(kClass, "insertUpdateBuyCatalog", {catalogRow("", "中药库")});
    std::string catalogId = answer.value(0, "CATALOG_ID");
    ASSERT_FALSE(catalogId.empty());
    auto list = server.query(" SELECT CATALOG_ID, CATALOG_NAME, BUY_ORGID, LAST_USER, LAST_UPDATE"
                             "     FROM TRA_BUY_CATALOG  WHERE BUY_ORGID IN ('O1') AND"
                             " LAST_OPERATE <> 'D' ");
    // The two rows are the starting drug store and the new one. Stopping here on another size
    // keeps list[1] from being read out of range.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["CATALOG_ID"], catalogId);
    EXPECT_EQ(list[1]["LAST_USER"], "张三");
    EXPECT_FALSE(list[1]["LAST_UPDATE"].is_null());
    // The first field is the second key of the logged row, empty here because a drug store is
    // logged under CATALOG_ID alone.
    EXPECT_EQ(server.changeLog("TRA_BUY_CATALOG", catalogId),
              (std::vector<LogRow>{{"", "张三", "1"}}));
}

} // namespace
} // namespace travo::test
