#pragma once
// The platform server inside the host, on a local SQLite file with demo data, so that one
// command shows the whole workbench.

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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString url_;
};
