// SPDX-License-Identifier: MIT
// Decoding and encoding throughput of the record coding core, and the ledger listing's decoding
// against RapidJSON and simdjson on the same body in the same run: each parses the body into its
// own document, and then fills the same records through the records' field tables with the same
// checks (integers whole and in range, null as absent, the last of repeated keys, unknown keys
// skipped). The run ends with the ledger decoder's throughput over each of theirs; the goals are at
// least 1.5 times RapidJSON into records and half of simdjson into the same records. simdjson's parse
// into its document alone is printed too: it fills no record.
//
// Where the libraries cannot check as the decoder does: RapidJSON 1.1 takes a lone second half of
// a surrogate pair ("\udc00") and has no nesting limit; simdjson refuses integers beyond 64 bits
// (the decoder reads them as doubles) and allows 1024 levels of nesting instead of 512.
#include "bench/MedianReporter.h"

#include "core/records/FinanceAccountModels.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <string>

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

// ---- the same records through the other libraries ----------------------------------------------

using kovalt::DecodeError;
using kovalt::json::Presence;

// A whole number strictly inside the signed 64-bit range, as the decoder's integer rule says.
bool wholeInt64(double d)
{
    return std::isfinite(d) && d == std::trunc(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0;
}

//! A library's value read by the decoder's rules. `Lib` gives its kinds, members and scalars of a
//! `Lib::Value`, a handle that stays valid while its document does.
template <class Lib>
struct LibraryRecords {
    using Value = typename Lib::Value;

    static void read(Value v, std::int64_t& out) { out = Lib::integer(v); }
    static void read(Value v, double& out) { out = Lib::number(v); }
    static void read(Value v, QString& out)
    {
        const std::string_view text = Lib::text(v);
        out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    template <kovalt::json::Record R>
    static void read(Value v, R& out)
    {
        static const auto fields = R::jsonFields();
        constexpr std::size_t n = std::remove_cvref_t<decltype(fields)>::size;
        static const std::array<std::string_view, n> keys = kovalt::json::applyFields(
            [](const auto&... f) { return std::array<std::string_view, n>{std::string_view(f.key)...}; }, fields);
        std::array<std::optional<Value>, n> found;
        Lib::forEachMember(v, [&](std::string_view key, Value value) {
            for (std::size_t i = 0; i < n; ++i)
                if (keys[i] == key)
                    found[i] = value; // the last of repeated keys counts
        });
        std::size_t i = 0;
        kovalt::json::applyFields([&](const auto&... f) { (field(found[i++], out, f), ...); }, fields);
    }
    template <class T>
    static void read(Value v, std::vector<T>& out)
    {
        out.clear();
        out.reserve(Lib::size(v)); // as the decoder makes room by its first element
        Lib::forEachElement(v, [&](Value element) { read(element, out.emplace_back()); });
    }

    template <class R, class M>
    static void field(const std::optional<Value>& v, R& out, const kovalt::json::Field<R, M>& f)
    {
        M& target = out.*(f.member);
        if (!v || Lib::isNull(*v)) {
            if (f.presence == Presence::Required)
                throw DecodeError(std::string(f.key) + ": missing");
            if (f.presence != Presence::Optional)
                target = f.fallback;
            return;
        }
        try {
            if constexpr (kovalt::json::IsOptional<M>::value)
                read(*v, target.emplace());
            else
                read(*v, target);
        } catch (const DecodeError&) {
            if (f.presence != Presence::Lenient)
                throw;
            target = f.fallback;
        }
    }
};

struct RapidJson {
    using Value = const rapidjson::Value*;
    // Strict UTF-8 and correctly rounded numbers, as the decoder reads them.
    static constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

    static void parse(rapidjson::Document& document, const QByteArray& body)
    {
        document.Parse<kFlags>(body.constData(), std::size_t(body.size()));
        if (document.HasParseError())
            throw DecodeError("malformed JSON");
    }
    static bool isNull(Value v) { return v->IsNull(); }
    static std::int64_t integer(Value v)
    {
        if (v->IsInt64())
            return v->GetInt64();
        if (v->IsDouble() && wholeInt64(v->GetDouble()))
            return std::int64_t(v->GetDouble());
        throw DecodeError("expected integer");
    }
    static double number(Value v)
    {
        if (!v->IsNumber())
            throw DecodeError("expected number");
        return v->GetDouble();
    }
    static std::string_view text(Value v)
    {
        if (!v->IsString())
            throw DecodeError("expected string");
        return {v->GetString(), v->GetStringLength()};
    }
    template <class F>
    static void forEachMember(Value v, F f)
    {
        if (!v->IsObject())
            throw DecodeError("expected object");
        for (const auto& m : v->GetObject())
            f(std::string_view(m.name.GetString(), m.name.GetStringLength()), &m.value);
    }
    static std::size_t size(Value v) { return v->IsArray() ? v->Size() : 0; }
    template <class F>
    static void forEachElement(Value v, F f)
    {
        if (!v->IsArray())
            throw DecodeError("expected array");
        for (const auto& element : v->GetArray())
            f(&element);
    }
};

struct SimdJson {
    using Value = simdjson::dom::element;

    static bool isNull(Value v) { return v.is_null(); }
    static std::int64_t integer(Value v)
    {
        switch (v.type()) {
        case simdjson::dom::element_type::INT64: return std::int64_t(v.get_int64());
        case simdjson::dom::element_type::DOUBLE:
            if (wholeInt64(double(v.get_double())))
                return std::int64_t(double(v.get_double()));
            break;
        default: break;
        }
        throw DecodeError("expected integer");
    }
    static double number(Value v)
    {
        switch (v.type()) {
        case simdjson::dom::element_type::INT64: return double(std::int64_t(v.get_int64()));
        case simdjson::dom::element_type::UINT64: return double(std::uint64_t(v.get_uint64()));
        case simdjson::dom::element_type::DOUBLE: return double(v.get_double());
        default: throw DecodeError("expected number");
        }
    }
    static std::string_view text(Value v)
    {
        std::string_view out;
        if (v.get_string().get(out))
            throw DecodeError("expected string");
        return out;
    }
    template <class F>
    static void forEachMember(Value v, F f)
    {
        simdjson::dom::object object;
        if (v.get_object().get(object))
            throw DecodeError("expected object");
        for (const auto [key, value] : object)
            f(key, value);
    }
    static std::size_t size(Value v)
    {
        simdjson::dom::array array;
        return v.get_array().get(array) ? 0 : array.size();
    }
    template <class F>
    static void forEachElement(Value v, F f)
    {
        simdjson::dom::array array;
        if (v.get_array().get(array))
            throw DecodeError("expected array");
        for (const Value element : array)
            f(element);
    }
};

std::vector<kovalt::Transaction> rapidJsonTransactions(const QByteArray& body)
{
    rapidjson::Document document;
    RapidJson::parse(document, body);
    std::vector<kovalt::Transaction> out;
    LibraryRecords<RapidJson>::read(&document, out);
    return out;
}

std::vector<kovalt::Transaction> simdJsonTransactions(simdjson::dom::parser& parser, const simdjson::padded_string& body)
{
    simdjson::dom::element root;
    if (parser.parse(body).get(root))
        throw DecodeError("malformed JSON");
    std::vector<kovalt::Transaction> out;
    LibraryRecords<SimdJson>::read(root, out);
    return out;
}

//! The libraries' records must be the decoder's, or their figures compare different work.
bool sameAsDecoder(benchmark::State& state, const QByteArray& body, const std::vector<kovalt::Transaction>& records)
{
    if (records == kovalt::decode<std::vector<kovalt::Transaction>>(body))
        return true;
    state.SkipWithError("the records differ from the decoder's");
    return false;
}

void rapidJsonDocument(benchmark::State& state)
{
    const QByteArray body = transactions(int(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document document;
        RapidJson::parse(document, body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(rapidJsonDocument)->Arg(20000)->Unit(benchmark::kMillisecond);

void rapidJsonRecords(benchmark::State& state)
{
    const QByteArray body = transactions(int(state.range(0)));
    if (!sameAsDecoder(state, body, rapidJsonTransactions(body)))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rapidJsonTransactions(body));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(rapidJsonRecords)->Arg(20000)->Unit(benchmark::kMillisecond);

// simdjson reads from a copy with its padding, made once, and keeps its parser between bodies, as
// it is meant to be used.
void simdJsonDocument(benchmark::State& state)
{
    const QByteArray body = transactions(int(state.range(0)));
    const simdjson::padded_string padded(body.constData(), std::size_t(body.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root)) {
            state.SkipWithError("simdjson refused the body");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(simdJsonDocument)->Arg(20000)->Unit(benchmark::kMillisecond);

void simdJsonRecords(benchmark::State& state)
{
    const QByteArray body = transactions(int(state.range(0)));
    const simdjson::padded_string padded(body.constData(), std::size_t(body.size()));
    simdjson::dom::parser parser;
    if (!sameAsDecoder(state, body, simdJsonTransactions(parser, padded)))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(simdJsonTransactions(parser, padded));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}
BENCHMARK(simdJsonRecords)->Arg(20000)->Unit(benchmark::kMillisecond);

//! Prints as the console does, then the ledger decoder's throughput over each other's (medians when
//! repeated).
class RatioReporter : public kovalt::bench::MedianReporter {
protected:
    void take(const Run& run) override
    {
        if (const auto bytes = run.counters.find("bytes_per_second"); bytes != run.counters.end())
            m_rates[run.run_name.function_name] = bytes->second;
    }

public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = m_rates.find("decodeTransactions");
        if (ours == m_rates.end())
            return;
        for (const char* other : {"rapidJsonRecords", "simdJsonDocument", "rapidJsonDocument", "simdJsonRecords"})
            if (const auto it = m_rates.find(other); it != m_rates.end() && it->second > 0)
                GetOutputStream() << "decodeTransactions / " << other << " = " << ours->second / it->second << "\n";
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
