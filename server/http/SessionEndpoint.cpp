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
const char* const kRightsEnded =
    "登录已失效：密码已修改，或用户、机构已停用，或工作台权限已收回，请重新登录";
const char* const kNoWorkbenchRight = "该用户没有运营管理工作台的使用权限，请联系平台管理员开通";

// Enough for every worker at once: on PostgreSQL a new connection costs milliseconds.
constexpr std::size_t kKeptReaders = 16;

// A hash to verify against when the user does not exist, so that an unknown code costs as
// much time as a wrong password and the answer's timing does not tell them apart.
const std::string& decoyHash()
{
    // Made once, on first use, from a random password that is not kept; the initialization of a
    // function-local static is thread-safe.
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
    return "登录失败次数过多，请" + std::to_string(std::max<long long>(1, seconds)) + "秒后再试";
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
    // A bare "Bearer " is too short and gives an empty token, like any other scheme.
    if (authorization.size() <= scheme.size() || authorization.compare(0, scheme.size(), scheme))
        return {};
    return authorization.substr(scheme.size());
}

db::Connection SessionEndpoint::takeReader()
{
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            db::Connection connection = std::move(readers_.back());
            readers_.pop_back();
            return connection;
        }
    }
    return db::openReadOnly(dbFile_);
}

void SessionEndpoint::giveBack(db::Connection connection)
{
    std::lock_guard lock(readersMutex_);
    if (readers_.size() < kKeptReaders)
        readers_.push_back(std::move(connection));
}

SessionEndpoint::Account SessionEndpoint::findAccount(const std::string& userCode)
{
    return withReader([&](db::Connection& connection) {
        std::optional<auth::Operator> found = auth::findOperator(connection, userCode);
        std::string stored = found ? auth::passwordHash(connection, found->userId) : "";
        const bool workbench = found && auth::holdsWorkbenchRight(connection, found->userId);
        return Account{std::move(found), std::move(stored), workbench};
    });
}

std::optional<SessionEndpoint::Verified> SessionEndpoint::checkCredentials(
    const std::string& userCode, const std::string& password)
{
    auto [user, hash, workbench] = findAccount(userCode);
    const bool ok = auth::verifyPassword(hash.empty() ? decoyHash() : hash, password);
    if (!ok || hash.empty())
        return std::nullopt;
    // Told only to whoever knows the password: a stranger learns nothing of who holds it.
    if (!workbench)
        throw HttpError(403, kNoWorkbenchRight);
    return Verified{std::move(*user), std::move(hash)};
}

bool SessionEndpoint::credentialHolds(const auth::SessionStore::Live& live)
{
    if (!live.credential)
        return true;
    if (live.credentialHolds)
        return *live.credentialHolds;
    std::optional<std::string> current = withReader([&](db::Connection& connection) {
        return auth::currentCredential(connection, live.user.userId);
    });
    return auth::credentialStillHolds(current, *live.credential);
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
    std::optional<Verified> verified = checkCredentials(userCode, password);
    if (!verified)
        throw HttpError(401, kWrongCredentials);
    guard_.succeeded(userCode, address);
    // The session keeps a fingerprint of the hash, never the hash (on PostgreSQL it is stored).
    const std::string credential = auth::fingerprint(verified->credential);
    nlohmann::json answer = {{"token", sessions_.open(verified->user, credential)},
                             {"expiresIn", sessions_.idleTimeout().count()},
                             {"user", operatorJson(verified->user)}};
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
    std::optional<auth::SessionStore::Live> live =
        token.empty() ? std::nullopt : sessions_.find(token);
    if (!live)
        throw HttpError(401, kNotSignedIn);
    // Asked on every call: a password changed by another process, or a user disabled in the
    // database, must end the session at once.
    if (!credentialHolds(*live)) {
        sessions_.close(token);
        throw HttpError(401, kRightsEnded);
    }
    return live->user;
}

std::optional<std::pair<std::string, auth::Operator>> SessionEndpoint::openLocally(
    const std::string& userCode)
{
    auto [user, hash, workbench] = findAccount(userCode);
    if (!user)
        return std::nullopt;
    if (!workbench)
        throw HttpError(403, kNoWorkbenchRight);
    return std::make_pair(sessions_.open(*user, auth::fingerprint(hash)), *user);
}

} // namespace travo::http
