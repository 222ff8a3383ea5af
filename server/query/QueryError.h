#pragma once

#include <stdexcept>
#include <string>

namespace travo::query {

// A statement that cannot be run or did not finish: refused, outside the subset, failing in
// the database, too slow or too large. The message is meant for the user.
class QueryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server cannot take the request now (too many held readings); the client may try again.
class QueryBusyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database cannot be reached; nothing ran.
class DatabaseUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request itself is wrong (paging values out of range).
class QueryRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace travo::query
