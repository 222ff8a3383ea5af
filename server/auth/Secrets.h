#pragma once

#include <cstddef>
#include <string>

namespace travo::auth {

// Salted, deliberately slow password hashes (libsodium's crypto_pwhash, Argon2id) in the
// self-describing text form, so that the parameters can be raised later without a migration.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

// Hashes for many accounts given one password at once (a seed's 552 operators): the slow
// function runs once, under a salt of the batch, and each account's hash binds that key to a
// salt of its own, so no two stored hashes are alike. verifyPassword checks them at the cost
// of one slow hash, as any other.
class SharedPasswordHashes {
public:
    explicit SharedPasswordHashes(const std::string& password);
    std::string next() const; // a new account's hash

private:
    std::string batchSalt_;
    std::string key_;
};

// A short fixed-length digest (BLAKE2b, hex) of a secret that is stored or compared in its
// place: session tokens, and the password hash a session was opened with.
std::string fingerprint(const std::string& secret);

// `bytes` bytes from the system's random source, as lower-case hex.
std::string randomHex(std::size_t bytes);

// A password people can type: letters and digits without look-alikes.
std::string randomPassword(std::size_t length = 12);

// Compares without leaking where two texts first differ.
bool sameSecret(const std::string& a, const std::string& b);

} // namespace travo::auth
