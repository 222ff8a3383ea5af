#include "BusinessTestServer.h"

#include "server/db/ChangeLog.h"
#include "server/db/Connection.h"
#include "server/db/Database.h"
#include "server/db/FieldChanges.h"

#include <gtest/gtest.h>

#include <optional>

namespace travo::test {
namespace {

std::string fieldsOf(BusinessTestServer& server, const std::string& key)
{
    return server
        .text("SELECT COALESCE(group_concat(F, ','), '') FROM (SELECT f.FIELD_NAME || ':'"
              " || COALESCE(f.OLD_VALUE, '-') || '>' || COALESCE(f.NEW_VALUE, '-') AS F"
              " FROM SYS_UPDATE_LOG l, SYS_UPDATE_LOG_FIELD f WHERE f.LOG_ID = l.LOG_ID"
              " AND l.TABLE_NAME = 'UNI_UNION' AND l.KEY_ID1 = '"
              + key + "' ORDER BY f.FIELD_NO) AS fields")
        .value_or("?");
}

// Two writing connections record at once, one of them finishing its post while the other is
// half-way: each files its own rows, and the finished one takes nothing of the other's along.
TEST(ConcurrentFieldRecording, TwoWritersOverlappingFileOnlyTheirOwnRows)
{
    if (!serversOnPostgres())
        GTEST_SKIP() << "one SQLite file takes one writer at a time";
    BusinessTestServer server;
    db::Connection first = db::openWritable(server.dbFile().string());
    db::Connection second = db::openWritable(server.dbFile().string());

    std::optional<db::Transaction> firstPost(first);
    std::optional<db::FieldRecording> firstRecording(first);
    first.exec("INSERT INTO UNI_UNION (UNION_ID, UNION_NAME) VALUES ('GA', 'a')");
    first.exec("UPDATE UNI_UNION SET UNION_NAME = 'a2' WHERE UNION_ID = 'GA'");
    {
        db::Transaction secondPost(second);
        {
            db::FieldRecording secondRecording(second);
            second.exec("INSERT INTO UNI_UNION (UNION_ID, UNION_NAME) VALUES ('GB', 'b')");
            second.exec("UPDATE UNI_UNION SET UNION_NAME = 'c' WHERE UNION_ID = 'G1'");
            db::writeChangeLog(second, {"UNI_UNION", "GB", "", "U2", "u2", db::ChangeKind::Insert});
            db::writeChangeLog(second, {"UNI_UNION", "G1", "", "U2", "u2", db::ChangeKind::Update});
        }
        secondPost.commit();
    }
    db::writeChangeLog(first, {"UNI_UNION", "GA", "", "U1", "u1", db::ChangeKind::Insert});
    firstRecording.reset();
    firstPost->commit();

    EXPECT_EQ(fieldsOf(server, "GA"), "UNION_ID:->GA,UNION_NAME:->a2");
    EXPECT_EQ(fieldsOf(server, "GB"), "UNION_ID:->GB,UNION_NAME:->b");
    EXPECT_EQ(fieldsOf(server, "G1"), "UNION_NAME:北京采购联盟>c");
}

// Rows written while recording but never logged, and rows written after a recording ended,
// never show under a later change's log row, in the same transaction or the next one.
TEST(ConcurrentFieldRecording, ChangesNobodyLoggedStayOutOfLaterLogRows)
{
    BusinessTestServer server;
    db::Connection writer = db::openWritable(server.dbFile().string());
    auto write = [&writer](const std::string& id, const std::string& name) {
        writer.exec("INSERT INTO UNI_UNION (UNION_ID, UNION_NAME) VALUES ('" + id + "', '" + name
                    + "')");
    };
    auto log = [&writer](const std::string& id) {
        db::writeChangeLog(writer, {"UNI_UNION", id, "", "U1", "u1", db::ChangeKind::Insert});
    };
    {
        db::Transaction transaction(writer);
        {
            db::FieldRecording recording(writer);
            write("GX", "unlogged");
        }
        write("GZ", "after");
        {
            db::FieldRecording recording(writer);
            write("GY", "y");
            log("GY");
        }
        transaction.commit();
    }
    {
        db::Transaction transaction(writer);
        {
            db::FieldRecording recording(writer);
            write("GW", "unlogged");
        }
        transaction.commit();
    }
    {
        db::Transaction transaction(writer);
        db::FieldRecording recording(writer);
        write("GV", "v");
        log("GV");
        transaction.commit();
    }
    EXPECT_EQ(fieldsOf(server, "GY"), "UNION_ID:->GY,UNION_NAME:->y");
    EXPECT_EQ(fieldsOf(server, "GV"), "UNION_ID:->GV,UNION_NAME:->v");
}

// A writing connection lives for many posts, and its stage is cut back now and then; every
// post of a long run files its fields, also the ones around the cut.
TEST(ConcurrentFieldRecording, ALongRunOfPostsOnOneWriterFilesEveryPost)
{
    BusinessTestServer server;
    db::Connection writer = db::openWritable(server.dbFile().string());
    constexpr int kPosts = 1100;
    for (int post = 0; post < kPosts; ++post) {
        const std::string id = "L" + std::to_string(post);
        db::Transaction transaction(writer);
        {
            db::FieldRecording recording(writer);
            writer.exec("INSERT INTO UNI_UNION (UNION_ID, UNION_NAME) VALUES ('" + id + "', 'n')");
            db::writeChangeLog(writer, {"UNI_UNION", id, "", "U1", "u1", db::ChangeKind::Insert});
        }
        transaction.commit();
    }
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM SYS_UPDATE_LOG l, SYS_UPDATE_LOG_FIELD f"
                           " WHERE f.LOG_ID = l.LOG_ID AND l.KEY_ID1 LIKE 'L%'"),
              2 * kPosts);
    EXPECT_EQ(fieldsOf(server, "L999"), "UNION_ID:->L999,UNION_NAME:->n");
}

} // namespace
} // namespace travo::test
