// SPDX-License-Identifier: MIT
// The time analysis page against the stand-in's demo owner (Wednesday 12 March 2025, Melbourne:
// this week is 10 to 12 March) and against a scripted server for failures, late answers and the
// hand-over of ranges from other screens.
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/time/analysis/AttributionInsightView.h"
#include "app/time/analysis/TimeAnalysisCards.h"
#include "app/time/analysis/TimeAnalysisView.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

// Runs the analysis screen as a whole: the view, its model, the app's time store and a server
// behind them. Tests press pills, rows and buttons, wait for the model's data or its version to
// change, and then look up child widgets by object name. One fixture uses the demo data; the other
// registers an answer for each path, so that a request can fail, be held back or be counted.
// Ranges from other screens and the way back pass through AppState, which the tests read to see
// whether they were taken.
const QTimeZone kAnalysisZone(QByteArrayLiteral("Australia/Melbourne"));
const QSize kAnalysisShot(800, 1400);

// The cast is unchecked and rests on the object name alone, so only a TimeAnalysisEntryRow may be
// called analysisEntryRow. The pointers belong to the view and should be fetched again after a
// reload.
std::vector<TimeAnalysisEntryRow*> analysisRows(QWidget* root)
{
    std::vector<TimeAnalysisEntryRow*> rows;
    for (QWidget* w : shownInOrder(root, "analysisEntryRow"))
        rows.push_back(static_cast<TimeAnalysisEntryRow*>(w));
    return rows;
}

// Relies on the object name for its unchecked cast, as analysisRows does: only a
// TimeAnalysisKpiTile may be called analysisKpiTile.
std::vector<QString> kpiLabels(QWidget* root)
{
    std::vector<QString> labels;
    for (QWidget* w : shownInOrder(root, "analysisKpiTile"))
        labels.push_back(static_cast<TimeAnalysisKpiTile*>(w)->kpi().label);
    return labels;
}

// Asks whether the child would be visible if the root were, so the answer does not depend on the
// root itself being on screen. A child that does not exist counts as not shown.
bool analysisShows(QWidget* root, const char* name)
{
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(root);
}

//! The object names of the insight cards shown, top to bottom.
std::vector<QString> insightCards(const TimeAnalysisView& view)
{
    std::vector<QString> names;
    // insight() is null when there is no attribution to show, so it is tested first. A missing
    // insight and a hidden one both give an empty list.
    if (view.insight() && view.insight()->isVisibleTo(&view))
        for (QWidget* card : view.insight()->cards())
            names.push_back(card->objectName());
    return names;
}

// Compared as a whole list, so a missing card and a changed order both fail.
const std::vector<QString> kAllInsightCards{QStringLiteral("insightObservationCard"), QStringLiteral("insightScatterCard"),
                                            QStringLiteral("insightCorrelationCard")};

// ---- against the stand-in ------------------------------------------------------------------------

class TimeAnalysisScreen : public TimeShellStandinTest {
protected:
    // The view is returned hidden, and the test decides when to show it. The context points at the
    // fixture's clock and names the Melbourne zone, so that ranges such as this week come out the
    // same on any machine.
    std::unique_ptr<TimeAnalysisView> makeView()
    {
        auto view = std::make_unique<TimeAnalysisView>(*app, TimeScreenContext{&clock, nullptr, kAnalysisZone});
        view->resize(kAnalysisShot);
        return view;
    }
};

TEST_F(TimeAnalysisScreen, AFreshScreenLoadsThisWeekWithEveryCardAndAPresetReloads)
{
    auto view = makeView();
    view->show();
    TimeAnalysisModel& model = view->model();
    // The range ends today and not on Sunday, the last day of the week.
    EXPECT_EQ(model.range(), (AnalysisRange{QDate(2025, 3, 10), QDate(2025, 3, 12), QStringLiteral("本周")}));
    EXPECT_TRUE(view->rangeBar()->presetPill(AnalysisRange::Preset::ThisWeek)->isChecked());
    // No event loop has run since show(), so the loading state has to be set up within that call
    // and not when a first answer arrives.
    EXPECT_TRUE(analysisShows(view.get(), "analysisLoadingState")) << "loading at once";
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("加载分析…")));
    WAIT_TRUE(model.data().has_value(), 15000);

    // Refers into the model, whose data the next load replaces, so it is not used after the preset
    // is pressed below.
    const TimeAnalysis& a = *model.data();
    EXPECT_EQ(a.start, QStringLiteral("2025-03-10"));
    EXPECT_EQ(a.end, QStringLiteral("2025-03-12"));
    EXPECT_FALSE(analysisShows(view.get(), "analysisLoadingState"));
    EXPECT_EQ(kpiLabels(view.get()), (std::vector<QString>{QStringLiteral("清醒"), QStringLiteral("睡眠"),
                                                           QStringLiteral("推进"), QStringLiteral("北极星")}));
    for (const char* title : {"价值四象限（清醒时间）", "分类明细", "归因洞察", "每日推进 vs 其他清醒", "因素相关系数 r（Pearson）"})
        EXPECT_TRUE(showsText(view.get(), QString::fromUtf8(title))) << title;
    EXPECT_TRUE(showsText(view.get(), TimeAnalysisTexts::entriesTitle(a.count)));
    EXPECT_EQ(insightCards(*view), kAllInsightCards) << "the demo week has sleep on three days and body metrics";
    EXPECT_TRUE(analysisShows(view.get(), "analysisTrendChart"));
    EXPECT_TRUE(analysisShows(view.get(), "insightThresholdNote"));
    const std::vector<TimeAnalysisEntryRow*> rows = analysisRows(view.get());
    ASSERT_EQ(rows.size(), a.entries.size());
    // Stops the test on an empty list, where front() would be invalid and size() - 1 would wrap
    // round to a huge number.
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.front()->texts().date) << "a week's rows carry their day";
    EXPECT_EQ(shownInOrder(view.get(), "analysisEntryDivider").size(), rows.size() - 1) << "none after the last row";
    timeShots(*view, QStringLiteral("analysis-loaded"), kAnalysisShot);

    // Data is already present, so has_value() could not tell the new answer from the old one. A
    // higher version can.
    const std::uint64_t loaded = model.dataVersion();
    QTest::mouseClick(view->rangeBar()->presetPill(AnalysisRange::Preset::ThisMonth), Qt::LeftButton);
    EXPECT_EQ(model.range().label, QStringLiteral("本月"));
    WAIT_TRUE(model.dataVersion() > loaded, 15000);
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-01"));
}

TEST_F(TimeAnalysisScreen, ARangeHandedOverIsShownWithTheWayBack)
{
    const AppState::NavIntent report{QStringLiteral("reports"), QStringLiteral("viewer-weekly")};
    // Requested before the view is built, so the view has to find the waiting range by itself and
    // cannot rely on a change signal.
    app->requestNav(QStringLiteral("time"), QStringLiteral("analysis"),
                    AppState::AnalysisRange{QStringLiteral("2025-03-05"), QStringLiteral("2025-03-05"),
                                            QStringLiteral("3月5日"), QStringLiteral("time")},
                    report);
    auto view = makeView();
    view->show();
    TimeAnalysisModel& model = view->model();
    EXPECT_FALSE(app->pendingAnalysisRange()) << "taken once";
    EXPECT_EQ(model.range(), (AnalysisRange{QDate(2025, 3, 5), QDate(2025, 3, 5), QStringLiteral("3月5日")}));
    EXPECT_TRUE(view->rangeBar()->customPill()->isChecked());
    ASSERT_TRUE(analysisShows(view.get(), "analysisBackBar"));
    WAIT_TRUE(model.data().has_value(), 15000);
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-05")) << "the first load asks for the range handed over";
    for (TimeAnalysisEntryRow* row : analysisRows(view.get()))
        EXPECT_FALSE(row->texts().date) << "one day: no dates in the rows";

    // With the intent emptied first, the one found after the click can only have been set by the
    // back bar.
    app->setNavIntent(std::nullopt); // the root view has acted on it
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("analysisBackBar")), Qt::LeftButton);
    EXPECT_EQ(app->navIntent(), report);
    EXPECT_FALSE(app->analysisReturn());
    EXPECT_FALSE(app->pendingAnalysisRange());
    EXPECT_FALSE(analysisShows(view.get(), "analysisBackBar"));

    // Leaving the page drops a return target, so the bar does not come back on a later visit.
    app->setAnalysisReturn(report);
    // The bar follows the return target at once, without a load or a wait in between.
    EXPECT_TRUE(analysisShows(view.get(), "analysisBackBar"));
    view->hide();
    EXPECT_FALSE(app->analysisReturn());
}

TEST_F(TimeAnalysisScreen, AnEntryOpensInTheEditorAndSavingReloads)
{
    auto view = makeView();
    view->show();
    TimeAnalysisModel& model = view->model();
    WAIT_TRUE(model.data().has_value(), 15000);
    std::vector<TimeAnalysisEntryRow*> rows = analysisRows(view.get());
    ASSERT_FALSE(rows.empty());
    // Copied, because saving reloads the page and the row may be gone when the entry is compared
    // at the end.
    const TimeAnalysisEntry entry = rows.front()->entry();
    QTest::mouseClick(rows.front(), Qt::LeftButton);
    TimeEntryEditor* editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->editorId(), QStringLiteral("edit-") + QString::number(entry.id));
    EXPECT_EQ(editor->activityField()->text(), entry.activity);

    const std::uint64_t before = model.dataVersion();
    editor->activityField()->setFocus();
    // Typing then replaces the old activity instead of adding to it.
    editor->activityField()->selectAll();
    typeText(editor->activityField(), QStringLiteral("改过的活动"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // The higher version shows that saving made the page reload. The content is judged only after
    // one more load, started when no write is in flight, so that what is compared is what the
    // backend holds.
    WAIT_TRUE(model.dataVersion() > before, 15000);
    WAIT_TRUE(app->time().writesInFlight() == 0, 10000);
    await(model.load());
    bool changed = false;
    for (const TimeAnalysisEntry& e : model.data()->entries)
        changed = changed || (e.id == entry.id && e.activity == QStringLiteral("改过的活动"));
    EXPECT_TRUE(changed) << "the backend has the edit";
}

// ---- against a scripted server --------------------------------------------------------------------

QByteArray analysisJson(const QByteArray& start, const QByteArray& end)
{
    // The two dates are inserted without escaping, so they must be plain text such as 2025-03-10.
    // The figures fit together: 480 awake and 120 asleep make 600, and 120 push of 480 awake is 25
    // %. If start and end are equal, both daily items carry the same date.
    return R"({"start":")" + start + R"(","end":")" + end + R"(","label":")" + start + R"(","total_min":600,)"
        R"("awake_min":480,"sleep_min":120,"polaris_pct":25,"push_min":120,)"
        R"("by_dim":[{"name":"推进","minutes":120,"pct":25},{"name":"消遣","minutes":360,"pct":75}],)"
        R"("by_cat":[{"name":"工作","minutes":120,"value_dim":"推进","color":"#4F46E5"},)"
        R"({"name":"娱乐","minutes":360,"value_dim":"消遣","color":"#ff9500"}],)"
        R"("daily":[{"date":")" + start + R"(","weekday":"周一","push_min":60,"awake_min":240,"polaris_pct":25},)"
        R"({"date":")" + end + R"(","weekday":"周三","push_min":60,"awake_min":240,"polaris_pct":25}],)"
        R"("entries":[{"id":1,"date":")" + start + R"(","start":"09:00","end":"11:00","duration_min":120,)"
        R"("activity":"写代码","category_id":1,"category_name":"工作","value_dim":"推进","color":"#4F46E5"}],"count":1})";
}

// Has a part for each of the three cards. Three sleep points are just enough for the scatter. One
// night, 6.2 h, lies below the threshold of 7 with a push of 40; the other two average (95 + 130)
// / 2 = 112.5, given here as 112.
const QByteArray kAttributionJson =
    R"({"attribution_hint":"睡够 7 小时的日子推进更多","n_days":3,)"
    R"("correlations":[{"factor":"sleep_min","r":0.62,"n":3},{"factor":"steps","r":-0.1,"n":3}],)"
    R"("sleep_vs_push":[{"date":"2025-03-10","sleep_h":6.2,"push_min":40},)"
    R"({"date":"2025-03-11","sleep_h":7.4,"push_min":95},{"date":"2025-03-12","sleep_h":8.1,"push_min":130}],)"
    R"("sleep_threshold":{"threshold_h":7,"low_sleep_avg_push":40,"normal_sleep_avg_push":112,"low_sleep_days":1}})";

// Returns the first match as it was sent, without percent decoding, which is enough for dates. The
// added '=' keeps the key start from matching a longer key that begins with it. A missing key and
// an empty value both give an empty array.
QByteArray queryValue(const QByteArray& query, const QByteArray& key)
{
    for (const QByteArray& pair : query.split('&'))
        if (pair.startsWith(key + '='))
            return pair.mid(key.size() + 1);
    return {};
}

// Each test begins with a server that answers everything the page needs. Registering a path again
// replaces its earlier answer, and the tests use this to switch between failure and success while
// a view is open.
class ScriptedTimeAnalysisScreen : public TimeShellFakeTest {
protected:
    ScriptedTimeAnalysisScreen()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/list", FakeReply::json("[]"));
        server.on("GET", "/time/categories", FakeReply::json(R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"}])"));
        serveAnalysis([](const QByteArray&) { return std::optional<FakeReply>(); });
        serveAttribution(FakeReply::json(kAttributionJson));
    }

    //! The analysis of the days asked for, unless `special` answers for that first day.
    void serveAnalysis(std::function<std::optional<FakeReply>(const QByteArray& start)> special)
    {
        // The function is captured by value because the handler outlives this call. The normal
        // answer repeats the days of the request, so the start in the model's data tells which
        // request it came from.
        server.on("GET", "/analysis/time", [special](const ReceivedRequest& r) {
            const QByteArray start = queryValue(r.query, "start");
            if (std::optional<FakeReply> reply = special(start))
                return *reply;
            return FakeReply::json(analysisJson(start, queryValue(r.query, "end")));
        });
    }
    void serveAttribution(FakeReply reply) { server.on("GET", "/analysis/time/attribution", std::move(reply)); }

    // An empty start counts the requests for any range. The path is compared in full, so
    // attribution requests are left out, but a round trip uses the same path and is counted.
    int analysisRequests(const QByteArray& start = {}) const
    {
        int count = 0;
        for (const ReceivedRequest& r : server.requests())
            if (r.path == "/analysis/time" && (start.isEmpty() || queryValue(r.query, "start") == start))
                ++count;
        return count;
    }
    //! One round trip of the same kind, so that anything sent before it has been answered.
    void roundTrip() { await(roundTripTask()); }
    QCoro::Task<void> roundTripTask()
    {
        // Goes through the store and not the model, so the page's own range and loading state stay
        // as they are. The day lies far from those the views ask for, so it cannot be mistaken for
        // one of their requests.
        auto asking = app->time().askAnalysis(QStringLiteral("2000-01-01"), QStringLiteral("2000-01-01"));
        co_await asking;
    }

    // Showing the view starts its first load, so a test has to register its special answers before
    // calling this.
    std::unique_ptr<TimeAnalysisView> shownView()
    {
        auto view = std::make_unique<TimeAnalysisView>(*app, TimeScreenContext{&clock, nullptr, kAnalysisZone});
        view->resize(kAnalysisShot);
        view->show();
        return view;
    }
};

TEST_F(ScriptedTimeAnalysisScreen, AFailedAttributionDropsOnlyTheInsight)
{
    serveAttribution(FakeReply::json(R"({"detail":"服务器出错"})", 500));
    auto view = shownView();
    TimeAnalysisModel& model = view->model();
    WAIT_TRUE(model.data().has_value(), 10000);
    EXPECT_FALSE(model.attribution());
    EXPECT_TRUE(insightCards(*view).empty());
    EXPECT_FALSE(showsText(view.get(), QStringLiteral("归因洞察")));
    EXPECT_FALSE(analysisShows(view.get(), "analysisErrorState")) << "not reported";
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("分类明细")));
    timeShots(*view, QStringLiteral("analysis-no-insight"), kAnalysisShot);

    serveAttribution(FakeReply::json(kAttributionJson));
    // The load is finished only when the attribution has been dealt with too, so the cards can be
    // checked without a further wait.
    await(model.load());
    EXPECT_EQ(insightCards(*view), kAllInsightCards);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("睡够 7 小时的日子推进更多")));
    timeShots(*view->insight(), QStringLiteral("analysis-insight"), QSize(760, 720));

    // A later load whose attribution fails removes the card it had.
    serveAttribution(FakeReply::json(R"({"detail":"服务器出错"})", 500));
    await(model.load());
    EXPECT_TRUE(model.data().has_value());
    EXPECT_TRUE(insightCards(*view).empty());
    EXPECT_FALSE(view->insight());
}

TEST_F(ScriptedTimeAnalysisScreen, AFailedAnalysisShowsTheErrorOnlyWhileNothingIsShown)
{
    struct Case {
        const char* name;
        int status;
        int authFailures;
    };
    // Both answers put the page into its error state. Only the 401 also reaches the auth failure
    // callback, and exactly once.
    const Case cases[] = {
        {"server error", 500, 0},
        {"rejected token", 401, 1},
    };
    for (const Case& c : cases) {
        // The status is copied into the handler, which runs later, when the request arrives.
        serveAnalysis([status = c.status](const QByteArray&) {
            return std::optional<FakeReply>(FakeReply::json(R"({"detail":"分析暂不可用"})", status));
        });
        int authFailures = 0;
        app->time().setOnAuthFailure([&authFailures](const AuthFailure&) { ++authFailures; });
        auto view = shownView();
        TimeAnalysisModel& model = view->model();
        WAIT_TRUE(model.loadError().has_value(), 10000);
        EXPECT_EQ(authFailures, c.authFailures) << c.name;
        EXPECT_FALSE(model.isLoading()) << c.name;
        ASSERT_TRUE(analysisShows(view.get(), "analysisErrorState")) << c.name;
        EXPECT_FALSE(analysisShows(view.get(), "analysisLoadingState")) << c.name;
        EXPECT_TRUE(showsText(view.get(), QStringLiteral("加载失败"))) << c.name;
        EXPECT_EQ(shownLabel(view.get(), "analysisErrorMessage")->text(), *model.loadError()) << c.name;
        EXPECT_FALSE(model.loadError()->isEmpty()) << c.name;
        if (c.status == 500)
            timeShots(*view, QStringLiteral("analysis-error"), kAnalysisShot);

        // "重试" brings the analysis.
        serveAnalysis([](const QByteArray&) { return std::optional<FakeReply>(); });
        QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("analysisRetryButton")), Qt::LeftButton);
        WAIT_TRUE(model.data().has_value(), 10000);
        EXPECT_FALSE(analysisShows(view.get(), "analysisErrorState")) << c.name;
        EXPECT_EQ(kpiLabels(view.get()).size(), 4u) << c.name;

        // A failing reload keeps what is shown and says nothing.
        serveAnalysis([status = c.status](const QByteArray&) {
            return std::optional<FakeReply>(FakeReply::json(R"({"detail":"分析暂不可用"})", status));
        });
        await(model.load());
        EXPECT_TRUE(model.data().has_value()) << c.name;
        EXPECT_TRUE(model.attribution().has_value()) << c.name << ": the attribution stays too";
        EXPECT_FALSE(analysisShows(view.get(), "analysisErrorState")) << c.name;
        EXPECT_EQ(kpiLabels(view.get()).size(), 4u) << c.name;
        // The callback holds a reference to this round's counter, so it is removed before the
        // counter goes out of scope.
        app->time().setOnAuthFailure({});
    }
}

TEST_F(ScriptedTimeAnalysisScreen, AnAnswerForARangeLeftBehindNeverReplacesTheNewOne)
{
    Gate gate;
    // Holds back the answer for this week, the range the view asks for first. Other ranges are
    // answered at once, so the month, although asked for later, arrives first.
    const FakeServer::Handler held = gate.hold(FakeReply::json(analysisJson("2025-03-10", "2025-03-12")));
    serveAnalysis([held](const QByteArray& start) -> std::optional<FakeReply> {
        // An empty request will do, since the reply was already fixed when it was given to the
        // gate.
        if (start == "2025-03-10")
            return held(ReceivedRequest{});
        return std::nullopt;
    });
    auto view = shownView();
    TimeAnalysisModel& model = view->model();
    // The first request must have reached the server before the range changes. Otherwise there
    // would be no late answer to test.
    WAIT_TRUE(analysisRequests("2025-03-10") == 1, 10000);
    EXPECT_TRUE(analysisShows(view.get(), "analysisLoadingState"));
    timeShots(*view, QStringLiteral("analysis-loading"), kAnalysisShot);

    QTest::mouseClick(view->rangeBar()->presetPill(AnalysisRange::Preset::ThisMonth), Qt::LeftButton);
    WAIT_TRUE(model.data().has_value(), 10000);
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-01"));
    // The start alone would miss an answer applied a second time for the same days. The version
    // would show it.
    const std::uint64_t shown = model.dataVersion();
    gate.open();
    // Nothing is expected to change, so there is no condition to wait for. The round trips run the
    // event loop and give the released answer time to arrive before the checks.
    roundTrip();
    roundTrip();
    EXPECT_EQ(model.data()->start, QStringLiteral("2025-03-01"));
    EXPECT_EQ(model.dataVersion(), shown);
    EXPECT_EQ(model.range().label, QStringLiteral("本月"));
    EXPECT_FALSE(model.isLoading());
}

TEST_F(ScriptedTimeAnalysisScreen, ARangeHandedOverWhileShownIsTakenOnlyWhenItIsForTimeAndNew)
{
    using Payload = AppState::AnalysisRange;
    struct Case {
        const char* name;
        Payload pending;
        bool cleared;
        std::optional<AnalysisRange> range; //!< the range afterwards; none: unchanged
    };
    // A range marked for time is taken out of the app state even when its days are already shown
    // or do not parse. One marked for finance stays there, and neither the page's range nor its
    // data may move.
    const Case cases[] = {
        {"new days for time", Payload{"2025-02-01", "2025-02-28", "2月", "time"}, true,
         AnalysisRange{QDate(2025, 2, 1), QDate(2025, 2, 28), QStringLiteral("2月")}},
        {"the range shown", Payload{"2025-03-10", "2025-03-12", "本周", "time"}, true, std::nullopt},
        {"for the finance analysis", Payload{"2025-02-01", "2025-02-28", "2月", "finance"}, false, std::nullopt},
        {"days that do not parse", Payload{"2025/02/01", "2025-02-28", "2月", "time"}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        auto view = shownView();
        TimeAnalysisModel& model = view->model();
        WAIT_TRUE(model.data().has_value(), 10000);
        const AnalysisRange before = model.range();
        // Forgets the first load, so that the counts below cover only what the handed-over range
        // causes.
        server.clearRequests();
        app->setPendingAnalysisRange(c.pending);
        // Checked right after the setter, so the shown view has to react within that call.
        EXPECT_EQ(!app->pendingAnalysisRange(), c.cleared) << c.name;
        EXPECT_EQ(model.range(), c.range.value_or(before)) << c.name;
        if (c.range) {
            WAIT_TRUE(analysisRequests("2025-02-01") == 1, 10000);
            WAIT_TRUE(model.data()->start == QStringLiteral("2025-02-01"), 10000);
        } else {
            // A load started by the range would have sent its request before this one, and the
            // count would then be above 1.
            roundTrip();
            EXPECT_EQ(analysisRequests(), 1) << c.name << ": the round trip alone";
        }
        // The finance range is still waiting at this point. Without the reset, the next round
        // would begin with it in the app state.
        app->setPendingAnalysisRange(std::nullopt);
    }
}

} // namespace
} // namespace kovalt::test
