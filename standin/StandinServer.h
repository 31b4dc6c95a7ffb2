// SPDX-License-Identifier: MIT
// The stand-in for the backend `orvane-api` and the relay `brellin`: two HTTP servers on 127.0.0.1
// over one SQLite database. Tests start it in-process with one call.
#pragma once

#include "standin/CaptureHealthWriter.h"
#include "standin/HttpServer.h"
#include "standin/ServerClock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kovalt::standin {

struct StandinOptions {
    std::string dataDir;
    int port = 0;      //!< 0 = any free port
    int relayPort = 0; //!< 0 = any free port
    bool seedDemo = false;
    std::int64_t demoTransactions = 0; //!< with seedDemo: the ledger's size; 0 = the demo month's own rows
    //! With seedDemo: the owner's segments waiting to be confirmed; 0 = the demo's own.
    std::int64_t demoPendingSegments = 0;
    std::string demoPassword; //!< empty: a random one, reported once
    std::string relayToken;   //!< empty: a random one when seeding finds none, reported once
    int passwordIterations = 600000;
    ServerClock::Source clock; //!< empty: the system clock
    //! A stand-in for the capture agent's status file, showing `mode`.
    struct CaptureHealth {
        std::string file;
        CaptureHealthMode mode = CaptureHealthMode::Fresh;
    };
    //! Written before the servers listen (a file that cannot be written stops the start), then
    //! every 15 s until stop().
    std::optional<CaptureHealth> captureHealth;
    //! How long a connection may wait, and a request take to arrive, before it is closed.
    ConnectionTimes connections;
};

//! Secrets made during this start; each is shown once and only its hash is kept.
struct StartReport {
    bool seeded = false;
    std::optional<std::string> generatedDemoPassword;
    std::optional<std::string> generatedRelayToken;
};

class StandinServer {
public:
    StandinServer();
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    //! Opens (or creates) the database in `dataDir` and starts listening; returns once both serve.
    void start(const std::string& dataDir, int port = 0, int relayPort = 0);
    void start(const StandinOptions& options);
    //! Stops both servers and closes the database. Safe to call twice.
    void stop();

    int port() const;
    int relayPort() const;
    std::string baseUrl() const;
    std::string relayUrl() const;
    const StartReport& report() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace kovalt::standin
