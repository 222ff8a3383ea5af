#pragma once

#include <QString>

#include <stdexcept>

// A server call that did not succeed: the server is down, did not answer in time, refused the
// request or sent something unreadable. message() is written for the operator; what() is the
// same text in UTF-8.
class ServerError : public std::runtime_error {
public:
    explicit ServerError(const QString& message);
    QString message() const;
};
