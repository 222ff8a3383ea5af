#include "server/db/IdGenerator.h"

#include "server/db/Connection.h"

namespace travo::db {

namespace {

// New sequences start here so that generated ids never collide with short hand-made ones.
constexpr std::int64_t kFirstValue = 1000;

} // namespace

std::int64_t reserveIds(Connection& connection, const std::string& sequence, std::int64_t count)
{
    Statement upsert(connection,
                     "INSERT INTO SYS_SEQUENCE (SEQ_NAME, NEXT_VALUE) VALUES (?1, ?2 + ?3)"
                     " ON CONFLICT (SEQ_NAME) DO UPDATE SET NEXT_VALUE = NEXT_VALUE + ?3"
                     " RETURNING NEXT_VALUE - ?3");
    upsert.bind(1, sequence).bind(2, kFirstValue).bind(3, count);
    upsert.step();
    std::int64_t first = upsert.integer(0);
    upsert.run();
    return first;
}

std::string nextId(Connection& connection, const std::string& sequence)
{
    return std::to_string(reserveIds(connection, sequence, 1));
}

void advanceSequence(Connection& connection, const std::string& sequence, std::int64_t lastUsed)
{
    Statement upsert(connection,
                     "INSERT INTO SYS_SEQUENCE (SEQ_NAME, NEXT_VALUE) VALUES (?1, max(?2, ?3))"
                     " ON CONFLICT (SEQ_NAME) DO UPDATE SET NEXT_VALUE = max(NEXT_VALUE, ?3)");
    upsert.bind(1, sequence).bind(2, kFirstValue).bind(3, lastUsed + 1);
    upsert.run();
}

} // namespace travo::db
