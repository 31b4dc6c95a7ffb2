// SPDX-License-Identifier: MIT
// Throughput of the agent stream reader over a long turn (bench/data/long_turn.sse: text deltas,
// tool calls and results, query results, pending cards, keep-alive comments), fed in chunks the
// size of network reads. Reports bytes/s and events/s; the goal is at least 100 MB/s.
#include "core/chat/SSEEventReader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

const std::string& longTurn()
{
    static const std::string bytes = [] {
        std::ifstream in(KOVALT_BENCH_DATA "/long_turn.sse", std::ios::binary);
        if (!in)
            throw std::runtime_error("missing " KOVALT_BENCH_DATA "/long_turn.sse");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

void readLongTurn(benchmark::State& state)
{
    const std::string& bytes = longTurn();
    const auto chunk = std::size_t(state.range(0));
    std::size_t events = 0;
    std::vector<kovalt::AgentEvent> out;
    for (auto _ : state) {
        kovalt::SSEEventReader reader;
        out.clear();
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            reader.feed(std::string_view(bytes).substr(at, chunk), out);
        reader.finish(out);
        events += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}

BENCHMARK(readLongTurn)->Arg(1460)->Arg(16384)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
