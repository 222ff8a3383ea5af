/*
 * Signs an operator in and out with blocking HTTP calls and builds the address that carries the
 * token. Both calls get their client from clientFor(), which reduces the given address to its
 * origin and sets the time limits. signInToServer() sets ok only when a token came back and
 * otherwise explains itself in error. The caller keeps the token for addressWithToken() and passes
 * it to signOutOfServer() at the end.
 */
#include "host/SessionClient.h"

#include <QUrl>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// scheme://host:port of the address, for the HTTP client.
std::string originOf(const QString& serverUrl)
{
    // Credentials, path, query and fragment are dropped, because the client takes only scheme,
    // host and port; the request path is given with each call.
    QUrl url(serverUrl.trimmed());
    url.setUserInfo({});
    url.setPath({});
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
}

httplib::Client clientFor(const QString& serverUrl)
{
    httplib::Client client(originOf(serverUrl));
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(30));
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client.enable_server_certificate_verification(true);
    const QByteArray caFile = qgetenv("TRAVO_CA_FILE");
    if (!caFile.isEmpty())
        client.set_ca_cert_path(caFile.constData());
#endif
    return client;
}

QString textOf(const nlohmann::json& object, const char* field)
{
    // A missing field, a value that is not a string, or an object argument that is no JSON object
    // gives an empty string instead of an exception.
    return object.contains(field) && object[field].is_string()
               ? QString::fromStdString(object[field].get<std::string>())
               : QString();
}

} // namespace

SignInResult signInToServer(const QString& serverUrl, const QString& userCode,
                            const QString& password)
{
    SignInResult result;
    httplib::Client client = clientFor(serverUrl);
    const nlohmann::json body = {{"userCode", userCode.toStdString()},
                                 {"password", password.toStdString()}};
    auto reply = client.Post("/session", body.dump(), "application/json");
    if (!reply) {
        result.error = QStringLiteral("无法连接服务器 %1：%2")
                           .arg(QString::fromStdString(originOf(serverUrl)),
                                QString::fromStdString(httplib::to_string(reply.error())));
        return result;
    }
    // The false turns exceptions off: a body that is not JSON gives a discarded value, for which
    // is_object() is false, so it ends in the HTTP status message below.
    const nlohmann::json answer = nlohmann::json::parse(reply->body, nullptr, false);
    if (reply->status != 200 || !answer.is_object()) {
        result.error = answer.is_object() ? textOf(answer, "error") : QString();
        if (result.error.isEmpty())
            result.error = QStringLiteral("服务器拒绝了登录（HTTP %1）。").arg(reply->status);
        return result;
    }
    const nlohmann::json user = answer.value("user", nlohmann::json::object());
    result.token = textOf(answer, "token");
    result.signedIn.userId = textOf(user, "UserId");
    result.signedIn.userCode = textOf(user, "UserCode");
    result.signedIn.userName = textOf(user, "UserName");
    result.signedIn.orgId = textOf(user, "OrgId");
    result.signedIn.orgAbbr = textOf(user, "OrgAbbr");
    result.signedIn.orgName = textOf(user, "OrgName");
    // Status 200 alone is not enough, since the library's address is built from the token.
    result.ok = !result.token.isEmpty();
    if (!result.ok)
        result.error = QStringLiteral("服务器的登录应答不完整。");
    return result;
}

void signOutOfServer(const QString& serverUrl, const QString& token)
{
    // With the embedded server main() leaves the token empty, so no request is made.
    if (token.isEmpty())
        return;
    httplib::Client client = clientFor(serverUrl);
    // Replaces the 30 seconds from clientFor(), so that a silent server does not hold up the
    // host's exit for long.
    client.set_read_timeout(std::chrono::seconds(3));
    client.set_bearer_token_auth(token.toStdString());
    client.Delete("/session");
}

QString addressWithToken(const QString& serverUrl, const QString& token)
{
    QUrl url(serverUrl.trimmed());
    url.setUserName({});
    url.setPassword(token);
    return url.toString();
}
