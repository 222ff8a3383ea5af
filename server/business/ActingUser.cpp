/*
 * Keeps the operator of the running post in a thread-local pointer and checks that posted audit
 * fields name that operator. A scope object sets the pointer and puts the earlier value back when
 * it ends, so scopes can nest on one thread. checkAttribution does not read the pointer; it takes
 * the operator as an argument.
 */
#include "server/business/ActingUser.h"

#include <array>

namespace travo::business {

namespace {

// The pointer does not own the operator, who must outlive the scope that set it. Work handed to
// another thread sees null there.
thread_local const auth::Operator* current = nullptr;

constexpr std::array kIdFields{"LOG_USER_ID", "LAST_USER_ID"};
// Fields naming the person who acted (the log's user, an announcement's writer and reviewer).
constexpr std::array kPersonFields{"LOG_USER_NAME", "CHECK_USER", "CREATE_USER"};

bool isOneOf(const std::string& name, const auto& fields)
{
    for (const char* field : fields)
        if (name == field)
            return true;
    return false;
}

bool namesPerson(const std::string& value, const auth::Operator& user)
{
    return value == user.userName || value == user.userCode;
}

// LAST_USER says who last changed a row; the stock windows record the organisation there.
bool namesLastUser(const std::string& value, const auth::Operator& user)
{
    return namesPerson(value, user) || (!user.orgName.empty() && value == user.orgName);
}

} // namespace

const auth::Operator* actingUser() { return current; }

ActingUserScope::ActingUserScope(const auth::Operator* user) : previous_(current)
{
    current = user;
}

ActingUserScope::~ActingUserScope() { current = previous_; }

void checkAttribution(const ParamRows& params, const auth::Operator& user)
{
    for (std::size_t r = 0; r < params.size(); ++r) {
        for (const auto& [name, value] : params[r]) {
            // An empty value names nobody, so it passes.
            if (value.empty())
                continue;
            // Ids must equal userId exactly; a user code in LAST_USER_ID is refused, though the
            // same code in CHECK_USER passes.
            const bool foreignId = isOneOf(name, kIdFields) && value != user.userId;
            const bool foreignName = (isOneOf(name, kPersonFields) && !namesPerson(value, user))
                                     || (name == "LAST_USER" && !namesLastUser(value, user));
            if (foreignId || foreignName)
                throw AttributionError("第" + std::to_string(r + 1) + "行的" + name
                                       + "不是当前登录用户，操作未执行");
        }
    }
}

} // namespace travo::business
