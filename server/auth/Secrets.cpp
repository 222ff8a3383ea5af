/*
 * Wraps libsodium for password hashes, fingerprints, random text and comparison. Stored password
 * hashes come in two forms: libsodium's own text from hashPassword, and a prefixed form from
 * SharedPasswordHashes for accounts given one password together. verifyPassword tells them apart
 * by the prefix. In the shared form the slow batchKey turns password and batch salt into a key,
 * and the fast accountTag ties that key to each account's salt. The public functions that hash or
 * draw random bytes call ensureSodium first, and the local helpers rely on that.
 */
#include "server/auth/Secrets.h"

#include <sodium.h>

#include <optional>
#include <stdexcept>

namespace travo::auth {

namespace {

void ensureSodium()
{
    // Runs once, even when several threads arrive together. sodium_init returns 1 if the library
    // was already set up, so only a negative result is a failure, and it then makes each later
    // call throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot be initialised");
}

// "$travo-shared$v=1$BATCH_SALT$ACCOUNT_SALT$TAG", hex; v=1 fixes Argon2id at libsodium's
// interactive limits for the batch key.
const std::string kSharedPrefix = "$travo-shared$v=1$";
constexpr std::size_t kKeyBytes = 32;

std::string toHex(const std::string& raw)
{
    // sodium_bin2hex also writes a closing zero, hence the extra character that is dropped below:
    // 16 bytes need room for 33 and give 32.
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                   raw.size());
    hex.pop_back();
    return hex;
}

// Accepts exactly two hex digits per expected byte. The check on the decoded length refuses text
// in which decoding stopped early.
std::optional<std::string> fromHex(const std::string& hex, std::size_t bytes)
{
    std::string raw(bytes, '\0');
    std::size_t length = 0;
    if (hex.size() != bytes * 2
        || sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), hex.data(),
                          hex.size(), nullptr, &length, nullptr)
               != 0
        || length != bytes)
        return std::nullopt;
    return raw;
}

std::string randomBytes(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return raw;
}

// The result depends on the two limits as well as on password and salt. Changing them would stop
// existing shared hashes from verifying, so new limits need a new version in kSharedPrefix. The
// salt must be crypto_pwhash_SALTBYTES long.
std::string batchKey(const std::string& password, const std::string& salt)
{
    std::string key(kKeyBytes, '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(), password.data(),
                      password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return key;
}

std::string accountTag(const std::string& key, const std::string& accountSalt)
{
    std::string tag(kKeyBytes, '\0');
    // The account salt is the message and the batch key is the BLAKE2b key, so the same pair gives
    // the same tag, which is what lets verifyShared recompute it.
    crypto_generichash(reinterpret_cast<unsigned char*>(tag.data()), tag.size(),
                       reinterpret_cast<const unsigned char*>(accountSalt.data()),
                       accountSalt.size(), reinterpret_cast<const unsigned char*>(key.data()),
                       key.size());
    return tag;
}

bool verifyShared(const std::string& hash, const std::string& password)
{
    const std::string rest = hash.substr(kSharedPrefix.size());
    const std::size_t saltHex = crypto_pwhash_SALTBYTES * 2;
    // With 16-byte salts, saltHex is 32 and the rest must be 32 + 1 + 32 + 1 + 64 = 130
    // characters, with separators at 32 and 65 and the tag starting at 66. Malformed text is
    // refused before the slow hash runs.
    if (rest.size() != saltHex * 2 + kKeyBytes * 2 + 2 || rest[saltHex] != '$'
        || rest[saltHex * 2 + 1] != '$')
        return false;
    auto batchSalt = fromHex(rest.substr(0, saltHex), crypto_pwhash_SALTBYTES);
    auto accountSalt = fromHex(rest.substr(saltHex + 1, saltHex), crypto_pwhash_SALTBYTES);
    auto tag = fromHex(rest.substr(saltHex * 2 + 2), kKeyBytes);
    if (!batchSalt || !accountSalt || !tag)
        return false;
    const std::string expected = accountTag(batchKey(password, *batchSalt), *accountSalt);
    return sodium_memcmp(expected.data(), tag->data(), kKeyBytes) == 0;
}

} // namespace

SharedPasswordHashes::SharedPasswordHashes(const std::string& password)
{
    ensureSodium();
    batchSalt_ = randomBytes(crypto_pwhash_SALTBYTES);
    key_ = batchKey(password, batchSalt_);
}

// Costs no slow hash: each call draws a fresh account salt and reuses the key made in the
// constructor. The batch salt is written into each hash so that it can be verified without this
// object.
std::string SharedPasswordHashes::next() const
{
    const std::string accountSalt = randomBytes(crypto_pwhash_SALTBYTES);
    return kSharedPrefix + toHex(batchSalt_) + "$" + toHex(accountSalt) + "$"
           + toHex(accountTag(key_, accountSalt));
}

// Uses neither salt nor key, so equal secrets always give the same 64 characters. The session
// table depends on this to find a row by its token's fingerprint.
std::string fingerprint(const std::string& secret)
{
    ensureSodium();
    std::string digest(kKeyBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       nullptr, 0);
    return toHex(digest);
}

std::string hashPassword(const std::string& password)
{
    ensureSodium();
    char hash[crypto_pwhash_STRBYTES];
    // libsodium draws the salt itself and writes it, with the limits, into the text. Hashing one
    // password twice therefore gives two different texts.
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return hash;
}

bool verifyPassword(const std::string& hash, const std::string& password)
{
    ensureSodium();
    // Must come before the size check: a shared hash has 18 + 130 = 148 characters, more than
    // libsodium's own form allows, and would be refused there.
    if (hash.rfind(kSharedPrefix, 0) == 0)
        return verifyShared(hash, password);
    // An empty hash stands for an account without a password, which no password may open, not even
    // an empty one.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string randomHex(std::size_t bytes)
{
    ensureSodium();
    return toHex(randomBytes(bytes));
}

std::string randomPassword(std::size_t length)
{
    ensureSodium();
    static const std::string alphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string password;
    // randombytes_uniform picks each of the 54 characters with equal chance, which the remainder
    // of a random number would not.
    for (std::size_t i = 0; i < length; ++i)
        password += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    return password;
}

bool sameSecret(const std::string& a, const std::string& b)
{
    // Texts of different lengths are refused at once, and sodium_memcmp reads the same number of
    // bytes from both. Two fingerprints have equal length, so they reach the full comparison.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace travo::auth
