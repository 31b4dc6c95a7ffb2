// SPDX-License-Identifier: MIT
// The window coming to the front, offscreen, against the stand-in seeded with a ledger of 20,000
// and 100,000 transactions: CPU time of the GUI thread from the activation until the window is
// idle again (the figure given per iteration), and the requests the activation sent. Nothing
// changes on the server in between. Cases:
//   again=0  30 s and more after the last refresh, the chat just polled by its own 8 s round;
//   again=1  a second activation right after the first (switching windows back and forth).
// Goals: ≤ 50 ms on the GUI thread at both sizes, ≤ 2 requests when nothing changed.
//
//   build/release/bench/activation_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/WindowSession.h"

#include "app/shell/RootViewModel.h"
#include "core/store/Detach.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>

namespace kovalt::bench {
namespace {

//! One session per ledger size, kept across cases: seeding 100,000 rows takes a while.
//! Ended before the application object: a window outliving it crashed the program at exit.
std::map<std::int64_t, std::unique_ptr<WindowSession>> sessions;

WindowSession& sessionOf(std::int64_t transactions)
{
    if (sessions.size() == 1 && sessions.begin()->first != transactions)
        sessions.clear(); // one window at a time
    std::unique_ptr<WindowSession>& s = sessions[transactions];
    if (!s)
        s = std::make_unique<WindowSession>(transactions);
    return *s;
}

void activation(benchmark::State& state)
{
    const std::int64_t transactions = state.range(0);
    const bool again = state.range(1) != 0;
    WindowSession& s = sessionOf(transactions);
    RootViewModel& model = s.root()->model();
    double requests = 0;
    for (auto _ : state) {
        // Past the interval of every earlier refresh; the chat's own poll has just run.
        s.clock().advance(RootViewModel::kActivationRefreshInterval.count() + 1);
        if (!s.pollChat()) {
            state.SkipWithError("the chat poll did not end");
            return;
        }
        if (again) {
            detach(model.refreshOnActivation(), "bench activation");
            s.waitIdle();
            s.clock().advance(1);
        }
        s.waitIdle();

        const long sentBefore = g_requests.load();
        const double cpuBefore = threadCpuSeconds();
        bool ended = false;
        detach([](RootViewModel& m, bool& done) -> QCoro::Task<void> {
            co_await m.refreshOnActivation();
            done = true;
        }(model, ended),
               "bench activation");
        if (!test::waitUntil([&] { return ended; }, std::chrono::seconds(120)) || !s.waitIdle()) {
            state.SkipWithError("the activation did not end");
            return;
        }
        state.SetIterationTime(threadCpuSeconds() - cpuBefore);
        requests += double(g_requests.load() - sentBefore);
    }
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(s.appState().finance().transactions().size());
}
BENCHMARK(activation)
    ->ArgNames({"transactions", "again"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace kovalt::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovalt::bench::installWindowLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kovalt::bench::sessions.clear();
    return 0;
}
