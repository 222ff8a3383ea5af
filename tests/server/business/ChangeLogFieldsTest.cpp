/*
 * Posts business requests to a test server and compares the rows each one adds to SYS_UPDATE_LOG
 * and SYS_UPDATE_LOG_FIELD with a compact text form. Most cases go through runSteps, which notes
 * the highest log id, posts, checks the result codes and renders the newer rows through
 * loggedSince. Steps in one list share the server's database, so the old values of a later step
 * are what an earlier one stored, and reordering steps changes the expected text. The last test
 * opens a database file directly, without a server, to check that a recording lets its connection
 * close.
 */
#include "PostCases.h"

#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/FieldChanges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace travo::test {
namespace {

// One post and the change log it must leave: per new log row "KEY1[/KEY2] kind:" and its
// fields "NAME:old>new" (NULL as "-"), rows joined with " | "; today's times read "<now>".
struct Step {
    std::string className;
    std::string method;
    business::ParamRows rows;
    // Can be shorter than rows: the refused stock post sends two rows and expects the single code
    // "0".
    std::vector<std::string> codes;
    // Empty means that no log row may appear at all; a logged row without field changes still
    // reads "G1 2:".
    std::string logged;
};

// Renders only rows with an id above lastLogId, so the caller must read that id before it posts.
// The ordering sits in subqueries because group_concat joins rows as they arrive: fields by
// FIELD_NO within a log row, log rows by LOG_ID.
std::string loggedSince(BusinessTestServer& server, std::int64_t lastLogId)
{
    // In SQL, joining NULL with || makes the whole text NULL, so each nullable part has its own
    // COALESCE. Without the one around '/' || KEY_ID2, every row with a single key would vanish
    // from the result. The one around the field list keeps a row that has no fields.
    std::string text = server
                           .text("SELECT COALESCE(group_concat(ENTRY, ' | '), '') FROM (SELECT"
                                 " l.KEY_ID1 || COALESCE('/' || l.KEY_ID2, '') || ' '"
                                 " || l.OPTION_TYPE || ':' || COALESCE((SELECT group_concat(F, ',')"
                                 " FROM (SELECT f.FIELD_NAME || ':' || COALESCE(f.OLD_VALUE, '-')"
                                 " || '>' || COALESCE(f.NEW_VALUE, '-') AS F FROM"
                                 " SYS_UPDATE_LOG_FIELD f WHERE f.LOG_ID = l.LOG_ID ORDER BY"
                                 " f.FIELD_NO) AS fields), '') AS ENTRY FROM SYS_UPDATE_LOG l WHERE"
                                 " l.LOG_ID > "
                                 + std::to_string(lastLogId) + " ORDER BY l.LOG_ID) AS entries")
                           .value_or("");
    // The first ten characters are the date. Only times of that day are replaced, so stored dates
    // of other days, such as the START_DATE of a notice, stay literal in the expected text.
    const std::string today = db::currentDateTime().substr(0, 10);
    return std::regex_replace(text, std::regex(today + " \\d\\d:\\d\\d:\\d\\d"), "<now>");
}

// 0 for an empty log, which makes loggedSince render every row that follows.
std::int64_t lastLogId(BusinessTestServer& server)
{
    return server.count("SELECT COALESCE(MAX(LOG_ID), 0) FROM SYS_UPDATE_LOG");
}

// Reads the last id anew for every step, so that each step is compared with its own log rows only.
// The checks are EXPECTs: a failed step does not stop the later ones, which may then fail too
// because they build on its data. The trace names the class and method in the failure message.
void runSteps(BusinessTestServer& server, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.className + "." + step.method);
        std::int64_t before = lastLogId(server);
        PostAnswer answer = server.post(step.className, step.method, step.rows);
        EXPECT_EQ(answer.codes(), step.codes) << answer.error;
        EXPECT_EQ(loggedSince(server, before), step.logged);
    }
}

const std::string kUnion = "com.business.admin.UniUnion";

// With an id the row updates that union; with an empty id the server creates one and returns its
// id as UNION_ID. Type and region are fixed here, which is why the first post to G1 also logs both
// as changed from NULL.
ParamRow unionRow(const std::string& id, const std::string& code, const std::string& name)
{
    return withAudit({{"UNION_ID", id},
                      {"PARENT_ID", ""},
                      {"UNION_CODE", code},
                      {"UNION_NAME", name},
                      {"UNION_TYPE", "3"},
                      {"REGION_ID", "R1"},
                      {"MASTER_ORGID", "O1"},
                      {"REMARK", ""}});
}

// The second step repeats the first one exactly: it is still logged as an update, but with no
// fields. The delete lists unchanged columns as well, such as UNION_CODE:0002>0002, and shows
// ENABLE_FLAG and LAST_OPERATE going from 1 to D.
TEST(ChangeLogFields, GroupsListOnlyWhatChangedAndADeletedGroupItsOldValues)
{
    BusinessTestServer server;
    runSteps(server,
             {
                 {kUnion,
                  "insert_update_UniUnion",
                  {unionRow("G1", "0001", "北京联盟")},
                  {"1"},
                  "G1 2:UNION_NAME:北京采购联盟>北京联盟,UNION_TYPE:->3,REGION_ID:->R1"},
                 {kUnion,
                  "insert_update_UniUnion",
                  {unionRow("G1", "0001", "北京联盟")},
                  {"1"},
                  "G1 2:"},
                 {kUnion,
                  "delete_UniUnion",
                  {withAudit({{"UNION_ID", "G3"}})},
                  {"1"},
                  "G3 5:UNION_ID:G3>G3,UNION_CODE:0002>0002,UNION_NAME:上海采购联盟>上海采购联盟,"
                  "MASTER_ORGID:O1>O1,ENABLE_FLAG:1>D,LAST_OPERATE:1>D"},
             });
    // A new group lists its new values, audit columns left out.
    std::int64_t before = lastLogId(server);
    // Posted through server.post and not runSteps, because the expected text contains the new id,
    // known only from the answer. PARENT_ID and REMARK are posted empty and do not appear among
    // the new values.
    PostAnswer added = server.post(kUnion, "insert_update_UniUnion", {unionRow("", "0003", "新")});
    ASSERT_EQ(added.codes(), std::vector<std::string>{"1"});
    const std::string id = added.value(0, "UNION_ID");
    EXPECT_EQ(loggedSince(server, before),
              id + " 1:UNION_ID:->" + id
                  + ",UNION_CODE:->0003,UNION_NAME:->新,UNION_TYPE:->3,REGION_ID:->R1,"
                    "MASTER_ORGID:->O1,ENABLE_FLAG:->1,LAST_OPERATE:->1");
}

// Reviving is logged as kind 1, like an insert, yet the fields are compared with the deleted row
// that is still stored. So G1/P2 lists just LAST_OPERATE:D>1, while G1/O3 also lists its type,
// stored as T2 and posted as T1.
TEST(ChangeLogFields, RevivedRowsListWhatChangedFromTheirDeletedState)
{
    BusinessTestServer server;
    runSteps(server,
             {
                 {"com.business.admin.Uni_Product",
                  "move_in_Uni_Product",
                  {withAudit({{"UNION_ID", "G1"}, {"PRODUCT_ID", "P2"}})},
                  {"1"},
                  "G1/P2 1:LAST_OPERATE:D>1"},
                 {"com.business.admin.UniUser",
                  "insertUniUser",
                  {withAudit({{"UNION_ID", "G1"}, {"USER_ID", "U2"}})},
                  {"1"},
                  "G1/U2 1:LAST_OPERATE:D>1"},
                 {"com.business.admin.UniUnionOrg",
                  "insert_update_UniUnionOrg",
                  {withAudit({{"UNION_ID", "G1"}, {"ORG_ID", "O3"}, {"ORG_TYPE_ID", "T1"}})},
                  {"1"},
                  "G1/O3 1:ORG_TYPE_ID:T2>T1,LAST_OPERATE:D>1"},
             });
}

// An empty priceId asks for a new price. The organisations and the union are fixed, so only the
// product and the cost tell two rows apart.
ParamRow priceRow(const std::string& priceId, const std::string& product, const std::string& cost)
{
    ParamRow row{{"PRICE_ID", priceId}, {"UNION_ID", "G1"},      {"SALE_ORGID", "O2"},
                 {"SEND_ORGID", "O2"},  {"PRODUCT_ID", product}, {"COST_PRICE", cost},
                 {"LAST_OPERATE", "1"}, {"LAST_USER", "张三"}};
    // The name is built with a literal "PRICE_0", which fits single digits only: slot 9 gives
    // PRICE_09, while 10 would give PRICE_010.
    for (int slot = 1; slot <= 9; ++slot)
        row.emplace_back("PRICE_0" + std::to_string(slot), "");
    return row;
}

// The owner is O2 in every row. Passing O2 as viewer too makes owner and viewer the same, and the
// tests use such a row to get a whole post answered with "0".
ParamRow stockRow(const std::string& viewer, const std::string& operate, const std::string& showQty)
{
    return {{"OWNER_ORGID", "O2"},     {"LAST_OPERATE", operate}, {"ORG_ID", viewer},
            {"LAST_USER", "第一医院"}, {"SHOW_QTY", showQty},     {"LOG_USER_ID", "U1"}};
}

// Contrasts two ways of handling several rows. Prices are decided row by row, so one can be
// refused beside an accepted one; stock settings are stored together or not at all.
TEST(ChangeLogFields, PerRowPostsListAcceptedRowsAndFailedAllOrNothingPostsNothing)
{
    BusinessTestServer server;
    // Seeds O3 as a deleted setting, so that the last step revives it and lists only what differs,
    // while O1 has no row yet and lists all its values.
    server.exec("INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_OPERATE)"
                " VALUES ('O2', 'O3', '1', 'D')");
    std::int64_t before = lastLogId(server);
    // P1 is accepted and P3 refused in the same post. The log must then hold the P1 row alone.
    PostAnswer prices = server.post("com.business.admin.UniPrice", "insertUpdatePrcUniPriceProduct",
                                    {priceRow("", "P1", "12.5"), priceRow("", "P3", "1")});
    ASSERT_EQ(prices.codes(), (std::vector<std::string>{"1", "0"}));
    const std::string priceId = prices.value(0, "PRICE_ID");
    EXPECT_EQ(loggedSince(server, before),
              priceId + " 1:PRICE_ID:->" + priceId
                  + ",UNION_ID:->G1,SALE_ORGID:->O2,SEND_ORGID:->O2,PRODUCT_ID:->P1,"
                    "COST_PRICE:->12.5,LAST_OPERATE:->1");
    // loggedSince sees only fields that belong to a log row. Counting the whole field table before
    // and after the next two steps also catches fields left behind by the unchanged price or the
    // refused stock post.
    const std::int64_t fields = server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG_FIELD");
    runSteps(server, {
                         // 12.50 is the stored 12.5: nothing changed.
                         {"com.business.admin.UniPrice",
                          "insertUpdatePrcUniPriceProduct",
                          {priceRow(priceId, "P1", "12.50")},
                          {"1"},
                          priceId + " 2:"},
                         {"com.business.stock.StockManager",
                          "stockOrgManager",
                          {stockRow("O1", "1", "1"), stockRow("O2", "1", "1")},
                          {"0"},
                          ""},
                     });
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG_FIELD"), fields);
    // The O1 row is the one that was turned down together with O2 above. That it now logs a full
    // set of new values shows that the refused post did not store it.
    runSteps(server, {
                         {"com.business.stock.StockManager",
                          "stockOrgManager",
                          {stockRow("O1", "1", "1"), stockRow("O3", "1", "0")},
                          {"1", "1"},
                          "O2/O1 1:OWNER_ORGID:->O2,ORG_ID:->O1,SHOW_QTY:->1,LAST_OPERATE:->1"
                          " | O2/O3 1:SHOW_QTY:1>0,LAST_OPERATE:D>1"},
                     });
}

// The fields that stay out of the first notice step's expected changes, such as START_DATE and
// AFFICHE_TYPE, repeat what N1 already holds. ENABLE_FLAG is "0" so that the confirmation has a
// change to log, 0>1.
ParamRow noticeRow(const std::string& id, const std::string& title)
{
    return {{"ID", id},
            {"START_DATE", "2026-12-01 00:00:00"},
            {"END_DATE", ""},
            {"AFFICHE_TYPE", "1"},
            {"AFFICHE_TITLE", title},
            {"AFFICHE_CONTENT", "内容"},
            {"UNION_ID", "G1"},
            {"PUBLIC_FLAG", "1"},
            {"SALER_FLAG", "0"},
            {"BUYER_FLAG", "1"},
            {"LAST_USER_ID", "U1"},
            {"LAST_USER", "张三"},
            {"ENABLE_FLAG", "0"}};
}

// The three notice steps form a chain on N1: the title posted first and the check user and date
// set by the confirmation come back as old values when the notice is deleted. That delete is kind
// 6 and its new values are all NULL, unlike the kind 5 delete of a union, which keeps the row's
// values and marks it D.
TEST(ChangeLogFields, OtherBusinessClassesListTheirChangedFields)
{
    BusinessTestServer server;
    const std::string notic = "com.notic.NoticManager";
    // Shows up as a change only through CHECK_USER; LAST_USER is posted with the same name but is
    // not listed in any expected text.
    const std::string audit = "张三";
    runSteps(
        server,
        {
            {notic,
             "insertUpdateNotic",
             {noticeRow("N1", "春节通知")},
             {"1"},
             "N1 2:AFFICHE_TITLE:春节放假通知>春节通知,AFFICHE_CONTENT:->内容,PUBLIC_FLAG:->1,"
             "SALER_FLAG:->0,BUYER_FLAG:->1"},
            {notic,
             "confirmNotic",
             {{{"ID", "N1"},
               {"ENABLE_FLAG", "1"},
               {"CHECK_USER", audit},
               {"LAST_USER", audit},
               {"LAST_USER_ID", "U1"}}},
             {"1"},
             "N1 3:ENABLE_FLAG:0>1,CHECK_USER:->张三,CHECK_DATE:-><now>"},
            {notic,
             "deleteNotic",
             {{{"ID", "N1"}, {"LAST_USER", audit}, {"LAST_USER_ID", "U1"}}},
             {"1"},
             "N1 6:ID:N1>-,AFFICHE_TYPE:1>-,AFFICHE_TITLE:春节通知>-,AFFICHE_CONTENT:内容>-,"
             "UNION_ID:G1>-,START_DATE:2026-12-01 00:00:00>-,PUBLIC_FLAG:1>-,SALER_FLAG:0>-,"
             "BUYER_FLAG:1>-,ENABLE_FLAG:1>-,CHECK_USER:张三>-,CHECK_DATE:<now>>-,"
             "LAST_OPERATE:1>-"},
            {"com.business.rollback.BusDataRollBack",
             "ReceiveRollBack",
             {{{"SEND_ID", "S1"}, {"LAST_USER", audit}, {"LAST_USER_ID", "U1"}}},
             {"1"},
             "S1 2:RECEIVE_QTY:2>-,RECEIVE_FLAG:1>0,RECEIVE_DATE:2026-12-01 10:00:00>-"},
            {"com.business.admin.TraBuyCatalog",
             "insertUpdateBuyCatalog",
             {{{"CATALOG_ID", "C1"},
               {"CATALOG_NAME", "中药库"},
               {"BUY_ORGID", "O1"},
               {"LAST_USER_ID", "U1"},
               {"LAST_USER", audit}}},
             {"1"},
             "C1 2:CATALOG_NAME:西药库>中药库"},
            {"com.business.basedata.OrgAffiliationManager",
             "insertUpdateOrgAffiliation",
             {withAudit({{"ID", ""},
                         {"ORG_ID", "O3"},
                         {"PARENT_ORGID", "O2"},
                         {"TREE_CODE", "00010101"},
                         {"TREE_LEVEL", "3"}})},
             {"1"},
             "O3/1000 1:AFFILIATION_ID:->1000,ORG_ID:->O3,PARENT_ORGID:->O2,TREE_CODE:->00010101,"
             "TREE_LEVEL:->3,ENABLE_FLAG:->1"},
            {"com.business.admin.RuleManager",
             "insertUpdateOrgRule",
             {withAudit({{"ORG_ID", "O1"},
                         {"RULE_CODE", "ORG_SJJGSH"},
                         {"RULE_NAME", "规则"},
                         {"RULE_VALUE", "1"},
                         {"VALUE_TYPE", "B"},
                         {"ENABLE_FLAG", "1"},
                         {"REMARK", ""},
                         {"LAST_OPERATE", "1"}})},
             {"1"},
             "O1/ORG_SJJGSH 1:ORG_ID:->O1,RULE_CODE:->ORG_SJJGSH,RULE_NAME:->规则,RULE_VALUE:->1,"
             "VALUE_TYPE:->B,ENABLE_FLAG:->1,LAST_OPERATE:->1"},
        });
}

// Joins log rows and fields on LOG_ID through the query servlet, the way a client would read them,
// and then checks what remains of the log when field recording is off.
TEST(ChangeLogFields, QueryServletReadsTheFieldsAndRecordingCanBeSwitchedOff)
{
    BusinessTestServer server;
    server.post(kUnion, "insert_update_UniUnion", {unionRow("G1", "0001", "北京联盟")});
    nlohmann::json rows = server.query(
        "SELECT F.FIELD_NAME, F.OLD_VALUE, F.NEW_VALUE FROM SYS_UPDATE_LOG L,"
        " SYS_UPDATE_LOG_FIELD F WHERE L.LOG_ID = F.LOG_ID AND L.TABLE_NAME = 'UNI_UNION'"
        " AND L.KEY_ID1 = 'G1' ORDER BY F.FIELD_NO");
    // Name, type and region differ from the stored G1, hence three. This must be an ASSERT,
    // because the lines below index into rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(cellText(rows[0]["FIELD_NAME"]), "UNION_NAME");
    EXPECT_EQ(cellText(rows[0]["OLD_VALUE"]), "北京采购联盟");
    EXPECT_EQ(cellText(rows[0]["NEW_VALUE"]), "北京联盟");

    // The switch is not tied to this server object, so it is turned on again right after the post;
    // otherwise later tests in the same process would find no fields.
    db::setFieldRecordingEnabled(false);
    std::int64_t before = lastLogId(server);
    server.post(kUnion, "insert_update_UniUnion", {unionRow("G1", "0001", "北京联盟二")});
    db::setFieldRecordingEnabled(true);
    // The name did change in this post. Only the field details are dropped; the log row itself is
    // still written.
    EXPECT_EQ(loggedSince(server, before), "G1 2:");
}

// The refused post has to come first on a fresh server: what the recording sets up during it is
// undone with it, and the next post must still list its three changes. A successful post in front
// would no longer exercise this case.
TEST(ChangeLogFields, AFailedFirstPostTakesItsStagingAlongAndTheNextPostRecordsAgain)
{
    BusinessTestServer server;
    runSteps(server, {
                         {"com.business.stock.StockManager",
                          "stockOrgManager",
                          {stockRow("O1", "1", "1"), stockRow("O2", "1", "1")},
                          {"0"},
                          ""},
                         {kUnion,
                          "insert_update_UniUnion",
                          {unionRow("G1", "0001", "北京联盟")},
                          {"1"},
                          "G1 2:UNION_NAME:北京采购联盟>北京联盟,UNION_TYPE:->3,REGION_ID:->R1"},
                     });
}

// The recording keeps statements on its connection; closing must still end the connection
// completely, which the last one shows by folding the write-ahead log away.
TEST(ChangeLogFields, ARecordingConnectionClosesCompletely)
{
    // The name is fixed, so a file left by an earlier run is removed first; an old G9 row or old
    // field rows would upset the insert or the count.
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "travo-fields-close.db";
    std::filesystem::remove(file);
    {
        // The scopes set the order of the test: the recording ends before the commit, and the
        // statement, the transaction and the connection are destroyed, in that order, at the outer
        // brace. The check for the -wal file is meaningful only after that brace.
        db::Connection connection = db::openWritable(file.string());
        db::Transaction transaction(connection);
        {
            db::FieldRecording recording(connection);
            connection.exec("INSERT INTO UNI_UNION (UNION_ID, UNION_NAME) VALUES ('G9', 'x')");
            // No business method runs here, so the test writes the log row itself, while the
            // recording is still active and after the insert it describes.
            db::writeChangeLog(connection,
                               {"UNI_UNION", "G9", "", "U1", "u", db::ChangeKind::Insert});
        }
        transaction.commit();
        db::Statement fields(connection, "SELECT COUNT(*) FROM SYS_UPDATE_LOG_FIELD");
        ASSERT_TRUE(fields.step());
        // One field for each column the insert names, UNION_ID and UNION_NAME.
        EXPECT_EQ(fields.integer(0), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    std::filesystem::remove(file);
}

} // namespace
} // namespace travo::test
