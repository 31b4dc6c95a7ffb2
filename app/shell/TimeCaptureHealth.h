// SPDX-License-Identifier: MIT
// The capture agent's health file: what it is recording, how fresh, and whether it may.
#pragma once

#include "core/records/Json.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

namespace kovalt {

class ServiceManager;

struct TimeCaptureLiveSegment {
    std::int64_t durationSec = 0; //!< "duration_sec"
    QString appName;              //!< "app_name"
    QString windowTitle;          //!< "window_title"
    QString bucket;               //!< "bucket"
    bool isOffscreen = false;     //!< "is_offscreen"

    //! The agent's bucket, or what the user still has to decide.
    QString displayBucket(const QString& bundleID) const;

    static auto jsonFields()
    {
        using T = TimeCaptureLiveSegment;
        return std::tuple{json::field("duration_sec", &T::durationSec), json::field("app_name", &T::appName),
                          json::field("window_title", &T::windowTitle), json::field("bucket", &T::bucket),
                          json::field("is_offscreen", &T::isOffscreen)};
    }
    bool operator==(const TimeCaptureLiveSegment&) const = default;
};

enum class TimeCaptureHealthIssue { Missing, Stale, Accessibility };

struct TimeCaptureHealth {
    QString updatedAt;                               //!< "updated_at"
    QString bundleID;                                //!< "bundle_id"
    QString appName;                                 //!< "app_name"
    std::optional<QString> captureState;             //!< "capture_state"
    bool accessibilityTrusted = false;               //!< "accessibility_trusted"
    std::optional<std::int64_t> idleSec;             //!< "idle_sec"
    std::optional<TimeCaptureLiveSegment> liveSegment; //!< "live_segment"

    static auto jsonFields()
    {
        using T = TimeCaptureHealth;
        return std::tuple{json::field("updated_at", &T::updatedAt), json::field("bundle_id", &T::bundleID),
                          json::field("app_name", &T::appName), json::field("capture_state", &T::captureState),
                          json::field("accessibility_trusted", &T::accessibilityTrusted),
                          json::field("idle_sec", &T::idleSec), json::field("live_segment", &T::liveSegment)};
    }
    bool operator==(const TimeCaptureHealth&) const = default;

    //! Written within the last 180 s (and not in the future).
    bool isFresh(const QDateTime& now) const;
    bool isOffscreenCandidate(std::int64_t idleThreshold) const;
    QString offscreenSuppressedDetail() const;
    //! This application or the agent itself is in front.
    bool isSelfForeground() const;

    //! Larger files count as no health at all.
    static constexpr qint64 kMaxFileSize = 64 * 1024;
    //! $XDG_CACHE_HOME/chronel/health.json.
    static QString filePath();
    //! The decoded file, or nothing when it is missing, too large or does not decode.
    static std::optional<TimeCaptureHealth> read(const QString& path);
    //! `read` off the main thread.
    static QCoro::Task<std::optional<TimeCaptureHealth>> load(QString path = filePath());
    //! Restarts the agent's user unit; true when the service manager did.
    static QCoro::Task<bool> restartAgent(ServiceManager& services);
};

//! The agent's user unit, restarted by the status segment's button.
inline constexpr const char* kCaptureAgentUnit = "chronel.service";
//! The agent's own application id, which counts as this application being in front.
inline constexpr const char* kCaptureAgentBundleID = "org.kovalt.chronel";
//! This application's own id.
inline constexpr const char* kAppBundleID = "org.kovalt.Kovalt";

//! n minutes: "m" under an hour, else "h" with any remaining minutes ("1h5m", "2h").
QString compactMinutes(double minutes);

} // namespace kovalt
