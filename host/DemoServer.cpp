/*
 * Runs the embedded server inside the host process and turns its standard exceptions into error
 * texts. start() creates the server and records its address in url_, and signIn() then uses both
 * to build the address that carries the session token. The pointer in Impl doubles as the running
 * flag: it is null before start(), after a failed start() and after stop(). Without
 * TRAVO_DEMO_SERVER the methods still compile, with start() and available() giving false and the
 * strings empty.
 */
#include "host/DemoServer.h"

#include "host/SessionClient.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

#if defined(TRAVO_HAS_EMBEDDED_SERVER) && __has_include("server/http/EmbeddedServer.h")
#define TRAVO_DEMO_SERVER 1
#include "server/http/EmbeddedServer.h"
#endif

struct DemoServer::Impl {
#ifdef TRAVO_DEMO_SERVER
    std::unique_ptr<travo::server::EmbeddedServer> server;
#endif
};

DemoServer::DemoServer() : impl_(std::make_unique<Impl>()) { }

// Defined here, where Impl is complete, because unique_ptr needs that to delete it.
DemoServer::~DemoServer() { stop(); }

bool DemoServer::available()
{
#ifdef TRAVO_DEMO_SERVER
    return true;
#else
    return false;
#endif
}

bool DemoServer::start(const QString& dbFile, QString* error)
{
#ifdef TRAVO_DEMO_SERVER
    try {
        QDir().mkpath(QFileInfo(dbFile).absolutePath());
        travo::server::EmbeddedServer::Options options;
        options.dbFile = dbFile.toStdString();
        options.seed = "demo";
        options.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the address is known only once the server
        // has started, and url() is read after start().
        options.port = 0;
        options.demoPassword = qEnvironmentVariable("TRAVO_DEMO_PASSWORD").toStdString();
        impl_->server = std::make_unique<travo::server::EmbeddedServer>(options);
        impl_->server->start();
        url_ = QString::fromStdString(impl_->server->url());
        return true;
    } catch (const std::exception& failure) {
        // A server that was made but failed to start must not stay, or signIn() would take it for
        // a running one.
        impl_->server.reset();
        if (error)
            *error =
                QStringLiteral("内置服务器无法启动：%1").arg(QString::fromUtf8(failure.what()));
        return false;
    }
#else
    if (error)
        *error = QStringLiteral("此版本不含内置服务器，请用 --server URL 指定服务器。");
    return false;
#endif
}

QString DemoServer::signIn(const QString& userCode, HostOperator* signedIn, QString* error)
{
#ifdef TRAVO_DEMO_SERVER
    if (!impl_->server)
        return {};
    try {
        const auto session = impl_->server->signInLocally(userCode.toStdString());
        const auto text = [](const std::string& value) { return QString::fromStdString(value); };
        // Filled only after the sign-in succeeded. pinCode and caType are left alone, so the
        // values from the command line survive.
        signedIn->userId = text(session.user.userId);
        signedIn->userCode = text(session.user.userCode);
        signedIn->userName = text(session.user.userName);
        signedIn->orgId = text(session.user.orgId);
        signedIn->orgAbbr = text(session.user.orgAbbr);
        signedIn->orgName = text(session.user.orgName);
        return addressWithToken(url_, QString::fromStdString(session.token));
    } catch (const std::exception& failure) {
        if (error)
            *error = QStringLiteral("内置服务器无法登录用户 %1：%2")
                         .arg(userCode, QString::fromUtf8(failure.what()));
        return {};
    }
#else
    (void)userCode;
    (void)signedIn;
    (void)error;
    return {};
#endif
}

QString DemoServer::seededDemoPassword() const
{
#ifdef TRAVO_DEMO_SERVER
    if (impl_->server)
        return QString::fromStdString(impl_->server->seededDemoPassword());
#endif
    return {};
}

void DemoServer::stop()
{
#ifdef TRAVO_DEMO_SERVER
    if (impl_ && impl_->server) {
        impl_->server->stop();
        impl_->server.reset();
    }
#endif
    url_.clear();
}
