#include "server/http/SessionEndpoint.h"

#include "server/auth/Accounts.h"
#include "server/auth/Secrets.h"
#include "server/auth/SessionStore.h"
#include "server/auth/SignInGuard.h"
#include "server/business/ParamReader.h"
#include "server/db/Database.h"
#include "server/http/HttpError.h"

#include <algorithm>
#include <chrono>

namespace travo::http {

namespace {

const char* const kWrongCredentials = "用户名或密码错误";
const char* const kNotSignedIn = "未登录或登录已超时，请重新登录";

// A hash to verify against when the user does not exist, so that an unknown code costs as
// much time as a wrong password and the answer's timing does not tell them apart.
const std::string& decoyHash()
{
    static const std::string hash = auth::hashPassword(auth::randomHex(16));
    return hash;
}

// Longer than the platform's user code column, or than any password a person types: such a
// try is refused before the guard keeps anything of it.
constexpr std::size_t kMaxUserCodeChars = 20;
constexpr std::size_t kMaxPasswordBytes = 1024;

std::string waitMessage(std::chrono::milliseconds retryAfter)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(retryAfter).count();
    return "登录失败次数过多，请" + std::to_string(std::max<long long>(1, seconds))
           + "秒后再试";
}

nlohmann::json operatorJson(const auth::Operator& user)
{
    return {{"UserId", user.userId}, {"UserCode", user.userCode}, {"UserName", user.userName},
            {"OrgId", user.orgId},   {"OrgAbbr", user.orgAbbr},   {"OrgName", user.orgName}};
}

} // namespace

std::string bearerToken(const std::string& authorization)
{
    const std::string scheme = "Bearer ";
    if (authorization.size() <= scheme.size() || authorization.compare(0, scheme.size(), scheme))
        return {};
    return authorization.substr(scheme.size());
}

std::optional<auth::Operator> SessionEndpoint::checkCredentials(const std::string& userCode,
                                                                const std::string& password)
{
    db::Connection connection = db::openReadOnly(dbFile_);
    std::optional<auth::Operator> user = auth::findOperator(connection, userCode);
    const std::string hash = user ? auth::passwordHash(connection, user->userId) : std::string();
    const bool ok = auth::verifyPassword(hash.empty() ? decoyHash() : hash, password);
    if (!ok || hash.empty())
        return std::nullopt;
    return user;
}

std::string SessionEndpoint::signIn(const std::string& body, const std::string& address)
{
    nlohmann::json object = parser_.parseObject(body);
    RequestParser::rejectUnknownFields(object, {"userCode", "password"});
    const std::string userCode = RequestParser::requireString(object, "userCode");
    const std::string password = RequestParser::requireString(object, "password");
    if (userCode.empty() || business::characterCount(userCode) > kMaxUserCodeChars
        || password.size() > kMaxPasswordBytes)
        throw HttpError(401, kWrongCredentials);
    // The try is counted before the slow check, so that concurrent tries share one count;
    // a refused one waits nowhere and is not counted.
    auth::SignInGuard::Admission admission = guard_.begin(userCode, address);
    if (!admission.admitted)
        throw HttpError(429, waitMessage(admission.retryAfter));
    std::optional<auth::Operator> user = checkCredentials(userCode, password);
    if (!user)
        throw HttpError(401, kWrongCredentials);
    guard_.succeeded(userCode, address);
    nlohmann::json answer = {{"token", sessions_.open(*user)},
                             {"expiresIn", sessions_.idleTimeout().count()},
                             {"user", operatorJson(*user)}};
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SessionEndpoint::signOut(const std::string& authorization)
{
    if (!sessions_.close(bearerToken(authorization)))
        throw HttpError(401, kNotSignedIn);
}

auth::Operator SessionEndpoint::requireOperator(const std::string& authorization)
{
    const std::string token = bearerToken(authorization);
    std::optional<auth::Operator> user = token.empty() ? std::nullopt : sessions_.find(token);
    if (!user)
        throw HttpError(401, kNotSignedIn);
    return *user;
}

} // namespace travo::http
