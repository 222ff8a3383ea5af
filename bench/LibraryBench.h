#pragma once

// The workbench library inside a benchmark: pointed at a server with a session, and stopped
// with a failure when it shows a message box, since no one is there to close it.
#include <string>

namespace travo::bench {

// Points the library's server access at url (http://HOST:PORT) with the session token, the
// way the host hands both over.
void pointLibraryAt(const std::string& url, const std::string& token);

// Every box the library shows from now on ends the program with exit code 1 after printing
// the box's text: a benchmark that meets an error box fails instead of waiting forever.
void failOnMessageBoxes();

} // namespace travo::bench
