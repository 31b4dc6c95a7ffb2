// SPDX-License-Identifier: MIT
// Decoding and encoding throughput of the record coding core.
#include "core/records/FinanceAccountModels.h"
#include "core/records/Json.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray createdResponses(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += R"({"ok":true,"id":)" + QByteArray::number(i) + R"(,"note":"记录 )" + QByteArray::number(i) + R"("})";
    }
    return out + "]";
}

void decodeCreatedResponses(benchmark::State& state)
{
    const QByteArray body = createdResponses(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kovalt::decode<std::vector<kovalt::CreatedResponse>>(body));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(decodeCreatedResponses)->Arg(20000);

void encodeCreatedResponses(benchmark::State& state)
{
    const auto records = kovalt::decode<std::vector<kovalt::CreatedResponse>>(createdResponses(int(state.range(0))));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray text = kovalt::encode(records);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(encodeCreatedResponses)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
