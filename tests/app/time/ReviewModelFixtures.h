// SPDX-License-Identifier: MIT
// Small pieces for the review model tests: a capture-agent reading of a given age and the
// entries of a day.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"
#include "tests/core/time/TimeRulesCases.h"
#include "tests/support/TestClock.h"

namespace kovalt::test {

//! 09:30 on Tuesday 2026-03-10 in Melbourne, while the device runs on UTC.
inline QDateTime reviewMorning()
{
    return melbourne("2026-03-10", "09:30:00");
}

//! A reading written `ageSeconds` before `now`, with the application in front idle for `idleSec`.
inline TimeCaptureHealth agentReading(const QDateTime& now, qint64 ageSeconds, bool trusted,
                                      std::optional<std::int64_t> idleSec = std::nullopt,
                                      const char* appName = "Xcode")
{
    TimeCaptureHealth h;
    h.updatedAt = now.addSecs(-ageSeconds).toUTC().toString(Qt::ISODate);
    h.bundleID = QStringLiteral("com.example.app");
    h.appName = QString::fromUtf8(appName);
    h.accessibilityTrusted = trusted;
    h.windowTitleAvailable = true;
    h.idleSec = idleSec;
    return h;
}

//! The text of a UTF-8 literal.
inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

inline std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

} // namespace kovalt::test
