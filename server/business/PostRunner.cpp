/*
 * Runs a post's parameter rows through a handler and turns the outcomes into result rows. Both
 * runners reject an empty post, open a FieldRecording, then guard the handler calls with a
 * Savepoint, one per row or one for the whole post. Only a Refusal becomes an answer; other
 * exceptions pass to the caller while the Savepoint destructor undoes the scope still open. perRow
 * and allOrNothing wrap the runners as registry handlers.
 */
#include "server/business/PostRunner.h"

#include "server/business/ParamReader.h"
#include "server/business/Refusal.h"
#include "server/db/Connection.h"
#include "server/db/FieldChanges.h"

namespace travo::business {

namespace {

// A named SAVEPOINT that rolls back unless released. The handlers run inside the servlet's
// transaction, so a savepoint is how one row (or one post) is undone on its own.
class Savepoint {
public:
    Savepoint(db::Connection& connection, std::string name)
        : connection_(connection), name_(std::move(name))
    {
        connection_.exec("SAVEPOINT " + name_);
    }
    ~Savepoint()
    {
        if (open_) {
            try {
                rollback();
            } catch (...) {
                // The servlet's transaction rolls back as a whole when this fails.
            }
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release()
    {
        // open_ is cleared only after RELEASE succeeds, so a failed release leaves the destructor
        // to roll back.
        connection_.exec("RELEASE " + name_);
        open_ = false;
    }
    void rollback()
    {
        // Cleared first, so that a rollback that throws is not tried again by the destructor.
        // ROLLBACK TO undoes the work but keeps the savepoint itself, hence the RELEASE after it.
        open_ = false;
        connection_.exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    }

private:
    db::Connection& connection_;
    std::string name_;
    bool open_ = true;
};

void requireRows(const ParamRows& params)
{
    if (params.empty())
        throw ParamError("the post has no parameter rows");
}

ParamRow refusedRow(const Refusal& refusal, const ParamRow& row,
                    const std::vector<std::string>& echoed)
{
    ParamRow result{{"RESULT_CODE", refusal.code()}};
    for (const std::string& name : echoed) {
        if (const std::string* value = findParam(row, name))
            result.emplace_back(name, *value);
    }
    for (const auto& [name, value] : refusal.keys()) {
        // An echoed parameter wins over a refusal key of the same name: with ORG_ID echoed as 7
        // and also named by the refusal, the answer holds ORG_ID once, with the row's value.
        if (!findParam(result, name))
            result.emplace_back(name, value);
    }
    return result;
}

} // namespace

ParamRow okRow(std::initializer_list<std::pair<std::string, std::string>> keys)
{
    ParamRow row{{"RESULT_CODE", kResultOk}};
    row.insert(row.end(), keys.begin(), keys.end());
    return row;
}

ParamRows runPerRow(db::Connection& connection, const ParamRows& params, const RowHandler& handler,
                    const std::vector<std::string>& echoed)
{
    requireRows(params);
    db::FieldRecording recording(connection);
    ParamRows results;
    results.reserve(params.size());
    for (const ParamRow& row : params) {
        // One name serves all rows because each savepoint ends before the next opens.
        Savepoint savepoint(connection, "post_row");
        try {
            results.push_back(handler(connection, ParamReader(row)));
            savepoint.release();
        } catch (const Refusal& refusal) {
            savepoint.rollback();
            results.push_back(refusedRow(refusal, row, echoed));
        }
    }
    return results;
}

ParamRows runAllOrNothing(db::Connection& connection, const ParamRows& params,
                          const RowHandler& handler,
                          const std::function<void(db::Connection&)>& finish)
{
    requireRows(params);
    db::FieldRecording recording(connection);
    Savepoint savepoint(connection, "post_all");
    ParamRows results;
    results.reserve(params.size());
    try {
        for (const ParamRow& row : params)
            results.push_back(handler(connection, ParamReader(row)));
        // Inside the try, so that a Refusal from finish undoes the rows too.
        if (finish)
            finish(connection);
    } catch (const Refusal& refusal) {
        savepoint.rollback();
        // Results gathered so far are dropped: if the second of three rows is refused with "-1",
        // the answer is a single row with "-1" and the refusal's keys.
        ParamRow answer{{"RESULT_CODE", refusal.code()}};
        answer.insert(answer.end(), refusal.keys().begin(), refusal.keys().end());
        return {answer};
    }
    savepoint.release();
    return results;
}

BusinessHandler allOrNothing(RowHandler handler)
{
    return [handler = std::move(handler)](db::Connection& connection, const ParamRows& params) {
        return runAllOrNothing(connection, params, handler);
    };
}

BusinessHandler perRow(RowHandler handler, std::vector<std::string> echoed)
{
    return [handler = std::move(handler), echoed = std::move(echoed)](db::Connection& connection,
                                                                      const ParamRows& params) {
        return runPerRow(connection, params, handler, echoed);
    };
}

} // namespace travo::business
