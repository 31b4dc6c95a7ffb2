// SPDX-License-Identifier: MIT
#include "standin/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace kovalt::standin::secrets {

namespace {

// Packs the bytes into a bit buffer and emits a character for each six bits. Older bits shift out
// of the top of the buffer harmlessly, as fewer than six are pending when a byte arrives.
std::string base64url(const Blob& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char b : bytes) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 0x3f];
        }
    }
    // Leftover bits are padded with zeros on the right, and no '=' is added. For 32 bytes, 256
    // bits give 42 characters with 4 bits left, which become the 43rd.
    if (bits > 0)
        out += alphabet[(buffer << (6 - bits)) & 0x3f];
    return out;
}

} // namespace

Blob randomBytes(std::size_t count)
{
    Blob out(count);
    if (RAND_bytes(out.data(), int(count)) != 1)
        throw std::runtime_error("the random number generator failed");
    return out;
}

std::string newToken()
{
    return base64url(randomBytes(32));
}

std::string hex(const Blob& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

std::string randomHex(std::size_t bytes)
{
    return hex(randomBytes(bytes));
}

std::string newPassword()
{
    // Letters and digits without look-alikes, four groups of four.
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    constexpr std::size_t size = sizeof(alphabet) - 1;
    std::string out;
    for (const unsigned char b : randomBytes(16)) {
        // A dash goes in at lengths 4, 9 and 14, so 16 characters and 3 dashes make 19.
        if (!out.empty() && out.size() % 5 == 4)
            out += '-';
        out += alphabet[b % size];
    }
    return out;
}

Blob sha256(const std::string& text)
{
    Blob out(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
    return out;
}

namespace {

Blob derive(const std::string& password, const Blob& salt, int iterations)
{
    Blob out(32);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), out.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

} // namespace

PasswordHash hashPassword(const std::string& password, int iterations)
{
    PasswordHash h;
    // A new salt each time makes equal passwords hash differently, so it must be stored with the
    // hash.
    h.salt = randomBytes(16);
    h.iterations = iterations;
    h.hash = derive(password, h.salt, iterations);
    return h;
}

// Repeats the derivation with the stored salt and iteration count, so hashes made with another
// count still verify.
bool verifyPassword(const std::string& password, const PasswordHash& stored)
{
    if (stored.iterations <= 0 || stored.hash.empty())
        return false;
    const Blob candidate = derive(password, stored.salt, stored.iterations);
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both buffers;
    // its running time does not depend on where they differ.
    return candidate.size() == stored.hash.size()
        && CRYPTO_memcmp(candidate.data(), stored.hash.data(), candidate.size()) == 0;
}

} // namespace kovalt::standin::secrets
