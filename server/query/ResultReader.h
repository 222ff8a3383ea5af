#pragma once

#include "server/db/Connection.h"
#include "server/query/QueryResult.h"

#include <cstddef>
#include <string>
#include <vector>

namespace travo::query {

// Steps a prepared statement to its end, counting every row and decoding the rows of one
// window, then settles each column's type.
class ResultReader {
public:
    ResultReader(db::Statement& statement, const std::vector<std::string>& labels,
                 std::size_t maxRows);

    // count -1: decode every row (refused with QueryError beyond maxRows).
    void read(std::int64_t first, std::int64_t count);
    QueryResult takeResult() { return std::move(result_); }

private:
    void setUpColumns(const std::vector<std::string>& labels);
    void decodeRow();
    ResultValue decodeValue(int column) const;
    void settleUndeclaredTypes();
    void convertColumnToText(std::size_t column);

    db::Statement& statement_;
    std::size_t maxRows_;
    std::vector<bool> declared_; // type known from the column's declaration
    QueryResult result_;
};

} // namespace travo::query
