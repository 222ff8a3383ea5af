/*
 * Sends JSON posts over one lazily built client and turns every outcome but a 200 into an
 * exception with a message for the operator. setServerAddress() splits the address into the
 * origin, path prefix and token that post() and cancelRunning() both use. A changed address or
 * timeout discards the client, so the next post builds one with the new settings. m_clientLock
 * covers the client pointer, not the request itself, so that a cancel can get in while a post
 * waits.
 */
#include "admin/common/server/HttpTransport.h"

#include "admin/common/server/ServerError.h"
#include "admin/common/server/ServerMessages.h"

#include <QUrl>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// Parsing runs with exceptions off: a body that is not JSON, such as an HTML error page, yields a
// discarded value that fails is_object(). The result is then empty, and post() falls back to a
// message with the HTTP status.
QString errorMessageOf(const std::string& body)
{
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object() && json.contains("error") && json["error"].is_string())
        return QString::fromStdString(json["error"].get<std::string>()).trimmed();
    return {};
}

QString transportFailure(httplib::Error error, const QString& target, int readMs)
{
    switch (error) {
    case httplib::Error::Connection:
    case httplib::Error::ConnectionTimeout:
        return QStringLiteral("无法连接服务器 %1：服务器未启动或网络不通。").arg(target);
    // The limit is shown in seconds with up to three significant digits: 60000 ms reads "60", 1500
    // ms reads "1.5".
    case httplib::Error::Read:
        return QStringLiteral("服务器 %1 在 %2 秒内没有应答，请稍后重试。")
            .arg(target)
            .arg(readMs / 1000.0, 0, 'g', 3);
    case httplib::Error::Write:
        return QStringLiteral("向服务器 %1 发送请求失败：连接已断开。").arg(target);
    default:
        return QStringLiteral("与服务器 %1 通讯失败（%2）。")
            .arg(target, QString::fromStdString(httplib::to_string(error)));
    }
}

} // namespace

HttpTransport::HttpTransport() = default;
HttpTransport::~HttpTransport() = default;

void HttpTransport::setServerAddress(const QString& address)
{
    m_address = address.trimmed();
    while (m_address.endsWith('/'))
        m_address.chop(1);
    QUrl url(m_address);
    // Cleared before parsing, so an unusable address leaves m_origin empty and post() refuses it
    // instead of calling the previous server. An address ending in ":8080/app/" gives an origin
    // ending in ":8080" and the prefix "/app".
    m_origin.clear();
    m_pathPrefix.clear();
    m_token = url.password(QUrl::FullyDecoded).toStdString();
    url.setUserInfo({});
    m_shownAddress = m_token.empty() ? m_address : url.toString();
    if (url.isValid() && !url.host().isEmpty()) {
        QString origin = url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme();
        origin += QStringLiteral("://") + url.host();
        if (url.port() > 0)
            origin += ':' + QString::number(url.port());
        m_origin = origin.toStdString();
        m_pathPrefix = url.path().toStdString();
    }
    disconnect();
}

void HttpTransport::disconnect()
{
    const std::lock_guard lock(m_clientLock);
    m_client.reset();
}

void HttpTransport::setTimeouts(int connectMs, int readMs)
{
    m_connectMs = connectMs;
    m_readMs = readMs;
    // Timeouts are handed to the client only when client() builds it, so the current one has to
    // go.
    disconnect();
}

// The reference is used after the lock is released. cancelRunning() therefore only stops the
// client: resetting it there would destroy the object a waiting post() is still using.
httplib::Client& HttpTransport::client()
{
    const std::lock_guard lock(m_clientLock);
    if (!m_client) {
        m_client = std::make_unique<httplib::Client>(m_origin);
        configure(*m_client);
        m_client->set_keep_alive(true);
        m_client->set_connection_timeout(std::chrono::milliseconds(m_connectMs));
        m_client->set_read_timeout(std::chrono::milliseconds(m_readMs));
        m_client->set_write_timeout(std::chrono::milliseconds(m_readMs));
    }
    return *m_client;
}

void HttpTransport::configure(httplib::Client& client) const
{
    // Without it every keep-alive request waits for Nagle's delay.
    client.set_tcp_nodelay(true);
    if (!m_token.empty())
        client.set_bearer_token_auth(m_token.c_str());
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client.enable_server_certificate_verification(true);
    const QByteArray caFile = qgetenv("TRAVO_CA_FILE");
    if (!caFile.isEmpty())
        client.set_ca_cert_path(caFile.constData());
#endif
}

void HttpTransport::cancelRunning()
{
    // The session is identified by its token alone, so without one the server is not asked and
    // only the local connection is dropped.
    if (!m_origin.empty() && !m_token.empty()) {
        // A connection of its own: the call's is busy. Quick or not at all.
        httplib::Client stopper(m_origin);
        configure(stopper);
        stopper.set_connection_timeout(std::chrono::seconds(2));
        stopper.set_read_timeout(std::chrono::seconds(2));
        stopper.Delete((m_pathPrefix + "/session/running").c_str());
    }
    // Whatever the server did, the waiting call ends now; its connection is not used again.
    const std::lock_guard lock(m_clientLock);
    if (m_client)
        m_client->stop();
}

QString HttpTransport::describeTarget(const QString& servlet) const
{
    return m_shownAddress + '/' + servlet;
}

std::string HttpTransport::post(const QString& servlet, const std::string& jsonBody)
{
    const QString target = describeTarget(servlet);
    if (m_origin.empty())
        throw ServerError(
            QStringLiteral("无法连接服务器：服务器地址“%1”无效。").arg(m_shownAddress));

    const std::string path = m_pathPrefix + '/' + servlet.toStdString();
    auto result = client().Post(path.c_str(), jsonBody, "application/json");
    if (!result) {
        // A broken keep-alive connection must not poison the next call.
        disconnect();
        throw ServerError(transportFailure(result.error(), target, m_readMs));
    }
    if (result->status == 200)
        return result->body;

    const QString serverMessage = errorMessageOf(result->body);
    // Tested before the message is looked at, so a 401 with an empty body still raises
    // SessionExpired. As that derives from ServerError, a handler for both must catch it first.
    if (result->status == 401)
        throw SessionExpired(OperatorMessage(401, serverMessage));
    if (!serverMessage.isEmpty())
        throw ServerError(OperatorMessage(result->status, serverMessage));
    throw ServerError(QStringLiteral("服务器 %1 拒绝了请求（HTTP %2），没有给出原因。")
                          .arg(target)
                          .arg(result->status));
}
