#pragma once

#include <cstddef>
#include <string>

namespace travo::auth {

// Salted, deliberately slow password hashes (libsodium's crypto_pwhash, Argon2id) in the
// self-describing text form, so that the parameters can be raised later without a migration.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

// `bytes` bytes from the system's random source, as lower-case hex.
std::string randomHex(std::size_t bytes);

// A password people can type: letters and digits without look-alikes.
std::string randomPassword(std::size_t length = 12);

// Compares without leaking where two texts first differ.
bool sameSecret(const std::string& a, const std::string& b);

} // namespace travo::auth
