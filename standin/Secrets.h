// SPDX-License-Identifier: MIT
// Passwords, bearer tokens and random ids. Passwords are kept only as salted PBKDF2 hashes and tokens
// only as SHA-256 digests, so the database never holds a usable secret.
#pragma once

#include "standin/Database.h"

#include <string>

namespace kovalt::standin::secrets {

//! `count` bytes from the system's CSPRNG.
Blob randomBytes(std::size_t count);
//! A fresh bearer token: 32 random bytes in base64url (43 characters).
std::string newToken();
//! Random lower-case hex, for ids that outsiders must not guess (photo addresses).
std::string randomHex(std::size_t bytes);
//! A readable random password for the demo accounts.
std::string newPassword();

Blob sha256(const std::string& text);
//! Lower-case hex of bytes.
std::string hex(const Blob& bytes);

struct PasswordHash {
    Blob salt;
    Blob hash;
    int iterations = 0;
};
PasswordHash hashPassword(const std::string& password, int iterations);
bool verifyPassword(const std::string& password, const PasswordHash& stored);

} // namespace kovalt::standin::secrets
