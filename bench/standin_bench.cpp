// SPDX-License-Identifier: MIT
// The stand-in's answer to "all transactions" for a demo ledger seeded at size (0: the demo's month): time from sending
// GET /finance/transactions until the last byte of the list has arrived, and until the first one
// has (the client gives up on a reply that stays silent for 15 s). Goal: well under 15 s at
// 100,000 rows. And the time list as a client that accepts compression asks for it.
//
//   build/release/bench/standin_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "standin/StandinServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using namespace kovalt::standin;

void allTransactions(benchmark::State& state)
{
    const auto rows = std::int64_t(state.range(0));
    QTemporaryDir dir;
    StandinOptions o;
    o.dataDir = dir.path().toStdString();
    o.seedDemo = true;
    o.demoTransactions = rows;
    o.demoPassword = "bench-pass";
    o.relayToken = "bench-relay";
    o.passwordIterations = 1000;
    StandinServer server;
    server.start(o);
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(std::chrono::seconds(60));
    const auto login = client.Post("/auth/login", R"({"username":"owner","password":"bench-pass"})", "application/json");
    if (!login || login->status != 200) {
        state.SkipWithError("no sign-in");
        return;
    }
    const httplib::Headers headers{
        {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()}};

    double firstByte = 0;
    std::size_t received = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 first = -1;
        std::string body;
        const auto reply = client.Get("/finance/transactions", headers, [&](const char* data, std::size_t length) {
            if (first < 0)
                first = timer.nsecsElapsed();
            body.append(data, length);
            return true;
        });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!reply || reply->status != 200) {
            state.SkipWithError("the list failed");
            return;
        }
        firstByte += double(first) / 1e6;
        received = nlohmann::json::parse(body).size();
    }
    state.counters["first_byte_ms"] = benchmark::Counter(firstByte, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(received);
}
BENCHMARK(allTransactions)->Arg(0)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

//! The demo's time list (GET /time/list, up to 5,000 entries, with 2,000 captured segments seeded)
//! asked as a web view or a command-line client asks, accepting brotli and gzip: time until the
//! whole body has arrived, and its size on the wire.
void timeList(benchmark::State& state)
{
    QTemporaryDir dir;
    StandinOptions o;
    o.dataDir = dir.path().toStdString();
    o.seedDemo = true;
    o.demoPendingSegments = 2000;
    o.demoPassword = "bench-pass";
    o.relayToken = "bench-relay";
    o.passwordIterations = 1000;
    StandinServer server;
    server.start(o);
    httplib::Client client("127.0.0.1", server.port());
    client.set_decompress(false);
    const auto login = client.Post("/auth/login", R"({"username":"owner","password":"bench-pass"})", "application/json");
    if (!login || login->status != 200) {
        state.SkipWithError("no sign-in");
        return;
    }
    const httplib::Headers headers{
        {"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()},
        {"Accept-Encoding", "gzip, deflate, br"}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto reply = client.Get("/time/list?limit=5000", headers);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!reply || reply->status != 200) {
            state.SkipWithError("the list failed");
            return;
        }
        bytes = reply->body.size();
    }
    state.counters["body_KB"] = double(bytes) / 1024.0;
}
BENCHMARK(timeList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
