#pragma once

#include "server/auth/Operator.h"
#include "server/business/BusinessRegistry.h"

namespace travo::business {

// The signed-in operator of the post being run, for the audit fields and the change log.
// Set by the business servlet around one post; null outside a post (seeds, direct calls).
const auth::Operator* actingUser();

class ActingUserScope {
public:
    explicit ActingUserScope(const auth::Operator* user);
    ~ActingUserScope();
    ActingUserScope(const ActingUserScope&) = delete;
    ActingUserScope& operator=(const ActingUserScope&) = delete;

private:
    const auth::Operator* previous_;
};

// Refuses (AttributionError) a post whose rows name someone else in their audit fields: ids
// must be the operator's; fields naming a person (LOG_USER_NAME, CHECK_USER, CREATE_USER) the
// operator's name or code; LAST_USER that or the operator's organisation, which some windows
// record as who acted.
void checkAttribution(const ParamRows& params, const auth::Operator& user);

class AttributionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace travo::business
