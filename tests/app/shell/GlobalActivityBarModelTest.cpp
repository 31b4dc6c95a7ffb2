// SPDX-License-Identifier: MIT
#include "tests/support/Wait.h"
#include "app/shell/GlobalActivityBar.h"
#include "app/shell/GlobalActivityBarModel.h"
#include "platform/ServiceManager.h"
#include "tests/app/shell/ShellFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace kovalt::test {
namespace {

using namespace activitybar;

// Checks the text helpers against a fixed instant instead of the real time. Elapsed time runs from
// the parsed start to the tick, and a start that can't be parsed gives a dash instead of a number.
TEST(ActivityBarTexts, StartTimesParseInThreeFormsAndElapsedTimeFormats)
{
    // All rows count up to this instant. For example 20:00 at +11:00 is 09:00 UTC, one hour
    // earlier, and 6 March 06:00 is four days and four hours earlier, shown as 100 hours because
    // hours don't roll over into days. A start after the tick stays at 0:00 instead of going
    // negative. An offset written without a colon counts as unreadable, like a bare time of day.
    const QDateTime tick = QDateTime::fromString("2026-03-10T10:00:00Z", Qt::ISODate);
    const struct {
        const char* start;
        const char* elapsed;
    } cases[] = {
        {"2026-03-10T09:00:01Z", "59:59"},
        {"2026-03-10T20:00:00+11:00", "1:00:00"},
        {"2026-03-10T09:54:53.000+00:00", "5:07"},
        {"2026-03-10 09:54:53", "5:07"}, // no zone: UTC
        {"2026-03-10T10:00:30Z", "0:00"}, // in the future
        {"2026-03-06T06:00:00Z", "100:00:00"},
        {"10:00", "—"},
        {"2026-03-10T09:54:53+1100", "—"},
    };
    for (const auto& c : cases) {
        TimeCurrent current;
        current.active = true;
        current.start_time = QString::fromUtf8(c.start);
        EXPECT_EQ(elapsedString(current, tick), QString::fromUtf8(c.elapsed)) << c.start;
    }
    // An active entry with neither a start nor an activity still gets both texts, with a dash in
    // place of the value it lacks.
    TimeCurrent none;
    none.active = true;
    EXPECT_EQ(elapsedString(none, tick), "—");
    EXPECT_EQ(titleFor(none), "正在 —");
}

TEST(ActivityBarTexts, SubtitleNamesTheCategoryAndTheLocalStart)
{
    // The test process runs in UTC; the start shows in the device's zone.
    TimeCurrent current;
    current.active = true;
    // 20:05 at +11:00 is 09:05 UTC, so the hour expected below proves that the offset was applied
    // and not just cut off the string.
    current.start_time = "2026-03-10T20:05:00+11:00";
    current.category_id = 3;
    TimeCategory study;
    study.id = 3;
    study.name = "学习";
    EXPECT_EQ(subtitleFor(current, {study}), "学习 · 起 09:05");
    // No category in the list has id 4. The name then goes together with its separator, so the
    // subtitle doesn't begin with a stray dot.
    current.category_id = 4;
    EXPECT_EQ(subtitleFor(current, {study}), "起 09:05");
    // The label stays when the start can't be parsed, and the dash takes the place of the time.
    current.start_time = "soon";
    EXPECT_EQ(subtitleFor(current, {study}), "起 —");
}

// Builds a reading that passes every check: 30 s old, access granted, 12 s idle. The tests start
// from it and spoil one thing at a time, so the status they see comes from that change. It sets no
// capture state and no live segment.
TimeCaptureHealth fresh(const QDateTime& now)
{
    TimeCaptureHealth h;
    h.updatedAt = now.addSecs(-30).toUTC().toString(Qt::ISODate);
    h.bundleID = "org.gnome.Terminal";
    h.appName = "Terminal";
    h.accessibilityTrusted = true;
    h.idleSec = 12;
    return h;
}

// Walks through the status rows in the order in which they win over one another: not read yet, no
// reading, too old, no access, away from the screen, then capturing.
TEST(CaptureStatus, RowsInOrder)
{
    const QDateTime now = QDateTime::fromString("2026-03-10T10:00:00Z", Qt::ISODate);
    // The first argument tells whether a read has finished. Until then a missing reading is
    // reported as still being checked, though agentHealthIssue, which takes no such flag, already
    // calls it missing.
    EXPECT_EQ(passiveCaptureStatus(false, std::nullopt, now).title, "自动采集检查中");
    EXPECT_EQ(agentHealthIssue(std::nullopt, now), TimeCaptureHealthIssue::Missing); // button shows before the read
    EXPECT_EQ(passiveCaptureStatus(true, std::nullopt, now).title, "自动采集器未连接");

    TimeCaptureHealth h = fresh(now);
    // A reading exactly 180 s old still counts as fresh, and at 181 s it is stale.
    h.updatedAt = now.addSecs(-180).toString(Qt::ISODate);
    EXPECT_TRUE(h.isFresh(now));
    h.updatedAt = now.addSecs(-181).toString(Qt::ISODate);
    EXPECT_EQ(passiveCaptureStatus(true, h, now).title, "自动采集器未刷新");
    EXPECT_EQ(agentHealthIssue(h, now), TimeCaptureHealthIssue::Stale);
    // A time stamp ahead of the clock is stale too, even by 5 s, so a wrong clock on the writing
    // side can't keep a reading fresh.
    h.updatedAt = now.addSecs(5).toString(Qt::ISODate);
    EXPECT_EQ(agentHealthIssue(h, now), TimeCaptureHealthIssue::Stale);

    h = fresh(now);
    // Both conditions hold here, and the missing access must win: its title shows although the
    // capture state says off-screen.
    h.accessibilityTrusted = false;
    h.captureState = "offscreen_suppressed";
    EXPECT_EQ(passiveCaptureStatus(true, h, now).title, "自动采集权限未生效");
    EXPECT_EQ(agentHealthIssue(h, now), TimeCaptureHealthIssue::Accessibility);

    h = fresh(now);
    // 900 s is the first idle time that counts as away, shown as 15m, and 899 s still counts as
    // capturing. The capture state isn't set here, so the idle time alone is enough. Being away is
    // a normal state, so agentHealthIssue returns nothing for it.
    h.idleSec = 900;
    CaptureStatus s = passiveCaptureStatus(true, h, now);
    EXPECT_EQ(s.title, "离屏检测中");
    EXPECT_EQ(s.detail, "已离屏 15m · 前台停在Terminal，未继续记账");
    EXPECT_EQ(s.symbol, "moon.zzz.fill");
    EXPECT_FALSE(agentHealthIssue(h, now));
    h.idleSec = 899;
    EXPECT_EQ(passiveCaptureStatus(true, h, now).title, "自动采集中：Terminal");

    h = fresh(now);
    // The program's own window and the login window are told apart by app name and get their own
    // symbols. An empty name falls back to a general wording, so the title doesn't end after the
    // colon.
    h.appName = "Kovalt";
    EXPECT_EQ(passiveCaptureStatus(true, h, now).symbol, "pause.circle.fill");
    h.appName = "loginwindow";
    EXPECT_EQ(passiveCaptureStatus(true, h, now).symbol, "lock.fill");
    h.appName = "";
    EXPECT_EQ(passiveCaptureStatus(true, h, now).title, "自动采集中：当前应用");
}

TEST(CaptureStatus, DetailTexts)
{
    const QDateTime now = QDateTime::fromString("2026-03-10T10:00:00Z", Qt::ISODate);
    TimeCaptureHealth h = fresh(now);
    TimeCaptureLiveSegment live;
    // 90 s is one and a half minutes and shows as 2m, so the part minute isn't cut off.
    live.durationSec = 90;
    live.appName = "Firefox";
    // The blanks and the line break around the title must be gone in the detail text.
    live.windowTitle = "  Kovalt issue 20 \n";
    live.bucket = "编程";
    h.liveSegment = live;
    EXPECT_EQ(passiveCaptureDetail(h, "fb"), "待写入 2m · Kovalt issue 20");
    // A window title equal to the app name tells nothing new, so the fallback passed in takes its
    // place. If that is empty as well, the separator goes with it.
    h.liveSegment->windowTitle = "Firefox";
    EXPECT_EQ(passiveCaptureDetail(h, "fb"), "待写入 2m · fb");
    EXPECT_EQ(passiveCaptureDetail(h, ""), "待写入 2m");
    // 3900 s is 65 minutes, shown as 1h5m. Off-screen time gets a different wording, and neither
    // the window title nor the fallback appears in it.
    h.liveSegment->durationSec = 3900;
    h.liveSegment->isOffscreen = true;
    EXPECT_EQ(passiveCaptureDetail(h, "fb"), "已离屏 1h5m · 不计入时间账本");

    // With no live segment the detail comes from the idle time alone.
    h.liveSegment.reset();
    const struct {
        std::optional<std::int64_t> idle;
        const char* text;
    } idle[] = {{59, "输入刚刚"}, {60, "输入 1m 前"}, {3700, "输入 61m 前"}, {std::nullopt, "输入状态未知"}};
    // Here minutes are cut down and never turned into hours: 59 s is still "just now", 60 s is 1m,
    // and 3700 s is 61m though 40 s are left over. No idle value is a case of its own, not the
    // same as zero.
    for (const auto& c : idle) {
        h.idleSec = c.idle;
        EXPECT_EQ(captureFallbackDetail(h), QString::fromUtf8(c.text));
    }
    // Unlike the idle text, this form does use hours. A zero minute part is left out, and a
    // negative count is raised to zero.
    EXPECT_EQ(compactMinutes(65), "1h5m");
    EXPECT_EQ(compactMinutes(120), "2h");
    EXPECT_EQ(compactMinutes(-3), "0m");

    TimeCaptureLiveSegment chat;
    chat.durationSec = 10;
    chat.appName = "WeChat";
    // The spaces are deliberate: the bucket must be recognised as unclassified after trimming.
    // What it shows then depends on the app, since a chat program gets a wording of its own and an
    // editor the general one.
    chat.bucket = " 未归类 ";
    EXPECT_EQ(chat.displayBucket("com.tencent.xinWeChat"), "通讯待确认");
    chat.appName = "gedit";
    EXPECT_EQ(chat.displayBucket("org.gnome.gedit"), "待确认分类");
}

TEST(CaptureHealthFile, ReadsAtMost64KB)
{
    TempHome home;
    const QString path = home.path() + "/health.json";
    const QByteArray good = R"({"updated_at":"2026-03-10T10:00:00Z","bundle_id":"b","app_name":"a",)"
                            R"("window_title_available":true,"accessibility_trusted":true,"live_segment":{"start_at":"2026-03-10T09:50:00Z",)"
                            R"("updated_at":"2026-03-10T10:00:00Z","duration_sec":5,"app_name":"a",)"
                            R"("window_title":"w","bucket":"x","is_offscreen":false}})";
    // Opening for writing alone empties the file, so no bytes of the previous case remain. The
    // file closes when the lambda ends, which puts the bytes on disk before the read that follows.
    // A failing ASSERT leaves just the lambda, not the whole test.
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(good);
    std::optional<TimeCaptureHealth> h = TimeCaptureHealth::read(path);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->liveSegment->windowTitle, "w");
    // Trailing spaces are valid after a JSON value, so the content would still parse. The size
    // alone, now past the limit by the length of the good text, makes the read return nothing.
    write(good + QByteArray(TimeCaptureHealth::kMaxFileSize, ' '));
    EXPECT_FALSE(TimeCaptureHealth::read(path));
    // Broken JSON and a missing file end the same way as an oversized one: no value.
    write("{");
    EXPECT_FALSE(TimeCaptureHealth::read(path));
    EXPECT_FALSE(TimeCaptureHealth::read(home.path() + "/missing.json"));
}

//! Records every program the service manager would run.
struct RecordingRunner {
    // The state sits behind shared pointers because the runner is handed over as a callable that
    // captures copies of them. Each such copy adds to the same list and stays valid even if this
    // recorder goes first.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<QStringList>> calls = std::make_shared<std::vector<QStringList>>();
    // The result that every recorded command returns. No test here changes it, so they all report
    // 0.
    std::shared_ptr<int> status = std::make_shared<int>(0);

    ServiceManager::Runner runner() const
    {
        // Nothing is started: the program name is put in front of its arguments and stored as one
        // list. The lock is needed because a command may be run from another thread than the one
        // that reads the list.
        return [m = mutex, c = calls, s = status](const QString& program, const QStringList& args) {
            std::lock_guard lock(*m);
            c->push_back(QStringList{program} + args);
            return *s;
        };
    }
    // Copies the list under the lock, so the caller can go through it while further commands are
    // being recorded.
    std::vector<QStringList> taken() const
    {
        std::lock_guard lock(*mutex);
        return *calls;
    }
};

class ActivityBarModelTest : public ShellTest {
protected:
    // Runs before each test body, so a model built there finds a signed-in user and a running
    // entry that began at 09:28. A test that needs another entry replaces the reply before it
    // makes its model.
    void SetUp() override
    {
        await(credentials.storeUser("amy", "tok-amy", "AMY", true));
        server.on("GET", "/time/current", FakeReply::json(R"({"active":true,"activity":"写代码","category_id":1,)"
                                                          R"("start_time":"2026-03-10T09:28:00Z"})"));
    }

    // Shortens the intervals to a few milliseconds so that polling and ticking happen within a
    // test. The clock and the service manager are passed as pointers to members of the fixture,
    // which outlive a model made inside a test body.
    GlobalActivityBarModel::Options options()
    {
        GlobalActivityBarModel::Options o;
        o.clock = &clock;
        o.services = &services;
        o.healthFile = home.path() + "/cache/chronel/health.json";
        o.tickMs = 10;
        o.refreshMs = 50;
        o.healthMs = 50;
        o.restartSettleMs = 10;
        return o;
    }

    RecordingRunner recorder;
    // Must stay below the recorder, since members are built in the order of declaration and this
    // one takes its runner from it.
    ServiceManager services{recorder.runner(), home.path() + "/units"};
};

TEST_F(ActivityBarModelTest, TicksWithTheClockAndPollsTheRunningEntry)
{
    GlobalActivityBarModel bar(*app, options());
    // Before start() nothing has been read: there is no entry, and the title is the one for a
    // health check not yet done.
    EXPECT_FALSE(bar.runningEntry());
    EXPECT_EQ(bar.title(), "自动采集检查中");
    bar.start();
    WAIT_TRUE(bar.runningEntry().has_value(), 5000);
    EXPECT_EQ(bar.title(), "正在 写代码");
    EXPECT_EQ(bar.trailingText(), "2:00"); // 09:28 → 09:30 on the fixed clock
    // 65 s on top of 2:00 gives 3:05. The clock moves only by this call, so the new text proves
    // that a tick read it again.
    clock.advance(65);
    WAIT_EQ(bar.trailingText(), QString("3:05"), 5000);
    // The entry is polled again after each round.
    const std::size_t first = server.requestCount();
    // Waits for at least two further requests, since a single one could belong to a round that was
    // already under way.
    WAIT_TRUE(server.requestCount() > first + 1, 5000);
    bar.stop();
    // Taken before the clock moves on. A tick after the stop would read a time 10 s later and so
    // differ from this value.
    const QDateTime stoppedAt = bar.tick();
    clock.advance(10);
    // Reads begun before the stop still end, and a health reading ending reports a change.
    WAIT_TRUE(!bar.refreshInFlight() && !bar.healthReadInFlight(), 5000);
    // Made after the pending reads have ended, or their change signals would be counted as ticks.
    QSignalSpy ticks(&bar, &GlobalActivityBarModel::changed);
    // A timer on the bar's own interval: once it has fired ten times, a tick of the bar would have.
    QTimer beat;
    beat.setInterval(options().tickMs);
    QSignalSpy beats(&beat, &QTimer::timeout);
    beat.start();
    ASSERT_TRUE(waitUntil([&] { return beats.count() >= 10; }));
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(bar.tick(), stoppedAt);
}

TEST_F(ActivityBarModelTest, RestartGoesThroughTheServiceManagerAndRereads)
{
    GlobalActivityBarModel bar(*app, options());
    bar.start();
    // The health file doesn't exist yet. The read finishes without a value, which gives the "not
    // connected" title and makes the restart button appear.
    WAIT_TRUE(bar.agentHealthLoaded(), 5000);
    EXPECT_EQ(bar.captureStatus().title, "自动采集器未连接");
    EXPECT_TRUE(bar.showsRestartButton());

    // The agent comes back while it restarts.
    QDir().mkpath(home.path() + "/cache/chronel");
    QFile f(home.path() + "/cache/chronel/health.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The time stamp comes from the test clock, so the reading has age zero and counts as fresh.
    // With 3 s of idle time and access granted, it leads to the plain capturing title.
    f.write(QByteArray(R"({"updated_at":")") + clock.now().toUTC().toString(Qt::ISODate).toUtf8() +
            R"(","bundle_id":"org.gnome.Terminal","app_name":"Terminal","window_title_available":true,"accessibility_trusted":true,"idle_sec":3})");
    f.close();
    bar.stop(); // only the restart re-reads now
    // Lets a refresh begun before the stop run out before the restart begins.
    WAIT_TRUE(!bar.refreshInFlight(), 5000);
    bar.restartAgent();
    // The flag is set before restartAgent() returns, so the button can show its busy name at once.
    // It drops again when the restart is through, and by then the new reading is in place.
    EXPECT_TRUE(bar.isRestartingAgent());
    EXPECT_EQ(bar.restartAccessibleName(), "正在重启 Arvel Time Agent");
    WAIT_TRUE(!bar.isRestartingAgent(), 5000);
    EXPECT_EQ(bar.captureStatus().title, "自动采集中：Terminal");
    EXPECT_FALSE(bar.showsRestartButton());
    const auto calls = recorder.taken();
    // Exactly two commands, in this order: one that asks for the user session's environment, then
    // the restart itself.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (QStringList{"systemctl", "--user", "show-environment"}));
    EXPECT_EQ(calls[1], (QStringList{"systemctl", "--user", "restart", "chronel.service"}));
}

TEST_F(ActivityBarModelTest, TheChatButtonEndsEitherSegmentOnlyWhenAskedFor)
{
    // All four combinations, because the chat button must behave alike beside either segment.
    const struct {
        bool running;
        bool showChat;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << ", showChat " << c.showChat);
        // Set before the model is made, so its first read already gets the reply of this round.
        server.on("GET", "/time/current",
                  c.running ? FakeReply::json(R"({"active":true,"activity":"写代码","start_time":"2026-03-10T09:28:00Z"})")
                            : FakeReply::json(R"({"active":false})"));
        GlobalActivityBarModel model(*app, options());
        int chats = 0;
        // Declared after the model that it refers to, so it is destroyed first.
        GlobalActivityBar bar(model, c.showChat, [&chats] { ++chats; });
        bar.resize(900, bar.height());
        bar.show();
        // Running: the stop button shows; idle without a health file: the restart button does.
        const char* segmentEnd = c.running ? "activityStop" : "activityRestartAgent";
        WAIT_TRUE(bar.findChild<QAbstractButton*>(segmentEnd)->isVisible(), 5000);
        auto* chat = bar.findChild<QAbstractButton*>("activityChat");
        // With no chat asked for, the button may be missing or hidden, and both pass.
        EXPECT_EQ(chat && chat->isVisible(), c.showChat);
        if (!chat)
            continue;
        EXPECT_EQ(chat->accessibleName(), "快速对话");
        // Direct children share the bar's coordinate system, so their geometries can be compared.
        // Each visible one must end to the left of the chat button, which makes it the last item
        // of the row.
        for (QWidget* item : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (item == chat || !item->isVisible())
                continue;
            EXPECT_LT(item->geometry().right(), chat->geometry().left()) << item->objectName().toStdString();
        }
        QTest::mouseClick(chat, Qt::LeftButton);
        EXPECT_EQ(chats, 1);
        bar.hide();
        // Waits for the running refresh before the model goes out of scope and the next round
        // changes the reply.
        WAIT_TRUE(!model.refreshInFlight(), 5000);
    }
}

} // namespace
} // namespace kovalt::test
