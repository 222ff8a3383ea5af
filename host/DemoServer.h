#pragma once
// The platform server inside the host, on a local SQLite file with demo data, so that one
// command shows the whole workbench.

#include "host/RunParamsXml.h"

#include <QString>

#include <memory>

class DemoServer {
public:
    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Whether this build links the server.
    static bool available();

    // Seeds the file on first start; false with error when the server cannot start.
    bool start(const QString& dbFile, QString* error);
    void stop();
    QString url() const { return url_; }
    // The demo operators' password when this start created the demo data (shown once).
    QString seededDemoPassword() const;

    // Signs the operator with that code in, in-process (the embedded server takes no password
    // from its own host); returns the address with the session token for the library and
    // fills `signedIn` from the server's record; empty with error when there is no such user.
    QString signIn(const QString& userCode, HostOperator* signedIn, QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString url_;
};
