// SPDX-License-Identifier: MIT
#include "tests/app/time/TimeShellFixture.h"

#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace kovalt::test {

// Builds what the shell tests share: status-file text and the file itself, a shell over an
// application state, paired screenshots, and the set-up and tear-down of two fixtures. A test
// hands its fixture's parts to makeTimeShell, after which the state's day cache, the shell and the
// mutation counter all live in that one object. Both fixtures therefore destroy the shell before
// the rest is taken down. Both also set the clock to noon and have "owner" signed in before the
// test body runs.
QByteArray timeHealthJson(const QString& state, const QDateTime& now)
{
    // Stale is written ten minutes before `now`, each other state five seconds before; a name not
    // handled here gives the same text as "fresh".
    const QDateTime written = state == QLatin1String("stale") ? now.addSecs(-600) : now.addSecs(-5);
    const QByteArray at = written.toUTC().toString(Qt::ISODate).toUtf8();
    const bool away = state == QLatin1String("away");
    QByteArray json = R"({"updated_at":")" + at + R"(","bundle_id":"com.microsoft.VSCode","app_name":"Visual Studio Code",)";
    json += R"("window_title_available":true,"accessibility_trusted":)";
    json += state == QLatin1String("untrusted") ? "false" : "true";
    json += away ? R"(,"capture_state":"offscreen_suppressed","idle_sec":1500)" : R"(,"idle_sec":3)";
    json += R"(,"live_segment":{"start_at":")" + now.addSecs(-1500).toUTC().toString(Qt::ISODate).toUtf8() +
        R"(","updated_at":")" + at + R"(","duration_sec":1500,"app_name":"Visual Studio Code","window_title":"TimeSectionShell.cpp",)"
        R"("bucket":"编程","is_offscreen":)" + (away ? "true" : "false") + "}}";
    return json;
}

void writeTimeHealth(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion returns from this helper only, so the calling test goes on without the
    // new file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void makeTimeShell(TimeShellParts& parts, AppState& app, const Clock& clock, const QString& healthFile)
{
    app.time().setCache(&parts.cache);
    auto* content = new QLabel(QStringLiteral("时间页面内容"));
    content->setObjectName(QStringLiteral("timeTestContent"));
    TimeSectionShellOptions options;
    options.clock = &clock;
    options.healthFile = healthFile;
    // Holds `parts` by reference, so it must stay in place for as long as the shell lives.
    options.onMutation = [&parts] { ++parts.mutations; };
    parts.shell = std::make_unique<TimeSectionShell>(app, content, std::move(options));
    parts.shell->resize(800, 400);
}

void timeShots(QWidget& widget, const QString& name, QSize size)
{
    for (const bool dark : {false, true})
        screenshot(&widget, QStringLiteral("time"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   ShotOptions{dark, 1.0, size});
    // The loop ends on the dark grab; this leaves the shared theme light for whatever runs next.
    Theme::shared().setOverride(Appearance::Light);
}

void TimeShellStandinTest::SetUp()
{
    StandinBackendTest::SetUp();
    clock.set(melbourneTime(QDate(2025, 3, 12), QTime(12, 0)));
    signIn(QStringLiteral("owner"));
}

void TimeShellStandinTest::TearDown()
{
    parts.shell.reset();
    StandinBackendTest::TearDown();
}

TimeShellFakeTest::TimeShellFakeTest()
{
    // The stores sign in with a stored token; the scripted server takes any.
    await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
    clock.set(melbourneTime(QDate(2025, 3, 12), QTime(12, 0)));
    connectTo(server.baseUrl()); // the state now serves "owner"
}

TimeShellFakeTest::~TimeShellFakeTest()
{
    parts.shell.reset();
    disconnect(); // the state points at this fixture's day cache
}

} // namespace kovalt::test
