// SPDX-License-Identifier: MIT
// The capture agent's status file: what it is recording, how fresh the file is, whether the agent
// has the accessibility permission, and the two things a user can do about it. QtCore only.
#pragma once

#include "core/records/Json.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

namespace kovalt {

class ServiceManager;

//! The segment the agent is building ("live_segment").
struct TimeCaptureLiveSegment {
    QString startAt;                       //!< "start_at", required, ISO 8601
    QString updatedAt;                     //!< "updated_at", required
    std::int64_t durationSec = 0;          //!< "duration_sec", required
    QString appName;                       //!< "app_name", required
    QString windowTitle;                   //!< "window_title", required
    QString bucket;                        //!< "bucket", required: the agent's category guess
    std::optional<std::int64_t> categoryID; //!< "category_id", optional
    bool isOffscreen = false;              //!< "is_offscreen", required

    //! The trimmed bucket, or "通讯待确认" / "待确认分类" when it is blank or "未归类". Never empty.
    QString displayBucket(const QString& bundleID) const;
    //! A messaging application: by bundle prefix, else by a word in its name.
    static bool isAmbiguousMessaging(const QString& bundleID, const QString& appName);

    static auto jsonFields()
    {
        using T = TimeCaptureLiveSegment;
        return json::fields(json::field("start_at", &T::startAt),         json::field("updated_at", &T::updatedAt),
                          json::field("duration_sec", &T::durationSec), json::field("app_name", &T::appName),
                          json::field("window_title", &T::windowTitle), json::field("bucket", &T::bucket),
                          json::field("category_id", &T::categoryID),   json::field("is_offscreen", &T::isOffscreen));
    }
    bool operator==(const TimeCaptureLiveSegment&) const = default;
};

//! Why capture is not working, in the order the rule checks.
enum class TimeCaptureHealthIssue { Missing, Stale, Accessibility };

struct TimeCaptureHealth {
    QString updatedAt;                                 //!< "updated_at", required
    QString bundleID;                                  //!< "bundle_id", required
    QString appName;                                   //!< "app_name", required
    std::optional<QString> captureState;               //!< "capture_state", optional
    bool windowTitleAvailable = false;                 //!< "window_title_available", required
    bool accessibilityTrusted = false;                 //!< "accessibility_trusted", required
    std::optional<std::int64_t> idleSec;               //!< "idle_sec", optional
    std::optional<double> sampleIntervalSec;           //!< "sample_interval_sec", optional
    std::optional<TimeCaptureLiveSegment> liveSegment; //!< "live_segment", optional

    static auto jsonFields()
    {
        using T = TimeCaptureHealth;
        return json::fields(json::field("updated_at", &T::updatedAt),
                          json::field("bundle_id", &T::bundleID),
                          json::field("app_name", &T::appName),
                          json::field("capture_state", &T::captureState),
                          json::field("window_title_available", &T::windowTitleAvailable),
                          json::field("accessibility_trusted", &T::accessibilityTrusted),
                          json::field("idle_sec", &T::idleSec),
                          json::field("sample_interval_sec", &T::sampleIntervalSec),
                          json::field("live_segment", &T::liveSegment));
    }
    bool operator==(const TimeCaptureHealth&) const = default;

    //! `updatedAt` is a whole-second ISO 8601 time with a zone, 0 to 180 s before `now`.
    bool isFresh(const QDateTime& now) const;
    //! Suppressed by the agent, else the live segment's flag, else idle for at least the threshold.
    bool isOffscreenCandidate(std::int64_t idleThreshold) const;
    //! "已离屏 <duration> · 前台停在<app>，未继续记账", or the short form without an app.
    QString offscreenSuppressedDetail() const;
    //! This application or the agent is in front (exact names, case-sensitive).
    bool isSelfForeground() const;

    //! Missing without a reading, stale unless fresh, accessibility without the permission.
    static std::optional<TimeCaptureHealthIssue> issue(const std::optional<TimeCaptureHealth>& health,
                                                       const QDateTime& now);
    //! Seconds as whole minutes (halves up, negative as 0): "45m", "2h", "1h30m".
    static QString formatDuration(double seconds);

    //! Larger files count as no health at all.
    static constexpr qint64 kMaxFileSize = 64 * 1024;
    //! $XDG_CACHE_HOME/chronel/health.json (~/.cache/chronel/health.json).
    static QString filePath();
    //! The decoded file, or nothing when it is missing, too large or does not decode.
    static std::optional<TimeCaptureHealth> read(const QString& path);
    //! `read` off the main thread; every call reads the file anew.
    static QCoro::Task<std::optional<TimeCaptureHealth>> load(QString path = filePath());
    //! Restarts the agent's user unit off the main thread; true when the service manager did.
    static QCoro::Task<bool> restartAgent(ServiceManager& services);
};

//! The agent's user unit, restarted by the restart buttons.
inline constexpr const char* kCaptureAgentUnit = "chronel.service";
//! The agent's own application id, which counts as this application being in front.
inline constexpr const char* kCaptureAgentBundleID = "org.kovalt.chronel";
//! This application's own id.
inline constexpr const char* kAppBundleID = "org.kovalt.Kovalt";

//! n minutes: "m" under an hour, else "h" with any remaining minutes ("1h5m", "2h").
QString compactMinutes(double minutes);

} // namespace kovalt
