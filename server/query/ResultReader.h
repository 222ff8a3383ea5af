#pragma once

#include "server/db/Connection.h"
#include "server/query/AnswerWriter.h"
#include "server/query/QueryResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace travo::query {

// Steps a prepared statement to its end, counting every row and writing the first `count`
// rows into the answer, then settles each column's type.
class ResultReader {
public:
    // checkTime runs before each row and throws to stop a request past its deadline.
    ResultReader(db::Statement& statement, const std::vector<std::string>& labels,
                 std::size_t maxRows, std::function<void()> checkTime);

    // count -1: every row (refused with QueryError beyond maxRows). Returns the rows stepped.
    std::int64_t read(AnswerWriter& answer, std::int64_t count);

    // Held readings: writes up to `count` rows from where the last part stopped, the columns'
    // types settled on them alone (as each page's are). Returns the rows written.
    std::int64_t readPart(AnswerWriter& answer, std::int64_t count);
    bool ended() const { return ended_; } // the statement has no rows left

    const std::vector<ResultColumn>& columns() const { return columns_; }
    // Expression columns whose numbers must go out as text (see AnswerWriter::finish).
    std::vector<bool> numbersAsText() const;

private:
    // What the values of an expression column have been so far.
    struct Seen {
        bool anyValue = false;
        bool allIntegers = true;
        bool allNumbers = true;
    };

    void setUpColumns(const std::vector<std::string>& labels);
    void writeRow(AnswerWriter& answer);
    void writeValue(AnswerWriter& answer, int column);
    void settleUndeclaredTypes();

    db::Statement& statement_;
    std::size_t maxRows_;
    std::function<void()> checkTime_;
    std::vector<ResultColumn> columns_;
    std::vector<bool> declared_; // type known from the column's declaration
    std::vector<Seen> seen_;
    bool ended_ = false;
};

} // namespace travo::query
