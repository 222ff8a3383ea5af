/*
 * Posts lists of settings to stockOrgManager and compares the answer codes and the rows left in
 * STK_ORG_SET. In the table-driven test kStored supplies the starting rows, settingRow builds the
 * posted ones and kSettings reads the result back as one text. The second test posts a single row
 * and looks at which name ends up in the row and which in the change log.
 */
#include "PostCases.h"

#include <gtest/gtest.h>

namespace travo::test {
namespace {

const std::string kClass = "com.business.stock.StockManager";

// The order is operate, then showQty, while kStored and kSettings put SHOW_QTY first. All four are
// strings, so swapped arguments still compile.
ParamRow settingRow(const std::string& owner, const std::string& viewer, const std::string& operate,
                    const std::string& showQty)
{
    return {{"OWNER_ORGID", owner},    {"LAST_OPERATE", operate}, {"ORG_ID", viewer},
            {"LAST_USER", "第一医院"}, {"SHOW_QTY", showQty},     {"LOG_USER_ID", "U1"}};
}

const std::string kSettings =
    listSql("ORG_ID || SHOW_QTY || LAST_OPERATE", "STK_ORG_SET", "ORG_ID");
// O1 starts live and O3 soft-deleted, so posting O3 revives a row, whereas O4 has none and is
// created.
const char* const kStored = "INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_OPERATE)"
                            " VALUES ('O2', 'O1', '0', '1'), ('O2', 'O3', '1', 'D')";

TEST(StockManager, SettingsAreCreatedRevivedAndDeletedAllOrNothing)
{
    // An accepted list answers one code per row, a refused one a single "0". With O2 as both owner
    // and viewer in the second row, the valid change to O1 must vanish too: the text stays "O101",
    // not "O111".
    runCases(kClass, {
                         {"create, revive and update",
                          "stockOrgManager",
                          {settingRow("O2", "O1", "1", "1"), settingRow("O2", "O3", "1", "0"),
                           settingRow("O2", "O4", "1", "1")},
                          {"1", "1", "1"},
                          kSettings,
                          "O111,O301,O411",
                          kStored},
                         {"delete a live setting",
                          "stockOrgManager",
                          {settingRow("O2", "O1", "D", "0")},
                          {"1"},
                          kSettings,
                          "O10D,O31D",
                          kStored},
                         {"owner and viewer are the same",
                          "stockOrgManager",
                          {settingRow("O2", "O1", "1", "1"), settingRow("O2", "O2", "1", "1")},
                          {"0"},
                          kSettings,
                          "O101,O31D",
                          kStored},
                         {"delete a deleted setting",
                          "stockOrgManager",
                          {settingRow("O2", "O3", "D", "1")},
                          {"0"},
                          kSettings,
                          "O101,O31D",
                          kStored},
                         {"SHOW_QTY is a flag",
                          "stockOrgManager",
                          {settingRow("O2", "O4", "1", "2")},
                          {"0"},
                          kSettings,
                          "O101,O31D",
                          kStored},
                     });
}

TEST(StockManager, RowKeepsTheOrganisationNamePostedAsLastUserAndTheLogTheOperator)
{
    BusinessTestServer server;
    server.post(kClass, "stockOrgManager", {settingRow("O2", "O1", "1", "1")});
    EXPECT_EQ(server.text("SELECT LAST_USER FROM STK_ORG_SET WHERE OWNER_ORGID = 'O2'"),
              "第一医院");
    // LAST_USER was posted as the organisation's name, yet the log expects a person's name, so the
    // log entry must not be filled from LAST_USER.
    EXPECT_EQ(server.changeLog("STK_ORG_SET", "O2"), (std::vector<LogRow>{{"O1", "张三", "1"}}));
}

} // namespace
} // namespace travo::test
