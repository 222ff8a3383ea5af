#pragma once

#include <QString>

#include <string>

// Points the library's server access (the global SoapCtrl) at a test server for one scope,
// with the platform's servlet names. At the end it drops the keep-alive connection and puts
// the previous address back, so the server stops at once instead of waiting for the
// client to hang up.
class SoapCtrlSession {
public:
    explicit SoapCtrlSession(const QString& address);
    explicit SoapCtrlSession(const std::string& address);
    ~SoapCtrlSession();
    SoapCtrlSession(const SoapCtrlSession&) = delete;
    SoapCtrlSession& operator=(const SoapCtrlSession&) = delete;

    // Points the library at another server for the rest of the scope.
    static void use(const QString& address);

private:
    QString m_previous;
};
