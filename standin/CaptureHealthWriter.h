// SPDX-License-Identifier: MIT
// A stand-in for the capture agent's status file: rewrites a demo reading every 15 s, so the
// client shows a fresh, away, stale or untrusted agent without the agent itself.
#pragma once

#include "standin/ServerClock.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kovalt::standin {

enum class CaptureHealthMode { Fresh, Away, Stale, Untrusted };

//! "fresh", "away", "stale" or "untrusted"; none for anything else.
std::optional<CaptureHealthMode> captureHealthMode(std::string_view text);
//! The reading of `mode` at `now`: stale readings were written ten minutes before.
std::string captureHealthJson(CaptureHealthMode mode, const QDateTime& now);

class CaptureHealthWriter {
public:
    static constexpr int kIntervalSeconds = 15;

    //! Writes at once (throws when the file cannot be written), then every 15 s until destroyed.
    CaptureHealthWriter(std::string path, CaptureHealthMode mode, ServerClock::Source clock = {});
    ~CaptureHealthWriter();
    CaptureHealthWriter(const CaptureHealthWriter&) = delete;
    CaptureHealthWriter& operator=(const CaptureHealthWriter&) = delete;

    //! Replaces the file in one step (owner-only); false when that failed.
    bool writeOnce() const;

private:
    void run();

    std::string m_path;
    CaptureHealthMode m_mode;
    ServerClock m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kovalt::standin
