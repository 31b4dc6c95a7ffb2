// SPDX-License-Identifier: MIT
#include "standin/CaptureHealthWriter.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <stdexcept>

namespace kovalt::standin {

namespace {

// Keeps a JSON status file for one chosen mode up to date until the writer is destroyed. The
// constructor writes it once in the calling thread and then starts a thread in run(), which calls
// writeOnce at each interval. captureHealthJson builds the text from the mode and the clock's
// current time. The destructor sets m_stopping under m_mutex, wakes the thread and joins it.
std::string utcStamp(const QDateTime& at)
{
    // The Z is a quoted literal in the format, so the time has to be converted to UTC first.
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

} // namespace

std::optional<CaptureHealthMode> captureHealthMode(std::string_view text)
{
    if (text == "fresh")
        return CaptureHealthMode::Fresh;
    if (text == "away")
        return CaptureHealthMode::Away;
    if (text == "stale")
        return CaptureHealthMode::Stale;
    if (text == "untrusted")
        return CaptureHealthMode::Untrusted;
    return std::nullopt;
}

std::string captureHealthJson(CaptureHealthMode mode, const QDateTime& now)
{
    const bool away = mode == CaptureHealthMode::Away;
    // Stale moves every stamp back 600 seconds on each write, so the contents stay ten minutes old
    // however often the file is rewritten.
    const QDateTime written = mode == CaptureHealthMode::Stale ? now.addSecs(-600) : now;
    const std::int64_t segmentSeconds = away ? 1500 : 1260;
    // The start is counted back from the written time to agree with duration_sec: at 12:00:00,
    // away (1500 s) starts at 11:35:00 and fresh (1260 s) at 11:39:00.
    nlohmann::json live{{"start_at", utcStamp(written.addSecs(-segmentSeconds))},
                        {"updated_at", utcStamp(written)},
                        {"duration_sec", segmentSeconds},
                        {"app_name", away ? "Safari" : "Visual Studio Code"},
                        {"window_title", away ? "" : "TimeSectionShell.cpp — kovalt"},
                        {"bucket", away ? "" : "编程"},
                        {"is_offscreen", away}};
    if (!away)
        live["category_id"] = 1;
    nlohmann::json health{{"updated_at", utcStamp(written)},
                          {"bundle_id", away ? "com.apple.Safari" : "com.microsoft.VSCode"},
                          {"app_name", away ? "Safari" : "Visual Studio Code"},
                          {"window_title_available", true},
                          {"accessibility_trusted", mode != CaptureHealthMode::Untrusted},
                          {"idle_sec", away ? 1500 : 4},
                          {"sample_interval_sec", 5.0},
                          {"live_segment", live}};
    if (away)
        health["capture_state"] = "offscreen_suppressed";
    return health.dump();
}

CaptureHealthWriter::CaptureHealthWriter(std::string path, CaptureHealthMode mode, ServerClock::Source clock)
    : m_path(std::move(path)), m_mode(mode), m_clock(std::move(clock))
{
    // Comes before the thread starts: the file exists once construction succeeds, and throwing
    // with a running thread member would terminate the program.
    if (!writeOnce())
        throw std::runtime_error("cannot write the capture health file " + m_path);
    m_thread = std::thread([this] { run(); });
}

CaptureHealthWriter::~CaptureHealthWriter()
{
    {
        // Changing the flag under the mutex keeps the thread from missing the wake-up between
        // testing it and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool CaptureHealthWriter::writeOnce() const
{
    const QString path = QString::fromStdString(m_path);
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder created here is narrowed to its owner; an existing one keeps its permissions.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a reader never
    // meets a half-written one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = captureHealthJson(m_mode, m_clock.now());
    file.write(text.data(), qint64(text.size()));
    return file.commit();
}

void CaptureHealthWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns false when the interval passes, which leads to a write, and true once
    // stopping, which ends the loop. The lock is released during the write so the destructor can
    // set the flag meanwhile.
    while (!m_wake.wait_for(lock, std::chrono::seconds(kIntervalSeconds), [this] { return m_stopping; })) {
        lock.unlock();
        writeOnce();
        lock.lock();
    }
}

} // namespace kovalt::standin
