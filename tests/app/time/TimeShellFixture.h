// SPDX-License-Identifier: MIT
// The time section's frame against a real application state: over the stand-in with its demo
// people, or over a scripted server with "owner" signed in by a stored token. The clock stands at
// Wednesday 12 March 2025, 12:00 in Melbourne; the status file lies in the temporary home.
#pragma once

#include "app/time/TimeSectionShell.h"
#include "core/time/TimeCache.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QTimeZone>

#include <memory>

namespace kovalt::test {

inline QDateTime melbourneTime(QDate day, QTime time)
{
    return QDateTime(day, time, QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
}

//! The status file's text: `state` fresh / stale / untrusted / away, written `age` seconds before `now`.
QByteArray timeHealthJson(const QString& state, const QDateTime& now);

struct TimeShellParts {
    TimeCache cache;
    int mutations = 0;
    std::unique_ptr<TimeSectionShell> shell;
};

//! Shared by both fixtures: a shell over `app` with its own day cache and a mutation counter.
void makeTimeShell(TimeShellParts& parts, AppState& app, const Clock& clock, const QString& healthFile);
//! Writes the status file.
void writeTimeHealth(const QString& path, const QByteArray& bytes);
//! Light and dark grabs into <screenshots>/time/<name>-light|dark.png.
void timeShots(QWidget& widget, const QString& name, QSize size);

class TimeShellStandinTest : public StandinBackendTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString healthFile() const { return home.path() + QStringLiteral("/cache/chronel/health.json"); }
    TimeShellParts parts;
};

class TimeShellFakeTest : public FakeBackendTest {
protected:
    TimeShellFakeTest();
    ~TimeShellFakeTest() override;
    QString healthFile() const { return home.path() + QStringLiteral("/cache/chronel/health.json"); }
    TimeShellParts parts;
};

} // namespace kovalt::test
