// SPDX-License-Identifier: MIT
// The week and month pages against the stand-in's demo owner (Wednesday 12 March 2025, Melbourne)
// and against a scripted server for the cache, late answers and failures.
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/charts/XYCharts.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeCharts.h"
#include "app/time/period/TimeMonthView.h"
#include "app/time/period/TimeWeekInsightCards.h"
#include "app/time/period/TimeWeekView.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QTest>
#include <QUrlQuery>

namespace kovalt::test {
namespace {

const QTimeZone kPeriodZone(QByteArrayLiteral("Australia/Melbourne"));

QString periodTile(QWidget* root, const char* name)
{
    return root->findChild<StatCard*>(QString::fromLatin1(name))->value();
}

TimeStatusForm periodStatus(QWidget* root)
{
    return root->findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"))->form();
}

// A missing widget counts as not shown, so expecting false covers both a hidden widget and one
// that was never built. Visibility is judged relative to `root`, whether or not `root` itself is
// on screen.
bool periodShown(QWidget* root, const char* name)
{
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(root);
}

// A null button is a fatal failure that returns before the click, but only from this helper; the
// calling test carries on.
void clickPeriodButton(QWidget* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the visible bars from left to right, so an index is a weekday: 0 is Monday, 6 is Sunday.
// The cast relies on the object name "weekDayBar" being given to TimeDayBar widgets alone.
std::vector<TimeDayBar*> weekBars(QWidget* root)
{
    std::vector<TimeDayBar*> bars;
    for (QWidget* w : shownInOrder(root, "weekDayBar"))
        bars.push_back(static_cast<TimeDayBar*>(w));
    // x() is measured from the parent widget, so this order holds for bars that share one parent.
    std::sort(bars.begin(), bars.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return bars;
}

// ---- against the stand-in ------------------------------------------------------------------------

class TimePeriodScreen : public TimeShellStandinTest {
protected:
    // Points the state at this fixture's cache before the page is built, and returns the page
    // still hidden, so the test decides when to show it.
    template <class View>
    std::unique_ptr<View> makeView()
    {
        app->time().setCache(&cache);
        auto view = std::make_unique<View>(*app, TimeScreenContext{&clock, nullptr, kPeriodZone});
        view->resize(800, 1400);
        return view;
    }
    TimeCache cache{client.get(), &clock};
};

TEST_F(TimePeriodScreen, TheMonthShowsItsHeatMapAndStepsBackOverTheYear)
{
    auto view = makeView<TimeMonthView>();
    view->show();
    TimePeriodPageModel& model = view->model();
    // A failed load also ends the loading state, so the summary is awaited as well.
    WAIT_TRUE(!model.isLoading() && model.summary().has_value(), 15000);

    EXPECT_TRUE(showsText(view.get(), QStringLiteral("时间 · 月")));
    EXPECT_TRUE(view->header()->subtitleLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->header()->subtitleLabel()->text(), QStringLiteral("本月"));
    EXPECT_FALSE(periodShown(view.get(), "currentPeriodButton"));
    EXPECT_EQ(view->header()->monthLabel()->text(), QStringLiteral("2025年3月"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("时间热力图")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("本月分类占比")));
    EXPECT_EQ(periodStatus(view.get()), TimeStatusForm::None);

    const std::vector<TimeHeatCell>& cells = view->heatMap()->cells();
    // The grid's rows start on Monday: Saturday 1 March is preceded by five blank cells, Monday to
    // Friday, and 5 + 31 gives 36.
    ASSERT_EQ(cells.size(), 5u + 31u) << "March 2025 begins on a Saturday";
    const auto today = std::find_if(cells.begin(), cells.end(), [](const TimeHeatCell& c) { return c.isToday; });
    ASSERT_NE(today, cells.end());
    EXPECT_EQ(today->day, 12);
    // The expected count is worked out from the loaded summary, so the check holds whatever
    // amounts the demo data has.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const TimeHeatCell& c) { return c.fillOpacity().has_value(); }),
              summaryActiveDays(model.summary()))
        << "every day with time is shaded";
    // Only the month's length is fixed here; the number of active days before the slash depends on
    // the demo data.
    EXPECT_TRUE(periodTile(view.get(), "activeTile").endsWith(QStringLiteral("/31")));
    EXPECT_NE(periodTile(view.get(), "totalTile"), QStringLiteral("0m"));
    timeShots(*view, QStringLiteral("month-current"), QSize(800, 1400));

    // Three steps from March 2025 pass February and January and end in December 2024. The clicks
    // don't wait for the loads in between, because the title and range must follow each click at
    // once.
    for (int i = 0; i < 3; ++i)
        clickPeriodButton(view->header()->previousButton());
    EXPECT_EQ(view->header()->monthLabel()->text(), QStringLiteral("2024年12月")) << "back from January";
    EXPECT_EQ(model.from(), QStringLiteral("2024-12-01"));
    EXPECT_EQ(model.to(), QStringLiteral("2024-12-31"));
    EXPECT_FALSE(view->header()->subtitleLabel()->isVisibleTo(view.get()));
    EXPECT_TRUE(periodShown(view.get(), "currentPeriodButton"));
    WAIT_TRUE(!model.isLoading(), 15000);
    const std::vector<TimeHeatCell>& december = view->heatMap()->cells();
    // December has a 12th too, so a cell marked by its day number alone would show up here.
    EXPECT_TRUE(std::none_of(december.begin(), december.end(), [](const TimeHeatCell& c) { return c.isToday; }));
    timeShots(*view, QStringLiteral("month-past"), QSize(800, 1400));

    // One click goes straight back to March, however many months were stepped over, and the button
    // then hides itself.
    clickPeriodButton(view->findChild<QAbstractButton*>(QStringLiteral("currentPeriodButton")));
    EXPECT_EQ(view->header()->monthLabel()->text(), QStringLiteral("2025年3月"));
    EXPECT_TRUE(model.isCurrent());
    EXPECT_FALSE(periodShown(view.get(), "currentPeriodButton"));
}

TEST_F(TimePeriodScreen, TheWeekShowsItsBarsShareAndInsightCards)
{
    auto view = makeView<TimeWeekView>();
    view->show();
    TimePeriodPageModel& model = view->model();
    // The trend is a separate answer from the summary and may arrive after loading has ended, so
    // it gets its own condition.
    WAIT_TRUE(!model.isLoading() && model.summary().has_value() && model.trend().has_value(), 15000);

    EXPECT_TRUE(showsText(view.get(), QStringLiteral("时间 · 周")));
    EXPECT_EQ(view->header()->subtitleLabel()->text(), QStringLiteral("本周"));
    EXPECT_TRUE(view->header()->subtitleLabel()->isVisibleTo(view.get()));
    // Weeks run from Monday to Sunday: Wednesday 12 March falls in 10 to 16 March.
    EXPECT_EQ(view->header()->monthLabel()->text(), QStringLiteral("3/10 – 3/16"));
    EXPECT_FALSE(periodShown(view.get(), "currentPeriodButton"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("每日时长")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("本周分类占比")));
    EXPECT_TRUE(periodTile(view.get(), "activeTile").endsWith(QStringLiteral("/7")));

    // The bars show once the week's answer has been laid out.
    WAIT_EQ(weekBars(view.get()).size(), 7u, 15000);
    const std::vector<TimeDayBar*> bars = weekBars(view.get());
    ASSERT_EQ(bars.size(), 7u);
    // Index 2 is the third bar, Wednesday; checking each bar also proves that no second one is
    // marked.
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(bars[i]->property("isToday").toBool(), i == 2) << "Wednesday is today, bar " << i;

    // The demo week has push time, lost rests and body readings behind a factor.
    WAIT_TRUE(periodShown(view.get(), "topFactorCard"), 15000);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("高效时长走势")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("失控高发时段")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("最强关联因子")));
    const std::vector<QWidget*> order{view->findChild<QWidget*>(QStringLiteral("trendLineCard")),
                                      view->findChild<QWidget*>(QStringLiteral("lostHeatCard")),
                                      view->findChild<QWidget*>(QStringLiteral("topFactorCard"))};
    // Each card must exist before mapTo() is called on it below.
    for (QWidget* card : order)
        ASSERT_TRUE(card);
    // Positions are mapped into the view because y() alone is relative to each card's own parent.
    // The order from the top is trend, lost rest, factor.
    EXPECT_LT(order[0]->mapTo(view.get(), QPoint()).y(), order[1]->mapTo(view.get(), QPoint()).y());
    EXPECT_LT(order[1]->mapTo(view.get(), QPoint()).y(), order[2]->mapTo(view.get(), QPoint()).y());
    auto* chart = view->findChild<charts::LineChart*>(QStringLiteral("trendChart"));
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->hasDayAxis());
    const auto strip = view->findChild<TimeLostStrip*>(QStringLiteral("lostStrip"))->opacities();
    // An hour without an opacity is left unshaded; it's enough that one hour of the demo week has
    // a shade.
    EXPECT_TRUE(std::any_of(strip.begin(), strip.end(), [](const auto& t) { return t.has_value(); }));
    EXPECT_TRUE(shownLabel(view.get(), "factorFootnote")->text().startsWith(QStringLiteral("相关提示，非因果 · n=")));
    timeShots(*view, QStringLiteral("week-current"), QSize(800, 1400));
    timeShots(*view, QStringLiteral("week-current-whole"), QSize(800, 2100)); // the insight cards too

    clickPeriodButton(view->header()->previousButton());
    EXPECT_EQ(view->header()->monthLabel()->text(), QStringLiteral("3/3 – 3/9"));
    EXPECT_TRUE(periodShown(view.get(), "currentPeriodButton"));
    EXPECT_FALSE(view->header()->subtitleLabel()->isVisibleTo(view.get()));
    // The summary's own first day is checked too, so figures still held from the week of 10 March
    // can't satisfy the wait.
    WAIT_TRUE(!model.isLoading() && model.summary() && model.summary()->from == QStringLiteral("2025-03-03"), 15000);
    const std::vector<TimeDayBar*> past = weekBars(view.get());
    EXPECT_TRUE(std::none_of(past.begin(), past.end(), [](QWidget* b) { return b->property("isToday").toBool(); }));
    timeShots(*view, QStringLiteral("week-past"), QSize(800, 1400));
}

// ---- against a scripted server -------------------------------------------------------------------

QByteArray periodQuery(const ReceivedRequest& r, const char* key)
{
    // Takes one decoded value out of the raw query string; an absent key gives an empty array.
    return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QString::fromLatin1(key)).toUtf8();
}

//! `total` minutes on the range's first day, all of category 1.
QByteArray periodSummaryJson(const QByteArray& from, const QByteArray& to, int total)
{
    // The same number goes into the day, the category and the grand total so that the three agree.
    // A total of 90 is later read back from the tile as "1h30m".
    const QByteArray minutes = QByteArray::number(total);
    return "{\"from\":\"" + from + "\",\"to\":\"" + to + "\",\"days\":[{\"date\":\"" + from + "\",\"total_min\":" +
        minutes + ",\"by_category\":[]}],\"category_totals\":[{\"category_id\":1,\"minutes\":" + minutes +
        "}],\"total_min\":" + minutes + ",\"entry_count\":1}";
}

// The single day carries the range's first date, which lets a test tell whose trend the model
// holds. The push total of 330 serves as a second mark, set against the 999 of a held answer.
QByteArray periodTrendJson(const QByteArray& from)
{
    return R"({"push_min_total":330,"push_min_total_prev":300,"daily":[{"date":")" + from +
        R"(","push_min":120,"awake_min":600,"rest_active_min":30,"rest_lost_min":20}],)"
        R"("lost_by_hour":[{"hour":21,"minutes":20}],"weekly_insight":"推进比上周多。"})";
}

// Scripts the routes these pages read and counts the requests by range. Handlers can be swapped in
// the middle of a test, which is how a period that loaded well is later made to fail or wait.
class ScriptedTimePeriods : public TimeShellFakeTest {
protected:
    ScriptedTimePeriods()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/categories", FakeReply::json(R"([{"id":1,"name":"工作","color":"#4F46E5"}])"));
        server.on("GET", "/time/list", FakeReply::json("[]"));
        // An empty optional means "no special answer", so at first each range gets the generated
        // one.
        serveSummaries([](const QByteArray&) { return std::optional<FakeReply>(); });
        serveTrends([](const QByteArray&) { return std::optional<FakeReply>(); });
    }
    // The body runs while `cache` still exists; the base destructor disconnects too, but only
    // after this class's members are gone.
    ~ScriptedTimePeriods() override { disconnect(); }

    //! 60 minutes on each range's first day unless `special` answers for that first day.
    void serveSummaries(std::function<std::optional<FakeReply>(const QByteArray& from)> special)
    {
        // `special` is captured by value because the handler outlives this call. The generated
        // reply takes both dates from the request, so it fits a week or a month alike.
        server.on("GET", "/time/summary", [special](const ReceivedRequest& r) {
            const QByteArray from = periodQuery(r, "from");
            if (std::optional<FakeReply> reply = special(from))
                return *reply;
            return FakeReply::json(periodSummaryJson(from, periodQuery(r, "to"), 60));
        });
    }
    void serveTrends(std::function<std::optional<FakeReply>(const QByteArray& from)> special)
    {
        // Registered apart from the summaries, so one week's trend can fail or be held while its
        // summary is answered normally, and the other way round.
        server.on("GET", "/analysis/time/weekly", [special](const ReceivedRequest& r) {
            const QByteArray from = periodQuery(r, "from");
            if (std::optional<FakeReply> reply = special(from))
                return *reply;
            return FakeReply::json(periodTrendJson(from));
        });
    }
    // Counts what the server has logged since the last clearRequests(). Path and first day must
    // both match, so the week from 2025-03-10 and the month from 2025-03-01 are counted apart.
    int requestsFor(const char* path, const char* from) const
    {
        int count = 0;
        for (const ReceivedRequest& r : server.requests())
            if (r.path == path && periodQuery(r, "from") == from)
                ++count;
        return count;
    }
    //! Shown and loaded; the week also with its trend unless `withTrend` is false.
    template <class View>
    std::unique_ptr<View> shown(bool withTrend = true)
    {
        app->time().setCache(&cache);
        auto view = std::make_unique<View>(*app, TimeScreenContext{&clock, nullptr, kPeriodZone});
        view->resize(800, 1400);
        view->show();
        TimePeriodPageModel& model = view->model();
        // A fatal assertion can't be used in a function that returns a value, so a timeout is
        // recorded as a failure and the page is returned all the same.
        EXPECT_TRUE(waitUntil([&] {
            return !model.isLoading() && model.summary() &&
                (model.kind() == TimePeriodKind::Month || !withTrend || model.trend());
        }));
        return view;
    }
    static QByteArray failure(int status) { return "{\"detail\":\"第 " + QByteArray::number(status) + " 号错误\"}"; }

    // Initialised after the base constructor, which has by then called connectTo().
    TimeCache cache{client.get(), &clock};
};

TEST_F(ScriptedTimePeriods, ACachedPastWeekReturnsWithoutASummaryRequestButItsTrendIsAskedAgain)
{
    auto view = shown<TimeWeekView>();
    TimePeriodPageModel& model = view->model();
    model.shift(-1);
    // The first visit to the past week has to go to the server; it fills the cache that the second
    // visit below relies on.
    WAIT_TRUE(!model.isLoading() && model.summary() && model.summary()->from == QStringLiteral("2025-03-03"), 10000);
    WAIT_TRUE(model.trend() && model.trend()->daily.front().date == QStringLiteral("2025-03-03"), 10000);
    model.shift(1);
    // Checked with no wait in between: a period that needed the server would still be loading
    // here.
    EXPECT_FALSE(model.isLoading()) << "the current week is cached: shown at once";
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-03-10"));
    // One request came from the first showing and the second from this return.
    WAIT_EQ(requestsFor("/time/summary", "2025-03-10"), 2, 10000); // and refreshed in the background
    // Starts the count again, so the zero expected at the end covers the second visit alone.
    server.clearRequests();

    model.shift(-1);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-03-03")) << "from the cache at once";
    WAIT_EQ(requestsFor("/analysis/time/weekly", "2025-03-03"), 1, 10000);
    WAIT_TRUE(model.trend() && model.trend()->daily.front().date == QStringLiteral("2025-03-03"), 10000);
    // Looked at only after the week's trend has come back, which gives a summary request sent by
    // the same step time to be counted.
    EXPECT_EQ(requestsFor("/time/summary", "2025-03-03"), 0) << "a past week in the cache asks nothing";
}

TEST_F(ScriptedTimePeriods, ACachedMonthReturnsAtOnceAndOnlyTheCurrentOneIsRefreshed)
{
    auto view = shown<TimeMonthView>();
    TimePeriodPageModel& model = view->model();
    model.shift(-1);
    WAIT_TRUE(!model.isLoading() && model.summary()->from == QStringLiteral("2025-02-01"), 10000);
    model.shift(1);
    // The first load and the refresh make two; waiting for both keeps the refresh from being
    // logged after the clear below.
    WAIT_EQ(requestsFor("/time/summary", "2025-03-01"), 2, 10000); // the current month's background refresh
    server.clearRequests();
    model.shift(-1);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-02-01"));
    model.shift(1);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-03-01"));
    WAIT_EQ(requestsFor("/time/summary", "2025-03-01"), 1, 10000);
    // February was shown again after the clear and is still at zero, while March, the current
    // month, was asked for once more.
    EXPECT_EQ(requestsFor("/time/summary", "2025-02-01"), 0);
    EXPECT_EQ(requestsFor("/analysis/time/weekly", "2025-03-01"), 0) << "the month has no trend";
}

TEST_F(ScriptedTimePeriods, AFailedBackgroundRefreshShowsItsErrorOverThePeriodsOwnFigures)
{
    struct Case {
        const char* name;
        TimePeriodKind kind;
    };
    const Case cases[] = {{"month", TimePeriodKind::Month}, {"week", TimePeriodKind::Week}};
    for (const Case& c : cases) {
        // Empties the cache so that each round loads its period from the server and does not lean
        // on the round before.
        cache.invalidateAll();
        // The previous round left every summary failing; the first load of this round has to
        // succeed.
        serveSummaries([](const QByteArray&) { return std::optional<FakeReply>(); });
        std::unique_ptr<TimePeriodPage> view;
        if (c.kind == TimePeriodKind::Month)
            view = shown<TimeMonthView>();
        else
            view = shown<TimeWeekView>();
        TimePeriodPageModel& model = view->model();
        // From here on each summary request fails. Stepping back therefore fails, and stepping
        // forward shows the cached period while its refresh fails.
        serveSummaries([](const QByteArray&) { return std::optional<FakeReply>(FakeReply::json(failure(403), 403)); });
        model.shift(-1);
        WAIT_TRUE(!model.isLoading(), 10000);
        model.shift(1); // the cached current period, refreshed in the background
        WAIT_TRUE(model.errorText().has_value(), 10000);
        EXPECT_EQ(periodStatus(view.get()), TimeStatusForm::Error) << c.name;
        EXPECT_TRUE(model.summary().has_value()) << c.name;
        // The 60 minutes loaded before the failures began are still on the tile.
        EXPECT_EQ(periodTile(view.get(), "totalTile"), QStringLiteral("1h")) << c.name;
        timeShots(*view, QString::fromLatin1(c.kind == TimePeriodKind::Month ? "month-error" : "week-error"),
                  QSize(800, 1400));
    }
}

TEST_F(ScriptedTimePeriods, AMissingTrendHidesTheInsightCardsWithoutAMessage)
{
    serveTrends([](const QByteArray&) { return std::optional<FakeReply>(FakeReply::json(failure(404), 404)); });
    // With the trend route answering 404 no trend will come, so the helper must not wait for one.
    auto view = shown<TimeWeekView>(false);
    TimePeriodPageModel& model = view->model();
    EXPECT_FALSE(model.trend());
    // Makes sure the trend request has reached the server, so that the missing error below isn't
    // just a request not yet sent.
    WAIT_EQ(requestsFor("/analysis/time/weekly", "2025-03-10"), 1, 10000);
    EXPECT_FALSE(model.errorText());
    EXPECT_EQ(periodStatus(view.get()), TimeStatusForm::None);
    EXPECT_FALSE(periodShown(view.get(), "trendLineCard"));
    EXPECT_FALSE(showsText(view.get(), QStringLiteral("高效时长走势")));

    // A trend that then arrives brings the cards; one without lost rest or factor brings the first alone.
    serveTrends([](const QByteArray&) {
        return std::optional<FakeReply>(FakeReply::json(R"({"push_min_total":10,"daily":[]})"));
    });
    await(model.reload(true));
    EXPECT_TRUE(periodShown(view.get(), "trendLineCard"));
    EXPECT_TRUE(periodShown(view.get(), "trendNoData"));
    EXPECT_FALSE(periodShown(view.get(), "lostHeatCard"));
    EXPECT_FALSE(periodShown(view.get(), "topFactorCard"));
    EXPECT_EQ(shownLabel(view.get(), "trendSummary")->text(), QStringLiteral("本周共 10m"));
    // One request is the failed one from the first showing, the other comes from the reload.
    EXPECT_EQ(requestsFor("/analysis/time/weekly", "2025-03-10"), 2) << "asked on every reload, never cached";
}

TEST_F(ScriptedTimePeriods, AnAnswerForTheWeekLeftBehindIsCachedButNotShown)
{
    auto view = shown<TimeWeekView>();
    TimePeriodPageModel& model = view->model();
    // `old` holds both answers for the week of 10 March, `next` only the summary for the week of
    // 17 March. Two gates let the test release the late answers while the newer load is still
    // waiting.
    Gate old;
    Gate next;
    const FakeServer::Handler oldSummary = old.hold(FakeReply::json(periodSummaryJson("2025-03-10", "2025-03-16", 500)));
    const FakeServer::Handler oldTrend = old.hold(FakeReply::json(R"({"push_min_total":999})"));
    const FakeServer::Handler nextSummary = next.hold(FakeReply::json(periodSummaryJson("2025-03-17", "2025-03-23", 90)));
    serveSummaries([oldSummary, nextSummary](const QByteArray& from) -> std::optional<FakeReply> {
        if (from == "2025-03-10")
            return oldSummary(ReceivedRequest{});
        if (from == "2025-03-17")
            return nextSummary(ReceivedRequest{});
        // The trend for 17 March isn't held: it falls through to the generated answer and can
        // arrive first.
        return std::nullopt;
    });
    serveTrends([oldTrend](const QByteArray& from) -> std::optional<FakeReply> {
        if (from == "2025-03-10")
            return oldTrend(ReceivedRequest{});
        return std::nullopt;
    });
    clickPeriodButton(view->findChild<QAbstractButton*>(QStringLiteral("refreshButton"))); // nobody cancels it
    EXPECT_TRUE(model.isLoading());
    // Two of each: one from the first showing, one from the button. Waiting for them proves that
    // the old reload is out at the server before the page moves on.
    WAIT_TRUE(requestsFor("/analysis/time/weekly", "2025-03-10") == 2 && requestsFor("/time/summary", "2025-03-10") == 2,
              10000);
    model.shift(1);
    WAIT_TRUE(model.trend() && model.trend()->daily.front().date == QStringLiteral("2025-03-17"), 10000);
    EXPECT_TRUE(model.isLoading()) << "the next week's summary is still out";

    old.open();
    // The total of 500 can only come from the held answer, so this wait ends once the late summary
    // has been stored under its own week.
    WAIT_TRUE(cache.summary(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-16")) &&
                  cache.summary(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-16"))->total_min == 500,
              10000);
    // The old reload ends with its second answer; give it the round trip of another request.
    await(app->time().fetchWeeklyTrend(QStringLiteral("2025-03-03"), QStringLiteral("2025-03-09")));
    EXPECT_TRUE(model.isLoading()) << "only the next week's own load ends the loading row";
    // 330 belongs to the week of 17 March; the late answer would have brought 999.
    EXPECT_EQ(model.trend()->push_min_total, 330) << "the old week's trend is not shown";
    // 500 minutes would read as 8h20m.
    EXPECT_NE(periodTile(view.get(), "totalTile"), QStringLiteral("8h20m")) << "nor its summary";

    next.open();
    WAIT_TRUE(!model.isLoading(), 10000);
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-03-17"));
    EXPECT_EQ(periodTile(view.get(), "totalTile"), QStringLiteral("1h30m"));
}

TEST_F(ScriptedTimePeriods, AFailedLoadForANewMonthClearsThePreviousFigures)
{
    auto view = shown<TimeMonthView>();
    TimePeriodPageModel& model = view->model();
    EXPECT_EQ(periodTile(view.get(), "totalTile"), QStringLiteral("1h"));
    // Only February fails. It isn't in the cache, so there are no figures of its own to fall back
    // on.
    serveSummaries([](const QByteArray& from) -> std::optional<FakeReply> {
        if (from == "2025-02-01")
            return FakeReply::json(failure(403), 403);
        return std::nullopt;
    });
    clickPeriodButton(view->header()->previousButton());
    WAIT_TRUE(!model.isLoading() && model.errorText(), 10000);
    EXPECT_FALSE(model.summary()) << "March's figures are not shown under February";
    EXPECT_EQ(periodTile(view.get(), "totalTile"), QStringLiteral("0m"));
    // The count still follows the selected month, 28 days for February 2025, although no summary
    // was loaded.
    EXPECT_EQ(periodTile(view.get(), "activeTile"), QStringLiteral("0/28"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("暂无记录")));
    EXPECT_EQ(periodStatus(view.get()), TimeStatusForm::Error);

    // "重试" reloads February and the error goes with the answer.
    serveSummaries([](const QByteArray&) { return std::optional<FakeReply>(); });
    clickPeriodButton(view->findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"))->findChild<QAbstractButton*>());
    WAIT_TRUE(!model.isLoading() && model.summary(), 10000);
    EXPECT_FALSE(model.errorText());
    EXPECT_EQ(model.summary()->from, QStringLiteral("2025-02-01"));
    timeShots(*view, QStringLiteral("month-past-scripted"), QSize(800, 1400));
}

TEST_F(ScriptedTimePeriods, AnEmptyWeekAndMonthShowTheirEmptyState)
{
    // The answer's `to` is deliberately not a date: the 7 and 31 expected below can't have been
    // taken from it.
    serveSummaries([](const QByteArray& from) {
        return std::optional<FakeReply>(FakeReply::json(R"({"from":")" + from +
                                                        R"(","to":"x","days":[],"category_totals":[],"total_min":0,"entry_count":0})"));
    });
    // The missing trend keeps the insight cards out of the empty week.
    serveTrends([](const QByteArray&) { return std::optional<FakeReply>(FakeReply::json(failure(404), 404)); });
    app->time().setCache(&cache);
    for (const bool week : {true, false}) {
        std::unique_ptr<TimePeriodPage> view;
        if (week)
            view = std::make_unique<TimeWeekView>(*app, TimeScreenContext{&clock, nullptr, kPeriodZone});
        else
            view = std::make_unique<TimeMonthView>(*app, TimeScreenContext{&clock, nullptr, kPeriodZone});
        view->resize(800, 1400);
        view->show();
        WAIT_TRUE(!view->model().isLoading() && view->model().summary(), 10000);
        EXPECT_EQ(periodTile(view.get(), "totalTile"), QStringLiteral("0m"));
        EXPECT_EQ(periodTile(view.get(), "activeTile"), week ? QStringLiteral("0/7") : QStringLiteral("0/31"));
        EXPECT_TRUE(showsText(view.get(), QStringLiteral("暂无记录")));
        timeShots(*view, week ? QStringLiteral("week-empty") : QStringLiteral("month-empty"), QSize(800, 1400));
    }
}

TEST_F(ScriptedTimePeriods, ChangesElsewhereReloadPastTheCache)
{
    auto view = shown<TimeMonthView>();
    TimePeriodPageModel& model = view->model();
    // Drops the first load from the log, so each of the two changes below accounts for one
    // request.
    server.clearRequests();
    app->time().raiseDirectTimeChangeVersion();
    // March is the current month and already cached; an ordinary visit would show it with no
    // loading state, so this tells the two apart.
    EXPECT_TRUE(model.isLoading()) << "a forced reload waits for the backend";
    WAIT_TRUE(!model.isLoading(), 10000);
    EXPECT_EQ(requestsFor("/time/summary", "2025-03-01"), 1);
    // The second route to a reload: a change reported by the pending prompt of the page's own
    // shell must also ask the server again.
    view->shell()->model().pendingPromptDidChange();
    WAIT_EQ(requestsFor("/time/summary", "2025-03-01"), 2, 10000);
}

} // namespace
} // namespace kovalt::test
