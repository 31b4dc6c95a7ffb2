// SPDX-License-Identifier: MIT
#include "standin/UserDirectory.h"

#include "standin/Secrets.h"
#include "standin/ServerClock.h"

#include <algorithm>
#include <cctype>

namespace kovalt::standin {

namespace {

// Keeps accounts, login tokens, relay tokens and admin-member relations in the database and
// answers lookups on them. Token lookups hash what the caller presents, find a user id by that
// digest and load the account through byId. Binding and unbinding change a relation and then the
// member's household, so the two must stay in step; a transfer rewrites relations alone.
constexpr const char* kUserColumns = "SELECT id, username, display_name, household, ledger_name FROM users ";

// Reads columns by position, so the order here must match kUserColumns.
User userFrom(const Row& row)
{
    return User{row.integer(0), row.text(1), row.text(2), row.integer(3), row.text(4)};
}

std::string lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

// The database and clock are held by reference and must outlive this object. The iteration count
// applies to newly created accounts only.
UserDirectory::UserDirectory(Database& db, const ServerClock& clock, int passwordIterations)
    : m_db(db)
    , m_clock(clock)
    , m_iterations(passwordIterations)
{
}

std::int64_t UserDirectory::create(const std::string& username, const std::string& displayName,
                                   const std::string& password, const std::string& ledgerName)
{
    const auto h = secrets::hashPassword(password, m_iterations);
    m_db.run("INSERT INTO users(username, display_name, ledger_name, pw_salt, pw_hash, pw_iterations, created_at) "
             "VALUES(?, ?, ?, ?, ?, ?, ?)",
             {lower(username), displayName, ledgerName, h.salt, h.hash, std::int64_t(h.iterations), m_clock.stamp()});
    const std::int64_t id = m_db.lastInsertId();
    // A new account starts as its own household, numbered by its id, which is known only once the
    // row is inserted.
    m_db.run("UPDATE users SET household = id WHERE id = ?", {id});
    return id;
}

std::optional<User> UserDirectory::byId(std::int64_t id) const
{
    const auto rows = m_db.query(std::string(kUserColumns) + "WHERE id = ?", {id});
    return rows.empty() ? std::nullopt : std::optional(userFrom(rows.front()));
}

std::optional<User> UserDirectory::byName(const std::string& username) const
{
    const auto rows = m_db.query(std::string(kUserColumns) + "WHERE username = ?", {username});
    return rows.empty() ? std::nullopt : std::optional(userFrom(rows.front()));
}

std::optional<User> UserDirectory::byToken(const std::string& token) const
{
    if (token.empty())
        return std::nullopt;
    const auto rows = m_db.query("SELECT user_id FROM tokens WHERE hash = ?", {secrets::sha256(token)});
    return rows.empty() ? std::nullopt : byId(rows.front().integer(0));
}

// An unknown name and a wrong password give the same empty result. On success only the token's
// digest is stored, so the returned string is the one chance to hand the token out.
std::optional<std::string> UserDirectory::login(const std::string& username, const std::string& password)
{
    const auto rows = m_db.query("SELECT id, pw_salt, pw_hash, pw_iterations FROM users WHERE username = ?", {username});
    if (rows.empty())
        return std::nullopt;
    const Row& row = rows.front();
    // The iteration count comes from the row, so accounts hashed under a different setting can
    // still be checked.
    const secrets::PasswordHash stored{row.blob(1), row.blob(2), int(row.integer(3))};
    if (!secrets::verifyPassword(password, stored))
        return std::nullopt;
    const std::string token = secrets::newToken();
    m_db.run("INSERT INTO tokens(hash, user_id, created_at) VALUES(?, ?, ?)",
             {secrets::sha256(token), row.integer(0), m_clock.stamp()});
    return token;
}

std::optional<std::int64_t> UserDirectory::adminOf(std::int64_t memberId) const
{
    const auto rows = m_db.query("SELECT admin_id FROM relations WHERE member_id = ?", {memberId});
    return rows.empty() ? std::nullopt : std::optional(rows.front().integer(0));
}

std::vector<std::int64_t> UserDirectory::membersOf(std::int64_t adminId) const
{
    std::vector<std::int64_t> out;
    for (const auto& row : m_db.query("SELECT member_id FROM relations WHERE admin_id = ? ORDER BY member_id", {adminId}))
        out.push_back(row.integer(0));
    return out;
}

void UserDirectory::bind(std::int64_t adminId, std::int64_t memberId)
{
    m_db.run("INSERT INTO relations(admin_id, member_id) VALUES(?, ?)", {adminId, memberId});
    // Copies the admin's current household rather than the admin's id, since the two differ once
    // the role has been handed over. Rows stored under the member's former household are not
    // moved.
    m_db.run("UPDATE users SET household = (SELECT household FROM users WHERE id = ?) WHERE id = ?", {adminId, memberId});
}

void UserDirectory::unbind(std::int64_t memberId)
{
    m_db.run("DELETE FROM relations WHERE member_id = ?", {memberId});
    // The former member gets a ledger of their own again; the household's ledger stays with the admin.
    // A member who founded the household (and then handed the admin role over) cannot take its
    // number back: it still names the admin's ledger. Such a member starts an empty one under a
    // number no user and no stored row has ever named.
    std::int64_t household = memberId;
    // True when another account still uses this member's id as its household. Say 1 founded
    // household 1 and handed the role to 2: unbinding 1 finds user 2 there and needs a new number.
    if (!m_db.query("SELECT 1 FROM users WHERE household = ? AND id != ?", {memberId, memberId}).empty()) {
        // Each table listed here contributes its scopes, so a new table with a scope column must
        // join the union, or a number it already uses could be given out again. MIN without
        // grouping returns exactly one row.
        const auto lowest = m_db.query(
            "SELECT MIN(h) FROM (SELECT household AS h FROM users UNION ALL SELECT scope FROM documents "
            "UNION ALL SELECT scope FROM finance_categories UNION ALL SELECT scope FROM transactions "
            "UNION ALL SELECT scope FROM transaction_items UNION ALL SELECT scope FROM review_rows "
            "UNION ALL SELECT scope FROM reconcile_rules UNION ALL SELECT scope FROM reconcile_ignores "
            "UNION ALL SELECT scope FROM accounts UNION ALL SELECT scope FROM balance_snapshots "
            "UNION ALL SELECT scope FROM physical_assets UNION ALL SELECT scope FROM asset_images)");
        // Fresh numbers are negative, clear of positive ids: a lowest value of 1 gives -1, and a
        // lowest of -1 gives -2.
        household = std::min<std::int64_t>(0, lowest.front().integer(0)) - 1;
    }
    m_db.run("UPDATE users SET household = ? WHERE id = ?", {household, memberId});
}

// Expects memberId to be bound to adminId. With 1 as admin of 2 and 3, the first update turns
// (1,2) and (1,3) into (2,2) and (2,3); the second turns the self-pair (2,2) into (2,1).
void UserDirectory::transfer(std::int64_t adminId, std::int64_t memberId)
{
    m_db.run("UPDATE relations SET admin_id = ? WHERE admin_id = ?", {memberId, adminId});
    m_db.run("UPDATE relations SET member_id = ? WHERE member_id = ?", {adminId, memberId});
}

Json UserDirectory::profile(const User& user) const
{
    // Starting from an explicit array makes an account without relations report an empty list
    // instead of null.
    Json relations = Json::array();
    const auto relation = [&](std::int64_t otherId, const char* role, const char* direction) {
        // A relation whose other account no longer exists is left out of the reply.
        if (const auto other = byId(otherId))
            relations.push_back({{"id", other->id},
                                 {"username", other->username},
                                 {"display_name", other->displayName},
                                 {"role", role},
                                 {"direction", direction}});
    };
    // A relation's role is the one the member was bound with, on both sides: the admin reads it
    // of the account they bound, the member of themselves.
    if (const auto admin = adminOf(user.id))
        relation(*admin, "member", "incoming");
    for (const auto member : membersOf(user.id))
        relation(member, "member", "outgoing");
    return {{"id", user.id}, {"username", user.username}, {"display_name", user.displayName}, {"relations", relations}};
}

void UserDirectory::addRelayToken(std::int64_t userId, const std::string& token)
{
    // A row that clashes with a unique constraint is skipped without an error, and the existing
    // row keeps its user and time.
    m_db.run("INSERT OR IGNORE INTO relay_tokens(hash, user_id, created_at) VALUES(?, ?, ?)",
             {secrets::sha256(token), userId, m_clock.stamp()});
}

bool UserDirectory::hasRelayTokens() const
{
    return !m_db.query("SELECT 1 FROM relay_tokens LIMIT 1").empty();
}

// Looks in relay_tokens alone, so a token issued by login is not found here, nor a relay token by
// byToken.
std::optional<User> UserDirectory::byRelayToken(const std::string& token) const
{
    if (token.empty())
        return std::nullopt;
    const auto rows = m_db.query("SELECT user_id FROM relay_tokens WHERE hash = ?", {secrets::sha256(token)});
    return rows.empty() ? std::nullopt : byId(rows.front().integer(0));
}

} // namespace kovalt::standin
