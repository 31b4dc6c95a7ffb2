// SPDX-License-Identifier: MIT
#include "app/time/capture/TimeCaptureHealth.h"
#include "platform/ServiceManager.h"
#include "standin/CaptureHealthWriter.h"
#include "tests/support/Async.h"
#include "tests/support/FifoFeeder.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

const QByteArray kLive = R"({"start_at":"2025-03-12T00:40:00Z","updated_at":"2025-03-12T01:00:00Z",)"
                         R"("duration_sec":1200,"app_name":"Code","window_title":"main.cpp","bucket":"编程",)"
                         R"("category_id":3,"is_offscreen":false})";

// The object is left open until the last line so that both parameters can add keys. A non-empty
// extra must therefore begin with its own comma. An empty live leaves the live_segment key out
// altogether, while the text null writes the key with a null value.
QByteArray healthJson(const QByteArray& extra = {}, const QByteArray& live = kLive)
{
    QByteArray text = R"({"updated_at":"2025-03-12T01:00:00Z","bundle_id":"com.microsoft.VSCode","app_name":"Code",)"
                      R"("window_title_available":true,"accessibility_trusted":true,"idle_sec":4,)"
                      R"("sample_interval_sec":5.0)";
    if (!live.isEmpty())
        text += R"(,"live_segment":)" + live;
    return text + extra + "}";
}

std::optional<TimeCaptureHealth> decodeHealth(const QByteArray& bytes)
{
    // A decode failure arrives as an exception. Swallowing it here lets a table case state its
    // outcome as a plain has_value.
    try {
        return decode<TimeCaptureHealth>(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TEST(TimeCaptureHealthTest, DecodesEveryFieldOfTheStatusFile)
{
    // The unknown key must not stop the decode, so a reading may carry keys this program has no
    // field for.
    const std::optional<TimeCaptureHealth> h = decodeHealth(healthJson(R"(,"capture_state":"active","unknown":1)"));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->windowTitleAvailable);
    EXPECT_EQ(h->captureState, "active");
    EXPECT_EQ(h->sampleIntervalSec, 5.0);
    ASSERT_TRUE(h->liveSegment);
    EXPECT_EQ(h->liveSegment->startAt, "2025-03-12T00:40:00Z");
    EXPECT_EQ(h->liveSegment->updatedAt, "2025-03-12T01:00:00Z");
    EXPECT_EQ(h->liveSegment->categoryID, 3);
}

TEST(TimeCaptureHealthTest, AMissingRequiredKeyOrWrongTypeMakesTheFileUnreadable)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // The variants are made by cutting text, so each pattern must match the JSON byte for byte,
    // comma included. A pattern that no longer matches would change nothing, and its case would
    // then fail because the complete reading decodes.
    QByteArray noTrusted = healthJson();
    noTrusted.replace(R"("accessibility_trusted":true,)", "");
    QByteArray noTitleFlag = healthJson();
    noTitleFlag.replace(R"("window_title_available":true,)", "");
    QByteArray liveWithoutStart = kLive;
    liveWithoutStart.replace(R"("start_at":"2025-03-12T00:40:00Z",)", "");
    // The cut is made in kLive before it is embedded. The outer object holds the same updated_at
    // text, and replace removes every occurrence, so cutting the finished reading would take out
    // both keys and no longer test the segment alone.
    QByteArray liveWithoutUpdate = kLive;
    liveWithoutUpdate.replace(R"("updated_at":"2025-03-12T01:00:00Z",)", "");
    QByteArray idleAsText = healthJson();
    idleAsText.replace(R"("idle_sec":4)", R"("idle_sec":"4")");
    const Case cases[] = {
        {"complete", healthJson(), true},
        {"optional keys null", healthJson(R"(,"capture_state":null)", "null"), true},
        {"no accessibility_trusted", noTrusted, false},
        {"no window_title_available", noTitleFlag, false},
        {"live segment without start_at", healthJson({}, liveWithoutStart), false},
        {"live segment without updated_at", healthJson({}, liveWithoutUpdate), false},
        {"idle_sec as text", idleAsText, false},
    };
    for (const Case& c : cases) {
        const std::optional<TimeCaptureHealth> h = decodeHealth(c.json);
        EXPECT_EQ(h.has_value(), c.decodes) << c.name;
        if (!c.decodes) {
            // An empty optional gives Missing before age can matter, so the real clock does no
            // harm here.
            EXPECT_EQ(TimeCaptureHealth::issue(h, QDateTime::currentDateTimeUtc()), TimeCaptureHealthIssue::Missing) << c.name;
        }
    }
}

TEST(TimeCaptureHealthTest, FreshnessAndIssue)
{
    // A fixed now keeps the ages in the table exact to the second.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    struct Case {
        const char* name;
        const char* updatedAt;
        bool trusted;
        bool fresh;
        std::optional<TimeCaptureHealthIssue> issue;
    };
    // The limit is inclusive: 00:57:00 is 180 s before now and fresh, 00:56:59 is 181 s and stale.
    // A time ahead of now is stale too, even by the quarter second of the .250 case. 12:00 at
    // +11:00 is 01:00 UTC, an age of zero, whereas the same digits as now without a zone are not
    // accepted. In the last row both faults hold, and staleness is reported before the missing
    // permission.
    const Case cases[] = {
        {"180 s old", "2025-03-12T00:57:00Z", true, true, std::nullopt},
        {"181 s old", "2025-03-12T00:56:59Z", true, false, TimeCaptureHealthIssue::Stale},
        {"5 s ahead", "2025-03-12T01:00:05Z", true, false, TimeCaptureHealthIssue::Stale},
        {"with an offset", "2025-03-12T12:00:00+11:00", true, true, std::nullopt},
        {"fraction .250", "2025-03-12T01:00:00.250Z", true, false, TimeCaptureHealthIssue::Stale},
        {"no zone", "2025-03-12T01:00:00", true, false, TimeCaptureHealthIssue::Stale},
        {"fresh, no permission", "2025-03-12T00:59:00Z", false, true, TimeCaptureHealthIssue::Accessibility},
        {"stale, no permission", "2025-03-12T00:50:00Z", false, false, TimeCaptureHealthIssue::Stale},
    };
    for (const Case& c : cases) {
        TimeCaptureHealth h;
        h.updatedAt = QString::fromLatin1(c.updatedAt);
        h.accessibilityTrusted = c.trusted;
        EXPECT_EQ(h.isFresh(now), c.fresh) << c.name;
        EXPECT_EQ(TimeCaptureHealth::issue(h, now), c.issue) << c.name;
    }
}

TEST(TimeCaptureHealthTest, OffscreenCandidate)
{
    TimeCaptureLiveSegment onScreen;
    onScreen.isOffscreen = false;
    struct Case {
        const char* name;
        std::optional<QString> state;
        std::optional<std::int64_t> idle;
        std::optional<TimeCaptureLiveSegment> live;
        bool expected;
    };
    // The rows fix an order of evidence. The suppressed state wins although the segment says on
    // screen; next the segment wins although 5000 s of idle time exceed the threshold; idle time
    // decides only when neither is there, and 1800 against 1800 already counts. With nothing known
    // the answer is no.
    const Case cases[] = {
        {"suppressed beats the live segment", QStringLiteral("offscreen_suppressed"), std::nullopt, onScreen, true},
        {"live segment on screen", std::nullopt, 5000, onScreen, false},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, false},
        {"idle exactly at the threshold", std::nullopt, 1800, std::nullopt, true},
        {"idle below the threshold", std::nullopt, 1799, std::nullopt, false},
    };
    for (const Case& c : cases) {
        TimeCaptureHealth h;
        h.captureState = c.state;
        h.idleSec = c.idle;
        h.liveSegment = c.live;
        EXPECT_EQ(h.isOffscreenCandidate(1800), c.expected) << c.name;
    }
}

TEST(TimeCaptureHealthTest, DurationTexts)
{
    // Seconds are rounded to the nearest minute before being split into hours. 3569 s is 59.48
    // minutes and stays 59m, while 3570 s is 59.5, rounds to 60 and reads 1h, with the zero
    // minutes dropped. A negative length reads as 0m.
    const std::pair<double, const char*> cases[] = {{29, "0m"},   {30, "1m"},       {3569, "59m"},
                                                    {3570, "1h"}, {5400, "1h30m"}, {-1, "0m"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimeCaptureHealth::formatDuration(seconds), text) << seconds;
}

TEST(TimeCaptureHealthTest, SuppressedDetail)
{
    struct Case {
        const char* name;
        QString app;
        std::optional<std::int64_t> idle;
        std::optional<std::int64_t> liveSeconds;
        QString expected;
    };
    // Idle time is preferred to the segment's length: 120 s beside a 5400 s segment gives 2m. The
    // segment serves only when idle time is absent, and with neither the text says 0m. The app is
    // named unless its name, once trimmed, is empty or 离屏.
    const Case cases[] = {
        {"named app", QStringLiteral("Safari"), 1500, std::nullopt, QStringLiteral("已离屏 25m · 前台停在Safari，未继续记账")},
        {"blank app", QStringLiteral("  "), 60, std::nullopt, QStringLiteral("已离屏 1m · 未继续记账")},
        {"离屏 with blanks", QStringLiteral(" 离屏 "), std::nullopt, 5400, QStringLiteral("已离屏 1h30m · 未继续记账")},
        {"idle before the live segment", QStringLiteral("Mail"), 120, 5400, QStringLiteral("已离屏 2m · 前台停在Mail，未继续记账")},
        {"nothing known", QString(), std::nullopt, std::nullopt, QStringLiteral("已离屏 0m · 未继续记账")},
    };
    for (const Case& c : cases) {
        TimeCaptureHealth h;
        h.appName = c.app;
        h.idleSec = c.idle;
        // The segment is created only for cases that give it a length, so the others test a
        // reading without one.
        if (c.liveSeconds) {
            h.liveSegment = TimeCaptureLiveSegment{};
            h.liveSegment->durationSec = *c.liveSeconds;
        }
        EXPECT_EQ(h.offscreenSuppressedDetail(), c.expected) << c.name;
    }
}

TEST(TimeCaptureHealthTest, DisplayBucketAndMessagingApps)
{
    struct Case {
        const char* name;
        QString bucket;
        QString bundleID;
        QString appName;
        QString expected;
    };
    // A bucket is shown trimmed, but 未归类 counts as having none. Without a bucket, a messaging app
    // is recognised by how its bundle ID begins or by its name, and anything else awaits
    // classification. The last two rows mark the limits: a known ID in the middle of another does
    // not match, and neither does WeChat spelled out as a name.
    const Case cases[] = {
        {"own bucket, trimmed", QStringLiteral(" 编程 \n"), QString(), QString(), QStringLiteral("编程")},
        {"未归类 with blanks", QStringLiteral(" 未归类 "), QStringLiteral("org.gnome.gedit"), QStringLiteral("gedit"),
         QStringLiteral("待确认分类")},
        {"企业微信 by name", QString(), QString(), QStringLiteral("企业微信"), QStringLiteral("通讯待确认")},
        {"WeChat by prefix", QString(), QStringLiteral("com.tencent.xinWeChat"), QStringLiteral("x"), QStringLiteral("通讯待确认")},
        {"WeCom", QString(), QStringLiteral("com.tencent.WeWorkMac"), QString(), QStringLiteral("通讯待确认")},
        {"Telegram for macOS", QString(), QStringLiteral("ru.keepcoder.Telegram"), QString(), QStringLiteral("通讯待确认")},
        {"Telegram Desktop", QString(), QStringLiteral("org.telegram.desktop.beta"), QString(), QStringLiteral("通讯待确认")},
        {"Messages", QString(), QStringLiteral("com.apple.MobileSMS"), QString(), QStringLiteral("通讯待确认")},
        {"Discord", QString(), QStringLiteral("com.hnc.Discord"), QString(), QStringLiteral("通讯待确认")},
        {"name telegram", QString(), QString(), QStringLiteral("Telegram Lite"), QStringLiteral("通讯待确认")},
        {"name discord", QString(), QString(), QStringLiteral("DISCORD"), QStringLiteral("通讯待确认")},
        {"name messages", QString(), QString(), QStringLiteral("Messages"), QStringLiteral("通讯待确认")},
        {"name 微信", QString(), QString(), QStringLiteral("微信"), QStringLiteral("通讯待确认")},
        {"prefix must lead", QString(), QStringLiteral("x.com.hnc.discord"), QStringLiteral("x"), QStringLiteral("待确认分类")},
        {"wechat spelled out is no word", QString(), QStringLiteral("com.tencent.wechat"), QStringLiteral("WeChat"),
         QStringLiteral("待确认分类")},
    };
    for (const Case& c : cases) {
        TimeCaptureLiveSegment live;
        live.bucket = c.bucket;
        live.appName = c.appName;
        EXPECT_EQ(live.displayBucket(c.bundleID), c.expected) << c.name;
    }
}

TEST(TimeCaptureHealthTest, SelfForegroundIsAnExactMatch)
{
    struct Case {
        const char* name;
        QString bundleID;
        QString appName;
        bool expected;
    };
    // Either the ID or the name is enough; the name x in the first two rows leaves the ID to
    // decide alone. Unlike the bucket texts, names are neither trimmed nor compared without case.
    const Case cases[] = {
        {"own id", QString::fromLatin1(kAppBundleID), QStringLiteral("x"), true},
        {"agent id", QString::fromLatin1(kCaptureAgentBundleID), QStringLiteral("x"), true},
        {"Kovalt", QString(), QStringLiteral("Kovalt"), true},
        {"Kovalt Dev", QString(), QStringLiteral("Kovalt Dev"), true},
        {"chronel", QString(), QStringLiteral("chronel"), true},
        {"lower case", QString(), QStringLiteral("kovalt"), false},
        {"trailing blank", QString(), QStringLiteral("Kovalt "), false},
    };
    for (const Case& c : cases) {
        TimeCaptureHealth h;
        h.bundleID = c.bundleID;
        h.appName = c.appName;
        EXPECT_EQ(h.isSelfForeground(), c.expected) << c.name;
    }
}

TEST(TimeCaptureHealthTest, RestartRunsTheAgentsUserUnit)
{
    std::vector<QStringList> calls;
    int status = 0;
    ServiceManager services([&](const QString& program, const QStringList& arguments) {
        calls.push_back(QStringList{program} + arguments);
        // Only the restart command takes the changeable status. Other commands succeed, so a false
        // result below can come from the restart alone.
        return arguments.contains(QStringLiteral("restart")) ? status : 0;
    });
    EXPECT_TRUE(test::await(TimeCaptureHealth::restartAgent(services)));
    ASSERT_FALSE(calls.empty());
    // Just the last call is compared, which leaves room for other commands before the restart.
    EXPECT_EQ(calls.back(), (QStringList{"systemctl", "--user", "restart", "chronel.service"}));
    // The runner holds status by reference, so this changes the answer for the second restart.
    status = 1;
    EXPECT_FALSE(test::await(TimeCaptureHealth::restartAgent(services)));
}

TEST(TimeCaptureHealthTest, LoadReadsTheFileAnewEachTime)
{
    test::TempHome home;
    const QString path = home.path() + "/health.json";
    // The file does not exist yet, and that gives an empty result instead of an error. The same
    // path is loaded again once written, which shows that the first miss is not remembered.
    EXPECT_FALSE(test::await(TimeCaptureHealth::load(path)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(healthJson());
    // Closing flushes Qt's write buffer; without it the load could find an empty or partial file.
    f.close();
    const std::optional<TimeCaptureHealth> h = test::await(TimeCaptureHealth::load(path));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->appName, "Code");
}

TEST(TimeCaptureHealthTest, APipeAtTheFilesPlaceIsNoReadingAndIsNeverReadFrom)
{
    test::TempHome home;
    // A pipe that would hand over a good reading: reading pipes parks a worker whenever nothing writes.
    const test::FifoFeeder pipe(home.path() + "/health.json", healthJson());
    ASSERT_TRUE(pipe.made());
    // Both ways in are checked, the direct read and the asynchronous load. The load gets a limit
    // of five seconds.
    EXPECT_FALSE(TimeCaptureHealth::read(pipe.path()));
    EXPECT_FALSE(test::await(TimeCaptureHealth::load(pipe.path()), std::chrono::seconds(5)));
}

TEST(TimeCaptureHealthTest, TheStandinsDemoReadingsDecode)
{
    using Mode = standin::CaptureHealthMode;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    struct Case {
        const char* name;
        Mode mode;
        std::optional<TimeCaptureHealthIssue> issue;
        bool offscreen;
    };
    // Away is a healthy reading that still counts as off screen, so the issue and the off-screen
    // answer are checked separately.
    const Case cases[] = {{"fresh", Mode::Fresh, std::nullopt, false},
                          {"away", Mode::Away, std::nullopt, true},
                          {"stale", Mode::Stale, TimeCaptureHealthIssue::Stale, false},
                          {"untrusted", Mode::Untrusted, TimeCaptureHealthIssue::Accessibility, false}};
    for (const Case& c : cases) {
        // Writer and judge get the same now; with the real clock in either place the fresh reading
        // would not stay fresh.
        const std::string text = standin::captureHealthJson(c.mode, now);
        const std::optional<TimeCaptureHealth> h = decodeHealth(QByteArray::fromStdString(text));
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(TimeCaptureHealth::issue(h, now), c.issue) << c.name;
        EXPECT_EQ(h->isOffscreenCandidate(900), c.offscreen) << c.name;
    }
}

} // namespace
} // namespace kovalt
