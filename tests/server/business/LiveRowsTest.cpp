// The shared row helpers over the real schema: which rows they touch, what they stamp, what
// they log.
#include "server/business/LiveRows.h"
#include "server/business/Refusal.h"
#include "server/db/Schema.h"

#include <gtest/gtest.h>

namespace travo::business {
namespace {

// Each test gets its own in-memory database, so one test's changes never reach another. The three
// settings of owner O1 cover the row states: LAST_OPERATE '1' and NULL both count as live, 'D' as
// deleted. Tests use 'NONE' for a key without a row.
class LiveRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the inserts, which need the tables it creates.
        db::migrate(connection);
        connection.exec("INSERT INTO STK_ORG_SET (OWNER_ORGID, ORG_ID, SHOW_QTY, LAST_OPERATE)"
                        " VALUES ('O1', 'LIVE', '0', '1'), ('O1', 'NULL', '0', NULL),"
                        " ('O1', 'GONE', '0', 'D');"
                        "INSERT INTO UNI_PRODUCT (UNION_ID, PRODUCT_ID, LAST_OPERATE)"
                        " VALUES ('G1', 'P1', 'D')");
    }

    // The marker keeps a missing row from passing as an empty value.
    std::string text(const std::string& sql)
    {
        return firstText(connection, sql, {}).value_or("<no row>");
    }

    db::Connection connection{":memory:", db::Connection::Mode::ReadWriteCreate};
    // The three values end up in different places: the log takes U7 and the person's name, while
    // LAST_USER in the changed row takes the organisation name.
    const AuditUser user{"U7", "张三", "第一医院"};
    // The flag goes with a table whose LAST_USER_ID is stamped as well; UNI_PRODUCT is passed
    // without it below.
    const LiveTable settings{"STK_ORG_SET", true};
};

TEST_F(LiveRows, StateTellsAbsentDeletedAndLiveRowsApart)
{
    struct Case {
        const char* viewer;
        bool exists;
        bool live;
    };
    for (const Case& c : {Case{"LIVE", true, true}, Case{"NULL", true, true},
                          Case{"GONE", true, false}, Case{"NONE", false, false}}) {
        SCOPED_TRACE(c.viewer);
        RowState state =
            rowState(connection, settings, {{"OWNER_ORGID", "O1"}, {"ORG_ID", c.viewer}});
        EXPECT_EQ(state.exists, c.exists);
        EXPECT_EQ(state.live, c.live);
    }
}

// A delete counts only if it found a live row: a second delete of 'GONE' and one of a missing key
// both return false and write no log row.
TEST_F(LiveRows, SoftDeleteTouchesLiveRowsOnlyAndLogsTheKeysInOrder)
{
    struct Case {
        const char* viewer;
        bool deleted;
        const char* operateAfter;
    };
    for (const Case& c : {Case{"LIVE", true, "D"}, Case{"NULL", true, "D"},
                          Case{"GONE", false, "D"}, Case{"NONE", false, "<no row>"}}) {
        SCOPED_TRACE(c.viewer);
        std::string viewer = std::string("'") + c.viewer + "'";
        // SHOW_QTY is not a key but an extra column written along with the delete; the check after
        // the loop finds it changed from 0 to 1.
        EXPECT_EQ(softDelete(connection, user, settings,
                             {{"OWNER_ORGID", "O1"}, {"ORG_ID", c.viewer}}, {{"SHOW_QTY", "1"}}),
                  c.deleted);
        EXPECT_EQ(text("SELECT LAST_OPERATE FROM STK_ORG_SET WHERE ORG_ID = " + viewer),
                  c.operateAfter);
        EXPECT_EQ(text("SELECT COUNT(*) FROM SYS_UPDATE_LOG WHERE KEY_ID2 = " + viewer),
                  c.deleted ? "1" : "0");
    }
    EXPECT_EQ(text("SELECT SHOW_QTY || LAST_USER || LAST_USER_ID FROM STK_ORG_SET"
                   " WHERE ORG_ID = 'LIVE'"),
              "1第一医院U7");
    // KEY_ID1 and KEY_ID2 follow the order in which the key columns were passed, owner before
    // viewer. The closing 5 is the option type of a soft delete.
    EXPECT_EQ(text("SELECT TABLE_NAME || KEY_ID1 || KEY_ID2 || USER_ID || USER_NAME || OPTION_TYPE"
                   " FROM SYS_UPDATE_LOG WHERE KEY_ID2 = 'LIVE'"),
              "STK_ORG_SETO1LIVEU7张三5");
}

TEST_F(LiveRows, ReviveOrInsertWritesTheColumnsAndStampsOnlyWhatTheTableHas)
{
    // Covers the two paths in turn: 'GONE' exists as deleted and is brought back, 'NEW' has no row
    // and is inserted.
    reviveOrInsert(connection, user, settings, {{"OWNER_ORGID", "O1"}, {"ORG_ID", "GONE"}},
                   {{"SHOW_QTY", "1"}});
    reviveOrInsert(connection, user, settings, {{"OWNER_ORGID", "O1"}, {"ORG_ID", "NEW"}},
                   {{"SHOW_QTY", ""}});
    reviveOrInsert(connection, user, {"UNI_PRODUCT"}, {{"UNION_ID", "G1"}, {"PRODUCT_ID", "P1"}});
    // Each entry is SHOW_QTY, LAST_OPERATE and LAST_USER_ID with NULL as "-". "NEW:-1U7" therefore
    // shows that the empty SHOW_QTY was stored as NULL, and "LIVE:01-" that a row outside the keys
    // was not stamped.
    EXPECT_EQ(text("SELECT group_concat(ORG_ID || ':' || COALESCE(SHOW_QTY, '-')"
                   " || COALESCE(LAST_OPERATE, '-') || COALESCE(LAST_USER_ID, '-'), ',') FROM"
                   " (SELECT * FROM STK_ORG_SET ORDER BY ORG_ID)"),
              "GONE:11U7,LIVE:01-,NEW:-1U7,NULL:0--");
    EXPECT_EQ(text("SELECT LAST_OPERATE || LAST_USER FROM UNI_PRODUCT"), "1第一医院");
    EXPECT_EQ(text("SELECT COUNT(*) FROM SYS_UPDATE_LOG"), "0"); // the caller logs
}

TEST(PostedOperate, OnlyLiveAndDeletedAreKnownAndAbsentMeansLive)
{
    struct Case {
        std::optional<std::string> posted; // nullopt: no LAST_OPERATE in the row
        const char* read; // nullptr: the row is refused
    };
    // Matching is exact: an empty value reads as live just like an absent one, but a lower-case
    // "d" is refused.
    const Case cases[] = {{std::nullopt, "1"}, {"", "1"},      {"1", "1"},    {"D", "D"},
                          {"d", nullptr},      {"0", nullptr}, {"X", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted.value_or("<absent>"));
        ParamRow row{{"ID", "1"}};
        if (c.posted)
            row.emplace_back("LAST_OPERATE", *c.posted);
        ParamReader reader(row);
        if (c.read) {
            EXPECT_EQ(optionalOperate(reader), c.read);
        } else {
            EXPECT_THROW(optionalOperate(reader), Refusal);
            // Takes the bare value without a reader. Dereferencing posted is fine here, because
            // the absent case expects "1" and never enters this branch.
            EXPECT_THROW(checkOperate(*c.posted), Refusal);
        }
    }
}

} // namespace
} // namespace travo::business
