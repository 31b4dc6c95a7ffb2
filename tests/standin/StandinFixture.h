// SPDX-License-Identifier: MIT
// Starts the stand-in in-process on free ports over a temporary data folder (demo data seeded, the
// clock pinned) and talks to it over HTTP as the client does.
#pragma once

#include "standin/StandinServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace kovalt::standin::test {

using Json = nlohmann::json;

struct Reply {
    int status = 0;
    std::string text;
    std::string contentType;
    //! The body as JSON (null when it is not JSON).
    Json json() const;
    std::string detail() const;
};

//! Wednesday 12 March 2025, 12:00 in Melbourne.
QDateTime pinnedNow();
constexpr const char* kPassword = "demo-pass-1";

//! Starts `server` over `options`. Into an empty data folder, a demo seed over a pinned clock and a
//! given password and relay token is made once per process for each such set of options, and each
//! later start gets a copy of it: the same data its own seed would write, without the seconds that
//! writing it takes under the sanitizers.
void startStandin(StandinServer& server, const StandinOptions& options);

//! Two free ports below the range the system hands out for outgoing connections and for port 0,
//! so that no other test's socket can take them between a stop and a start: a stand-in started
//! on them again listens where it did, as one restarted by hand.
std::pair<int, int> fixedPorts();

//! A client of the stand-in on `port` that waits as long as a loaded machine needs: under the
//! sanitizers a 2 MB upload, or a long list while other tests run, outlasts the library's own five
//! seconds.
httplib::Client standinClient(int port);

class StandinFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual StandinOptions options() const;
    void restart();

    Reply call(const std::string& method, const std::string& path, const std::string& token, const std::string& body = {},
               const std::string& contentType = "application/json");
    Reply get(const std::string& path, const std::string& token) { return call("GET", path, token); }
    Reply del(const std::string& path, const std::string& token) { return call("DELETE", path, token); }
    Reply post(const std::string& path, const Json& body, const std::string& token) { return call("POST", path, token, body.dump()); }
    Reply put(const std::string& path, const Json& body, const std::string& token) { return call("PUT", path, token, body.dump()); }
    Reply patch(const std::string& path, const Json& body, const std::string& token) { return call("PATCH", path, token, body.dump()); }
    Reply relay(const std::string& method, const std::string& path, const std::optional<std::string>& token,
                const std::string& body = {});
    Reply upload(const std::string& path, const std::string& token, const httplib::MultipartFormDataItems& items);

    //! Signs in and returns the bearer token.
    std::string login(const std::string& username);
    //! The element count of a JSON array reply (or of its "items" or "entries").
    std::size_t count(const std::string& path, const std::string& token);

    QTemporaryDir dir;
    StandinServer server;
    std::string owner;
    std::string member;
};

} // namespace kovalt::standin::test
