/*
 * Hands each row to the engine's bulk loader and sends the remaining rows at the latest on
 * destruction.
 */
#include "server/db/LargeSeedInserter.h"

#include "server/db/Connection.h"

#include <exception>

namespace travo::db::large {

BulkInserter::BulkInserter(Connection& connection, const std::string& table,
                           const std::vector<std::string>& columns)
    : rows_(connection.bulkLoad().rows(connection, table, columns))
{
}

BulkInserter::~BulkInserter() noexcept(false)
{
    // A flush that throws during unwinding would end the program.
    if (std::uncaught_exceptions() == 0)
        flush();
}

void BulkInserter::insert(std::initializer_list<SeedValue> values)
{
    // The explicit vector picks the other overload; the bare list would call this one again.
    insert(std::vector<SeedValue>(values));
}

void BulkInserter::insert(const std::vector<SeedValue>& values) { rows_->insert(values); }

void BulkInserter::flush() { rows_->flush(); }

} // namespace travo::db::large
