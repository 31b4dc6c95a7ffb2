// SPDX-License-Identifier: MIT
// Accounts, their bearer tokens and the owner–member relations that share the finance ledger.
#pragma once

#include "standin/Database.h"
#include "standin/User.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin {

class ServerClock;
using Json = nlohmann::json;

class UserDirectory {
public:
    UserDirectory(Database& db, const ServerClock& clock, int passwordIterations);

    //! Creates an account (user names are kept lower-case) and returns its id.
    std::int64_t create(const std::string& username, const std::string& displayName, const std::string& password,
                        const std::string& ledgerName);
    std::optional<User> byId(std::int64_t id) const;
    std::optional<User> byName(const std::string& username) const;
    std::optional<User> byToken(const std::string& token) const;
    //! Checks the password and issues a fresh token (one per login); none when refused.
    std::optional<std::string> login(const std::string& username, const std::string& password);

    //! The admin a member is bound to, if any.
    std::optional<std::int64_t> adminOf(std::int64_t memberId) const;
    std::vector<std::int64_t> membersOf(std::int64_t adminId) const;
    bool isAdmin(std::int64_t userId) const { return !adminOf(userId); }
    void bind(std::int64_t adminId, std::int64_t memberId);
    void unbind(std::int64_t memberId);
    //! The member becomes admin and the former admin a member; the household stays.
    void transfer(std::int64_t adminId, std::int64_t memberId);

    //! The `UserProfile` reply.
    Json profile(const User& user) const;

    //! Relay tokens belong to an account; stored as digests.
    void addRelayToken(std::int64_t userId, const std::string& token);
    bool hasRelayTokens() const;
    std::optional<User> byRelayToken(const std::string& token) const;

private:
    Database& m_db;
    const ServerClock& m_clock;
    int m_iterations;
};

} // namespace kovalt::standin
