#pragma once

#include <string>

namespace travo::auth {

// A signed-in operator: the user and organisation fields the host puts into the run parameters.
struct Operator {
    std::string userId;
    std::string userCode;
    std::string userName;
    std::string orgId;
    std::string orgAbbr;
    std::string orgName;
};

} // namespace travo::auth
