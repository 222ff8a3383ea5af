#pragma once

#include <QString>

#include <memory>
#include <string>

namespace httplib {
class Client;
}

// One blocking keep-alive HTTP client for all server calls. post() returns the body of a
// 200 answer and raises ServerError for everything else.
class HttpTransport {
public:
    HttpTransport();
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // "http://host:port" optionally followed by a path prefix; a trailing "/" is ignored.
    void setServerAddress(const QString& address);
    QString serverAddress() const { return m_address; }
    void setTimeouts(int connectMs, int readMs);
    int connectTimeoutMs() const { return m_connectMs; }
    int readTimeoutMs() const { return m_readMs; }
    // Closes the keep-alive connection; the next post opens a new one.
    void disconnect();

    // POSTs a JSON body to address + "/" + servlet.
    std::string post(const QString& servlet, const std::string& jsonBody);

private:
    httplib::Client& client();
    QString describeTarget(const QString& servlet) const;

    QString m_address;
    std::string m_origin; // scheme://host:port
    std::string m_pathPrefix; // "" or "/prefix"
    int m_connectMs = 5000;
    int m_readMs = 60000;
    std::unique_ptr<httplib::Client> m_client;
};
