// SPDX-License-Identifier: MIT
// Decoding and encoding throughput of the record coding core.
#include "core/records/FinanceAccountModels.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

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

// A ledger listing as the backend sends it: most optional keys present, Chinese descriptions.
QByteArray transactions(int count)
{
    static const char* const descriptions[][2] = {
        {"Woolworths", "伍尔沃斯超市 周末采购"}, {"Myki top up", "公交卡充值"},
        {"Lunch", "和同事午饭 拉面"},           {"Taobao 3391", "淘宝订单 冬季外套"},
        {"To savings", "转入储蓄账户"},
    };
    static const char* const categories[] = {"餐饮", "交通", "购物", "转账", "余额调整", "日用"};
    QByteArray out = "[";
    out.reserve(count * 340);
    for (int i = 0; i < count; ++i) {
        const auto& [en, cn] = descriptions[i % 5];
        const double amount = ((i * 7919) % 100000) / 100.0 + 0.01;
        if (i)
            out += ',';
        out += R"({"id":)" + QByteArray::number(100000 + i) + R"(,"date":"2024-)" +
               QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-" +
               QByteArray::number(1 + i % 28).rightJustified(2, '0') + R"(","amount":)" +
               QByteArray::number(amount, 'f', 2);
        if (i % 3)
            out += R"(,"currency":"CNY","fx_rate":0.2134,"amount_aud":)" + QByteArray::number(amount * 0.2134, 'f', 2);
        else
            out += R"(,"currency":"AUD")";
        out += QByteArray(R"(,"category":")") + categories[i % 6] + R"(","spender":")" + (i % 2 ? "Arvel" : "Selka") +
               R"(","description":")" + en + R"(","description_cn":")" + cn +
               R"(","source":"voice","confirmation_status":"confirmed","items_count":)" + QByteArray::number(i % 4) +
               R"(,"account_id":)" + QByteArray::number(1 + i % 6) + R"(,"direction":"expense")";
        if (i % 2 == 0)
            out += R"(,"note":"第)" + QByteArray::number(i) + R"(笔")";
        if (i % 3 == 0)
            out += R"(,"owner":"shared","split_ratio":0.5)";
        out += '}';
    }
    return out + "]";
}

void decodeTransactions(benchmark::State& state)
{
    const QByteArray body = transactions(int(state.range(0)));
    state.counters["body_MB"] = double(body.size()) / 1e6;
    for (auto _ : state)
        benchmark::DoNotOptimize(kovalt::decode<std::vector<kovalt::Transaction>>(body));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(decodeTransactions)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
