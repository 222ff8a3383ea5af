#pragma once

#include <string>

namespace travo::http {

// Whether the text is an IPv4 (dotted quad) or IPv6 address literal, as the system parses
// one; "127.evil.example" and "127.1" are not.
bool isAddressLiteral(const std::string& text);

// "localhost", or an address literal in 127.0.0.0/8 or ::1 (IPv4-mapped loopback too).
bool isLoopbackName(const std::string& text);

// The address to listen on: an address literal as given, a name resolved once to the first
// address it has (so that the TLS rule is decided on what is actually bound). Throws
// std::runtime_error when the name does not resolve.
std::string resolveListenAddress(const std::string& host);

} // namespace travo::http
