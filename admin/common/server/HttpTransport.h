#pragma once

#include "admin/common/server/ServerError.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Client;
}

// The server no longer knows the session (it expired or was ended): signing in again and
// repeating the call is safe, nothing of it ran.
class SessionExpired : public ServerError {
public:
    using ServerError::ServerError;
};

// One blocking keep-alive HTTP client for all server calls. post() returns the body of a
// 200 answer and raises ServerError for everything else.
class HttpTransport {
public:
    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // "http://host:port" or "https://host:port", optionally followed by a path prefix; a
    // trailing "/" is ignored. A session token rides in the address's credentials
    // ("http://:TOKEN@host:port"): it goes into every call's Authorization header and into no
    // message. An https server's certificate is verified (a private CA: TRAVO_CA_FILE).
    void setServerAddress(const QString& address);
    QString serverAddress() const { return m_address; }
    void setTimeouts(int connectMs, int readMs);
    int connectTimeoutMs() const { return m_connectMs; }
    int readTimeoutMs() const { return m_readMs; }
    // Closes the keep-alive connection; the next post opens a new one.
    void disconnect();

    // POSTs a JSON body to address + "/" + servlet. A 401 raises SessionExpired.
    std::string post(const QString& servlet, const std::string& jsonBody);

    // From another thread while post() waits: asks the server to stop the session's running
    // statement (DELETE /session/running) and drops the connection, so that post() returns.
    void cancelRunning();

private:
    httplib::Client& client();
    void configure(httplib::Client& client) const;
    QString describeTarget(const QString& servlet) const;

    QString m_address; // as given, token included
    QString m_shownAddress; // without credentials, for messages
    std::string m_token;
    std::string m_origin; // scheme://host:port
    std::string m_pathPrefix; // "" or "/prefix"
    int m_connectMs = 5000;
    int m_readMs = 60000;
    std::mutex m_clientLock; // m_client's replacement against cancelRunning()
    std::unique_ptr<httplib::Client> m_client;
};
