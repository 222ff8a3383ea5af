#pragma once

#include "tests/server/core/ServerClient.h"

#include <string>

namespace travo::test {

// A signed-in demo operator as the workbench holds one: its token and its audit values.
struct SignedIn {
    std::string token;
    std::string userId;
    std::string userName;
};

// Signs the demo's administrator in over HTTP; an empty token when refused or unanswered.
SignedIn signInOver(int port);

// A new announcement titled `title` on the demo's first group, as the announcement window
// posts it.
std::string announcementPost(const SignedIn& user, const std::string& title);

// The demo's first group, read from the primary.
std::string demoGroup();

// Announcements with this title, counted by the query servlet.
int announcementsTitled(const ServerClient& client, const std::string& title);

} // namespace travo::test
