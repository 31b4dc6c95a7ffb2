// SPDX-License-Identifier: MIT
#include "app/time/TimeBannersModel.h"
#include "tests/support/Async.h"

#include <QAction>
#include <QSignalSpy>

#include <QCoroSignal>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks the functions behind the time banners against tables of inputs and expected values, then
// drives the restart banner's model through a whole failed restart. The table tests pass each
// function all it needs, including the current time, so they depend on no clock or running
// collector. reading() and segment() build the health values for the capture cases. The restart
// test replaces both the restart and the pause with coroutines that it resumes itself, so it can
// look at the model in every phase without real waiting.
TEST(TimeBannersModelTest, StatusForm)
{
    EXPECT_EQ(timeStatusForm(true, QStringLiteral("网络错误")), TimeStatusForm::Error); // the error hides the spinner
    EXPECT_EQ(timeStatusForm(true, std::nullopt), TimeStatusForm::Loading);
    EXPECT_EQ(timeStatusForm(false, std::nullopt), TimeStatusForm::None);
}

// The result is rounded to the nearest minute: 59 min 40 s gives "1h" and 20 s gives "0m". A start
// in the future, or text without a date or zone, gives no value at all, which is distinct from
// "0m".
TEST(TimeBannersModelTest, ElapsedSinceTheStart)
{
    // A fixed instant in UTC keeps the results free of the machine's clock and zone. The first
    // start, 11:25:00.500 at +11:00, is 00:25:00.500 UTC, so 34 min 59.5 s have passed and round
    // to 35m.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    struct Case {
        const char* name;
        const char* start;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"fraction and offset", "2025-03-12T11:25:00.500+11:00", QStringLiteral("35m")},
        {"whole seconds", "2025-03-12T11:25:00+11:00", QStringLiteral("35m")},
        {"95 minutes", "2025-03-11T23:25:00Z", QStringLiteral("1h35m")},
        {"59 min 40 s rounds to the hour", "2025-03-12T00:00:20Z", QStringLiteral("1h")},
        {"20 s ago", "2025-03-12T00:59:40Z", QStringLiteral("0m")},
        {"just now", "2025-03-12T01:00:00Z", QStringLiteral("0m")},
        {"30 s ahead", "2025-03-12T01:00:30Z", std::nullopt},
        {"bare clock time", "08:00", std::nullopt},
        {"no zone", "2025-03-12T00:25:00", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // EXPECT lets the remaining rows run after a failure, and the name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(elapsedSince(QString::fromLatin1(c.start), now), c.expected) << c.name;
}

// Leaves idle time, capture state and live segment at their defaults, so each case sets just the
// fields it is about.
TimeCaptureHealth reading(const QString& bundleID, const QString& app)
{
    TimeCaptureHealth h;
    h.bundleID = bundleID;
    h.appName = app;
    h.accessibilityTrusted = true;
    return h;
}

// The bucket is not set here; a case that needs one assigns it afterwards.
TimeCaptureLiveSegment segment(const QString& app, const QString& title, std::int64_t seconds, bool offscreen = false)
{
    TimeCaptureLiveSegment live;
    live.appName = app;
    live.windowTitle = title;
    live.durationSec = seconds;
    live.isOffscreen = offscreen;
    return live;
}

// The rows also fix which rule wins: the own application beats idleness, and suppression beats a
// live segment that is on screen.
TEST(TimeBannersModelTest, CaptureStates)
{
    using T = TimeCaptureTint;
    const QString radio = QStringLiteral("dot.radiowaves.left.and.right");
    struct Case {
        const char* name;
        TimeCaptureHealth health;
        TimeAutoCaptureState expected;
    };
    // Each push_back stores a copy of the health value, so a block can go on changing h for its
    // next row without touching earlier ones.
    std::vector<Case> cases;
    {
        TimeCaptureHealth h = reading(QString::fromLatin1(kAppBundleID), QStringLiteral("Kovalt"));
        // Far above the 900 s that count as off screen below, so this row fails if idleness is
        // tested first.
        h.idleSec = 7200;
        cases.push_back({"own application even when idle for hours", h,
                         {QStringLiteral("lock.fill"), QStringLiteral("自动采集待机"), QStringLiteral("Kovalt 自身不计入时间"), T::Idle}});
    }
    // The bundle ID is an arbitrary one, so only the application name can lead to this state.
    cases.push_back({"login window by name", reading(QStringLiteral("com.example"), QStringLiteral("loginwindow")),
                     {QStringLiteral("lock.fill"), QStringLiteral("自动采集待机"), QStringLiteral("系统登录窗口不计入时间"), T::Idle}});
    {
        TimeCaptureHealth h = reading(QStringLiteral("b"), QStringLiteral("Safari"));
        // 900 s is the first value that counts as off screen, shown as 900 / 60 = 15m; 899 s still
        // counts as capturing.
        h.idleSec = 900;
        cases.push_back({"idle 900 s", h,
                         {QStringLiteral("moon.zzz.fill"), QStringLiteral("离屏检测中"),
                          QStringLiteral("已离屏 15m · 前台停在Safari，未继续记账"), T::Idle}});
        h.idleSec = 899;
        cases.push_back({"idle 899 s", h, {radio, QStringLiteral("自动采集中：Safari"), QStringLiteral("等待下一段可记账活动"), T::Capturing}});
        // An unknown idle time is treated as activity, not as absence.
        h.idleSec.reset();
        cases.push_back({"idle unknown", h, {radio, QStringLiteral("自动采集中：Safari"), QStringLiteral("等待下一段可记账活动"), T::Capturing}});
    }
    {
        // The padded name is itself the word for off screen, so the expected detail leaves out the
        // part naming the foreground application.
        TimeCaptureHealth h = reading(QStringLiteral("b"), QStringLiteral(" 离屏 "));
        h.captureState = QStringLiteral("offscreen_suppressed");
        // With no idle time set, the 10m come from the segment's 600 s.
        h.liveSegment = segment(QStringLiteral("Code"), QStringLiteral("x"), 600);
        cases.push_back({"suppressed though the segment is on screen", h,
                         {QStringLiteral("moon.zzz.fill"), QStringLiteral("离屏检测中"), QStringLiteral("已离屏 10m · 未继续记账"), T::Idle}});
    }
    {
        TimeCaptureHealth h = reading(QStringLiteral("b"), QString());
        h.captureState = QStringLiteral("offscreen_suppressed");
        cases.push_back({"off screen with nothing known", h,
                         {QStringLiteral("moon.zzz.fill"), QStringLiteral("离屏检测中"), QStringLiteral("已离屏 0m · 未继续记账"), T::Idle}});
    }
    {
        TimeCaptureHealth h = reading(QStringLiteral("com.microsoft.VSCode"), QStringLiteral("Code"));
        // The segment's names win over the reading's "Code", the title loses its surrounding
        // whitespace, and 1500 s become 25m.
        h.liveSegment = segment(QStringLiteral("Visual Studio Code"), QStringLiteral("  main.cpp \n"), 1500);
        cases.push_back({"live segment with a title", h,
                         {radio, QStringLiteral("自动采集中：Visual Studio Code"), QStringLiteral("待写入 25m · main.cpp"), T::Capturing}});
        h.liveSegment = segment(QStringLiteral("Code"), QStringLiteral("Code"), 60);
        h.liveSegment->bucket = QStringLiteral("编程");
        cases.push_back({"title equal to the app shows the bucket", h,
                         {radio, QStringLiteral("自动采集中：Code"), QStringLiteral("待写入 1m · 编程"), T::Capturing}});
        // A negative duration shows as 0m. The new segment also drops the bucket of the previous
        // row, so the text falls back to the unconfirmed category.
        h.liveSegment = segment(QString(), QStringLiteral("   "), -5);
        // Clears the second source of a name too, which leaves the generic 当前应用.
        h.appName.clear();
        cases.push_back({"empty names and a blank title", h,
                         {radio, QStringLiteral("自动采集中：当前应用"), QStringLiteral("待写入 0m · 待确认分类"), T::Capturing}});
    }
    for (const Case& c : cases)
        EXPECT_EQ(autoCaptureState(c.health), c.expected) << c.name;
}

// Minutes belong to today's part and show only when both are above zero, so the 30 minutes of the
// first row vanish. A single part takes its ending directly, while several are joined with " · "
// and the ending becomes a part of its own.
TEST(TimeBannersModelTest, PendingBannerTitles)
{
    struct Case {
        int today;
        int history;
        int duplicates;
        std::optional<double> minutes;
        const char16_t* expected;
    };
    const Case cases[] = {
        {0, 0, 0, 30, u"暂无待确认"},
        {4, 0, 0, std::nullopt, u"今日 4 段待确认"},
        {4, 0, 0, 0, u"今日 4 段待确认"},
        {4, 0, 0, 95, u"今日 4 段 · 1h35m待确认"},
        {0, 2, 0, std::nullopt, u"历史 2 段待确认"},
        {0, 0, 3, std::nullopt, u"重复 3待处理"},
        {1, 0, 2, std::nullopt, u"今日 1 段 · 重复 2 · 待确认"},
        {3, 2, 0, 65, u"今日 3 段 · 1h5m · 历史 2 段 · 待确认"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pendingPromptTitle(c.today, c.history, c.duplicates, c.minutes), QString::fromUtf16(c.expected));
}

// Of the three issues, only the accessibility one offers the settings.
TEST(TimeBannersModelTest, HealthBannerTexts)
{
    EXPECT_EQ(captureHealthTexts(TimeCaptureHealthIssue::Missing).title, "采集器未连接");
    EXPECT_FALSE(captureHealthTexts(TimeCaptureHealthIssue::Missing).showsSettings);
    EXPECT_EQ(captureHealthTexts(TimeCaptureHealthIssue::Stale).title, "采集器未刷新");
    EXPECT_FALSE(captureHealthTexts(TimeCaptureHealthIssue::Stale).showsSettings);
    EXPECT_EQ(captureHealthTexts(TimeCaptureHealthIssue::Accessibility).title, "辅助功能权限未生效");
    EXPECT_TRUE(captureHealthTexts(TimeCaptureHealthIssue::Accessibility).showsSettings);
}

TEST(TimeBannersModelTest, RestartStaysBusyUntilTheCooldownAfterAFailure)
{
    // Each gate holds a coroutine until the test triggers it.
    QAction restartGate;
    QAction pauseGate;
    int restarts = 0;
    std::vector<std::chrono::milliseconds> pauses;
    // The lambdas refer to the gates, the counter and the list, which are declared before the
    // model and therefore outlive it.
    TimeCaptureHealthBannerModel model(
        [&]() -> QCoro::Task<bool> {
            ++restarts;
            co_await qCoro(&restartGate, &QAction::triggered);
            co_return false; // the restart failed
        },
        [&](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            // Recorded right before the coroutine suspends, so once the test sees an entry,
            // pauseGate is already being awaited and its trigger cannot be missed.
            pauses.push_back(duration);
            co_await qCoro(&pauseGate, &QAction::triggered);
        });
    EXPECT_EQ(model.restartLabel(), "重启采集器");
    // The busy flag has to be set before this call returns, as the checks follow at once while the
    // restart is still held.
    model.restartAgent();
    EXPECT_TRUE(model.isRestartingAgent());
    EXPECT_EQ(model.restartLabel(), "重启中");
    model.restartAgent(); // a second click while busy starts nothing
    EXPECT_EQ(restarts, 1);

    restartGate.trigger();
    // Stops the test on a timeout, because front() on an empty list would be undefined.
    ASSERT_TRUE(test::waitUntil([&] { return !pauses.empty(); }));
    // The two seconds are only recorded, never waited for.
    EXPECT_EQ(pauses.front(), std::chrono::milliseconds(2000));
    EXPECT_TRUE(model.isRestartingAgent()); // still in the cooldown
    pauseGate.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !model.isRestartingAgent(); }));
    EXPECT_EQ(model.restartLabel(), "重启采集器");
}

} // namespace
} // namespace kovalt
