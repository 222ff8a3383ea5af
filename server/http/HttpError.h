#pragma once

#include <stdexcept>
#include <string>

namespace travo::http {

// An answer other than 200, with the message for the user's error box.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};

} // namespace travo::http
