#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace travo::db {
class Connection;
}

namespace travo::business {

// One row of the send or result list: (name, value) pairs in the order the caller added them.
using ParamRow = std::vector<std::pair<std::string, std::string>>;
using ParamRows = std::vector<ParamRow>;

// A handler runs inside one transaction on the writable connection: the servlet begins it
// before the call, commits when the handler returns and rolls back when it throws.
// It returns the result rows (RESULT_CODE first, then generated keys).
using BusinessHandler = std::function<ParamRows(db::Connection&, const ParamRows& params)>;

// Thrown by a handler for parameters it cannot use (missing, malformed): answered 400.
class ParamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a handler that cannot carry out the change: answered 422 with the message.
class BusinessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Maps (class name, method name) to its handler.
class BusinessRegistry {
public:
    void add(const std::string& className, const std::string& methodName, BusinessHandler handler);
    // nullptr when the method is unknown.
    const BusinessHandler* find(const std::string& className, const std::string& methodName) const;
    bool hasClass(const std::string& className) const;

private:
    std::map<std::pair<std::string, std::string>, BusinessHandler> handlers_;
};

// Fills the registry with the platform's business methods.
void registerBusinessMethods(BusinessRegistry& registry);

// Returns the value of name in row, or nullptr when the row has no such pair.
const std::string* findParam(const ParamRow& row, const std::string& name);

} // namespace travo::business
