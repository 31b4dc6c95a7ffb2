// SPDX-License-Identifier: MIT
// The report viewer's navigation in its model: labels, steps, the forward limit (also across
// daylight saving in Melbourne), the period menus, the days handed to the analysis screens and the
// order of that hand-over, and far days that must form their keys without harm.
#include "app/reports/viewer/ReportsViewerModel.h"
#include "core/reports/ReportsStore.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/Wait.h"

namespace kovalt::test {
namespace {

// Cases in this zone write `now` with the offset in force on that date, +11:00 under daylight
// saving and +10:00 otherwise, so the text also reads as Melbourne wall-clock time.
const QTimeZone kMelbourne("Australia/Melbourne");

// Text that does not parse gives an invalid QDate, not an error, so a typing slip in a table shows
// up only as a failed comparison, or not at all if both sides are invalid.
QDate navDay(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The offset or Z belongs in the text: without it Qt reads local time, and the result would depend
// on the machine that runs the test.
QDateTime navAt(const char* isoWithOffset)
{
    return QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODate);
}

// Tests get their model through viewer(), which sets the clock and builds a fresh model for each
// case. TearDown() drops the last one.
class ReportsViewerNavigation : public ShellTest {
protected:
    ReportsViewerNavigation()
    {
        // The tests look at navigation, not at report content, so one small HTML page serves as
        // the reply to whatever the model fetches.
        server.fallback([](const ReceivedRequest&) {
            FakeReply r;
            r.body = "<p>r</p>";
            r.contentType = "text/html; charset=utf-8";
            return r;
        });
    }
    //! A viewer of `period` on `anchor` at `now` in `zone`.
    ReportsViewerModel& viewer(const QString& period, const QDate& anchor, const QDateTime& now,
                               const QTimeZone& zone = QTimeZone::utc())
    {
        // The clock is set before the model is built on it, so the constructor already sees the
        // case's `now`.
        clock.set(now);
        // The assignment destroys the previous model, so a reference returned by an earlier
        // viewer() call must not be used after the next one.
        model = std::make_unique<ReportsViewerModel>(app->reports(), period, clock, zone, app.get());
        model->setPeriod(period);
        model->setAnchor(anchor);
        return *model;
    }
    void TearDown() override
    {
        // Replies are awaited first, then the model goes, and only then the base fixture whose
        // `app` and `clock` the model was built on.
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
        model.reset();
        ShellTest::TearDown();
    }

    // Empty until viewer() is first called; resetting it while empty is harmless.
    std::unique_ptr<ReportsViewerModel> model;
};

// A period may step forward once the next one has begun, the exact boundary included: the week of
// 2026-07-06 is followed by that of 2026-07-13, so 00:00 UTC on the 13th already allows the step.
// Daily labels carry no year, so 2027-01-01 has "12/31" as its previous label.
TEST_F(ReportsViewerNavigation, LabelsAndTheForwardLimitOfEveryPeriod)
{
    struct Case {
        const char* name;
        QString period;
        const char* anchor;
        const char* now;
        const char* current;
        const char* prev;
        const char* next;
        bool forward;
    };
    const std::vector<Case> cases = {
        {"yesterday", ReportPeriod::daily, "2026-07-08", "2026-07-09T10:00:00Z", "7/8", "7/7", "7/9", true},
        {"today", ReportPeriod::daily, "2026-07-09", "2026-07-09T10:00:00Z", "今天 · 7/9", "7/8", "7/10", false},
        {"a future day", ReportPeriod::daily, "2026-07-20", "2026-07-09T10:00:00Z", "7/20", "7/19", "7/21", false},
        {"across the new year", ReportPeriod::daily, "2027-01-01", "2027-01-05T10:00:00Z", "1/1", "12/31", "1/2", true},
        {"last week", ReportPeriod::weekly, "2026-06-29", "2026-07-09T10:00:00Z", "2026-W27", "上周", "下周", true},
        {"this week", ReportPeriod::weekly, "2026-07-06", "2026-07-09T10:00:00Z", "2026-W28", "上周", "下周", false},
        {"next week begins right now", ReportPeriod::weekly, "2026-07-06", "2026-07-13T00:00:00Z", "2026-W28", "上周", "下周", true},
        {"ISO week 53", ReportPeriod::weekly, "2026-12-28", "2027-01-06T10:00:00Z", "2026-W53", "上周", "下周", true},
        {"last month", ReportPeriod::monthly, "2026-06-01", "2026-07-09T10:00:00Z", "2026-06", "上月", "下月", true},
        {"this month", ReportPeriod::monthly, "2026-07-01", "2026-07-09T10:00:00Z", "2026-07", "上月", "下月", false},
        {"December to January", ReportPeriod::monthly, "2026-12-01", "2027-01-01T00:00:00Z", "2026-12", "上月", "下月", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsViewerModel& m = viewer(c.period, navDay(c.anchor), navAt(c.now));
        // Labels can hold Chinese text, so the expected bytes are decoded as UTF-8; fromLatin1
        // elsewhere is enough for plain ASCII.
        EXPECT_EQ(m.currentLabel(), QString::fromUtf8(c.current));
        EXPECT_EQ(m.prevLabel(), QString::fromUtf8(c.prev));
        EXPECT_EQ(m.nextLabel(), QString::fromUtf8(c.next));
        EXPECT_EQ(m.canShiftForward(), c.forward);
    }
    // The anchor is yesterday, which would allow a step in the daily view; a custom range has no
    // following period, so it gets no label and no step.
    ReportsViewerModel& custom = viewer(ReportPeriod::custom, navDay("2026-07-08"), navAt("2026-07-09T10:00:00Z"));
    EXPECT_EQ(custom.currentLabel(), QString());
    EXPECT_FALSE(custom.canShiftForward());
}

TEST_F(ReportsViewerNavigation, StepsMoveByTheirPeriodAndTheNextChipLeadsUpToToday)
{
    struct Case {
        const char* name;
        QString period;
        const char* anchor;
        int delta;
        const char* moved;
    };
    // Weeks move by seven days (2026-06-29 to 2026-07-06) and months from first to first, so
    // neither loses its alignment. 2026 is not a leap year, hence 2026-02-28 before 2026-03-01.
    const std::vector<Case> cases = {
        {"a day back over a month end", ReportPeriod::daily, "2026-03-01", -1, "2026-02-28"},
        {"a day on", ReportPeriod::daily, "2026-03-01", 1, "2026-03-02"},
        {"a week on keeps Monday", ReportPeriod::weekly, "2026-06-29", 1, "2026-07-06"},
        {"a week back into the old year", ReportPeriod::weekly, "2027-01-04", -1, "2026-12-28"},
        {"a month back", ReportPeriod::monthly, "2026-03-01", -1, "2026-02-01"},
        {"a month on into the new year", ReportPeriod::monthly, "2026-12-01", 1, "2027-01-01"},
        {"a custom range does not step", ReportPeriod::custom, "2026-03-01", 1, "2026-03-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `now` lies months after the latest anchor, so the forward limit plays no part in these
        // steps.
        ReportsViewerModel& m = viewer(c.period, navDay(c.anchor), navAt("2027-06-01T10:00:00Z"));
        m.shiftAnchor(c.delta);
        EXPECT_EQ(m.anchor(), navDay(c.moved));
    }

    // Daily on yesterday: the next chip names today and goes there, then it is gone.
    ReportsViewerModel& m = viewer(ReportPeriod::daily, navDay("2026-07-08"), navAt("2026-07-09T10:00:00Z"));
    ASSERT_TRUE(m.canShiftForward());
    EXPECT_EQ(m.nextLabel(), QStringLiteral("7/9"));
    m.shiftAnchor(1);
    // The identity joins period and key with a bar, so it changes whenever either of them does.
    EXPECT_EQ(m.identity(), QStringLiteral("daily|2026-07-09"));
    EXPECT_EQ(m.currentLabel(), QStringLiteral("今天 · 7/9"));
    EXPECT_FALSE(m.canShiftForward());
}

TEST_F(ReportsViewerNavigation, AfterMelbournesTwentyThreeHourDayYesterdayOffersNoNextChip)
{
    // Daylight saving began in Melbourne on Sunday 4 October 2026 (02:00 → 03:00): that day had
    // 23 hours, so its start plus 86 400 s lies after the start of the 5th.
    struct Case {
        const char* name;
        QTimeZone zone;
        const char* now;
        const char* anchor;
        bool forward;
    };
    // The limit compares with the start of today, not with `now`. 4 October starts at 14:00Z on
    // the 3rd; 86 400 s later is 01:00 on the 5th, already past at 09:00 but after that day's
    // midnight, so no step. 5 April had 25 hours, so its sum falls at 23:00 the same day, before
    // the 6th, and the step is allowed. 3 October's sum meets the next midnight exactly, which
    // counts as reached.
    const std::vector<Case> cases = {
        {"Melbourne, after the short day", kMelbourne, "2026-10-05T09:00:00+11:00", "2026-10-04", false},
        {"Melbourne, the short day itself from the day before", kMelbourne, "2026-10-04T09:00:00+11:00", "2026-10-03", true},
        {"Melbourne, after the 25-hour day", kMelbourne, "2026-04-06T09:00:00+10:00", "2026-04-05", true},
        {"UTC on the same days", QTimeZone::utc(), "2026-10-05T09:00:00Z", "2026-10-04", true},
        {"Melbourne, an ordinary day", kMelbourne, "2026-10-07T09:00:00+11:00", "2026-10-06", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone decides which day is today: 09:00+11:00 on 5 October is still 22:00 on the 4th
        // in UTC.
        ReportsViewerModel& m = viewer(ReportPeriod::daily, navDay(c.anchor), navAt(c.now), c.zone);
        EXPECT_EQ(m.canShiftForward(), c.forward);
    }

    // Today stays reachable by the menu and by the jump.
    ReportsViewerModel& m = viewer(ReportPeriod::daily, navDay("2026-10-04"), navAt("2026-10-05T09:00:00+11:00"), kMelbourne);
    const std::vector<PeriodMenuItem> menu = m.periodMenuItems();
    // Stops the test here if the menu is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front(), (PeriodMenuItem{QStringLiteral("今天 · 10/5"), navDay("2026-10-05")}));
    m.setAnchor(menu.front().anchor);
    EXPECT_EQ(m.computeKey(), QStringLiteral("2026-10-05"));
    // Goes back to the 4th first; otherwise the key would already be that of the 5th and the jump
    // would prove nothing.
    m.setAnchor(navDay("2026-10-04"));
    m.jumpTo(navDay("2026-10-05"));
    EXPECT_EQ(m.computeKey(), QStringLiteral("2026-10-05"));
}

TEST_F(ReportsViewerNavigation, MenusListTheCurrentPeriodThenTheRecentOnes)
{
    struct Case {
        const char* name;
        QString period;
        const char* now;
        // The count includes the current period, so the last entry lies count - 1 steps back: 13
        // days from 2026-07-09 is 2026-06-26, and 7 weeks from 2026-07-06 is 2026-05-18.
        std::size_t count;
        std::vector<PeriodMenuItem> some; //!< the first entries
        PeriodMenuItem last;
    };
    // Entries carry the first day of their period as anchor, even when `now` is 2027-01-31: the
    // months before it are 2026-12-01, 2026-11-01 and so on, with no trouble from months that lack
    // a 31st.
    const std::vector<Case> cases = {
        {"daily", ReportPeriod::daily, "2026-07-09T10:00:00Z", 14,
         {{QStringLiteral("今天 · 7/9"), navDay("2026-07-09")}, {QStringLiteral("昨天 7/8"), navDay("2026-07-08")},
          {QStringLiteral("前天 7/7"), navDay("2026-07-07")}, {QStringLiteral("7/6 周一"), navDay("2026-07-06")},
          {QStringLiteral("7/5 周日"), navDay("2026-07-05")}},
         {QStringLiteral("6/26 周五"), navDay("2026-06-26")}},
        {"weekly", ReportPeriod::weekly, "2026-07-09T10:00:00Z", 8,
         {{QStringLiteral("本周 2026-W28"), navDay("2026-07-06")}, {QStringLiteral("上周 2026-W27"), navDay("2026-06-29")},
          {QStringLiteral("2026-W26"), navDay("2026-06-22")}},
         {QStringLiteral("2026-W21"), navDay("2026-05-18")}},
        {"weekly over the new year", ReportPeriod::weekly, "2027-01-06T10:00:00Z", 8,
         {{QStringLiteral("本周 2027-W01"), navDay("2027-01-04")}, {QStringLiteral("上周 2026-W53"), navDay("2026-12-28")}},
         {QStringLiteral("2026-W47"), navDay("2026-11-16")}},
        {"monthly", ReportPeriod::monthly, "2026-07-09T10:00:00Z", 6,
         {{QStringLiteral("本月 2026-07"), navDay("2026-07-01")}, {QStringLiteral("上月 2026-06"), navDay("2026-06-01")},
          {QStringLiteral("2026-05"), navDay("2026-05-01")}},
         {QStringLiteral("2026-02"), navDay("2026-02-01")}},
        {"monthly over the new year", ReportPeriod::monthly, "2027-01-31T10:00:00Z", 6,
         {{QStringLiteral("本月 2027-01"), navDay("2027-01-01")}, {QStringLiteral("上月 2026-12"), navDay("2026-12-01")}},
         {QStringLiteral("2026-08"), navDay("2026-08-01")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu does not depend on the anchor shown.
        ReportsViewerModel& m = viewer(c.period, navDay("2020-02-03"), navAt(c.now));
        const std::vector<PeriodMenuItem> items = m.periodMenuItems();
        // An assertion, not an expectation: the indexing and back() below rely on the size being
        // right.
        ASSERT_EQ(items.size(), c.count);
        for (std::size_t i = 0; i < c.some.size(); ++i)
            EXPECT_EQ(items[i], c.some[i]) << i;
        EXPECT_EQ(items.back(), c.last);
    }
    EXPECT_TRUE(viewer(ReportPeriod::custom, navDay("2026-07-01"), navAt("2026-07-09T10:00:00Z")).periodMenuItems().empty());
    // The anchor 2026-07-01 lies in week 27, yet the label names week 28, because it follows the
    // clock.
    EXPECT_EQ(viewer(ReportPeriod::weekly, navDay("2026-07-01"), navAt("2026-07-09T10:00:00Z")).thisWeekLabel(),
              QStringLiteral("本周 2026-W28"));
}

// The offset, not the date, picks the wording: 2026-07-07 reads "前天" at offset 2 but gets its
// weekday at offset 3. From 3 on the weekday comes from the date itself, and the cases run through
// all seven.
TEST(ReportsViewerMenuDayLabel, NamesYesterdayTheDayBeforeAndElseTheWeekday)
{
    struct Case {
        const char* date;
        int offset;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"2026-07-08", 1, "昨天 7/8"}, {"2026-07-07", 2, "前天 7/7"}, {"2026-07-06", 3, "7/6 周一"},
        {"2026-07-07", 3, "7/7 周二"}, {"2026-07-08", 4, "7/8 周三"}, {"2026-07-09", 5, "7/9 周四"},
        {"2026-07-10", 6, "7/10 周五"}, {"2026-07-11", 7, "7/11 周六"}, {"2026-07-12", 13, "7/12 周日"},
        {"2027-01-05", 1, "昨天 1/5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuDayLabel(navDay(c.date), c.offset), QString::fromUtf8(c.text)) << c.date << " " << c.offset;
}

TEST_F(ReportsViewerNavigation, TheReportRangeOfEveryPeriod)
{
    struct Case {
        const char* name;
        QString period;
        const char* anchor;
        // First day, last day (both inclusive) and label, in that order.
        ReportDays days;
    };
    // The range covers the whole period around the anchor: 2026-12-15 gives 1 to 31 December, and
    // Thursday 2026-12-31 gives its Monday 2026-12-28 to Sunday 2027-01-03.
    const std::vector<Case> cases = {
        {"February of a leap year", ReportPeriod::monthly, "2028-02-01", {"2028-02-01", "2028-02-29", "2028-02"}},
        {"a month from its middle", ReportPeriod::monthly, "2026-12-15", {"2026-12-01", "2026-12-31", "2026-12"}},
        {"a week over the new year", ReportPeriod::weekly, "2026-12-31", {"2026-12-28", "2027-01-03", "2026-W53"}},
        {"a past day", ReportPeriod::daily, "2028-02-10", {"2028-02-10", "2028-02-10", "2/10"}},
        {"today", ReportPeriod::daily, "2028-03-15", {"2028-03-15", "2028-03-15", "今天 · 3/15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(viewer(c.period, navDay(c.anchor), navAt("2028-03-15T10:00:00Z")).reportRange(), c.days);
    }
    ReportsViewerModel& custom = viewer(ReportPeriod::custom, navDay("2028-03-14"), navAt("2028-03-15T10:00:00Z"));
    custom.setCustomStart(navDay("2026-12-11"));
    custom.setCustomEnd(navDay("2026-12-01"));
    EXPECT_EQ(custom.reportRange(), (ReportDays{"2026-12-11", "2026-12-01", ""})) << "as chosen, unordered";
}

TEST_F(ReportsViewerNavigation, TheAnalysisJumpWritesRangeReturnThenRequest)
{
    // The connections call their lambdas directly during the emit, so the order of entries is the
    // order in which the model wrote the state.
    std::vector<std::string> order;
    QObject::connect(app.get(), &AppState::pendingAnalysisRangeChanged, [&] { order.push_back("range"); });
    QObject::connect(app.get(), &AppState::analysisReturnChanged, [&] { order.push_back("return"); });
    QObject::connect(app.get(), &AppState::navIntentChanged, [&] {
        // The range and the way back are in place when the request is seen.
        EXPECT_TRUE(app->pendingAnalysisRange());
        EXPECT_TRUE(app->analysisReturn());
        order.push_back("request");
    });
    struct Case {
        const char* name;
        QString period;
        const char* anchor;
        const char* organ;
        AppState::AnalysisRange range;
        const char* back;
    };
    // The custom case sets no dates, so it shows the defaults: from seven days before today
    // (2028-03-08) up to today, whatever the anchor. Only weekly and monthly have a return target
    // of their own; daily and custom share "viewer".
    const std::vector<Case> cases = {
        {"monthly February 2028 to finance", ReportPeriod::monthly, "2028-02-01", "finance",
         {"2028-02-01", "2028-02-29", "2028-02", "finance"}, "viewer-monthly"},
        {"weekly to time", ReportPeriod::weekly, "2028-03-06", "time", {"2028-03-06", "2028-03-12", "2028-W10", "time"},
         "viewer-weekly"},
        {"daily today to finance", ReportPeriod::daily, "2028-03-15", "finance",
         {"2028-03-15", "2028-03-15", "今天 · 3/15", "finance"}, "viewer"},
        {"custom to time", ReportPeriod::custom, "2028-03-14", "time", {"2028-03-08", "2028-03-15", "", "time"}, "viewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsViewerModel& m = viewer(c.period, navDay(c.anchor), navAt("2028-03-15T10:00:00Z"));
        // The intent is cleared before the other two: if this emits its signal, the lambda above
        // still finds the range and return left by the previous case.
        app->setNavIntent(std::nullopt);
        app->setPendingAnalysisRange(std::nullopt);
        app->setAnalysisReturn(std::nullopt);
        // Clearing the state may itself have logged entries, so the log is emptied just before the
        // call under test.
        order.clear();
        m.openAnalysis(QString::fromLatin1(c.organ));
        EXPECT_EQ(order, (std::vector<std::string>{"range", "return", "request"}));
        EXPECT_EQ(app->pendingAnalysisRange(), c.range);
        EXPECT_EQ(app->analysisReturn(), (AppState::NavIntent{"reports", QString::fromLatin1(c.back)}));
        EXPECT_EQ(app->navIntent(), (AppState::NavIntent{QString::fromLatin1(c.organ), "analysis"}));
    }
}

TEST_F(ReportsViewerNavigation, FarDaysFormTheirKeysAndLabelsWithoutHarm)
{
    struct Case {
        QString period;
        const char* picked;
        const char* key;
        const char* label;
    };
    // Week keys leave the year unpadded ("1-W01"), while day and month keys pad it to four digits
    // ("0001-01").
    const std::vector<Case> cases = {
        {ReportPeriod::daily, "0001-01-01", "0001-01-01", "1/1"},
        {ReportPeriod::daily, "9999-12-31", "9999-12-31", "12/31"},
        {ReportPeriod::weekly, "0001-01-03", "1-W01", "1-W01"},
        {ReportPeriod::weekly, "9999-12-31", "9999-W52", "9999-W52"},
        {ReportPeriod::monthly, "0001-01-01", "0001-01", "0001-01"},
        {ReportPeriod::monthly, "9999-12-31", "9999-12", "9999-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        ReportsViewerModel& m = viewer(c.period, navDay("2026-07-08"), navAt("2026-07-09T10:00:00+10:00"), kMelbourne);
        m.jumpTo(navDay(c.picked));
        EXPECT_EQ(m.computeKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(m.currentLabel(), QString::fromLatin1(c.label));
        EXPECT_FALSE(m.prevLabel().isEmpty());
        EXPECT_FALSE(m.nextLabel().isEmpty());
        // From year 1 the next period has long begun; from 9999 it has not.
        EXPECT_EQ(m.canShiftForward(), QByteArray(c.picked).startsWith("0001"));
        // The week of 9999-12-31 ends on 10000-01-02, a year for which Qt's ISO date format
        // returns an empty string, so the check on `to` matters most there.
        const ReportDays days = m.reportRange();
        EXPECT_FALSE(days.from.isEmpty());
        EXPECT_FALSE(days.to.isEmpty());
        // One step before the picked period, back onto it, then one beyond, which crosses the ends
        // of years 1 and 9999. No result is compared; the steps only have to run through.
        m.shiftAnchor(-1);
        m.shiftAnchor(1);
        m.shiftAnchor(1);
        // Lets the fetches of this case finish before the next viewer() call replaces the model.
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    }
}

} // namespace
} // namespace kovalt::test
