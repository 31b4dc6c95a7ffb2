// SPDX-License-Identifier: MIT
#include "app/kit/theme/Theme.h"
#include "app/time/capture/TimeCaptureHealthBanner.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeColor.h"
#include "app/time/TimeEntryRows.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Wait.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Feeds hand-made health readings, categories and entries straight to the time widgets and checks
// what they show and how they answer clicks. The fixture pins the light appearance and the instant
// that health readings are measured against, so neither the desktop theme nor the clock changes a
// result. Each test builds its widgets on the stack, reads them back through object names or
// accessors, and passes them to timeShots at a chosen size. The banner test also steps through a
// suspended restart, which makes its order of calls matter.
class TimeWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { Theme::shared().setOverride(Appearance::Light); }
    const QDateTime now = melbourneTime(QDate(2025, 3, 12), QTime(12, 0));
};

// The reading is built as JSON and decoded, so the banner gets a value that has passed through the
// decoder and not a struct filled in by hand.
std::optional<TimeCaptureHealth> decodedHealth(const QString& state, const QDateTime& now)
{
    return decode<TimeCaptureHealth>(timeHealthJson(state, now));
}

TEST_F(TimeWidgetsTest, HealthBannerPerIssue)
{
    // Declared before the banner, and so destroyed after it, because the restart coroutine
    // captures it by reference.
    QAction gate; // holds the restart until triggered
    int settingsOpened = 0;
    // The model gets two coroutines: the restart command, which stays suspended on the gate, and
    // the cooldown, which returns at once so that the test spends no real time on it.
    auto* model = new TimeCaptureHealthBannerModel(
        [&]() -> QCoro::Task<bool> {
            co_await qCoro(&gate, &QAction::triggered);
            // The command answers false, and the checks further down still expect the button to
            // come back.
            co_return false;
        },
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    TimeCaptureHealthBanner banner(model, [&] { ++settingsOpened; });
    // The banner needs the model in its constructor, so the parent can be set only afterwards.
    // From here on the banner deletes the model.
    model->setParent(&banner);
    auto* title = banner.findChild<QLabel*>(QStringLiteral("timeCaptureHealthTitle"));
    auto* restart = banner.findChild<QAbstractButton*>(QStringLiteral("timeCaptureHealthRestartButton"));
    auto* settings = banner.findChild<QAbstractButton*>(QStringLiteral("timeCaptureHealthSettingsButton"));
    struct Case {
        const char* name;
        std::optional<TimeCaptureHealth> health;
        const char16_t* title;
        bool settings;
    };
    // No reading at all is a case of its own. Only "untrusted" offers the settings button, and it
    // has to stay last because the click after the loop needs that button on screen.
    const Case cases[] = {
        {"missing", std::nullopt, u"采集器未连接", false},
        {"stale", decodedHealth(QStringLiteral("stale"), now), u"采集器未刷新", false},
        {"untrusted", decodedHealth(QStringLiteral("untrusted"), now), u"辅助功能权限未生效", true},
    };
    for (const Case& c : cases) {
        // One banner serves all the cases, so each pass also shows that the title of the case
        // before has been replaced.
        banner.setHealth(c.health, now);
        // isHidden reads the widget's own flag and works although the banner has not been shown;
        // isVisible would be false here in every case.
        EXPECT_FALSE(banner.isHidden()) << c.name;
        EXPECT_EQ(title->text(), QString::fromUtf16(c.title)) << c.name;
        EXPECT_EQ(!settings->isHidden(), c.settings) << c.name;
        timeShots(banner, QStringLiteral("health-") + QString::fromLatin1(c.name), QSize(800, banner.sizeHint().height()));
    }
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);

    // Restart: "重启中" and disabled until the command has ended and the cooldown passed.
    QTest::mouseClick(restart, Qt::LeftButton);
    // Read right after the click, with the gate still closed: the restart cannot have moved past
    // its first suspension, so the busy state is certain to be there.
    EXPECT_EQ(restart->text(), QString::fromUtf16(u"重启中"));
    EXPECT_FALSE(restart->isEnabled());
    timeShots(banner, QStringLiteral("health-restarting"), QSize(800, banner.sizeHint().height()));
    // Emitting the signal resumes the command. The rest may need turns of the event loop, hence
    // the wait and not a direct check.
    gate.trigger();
    WAIT_TRUE(restart->isEnabled(), 5000);
    EXPECT_EQ(restart->text(), QString::fromUtf16(u"重启采集器"));

    // A healthy reading draws nothing at all.
    banner.setHealth(decodedHealth(QStringLiteral("fresh"), now), now);
    EXPECT_TRUE(banner.isHidden());
}

TEST_F(TimeWidgetsTest, RingBreakdownAndDayBars)
{
    // Only the first category carries a colour string; for the other two timeColor has to find one
    // itself.
    const std::vector<TimeCategory> categories{{1, QStringLiteral("工作"), QStringLiteral("#4F46E5"), std::nullopt, std::nullopt},
                                               {2, QStringLiteral("学习"), std::nullopt, std::nullopt, std::nullopt},
                                               {3, QStringLiteral("运动与健康管理"), std::nullopt, std::nullopt, std::nullopt}};
    // An absent id and an id that is not in the list both end as nullopt, which the callers below
    // treat as uncategorised.
    const auto category = [&](std::optional<std::int64_t> id) -> std::optional<TimeCategory> {
        for (const TimeCategory& c : categories)
            if (id && c.id == *id)
                return c;
        return std::nullopt;
    };
    auto entry = [](std::int64_t id, const char* date, const char* start, const char* end, std::int64_t cat) {
        TimeEntry e;
        e.id = id;
        e.date = QString::fromLatin1(date);
        e.start_time = QString::fromLatin1(start);
        e.end_time = QString::fromLatin1(end);
        e.category_id = cat;
        return e;
    };
    TimeRing ring;
    // The first entry starts the evening before and runs past midnight into the ring's day. The
    // centre text is handed in ready made and counts that entry in full: 450 + 180 + 150 + 1
    // minutes = 781, or 13h1m.
    ring.setData({entry(1, "2025-03-08", "23:00", "06:30", 3), entry(2, "2025-03-09", "09:00", "12:00", 1),
                  entry(3, "2025-03-09", "13:00", "15:30", 2), entry(4, "2025-03-09", "15:30", "15:31", 3)},
                 [&](std::optional<std::int64_t> id) { return timeColor(category(id)); }, QStringLiteral("13h1m"),
                 QStringLiteral("已记录"), QStringLiteral("2025-03-09"), 186, 18);
    // One arc for each entry: neither the one that began the day before nor the one of a single
    // minute is dropped.
    EXPECT_EQ(ring.arcs().size(), 4u);
    // The side is the sum of the two numbers passed last: 186 + 18 = 204.
    EXPECT_EQ(ring.size(), QSize(204, 204));
    timeShots(ring, QStringLiteral("ring"), QSize());

    const TimeBreakdownCard::Resolve resolve = [&](std::optional<std::int64_t> id) {
        const std::optional<TimeCategory> c = category(id);
        return std::pair{c ? c->name : QStringLiteral("未分类"), timeColor(c)};
    };
    // The whole is passed separately from the rows, which add up to 210 of the 240 minutes.
    TimeBreakdownCard card(QStringLiteral("本周分类"), {{1, 120}, {2, 60}, {3, 30}, {std::nullopt, 0}}, 240, resolve);
    // The row without a category and with 0 minutes still gets its bar.
    EXPECT_EQ(card.findChildren<TimeCategoryBar*>().size(), 4);
    timeShots(card, QStringLiteral("breakdown"), QSize(480, card.sizeHint().height()));
    TimeBreakdownCard empty(QStringLiteral("本周分类"), {}, 0, resolve);
    EXPECT_TRUE(empty.findChild<QLabel*>(QStringLiteral("timeBreakdownEmpty")));
    timeShots(empty, QStringLiteral("breakdown-empty"), QSize(480, empty.sizeHint().height()));

    QWidget week;
    auto* row = new QHBoxLayout(&week);
    const char16_t* days[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    // The longest day, 610 minutes, sets the scale: it gets a fraction of 1, 420 gets about 0.69
    // and the empty days get 0. Index 2 is the flagged day, numbered 12, the same date as the
    // fixture's now.
    const double minutes[] = {420, 95, 0, 610, 300, 45, 0};
    for (int i = 0; i < 7; ++i)
        row->addWidget(new TimeDayBar(QString::fromUtf16(days[i]), QString::number(10 + i), minutes[i], minutes[i] / 610, i == 2, 80));
    timeShots(week, QStringLiteral("day-bars"), QSize(360, 150));
}

TEST_F(TimeWidgetsTest, RowsClickAsAWhole)
{
    // Crosses midnight: 60 minutes fall on the first day and 90 on the next, 150 in all.
    TimeEntry spill;
    spill.id = 1;
    spill.date = QStringLiteral("2025-03-08");
    spill.start_time = QStringLiteral("23:00");
    spill.end_time = QStringLiteral("01:30");
    spill.activity = QStringLiteral("读书：《时间简史》第三章");
    spill.duration_min = 150;
    TimeEntry running = spill;
    // A copy, so it keeps the duration of 150 although its end time is taken away below.
    running.id = 2;
    running.end_time.reset();
    running.activity.clear();
    TimeCategory study{2, QStringLiteral("学习"), std::nullopt, std::nullopt, std::nullopt};

    QWidget list;
    auto* column = new QVBoxLayout(&list);
    auto* first = new TimeEntryRow(spill, study, true, false, false, 90);
    column->addWidget(first);
    column->addWidget(new TimeEntryRow(running, std::nullopt, false, true, true, std::nullopt));
    TimeEntry away = spill;
    // Blank but not empty, so a plain test for emptiness would take it for a real activity.
    away.activity = QStringLiteral("  ");
    away.place = QStringLiteral("home");
    away.confirmed = 0;
    column->addWidget(new OffscreenTimelineRow(away));
    TimeEntry gym = spill;
    gym.end_time.reset();
    gym.activity = QStringLiteral("力量训练");
    gym.place = QStringLiteral("park");
    gym.confirmed = 1;
    column->addWidget(new OffscreenTimelineRow(gym));
    // The row shows the 90 minutes it was given for the part after midnight, not the entry's own
    // 150.
    EXPECT_EQ(first->texts().duration, "1h30m");

    QSignalSpy clicked(first, &QAbstractButton::clicked);
    list.resize(420, list.sizeHint().height());
    // Showing the list runs the layout; before that the row's width and height, which place the
    // click, are not the real ones.
    list.show();
    // Four pixels inside the right edge, well away from where the text starts, so the click counts
    // only if the row reacts over its full width.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 4, first->height() / 2));
    EXPECT_EQ(clicked.count(), 1);
    timeShots(list, QStringLiteral("rows"), QSize(420, list.sizeHint().height()));
}

} // namespace
} // namespace kovalt::test
