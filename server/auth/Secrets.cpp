/*
 * Wraps libsodium for password hashes, random tokens and passwords, and secret comparison. The
 * functions that hash, verify or draw random values call ensureSodium first, so callers need no
 * set-up step.
 */
#include "server/auth/Secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace travo::auth {

namespace {

void ensureSodium()
{
    // A local static is initialised once even with several threads; sodium_init returns 1 when
    // already initialised, hence >= 0. After a failure each later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

std::string hashPassword(const std::string& password)
{
    ensureSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The text carries its own random salt, so hashing the same password twice gives different
    // strings: check with verifyPassword, not ==.
    return hash;
}

bool verifyPassword(const std::string& hash, const std::string& password)
{
    ensureSodium();
    // STRBYTES includes the terminator, so a valid hash is shorter than it.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string randomHex(std::size_t bytes)
{
    ensureSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // Two digits per byte plus the terminator that sodium_bin2hex writes: 32 bytes need 65
    // characters, and pop_back leaves 64.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                   raw.size());
    hex.pop_back();
    return hex;
}

std::string randomPassword(std::size_t length)
{
    ensureSodium();
    static const std::string alphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string password;
    for (std::size_t i = 0; i < length; ++i)
        password += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    return password;
}

bool sameSecret(const std::string& a, const std::string& b)
{
    // Sizes are compared first because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace travo::auth
