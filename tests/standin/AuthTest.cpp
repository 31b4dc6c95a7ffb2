// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <QFile>

namespace kovalt::standin::test {
namespace {

using AuthTest = StandinFixture;

TEST_F(AuthTest, LoginAnswersForTheAccountAndEachLoginGetsItsOwnToken)
{
    const Reply r = call("POST", "/auth/login", "", Json{{"username", "owner"}, {"password", kPassword}}.dump());
    ASSERT_EQ(r.status, 200) << r.text;
    const Json body = r.json();
    EXPECT_TRUE(body["user_id"].is_number_integer());
    EXPECT_EQ(body["username"], "owner");
    EXPECT_EQ(body["display_name"], "林知远");
    const std::string second = body["token"];
    EXPECT_NE(second, owner);
    // The fixture's earlier token must still work: a new login does not end the sessions before
    // it.
    for (const auto& token : {owner, second}) {
        const Reply me = get("/auth/me", token);
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.json()["username"], "owner");
    }
}

TEST_F(AuthTest, RefusedLoginIsUnauthorizedWithDetail)
{
    // A wrong password and an unknown name get the same status. The last row shows that names are
    // matched as typed: "Owner" is not "owner".
    const struct {
        const char* name;
        Json body;
    } cases[] = {
        {"wrong password", {{"username", "owner"}, {"password", "nope"}}},
        {"unknown user", {{"username", "nobody"}, {"password", kPassword}}},
        {"name not lower-cased", {{"username", "Owner"}, {"password", kPassword}}},
    };
    for (const auto& c : cases) {
        const Reply r = call("POST", "/auth/login", "", c.body.dump());
        EXPECT_EQ(r.status, 401) << c.name;
        EXPECT_FALSE(r.detail().empty()) << c.name;
    }
}

TEST_F(AuthTest, ProtectedRoutesRefuseMissingOrUnknownTokensWithDetail)
{
    // Covers plain reads, the streaming chat, a query string and a deletion.
    const char* routes[][2] = {{"GET", "/auth/me"},          {"GET", "/finance/transactions"},
                               {"GET", "/time/current"},     {"GET", "/pending?status=pending"},
                               {"POST", "/agent/chat"},      {"GET", "/reports/daily/2025-03-11?no_llm=1"},
                               {"GET", "/servers/overview"}, {"DELETE", "/finance/transactions/1"}};
    // nullopt sends no Authorization header at all, which is a different case from "Bearer " with
    // nothing after it. The last two rows carry a valid token, so only the scheme can be the
    // reason for the refusal.
    const struct {
        const char* name;
        std::optional<std::string> header;
    } headers[] = {
        {"no header", std::nullopt},
        {"unknown token", "Bearer not-a-token"},
        {"empty token", "Bearer "},
        {"other scheme", "Token " + owner},
        {"lower-case scheme", "bearer " + owner},
    };
    for (const auto& route : routes) {
        for (const auto& h : headers) {
            httplib::Client client = standinClient(server.port());
            httplib::Headers hs{{"Content-Type", "application/json"}};
            if (h.header)
                hs.emplace("Authorization", *h.header);
            // Whatever is neither GET nor POST is sent as DELETE, so a route with another method
            // needs its own branch here. The chat body is well formed, so a 422 cannot stand in
            // for the expected 401.
            const auto res = std::string(route[0]) == "GET"  ? client.Get(route[1], hs)
                           : std::string(route[0]) == "POST" ? client.Post(route[1], hs, R"({"message":"hi"})", "application/json")
                                                             : client.Delete(route[1], hs);
            ASSERT_TRUE(res) << route[1];
            EXPECT_EQ(res->status, 401) << route[0] << " " << route[1] << " with " << h.name;
            // With exceptions turned off, a body that is not JSON becomes a discarded value, which
            // fails the is_object check below instead of ending the test.
            const Json body = Json::parse(res->body, nullptr, false);
            EXPECT_TRUE(body.is_object() && body.contains("detail") && body["detail"].is_string()) << res->body;
        }
    }
}

TEST_F(AuthTest, HealthNeedsNoTokenAndAnswersTextValues)
{
    const Reply r = get("/health", "");
    ASSERT_EQ(r.status, 200);
    const Json body = r.json();
    ASSERT_TRUE(body.is_object());
    for (const auto& [key, value] : body.items())
        EXPECT_TRUE(value.is_string()) << key;
}

// One binding is read from both ends: outgoing for the owner who made it, incoming for the member.
// The role belongs to the binding, so both sides show the same one.
TEST_F(AuthTest, ProfilesShowTheBindingFromBothSides)
{
    const Json mine = get("/auth/me", owner).json();
    ASSERT_EQ(mine["relations"].size(), 1u);
    EXPECT_EQ(mine["relations"][0]["username"], "member");
    EXPECT_EQ(mine["relations"][0]["role"], "member");
    EXPECT_EQ(mine["relations"][0]["direction"], "outgoing");
    const Json theirs = get("/auth/me", member).json();
    ASSERT_EQ(theirs["relations"].size(), 1u);
    EXPECT_EQ(theirs["relations"][0]["id"], mine["id"]);
    EXPECT_EQ(theirs["relations"][0]["role"], "member") << "the member was bound as a member";
    EXPECT_EQ(theirs["relations"][0]["direction"], "incoming");
    // Making a binding is refused to the member.
    EXPECT_EQ(post("/auth/relations", {{"username", "owner"}, {"role", "member"}}, member).status, 403);
}

TEST_F(AuthTest, ThePasswordAndTokensNeverReachTheDatabaseInTheClear)
{
    // Adds a token issued during this test to the one the fixture obtained.
    const std::string token = login("owner");
    post("/finance/config/turso", {{"url", "libsql://ledger.example"}, {"token", "turso-secret-token"}}, owner);
    // The write-ahead log is searched together with the main file, since in SQLite's WAL mode
    // recent writes may be only there until a checkpoint. A missing log is simply skipped.
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
        QFile file(dir.path() + "/orvane-standin.sqlite3" + suffix);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().toStdString();
    }
    // Without this, a wrong path would leave nothing to search and each check below would pass.
    ASSERT_FALSE(bytes.empty());
    for (const std::string& secret : {std::string(kPassword), token, owner, std::string("relay-secret-1"),
                                      std::string("turso-secret-token")})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << "found in the database: " << secret;
}

TEST_F(AuthTest, OnlyTheAdminMayChangeTheLedgerDatabaseConnection)
{
    const Json body{{"url", "libsql://ledger.example"}, {"token", "t"}};
    // The member and the owner send the same body, so only the role can explain the two different
    // answers.
    EXPECT_EQ(post("/finance/config/turso", body, member).status, 403);
    const Reply r = post("/finance/config/turso", body, owner);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["ok"], true);
    EXPECT_EQ(post("/finance/config/turso", {{"url", "https://x"}, {"token", "t"}}, owner).status, 422);
}

} // namespace
} // namespace kovalt::standin::test
