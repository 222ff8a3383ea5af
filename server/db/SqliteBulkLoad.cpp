#include "server/db/SqliteBulkLoad.h"

#include "server/db/BulkLoad.h"
#include "server/db/Connection.h"

namespace travo::db {

namespace {

class SqliteRows : public BulkRows {
public:
    SqliteRows(Connection& connection, const std::string& table,
               const std::vector<std::string>& columns)
        : inserter_(connection, table, columns)
    {
    }
    void insert(const std::vector<SeedValue>& values) override { inserter_.insert(values); }
    // Each row is in as soon as it is inserted.
    void flush() override { }

private:
    RowInserter inserter_;
};

void inOneTransaction(Connection& connection, const std::function<void()>& fill)
{
    // A large page cache keeps the secondary indexes in memory while they fill.
    connection.exec("PRAGMA cache_size = -262144");
    Transaction transaction(connection);
    fill();
    transaction.commit();
    connection.exec("PRAGMA cache_size = -2000");
}

std::unique_ptr<BulkRows> rows(Connection& connection, const std::string& table,
                               const std::vector<std::string>& columns)
{
    return std::make_unique<SqliteRows>(connection, table, columns);
}

} // namespace

const BulkLoad& sqliteBulkLoad()
{
    static constexpr BulkLoad load{&inOneTransaction, &rows};
    return load;
}

} // namespace travo::db
