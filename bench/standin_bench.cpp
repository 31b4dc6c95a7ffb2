// SPDX-License-Identifier: MIT
// The stand-in's answer to "all transactions" for a demo ledger seeded at size (0: the demo's month): time from sending
// GET /finance/transactions until the last byte of the list has arrived, and until the first one
// has (the client gives up on a reply that stays silent for 15 s). Goal: well under 15 s at
// 100,000 rows. The answer to a client whose copy is up to date, and the time list as a client
// that accepts compression asks for it.
//
//   build/release/bench/standin_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "standin/StandinServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <memory>

namespace {

using namespace kovalt::standin;

//! The stand-in seeded with the demo (`rows` transactions, 0: the demo's month), and the demo
//! owner signed in.
class SeededStandin {
public:
    explicit SeededStandin(std::int64_t rows, std::int64_t pendingSegments = 0)
    {
        StandinOptions o;
        o.dataDir = m_dir.path().toStdString();
        o.seedDemo = true;
        o.demoTransactions = rows;
        o.demoPendingSegments = pendingSegments;
        o.demoPassword = "bench-pass";
        o.relayToken = "bench-relay";
        o.passwordIterations = 1000;
        m_server.start(o);
        client = std::make_unique<httplib::Client>("127.0.0.1", m_server.port());
        client->set_read_timeout(std::chrono::seconds(60));
        const auto login = client->Post("/auth/login", R"({"username":"owner","password":"bench-pass"})", "application/json");
        if (login && login->status == 200)
            headers = {{"Authorization", "Bearer " + nlohmann::json::parse(login->body)["token"].get<std::string>()}};
    }
    bool signedIn() const { return !headers.empty(); }

    std::unique_ptr<httplib::Client> client;
    httplib::Headers headers;

private:
    QTemporaryDir m_dir;
    StandinServer m_server;
};

//! CPU time of the whole process (the server's threads are in it), in seconds.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void allTransactions(benchmark::State& state)
{
    SeededStandin standin(state.range(0));
    if (!standin.signedIn()) {
        state.SkipWithError("no sign-in");
        return;
    }
    double firstByte = 0;
    std::size_t received = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 first = -1;
        std::string body;
        const auto reply = standin.client->Get("/finance/transactions", standin.headers, [&](const char* data, std::size_t length) {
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

//! "What changed since my copy?" when nothing did, as every window activation asks it: time until
//! the answer has arrived, and the CPU time the process (server and client) spent on it. Goal: no
//! growth with the ledger's size.
void unchangedLedger(benchmark::State& state)
{
    SeededStandin standin(state.range(0));
    if (!standin.signedIn()) {
        state.SkipWithError("no sign-in");
        return;
    }
    const auto whole = standin.client->Get("/finance/transactions?since=", standin.headers);
    if (!whole || whole->status != 200) {
        state.SkipWithError("no whole ledger");
        return;
    }
    const std::string query = "/finance/transactions?since=" +
                              httplib::detail::encode_query_param(nlohmann::json::parse(whole->body)["cursor"].get<std::string>());
    double cpu = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuSeconds();
        const auto reply = standin.client->Get(query, standin.headers);
        cpu += processCpuSeconds() - cpuBefore;
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!reply || reply->status != 200) {
            state.SkipWithError("the question failed");
            return;
        }
        rows += nlohmann::json::parse(reply->body)["transactions"].size();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(rows);
}
BENCHMARK(unchangedLedger)->Arg(0)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

//! The demo's time list (GET /time/list, up to 5,000 entries, with 2,000 captured segments seeded)
//! asked as a web view or a command-line client asks, accepting brotli and gzip: time until the
//! whole body has arrived, and its size on the wire.
void timeList(benchmark::State& state)
{
    SeededStandin standin(0, 2000);
    if (!standin.signedIn()) {
        state.SkipWithError("no sign-in");
        return;
    }
    standin.client->set_decompress(false);
    httplib::Headers headers = standin.headers;
    headers.emplace("Accept-Encoding", "gzip, deflate, br");
    std::size_t bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto reply = standin.client->Get("/time/list?limit=5000", headers);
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
