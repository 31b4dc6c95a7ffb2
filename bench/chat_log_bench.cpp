// SPDX-License-Identifier: MIT
// What the 8 s chat poll costs the GUI thread to read a session log of 5 MB: read and parse on the
// calling thread (how the poll read it before) against awaiting the log's own worker, which
// reads and parses off the thread. "CPU" is the calling thread's time, "Time" the wall time.
#include "core/chat/SessionJSONLWriter.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcorotask.h>

#include <stdexcept>

namespace {

constexpr qint64 kLogBytes = 5 * 1024 * 1024;

struct BenchLog {
    QTemporaryDir dir;
    QString sessions = dir.path() + QStringLiteral("/sessions");
    QString path = sessions + QStringLiteral("/S1.jsonl");
};

//! A log of alternating user and assistant rows, about 5 MB.
const BenchLog& fiveMegabyteLog()
{
    static const BenchLog* log = [] {
        auto* made = new BenchLog;
        kovalt::paths::ensurePrivateDir(made->sessions);
        QFile file(made->path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the bench log");
        qint64 written = 0;
        for (int n = 0; written < kLogBytes; ++n) {
            kovalt::chatsync::Row row{
                {QStringLiteral("type"), n % 2 ? QStringLiteral("assistant_text") : QStringLiteral("user_message")},
                {QStringLiteral("id"), QStringLiteral("ROW-%1").arg(n)},
                {QStringLiteral("ts"), QStringLiteral("2026-03-10T01:%1:%2Z").arg(n / 60 % 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("text"), QStringLiteral("午饭 25 块，记到餐饮；明天提醒我交房租 %1，顺便看看本月预算还剩多少。").arg(n)}};
            const QByteArray line = kovalt::chatsync::encodeRow(row) + '\n';
            written += file.write(line);
        }
        return made;
    }();
    return *log;
}

const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

void pollReadOnTheCallingThread(benchmark::State& state)
{
    const BenchLog& log = fiveMegabyteLog();
    std::size_t messages = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> bytes = kovalt::paths::readFile(log.path);
        QStringList lines;
        for (const QByteArray& piece : bytes.value_or(QByteArray()).split('\n'))
            if (!piece.isEmpty())
                lines << QString::fromUtf8(piece);
        const auto read = kovalt::SessionJSONLWriter::messagesOf(lines, QStringLiteral("S1"), kNow);
        messages += read.size();
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kLogBytes);
    state.counters["messages"] = benchmark::Counter(double(messages) / double(state.iterations()));
}

void pollReadOnTheLogsWorker(benchmark::State& state)
{
    const BenchLog& log = fiveMegabyteLog();
    const kovalt::SessionJSONLWriter writer(log.sessions, QStringLiteral("S1"));
    std::size_t messages = 0;
    for (auto _ : state) {
        const auto read = QCoro::waitFor(writer.readMessages(kNow));
        messages += read.size();
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kLogBytes);
    state.counters["messages"] = benchmark::Counter(double(messages) / double(state.iterations()));
}

BENCHMARK(pollReadOnTheCallingThread)->Unit(benchmark::kMillisecond);
BENCHMARK(pollReadOnTheLogsWorker)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The worker's answer reaches the caller through its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
