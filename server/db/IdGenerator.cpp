#include "server/db/IdGenerator.h"

#include "server/db/Connection.h"
#include "server/db/IdBlocks.h"

#include <algorithm>

namespace travo::db {

namespace {

// New sequences start here so that generated ids never collide with short hand-made ones.
constexpr std::int64_t kFirstValue = 1000;

} // namespace

std::int64_t reserveIds(Connection& connection, const std::string& sequence, std::int64_t count)
{
    Statement upsert(
        connection,
        "INSERT INTO SYS_SEQUENCE (SEQ_NAME, NEXT_VALUE)"
        " VALUES (?1, CAST(?2 AS BIGINT) + ?3)"
        " ON CONFLICT (SEQ_NAME) DO UPDATE SET NEXT_VALUE = SYS_SEQUENCE.NEXT_VALUE + ?3"
        " RETURNING NEXT_VALUE - ?3");
    upsert.bind(1, sequence).bind(2, kFirstValue).bind(3, count);
    upsert.step();
    std::int64_t first = upsert.integer(0);
    upsert.run();
    return first;
}

std::string nextId(Connection& connection, const std::string& sequence)
{
    // Posts side by side take their ids from the server's blocks; the writer pool hands out
    // blocks only where posts run side by side (PostgreSQL).
    if (IdBlocks* blocks = IdBlocks::current())
        return std::to_string(blocks->next(sequence));
    return std::to_string(reserveIds(connection, sequence, 1));
}

void advanceSequence(Connection& connection, const std::string& sequence, std::int64_t lastUsed)
{
    // Spelt with CASE and excluded, which SQLite and PostgreSQL both read.
    Statement upsert(
        connection,
        "INSERT INTO SYS_SEQUENCE (SEQ_NAME, NEXT_VALUE) VALUES (?1, ?2)"
        " ON CONFLICT (SEQ_NAME) DO UPDATE SET NEXT_VALUE = CASE WHEN SYS_SEQUENCE.NEXT_VALUE >"
        " excluded.NEXT_VALUE THEN SYS_SEQUENCE.NEXT_VALUE ELSE excluded.NEXT_VALUE END");
    upsert.bind(1, sequence).bind(2, std::max(kFirstValue, lastUsed + 1));
    upsert.run();
}

} // namespace travo::db
