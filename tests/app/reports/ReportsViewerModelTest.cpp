// SPDX-License-Identifier: MIT
// The report viewer's keys, starting days and custom ranges, and its loads against a fake server:
// the stored report first, the spinner, the error, regeneration and answers that come too late.
#include "app/kit/analysis/AnalysisRange.h"
#include "app/reports/ReportsViewModel.h"
#include "app/reports/viewer/ReportsViewerModel.h"
#include "core/reports/ReportsStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QLocale>

#include <atomic>
#include <memory>

namespace kovalt::test {
namespace {

using Content = ReportsViewerModel::Content;

// Checks the viewer's logic without widgets: first the plain functions that turn a period and
// dates into a key, a starting day or a screen, then the model with a real store and client
// against a fake server. In the model tests the clock fixes today, appear() starts the first load,
// and a Gate holds answers back so that the state in between can be checked before it opens.
// settled() marks the point where store and client are both idle and the final state can be read.
// Several tests replace or destroy the model while a request is out, to show that nothing of the
// abandoned load reaches the screen or the cache.
QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The content type follows from the status: 200 gives HTML and other codes JSON. A failure whose
// body is to be read as plain text is made with refusal().
FakeReply page(const QByteArray& body, int code = 200)
{
    FakeReply r;
    r.status = code;
    r.body = body;
    r.contentType = code == 200 ? "text/html; charset=utf-8" : "application/json";
    return r;
}

//! A report page's failure: its body is read as text.
FakeReply refusal(int code, const char* text)
{
    FakeReply r;
    r.status = code;
    r.body = text;
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

// Only the custom rows take their key from start and end, in the order given and without sorting;
// the others read the anchor alone.
TEST(ReportsViewerKeys, EveryPeriodsKeyWhateverTheLocalesFirstWeekday)
{
    struct Case {
        const char* name;
        QString period;
        const char* anchor;
        const char* start;
        const char* end;
        const char* key;
    };
    // Weeks follow ISO 8601, where the Thursday decides the year. 1 January 2027 is a Friday, in
    // the week from 28 December, and so belongs to 2026-W53; 30 December 2024 is a Monday whose
    // Thursday is 2 January, which makes it 2025-W01.
    const std::vector<Case> cases = {
        {"daily", ReportPeriod::daily, "2026-12-11", "2026-12-01", "2026-12-05", "2026-12-11"},
        {"unknown period reads as daily", QStringLiteral("hourly"), "2026-12-11", "2026-12-01", "2026-12-05", "2026-12-11"},
        {"weekly", ReportPeriod::weekly, "2026-12-09", "2026-12-01", "2026-12-05", "2026-W50"},
        {"week-based year of 1 January", ReportPeriod::weekly, "2027-01-01", "2026-12-01", "2026-12-05", "2026-W53"},
        {"31 December in ISO week 53", ReportPeriod::weekly, "2026-12-31", "2026-12-01", "2026-12-05", "2026-W53"},
        {"Sunday ends its ISO week", ReportPeriod::weekly, "2026-12-13", "2026-12-01", "2026-12-05", "2026-W50"},
        {"week 1 in the previous year", ReportPeriod::weekly, "2024-12-30", "2026-12-01", "2026-12-05", "2025-W01"},
        {"week 5 is zero padded", ReportPeriod::weekly, "2026-01-28", "2026-12-01", "2026-12-05", "2026-W05"},
        {"monthly", ReportPeriod::monthly, "2026-11-30", "2026-12-01", "2026-12-05", "2026-11"},
        {"monthly in January", ReportPeriod::monthly, "2027-01-05", "2026-12-01", "2026-12-05", "2027-01"},
        {"custom", ReportPeriod::custom, "2026-12-11", "2026-12-05", "2026-12-11", "2026-12-05:2026-12-11"},
        {"custom end before start", ReportPeriod::custom, "2026-12-11", "2026-12-11", "2026-12-01", "2026-12-11:2026-12-01"},
        {"custom far days", ReportPeriod::custom, "2026-12-11", "0001-01-01", "9999-12-31", "0001-01-01:9999-12-31"},
    };
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back after the loop.
    const QLocale pinned;
    // Sunday, Saturday and Monday first.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Arabic, QLocale::Egypt),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale holds for the whole process. Sunday 13 December 2026 must stay in W50
        // even where the locale starts a new week on that day.
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            EXPECT_EQ(reportKey(c.period, day(c.anchor), day(c.start), day(c.end)), QString::fromLatin1(c.key))
                << c.name << " in " << locale.name().toStdString();
        }
    }
    // Put back for the tests that run later in the same process.
    QLocale::setDefault(pinned);
}

// The day before today for daily and custom, the Monday of last week for weekly, the first of last
// month for monthly. Sunday 13 December 2026 belongs to the week of Monday the 7th, so its weekly
// anchor is seven days before that, 30 November.
TEST(ReportsViewerKeys, DefaultAnchorsAndMondayWeekStarts)
{
    struct Case {
        const char* name;
        const char* today;
        const char* daily;
        const char* weekly;
        const char* monthly;
    };
    const std::vector<Case> cases = {
        {"a Friday", "2026-12-11", "2026-12-10", "2026-11-30", "2026-11-01"},
        {"a Monday", "2026-12-07", "2026-12-06", "2026-11-30", "2026-11-01"},
        {"a Sunday stays in its Monday week", "2026-12-13", "2026-12-12", "2026-11-30", "2026-11-01"},
        {"new year's day", "2027-01-01", "2026-12-31", "2026-12-21", "2026-12-01"},
        {"first of a month", "2026-03-01", "2026-02-28", "2026-02-16", "2026-02-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultReportAnchor(ReportPeriod::daily, day(c.today)), day(c.daily));
        EXPECT_EQ(defaultReportAnchor(ReportPeriod::custom, day(c.today)), day(c.daily));
        EXPECT_EQ(defaultReportAnchor(ReportPeriod::weekly, day(c.today)), day(c.weekly));
        EXPECT_EQ(defaultReportAnchor(ReportPeriod::monthly, day(c.today)), day(c.monthly));
    }
}

// Keys are matched with their case, so "Viewer-weekly" falls back to the daily viewer like any
// unknown key. Screens without a period of their own still answer "daily".
TEST(ReportsViewerKeys, TheRouterPicksOneScreenPerKey)
{
    struct Case {
        const char* sub;
        ReportsPage page;
        const char* period;
    };
    const std::vector<Case> cases = {
        {"viewer", ReportsPage::viewer, "daily"},          {"", ReportsPage::viewer, "daily"},
        {"x", ReportsPage::viewer, "daily"},               {"Viewer-weekly", ReportsPage::viewer, "daily"},
        {"viewer-weekly", ReportsPage::viewerWeekly, "weekly"}, {"viewer-monthly", ReportsPage::viewerMonthly, "monthly"},
        {"history", ReportsPage::history, "daily"},        {"mail", ReportsPage::mail, "daily"},
        {"ddl", ReportsPage::ddl, "daily"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reportsPageFor(QString::fromLatin1(c.sub)), c.page) << c.sub;
        EXPECT_EQ(initialReportPeriod(c.page), QString::fromLatin1(c.period)) << c.sub;
    }
}

// Holds a store on the base fixture's context and makes models on demand, so a test can set the
// clock or prepare the cache before the model exists.
class ReportsViewerModelTest : public StoreTest {
protected:
    ReportsViewerModelTest()
    {
        // 11 December 2026 in UTC and in Melbourne.
        clock.set(QDateTime(QDate(2026, 12, 11), QTime(10, 0), QTimeZone::utc()));
        // Counted and not acted on, so that a test can tell one sign-out from none or from
        // several.
        store.setOnAuthFailure([this](const AuthFailure&) { ++signOuts; });
    }

    // Builds a model that has not appeared yet and so has asked for nothing. It is handed out by
    // pointer because some tests destroy it in the middle of a load.
    std::unique_ptr<ReportsViewerModel> viewer(const QString& initial = ReportPeriod::daily,
                                               const QTimeZone& zone = QTimeZone::utc())
    {
        return std::make_unique<ReportsViewerModel>(store, initial, clock, zone);
    }
    // Writes the snapshot straight to the widget cache, past the store, as if an earlier run had
    // left it. The user name and key must be those the store looks under, or the model starts
    // cold.
    void cache(const QString& period, const QString& key, const QString& html)
    {
        WidgetCache::saveSync(QStringLiteral("amy"), ReportsStore::snapshotKey(period, key),
                              ReportsStore::HTMLSnapshot{html});
    }
    // The store's flag and the client's count are kept apart, so idle means both. Tests wait for
    // it before reading a final state and before they move on to another case.
    bool settled() const { return !store.state().isLoading && client.requestsInFlight() == 0; }

    ReportsStore store{context()};
    int signOuts = 0;
};

TEST_F(ReportsViewerModelTest, StartsAtItsInitialPeriodOnTheDayOfItsZone)
{
    struct Case {
        const char* name;
        QString initial;
        QTimeZone zone;
        const char* identity;
    };
    // 14:00 UTC on 10 December is 01:00 on the 11th in Melbourne, eleven hours ahead. Yesterday is
    // therefore the 9th in UTC and the 10th in Melbourne.
    clock.set(QDateTime(QDate(2026, 12, 10), QTime(14, 0), QTimeZone::utc()));
    const std::vector<Case> cases = {
        {"daily in UTC", ReportPeriod::daily, QTimeZone::utc(), "daily|2026-12-09"},
        {"daily in Melbourne, a day ahead", ReportPeriod::daily, QTimeZone("Australia/Melbourne"), "daily|2026-12-10"},
        {"weekly", ReportPeriod::weekly, QTimeZone::utc(), "weekly|2026-W49"},
        {"monthly", ReportPeriod::monthly, QTimeZone::utc(), "monthly|2026-11"},
    };
    server.fallback([](const ReceivedRequest&) { return page("<p>r</p>"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = viewer(c.initial, c.zone);
        EXPECT_EQ(model->content(), Content::Idle) << "nothing before it comes on screen";
        // An anchor set before the screen appears does not last: appear() goes back to the
        // period's default day, which the identity below shows.
        model->setAnchor(day("2020-01-01"));
        model->appear();
        EXPECT_EQ(model->identity(), QString::fromLatin1(c.identity));
        WAIT_TRUE(model->html(), 5000);
        // The next case builds its model on the same store, so the load of this one has to be
        // over.
        WAIT_TRUE(settled(), 5000);
    }
}

TEST_F(ReportsViewerModelTest, ChipsSetTheLastDaysAndStaySelectedUntilAPickerEdit)
{
    server.fallback([](const ReceivedRequest&) { return page("<p>r</p>"); });
    auto model = viewer();
    // The range before any chip is pressed runs from seven days back, 11 - 7 = 4 December, up to
    // today, and counts as preset 7 even so.
    EXPECT_EQ(model->customStart(), day("2026-12-04"));
    EXPECT_EQ(model->customEnd(), day("2026-12-11"));
    EXPECT_EQ(model->customPreset(), 7);
    model->appear();
    model->setPeriod(ReportPeriod::custom);
    EXPECT_EQ(model->computeKey(), QStringLiteral("2026-12-04:2026-12-11"));

    struct Case {
        int days;
        const char* key;
    };
    // A chip covers its number of days with today included, so it goes back one day less: 30 gives
    // 11 December less 29, which is 12 November. Pressing 7 gives 5 December, a day later than the
    // opening range.
    for (const Case& c : {Case{30, "2026-11-12:2026-12-11"}, Case{7, "2026-12-05:2026-12-11"},
                          Case{90, "2026-09-13:2026-12-11"}}) {
        model->choosePreset(c.days);
        EXPECT_EQ(model->computeKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(model->customPreset(), c.days);
    }
    // The three ranges are chosen without a wait between them, and only the last one is looked for
    // at the server.
    WAIT_TRUE(settled(), 5000);
    // The colon between the two dates travels percent-encoded, as it is part of a path segment.
    EXPECT_TRUE(received("GET", "/reports/custom/2026-09-13%3A2026-12-11"));

    model->setCustomEnd(day("2026-12-01"));
    // Moving the end alone leaves the start the chip had set, and clears the preset because the
    // range is no longer the chip's.
    EXPECT_EQ(model->customPreset(), std::nullopt);
    EXPECT_EQ(model->computeKey(), QStringLiteral("2026-09-13:2026-12-01"));
    WAIT_TRUE(received("GET", "/reports/custom/2026-09-13%3A2026-12-01"), 5000);
    WAIT_TRUE(settled(), 5000);

    // Leaving for another period and coming back keeps the range.
    model->setPeriod(ReportPeriod::daily);
    model->setPeriod(ReportPeriod::custom);
    EXPECT_EQ(model->computeKey(), QStringLiteral("2026-09-13:2026-12-01"));
    WAIT_TRUE(settled(), 5000);
}

TEST_F(ReportsViewerModelTest, LoadTransitions)
{
    // One load seen twice: `during` while the server holds its answer and `after` once it is in.
    // `cached` is what the store can find beforehand, with no value for a cold start.
    struct Case {
        const char* name;
        std::optional<QString> cached;
        FakeReply reply;
        Content during;
        Content after;
        std::optional<QString> html;
        std::optional<QString> error;
    };
    // The second row has a failure but expects no error: while an older report can be shown, a
    // failed refresh leaves it standing. Only a cold load turns a failure into the error screen.
    const std::vector<Case> cases = {
        {"cached, then fresh", QStringLiteral("<p>old</p>"), page("<p>new</p>"), Content::Report, Content::Report,
         QStringLiteral("<p>new</p>"), std::nullopt},
        {"cached, refresh fails", QStringLiteral("<p>old</p>"), refusal(500, "boom"), Content::Report, Content::Report,
         QStringLiteral("<p>old</p>"), std::nullopt},
        {"cold, then the report", std::nullopt, page("<p>new</p>"), Content::ColdLoading, Content::Report,
         QStringLiteral("<p>new</p>"), std::nullopt},
        {"cold, then a server error", std::nullopt, refusal(500, "报告服务出错"), Content::ColdLoading, Content::Error,
         std::nullopt, QStringLiteral("报告服务出错")},
    };
    // Raised before it is used, so the first case has 11 December as today and the report of the
    // 10th, and the fourth has the 14th and the 13th.
    int dayOfMonth = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on its own day, so nothing of the one before is cached.
        ++dayOfMonth;
        clock.set(QDateTime(QDate(2026, 12, dayOfMonth), QTime(10, 0), QTimeZone::utc()));
        // The daily viewer opens on yesterday, so the key is one day behind the clock.
        const QString key = AnalysisDate::iso(QDate(2026, 12, dayOfMonth - 1));
        if (c.cached)
            cache(ReportPeriod::daily, key, *c.cached);
        Gate gate;
        // The route is answered only after the gate opens, which keeps the model in its loading
        // state for the checks in between.
        server.on("GET", "/reports/daily/" + key.toLatin1(), gate.hold(c.reply));
        auto model = viewer();
        model->appear();
        // Read straight after appear(), with no wait: a snapshot is on show by the time the call
        // returns, and a cold model is already loading.
        EXPECT_EQ(model->content(), c.during);
        EXPECT_EQ(model->html(), c.cached);
        EXPECT_EQ(model->refreshing(), c.cached.has_value()) << "the small spinner only over a report";
        gate.open();
        WAIT_TRUE(settled(), 5000);
        EXPECT_EQ(model->content(), c.after);
        EXPECT_EQ(model->html(), c.html);
        EXPECT_EQ(model->loadError(), c.error);
        EXPECT_FALSE(model->coldLoading());
        EXPECT_FALSE(model->refreshing());
    }
    // An ordinary server error must not sign the user out; only a failed authentication counts.
    EXPECT_EQ(signOuts, 0);
}

// A 401 has two effects: the store calls its sign-out handler, exactly once, and the model shows
// the message as it does for other failures on a cold load.
TEST_F(ReportsViewerModelTest, ARejectedTokenShowsItsMessageAndSignsOutThroughTheStore)
{
    server.on("GET", "/reports/daily/2026-12-10", refusal(401, "expired"));
    auto model = viewer();
    model->appear();
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(model->content(), Content::Error);
    // The model's error is the store's own message, not a text the model makes up for this case.
    EXPECT_EQ(model->loadError(), store.state().errorMessage);
}

TEST_F(ReportsViewerModelTest, RetryFromTheErrorLoadsTheSameKeyAgain)
{
    // The answers are given in order, one for each request: the first load fails and the retry
    // succeeds.
    server.on("GET", "/reports/daily/2026-12-10", std::vector{refusal(500, "first"), page("<p>ok</p>")});
    auto model = viewer();
    model->appear();
    WAIT_TRUE(model->content() == Content::Error, 5000);
    EXPECT_EQ(model->loadError(), QStringLiteral("first"));
    model->retry();
    // Retrying drops the error at once and shows the large spinner, unlike regenerating, which
    // keeps the error until its answer.
    EXPECT_EQ(model->content(), Content::ColdLoading);
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(model->html(), QStringLiteral("<p>ok</p>"));
}

TEST_F(ReportsViewerModelTest, RegeneratingKeepsTheReportUntilTheNewOneAndWhenItFails)
{
    // One answer for each fetch in turn: the first load, the fetch after the first regeneration
    // and the fetch after the second.
    server.on("GET", "/reports/daily/2026-12-10",
              std::vector{page("<p>v1</p>"), page("<p>v2</p>"), refusal(500, "down")});
    Gate regenerated;
    server.on("POST", "/reports/regenerate/daily/2026-12-10",
              std::vector<FakeReply>{FakeReply::json(R"({"period":"daily","key":"2026-12-10"})"), status(500, "no")});
    auto model = viewer();
    model->appear();
    WAIT_TRUE(settled(), 5000);
    ASSERT_EQ(model->html(), QStringLiteral("<p>v1</p>"));

    // Regenerating is two requests, the POST and then a fetch of the same key. Right after the
    // call the old report is still there with the small spinner over it.
    model->regenerate();
    EXPECT_EQ(model->html(), QStringLiteral("<p>v1</p>"));
    EXPECT_TRUE(model->refreshing());
    WAIT_TRUE(settled(), 5000);
    // The new text comes from the second fetch; the answer to the POST only names the period and
    // key.
    EXPECT_EQ(model->html(), QStringLiteral("<p>v2</p>"));
    EXPECT_TRUE(received("POST", "/reports/regenerate/daily/2026-12-10"));

    // Both the regeneration and the fetch fail: the report stays and no error shows.
    model->regenerate();
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(model->html(), QStringLiteral("<p>v2</p>"));
    EXPECT_EQ(model->content(), Content::Report);
    // "down" is the answer to the third fetch, so the fetch was made although the POST had failed.
    // The store records the failure, while the model keeps v2 on show.
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("down"));
}

TEST_F(ReportsViewerModelTest, RegeneratingFromTheErrorKeepsTheErrorUntilTheAnswer)
{
    server.on("GET", "/reports/daily/2026-12-10", refusal(500, "first"));
    auto model = viewer();
    model->appear();
    WAIT_TRUE(settled(), 5000);
    ASSERT_EQ(model->loadError(), QStringLiteral("first"));

    Gate gate;
    server.on("POST", "/reports/regenerate/daily/2026-12-10", gate.hold(status(500, "no")));
    // Set again for the same path, so the fetch after the regeneration gets a different text and
    // the two errors can be told apart.
    server.on("GET", "/reports/daily/2026-12-10", refusal(500, "second"));
    model->regenerate();
    // The POST is still held. The screen stays on the first error and does not go to the large
    // spinner.
    EXPECT_EQ(model->content(), Content::Error);
    EXPECT_EQ(model->loadError(), QStringLiteral("first"));
    gate.open();
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(model->content(), Content::Error);
    // The message is the fetch's and not the "no" of the POST: the fetch goes ahead after a failed
    // regeneration, and its result is what shows.
    EXPECT_EQ(model->loadError(), QStringLiteral("second"));
}

TEST_F(ReportsViewerModelTest, AnAnswerForAPeriodNoLongerShownIsDropped)
{
    server.on("GET", "/reports/weekly/2026-W49", page("<p>week</p>"));
    server.on("GET", "/reports/daily/2026-12-10", page("<p>day</p>"));
    auto model = viewer();
    model->appear();
    WAIT_TRUE(settled(), 5000);

    // A regeneration still out when the period changes.
    Gate gate;
    // With the POST held, the regeneration is certain to be unfinished when the period changes.
    server.on("POST", "/reports/regenerate/daily/2026-12-10", gate.hold(FakeReply::json("{}")));
    // A text that would give the regeneration away if its fetch reached the weekly screen.
    server.on("GET", "/reports/daily/2026-12-10", page("<p>day, regenerated</p>"));
    model->regenerate();
    model->setPeriod(ReportPeriod::weekly);
    // The week loads while the daily POST is still held, so the new period does not wait for the
    // old request.
    WAIT_TRUE(model->html() == QStringLiteral("<p>week</p>"), 5000);
    gate.open();
    WAIT_TRUE(settled(), 5000);
    EXPECT_TRUE(received("POST", "/reports/regenerate/daily/2026-12-10"));
    // Looked at after the gate has opened and everything has settled, when a late daily answer
    // would have had its chance to replace the week.
    EXPECT_EQ(model->html(), QStringLiteral("<p>week</p>"));
    EXPECT_EQ(model->identity(), QStringLiteral("weekly|2026-W49"));
}

TEST_F(ReportsViewerModelTest, SwitchingDuringAColdLoadNeverShowsTheFirstAnswer)
{
    // Each load has a gate of its own, so the first can be let go while the second is still held.
    Gate daily;
    server.on("GET", "/reports/daily/2026-12-10", daily.hold(page("<p>day</p>")));
    Gate weekly;
    server.on("GET", "/reports/weekly/2026-W49", weekly.hold(page("<p>week</p>")));
    auto model = viewer();
    model->appear();
    ASSERT_EQ(model->content(), Content::ColdLoading);
    model->setPeriod(ReportPeriod::weekly);
    // The new period starts from its own default: today is Friday 11 December, whose week starts
    // on the 7th, so last week's Monday is 30 November.
    EXPECT_EQ(model->anchor(), day("2026-11-30"));
    daily.open();
    WAIT_TRUE(received("GET", "/reports/weekly/2026-W49") && !model->coldLoading(), 5000);
    // The day's answer has been let go but the week's has not. Neither the day nor an error may
    // appear in the meantime.
    EXPECT_EQ(model->html(), std::nullopt);
    EXPECT_EQ(model->content(), Content::Idle) << "the overtaken load cleared the spinner";
    weekly.open();
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(model->html(), QStringLiteral("<p>week</p>"));

    // "周" then "日": yesterday, not the day shown before.
    model->setAnchor(day("2026-10-05"));
    // A change of period sets the anchor from today and does not derive it from the week in view;
    // otherwise this would land in October.
    model->setPeriod(ReportPeriod::daily);
    EXPECT_EQ(model->anchor(), day("2026-12-10"));
    WAIT_TRUE(settled(), 5000);
}

// Ten presses of "‹" while the days load: each load is called off by the next, so one download is
// left, and only the day shown is kept in memory and as a snapshot.
TEST_F(ReportsViewerModelTest, AnOvertakenLoadIsCalledOffAndNothingOfItIsKept)
{
    Gate gate;
    // Each answer waits at the gate, then names its day.
    server.fallback([held = gate.hold({})](const ReceivedRequest& r) {
        held(r);
        return page("<p>" + r.path.mid(r.path.lastIndexOf('/') + 1) + "</p>");
    });
    auto model = viewer();
    model->appear();
    WAIT_TRUE(client.requestsInFlight() == 1, 5000);
    for (int press = 0; press < 10; ++press)
        model->shiftAnchor(-1);
    // Ten days back from yesterday, 10 December, is 30 November. The key moves with each press,
    // without waiting for a load.
    ASSERT_EQ(model->computeKey(), QStringLiteral("2026-11-30"));
    // The gate is still closed, so the count can fall back to one only because the overtaken
    // requests were called off, not because they were answered.
    WAIT_TRUE(client.requestsInFlight() == 1, 5000);
    // A load that was called off is not a failure and must not leave an error behind.
    EXPECT_EQ(model->loadError(), std::nullopt);

    gate.open();
    WAIT_TRUE(settled(), 5000);
    EXPECT_EQ(model->html(), QStringLiteral("<p>2026-11-30</p>"));
    EXPECT_EQ(model->content(), Content::Report);
    EXPECT_EQ(store.memCache().size(), 1u);
    // The day the viewer opened on and the nine passed on the way, 10 down to 1 December, make ten
    // loads of which the store must hold nothing.
    for (QDate overtaken = day("2026-12-01"); overtaken <= day("2026-12-10"); overtaken = overtaken.addDays(1))
        EXPECT_EQ(store.cachedHTML(ReportPeriod::daily, AnalysisDate::iso(overtaken)), std::nullopt) << overtaken.toString(Qt::ISODate).toStdString();
}

TEST_F(ReportsViewerModelTest, TheViewerGoingAwayCallsItsLoadOff)
{
    Gate gate;
    server.on("GET", "/reports/daily/2026-12-10", gate.hold(page("<p>day</p>")));
    auto model = viewer();
    model->appear();
    WAIT_TRUE(client.requestsInFlight() == 1, 5000);
    // Destroying the model is all it takes to call the load off; there is no separate call for it.
    model.reset();
    // The gate is still closed, so the request ends by being called off and not by its answer.
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    gate.open();
    EXPECT_EQ(store.cachedHTML(ReportPeriod::daily, QStringLiteral("2026-12-10")), std::nullopt);
}

// "重试" and "重新生成" load for the viewer as its first load does: leaving it while the server
// holds their answer calls them off, and nothing of them is kept in memory or as a snapshot.
TEST_F(ReportsViewerModelTest, LeavingTheViewerCallsItsRetryOrRegenerationOff)
{
    // The cases differ in which request is out when the viewer goes: the fetch of a retry, the
    // POST of a regeneration or the fetch that follows it.
    struct Case {
        const char* name;
        const char* today;      //!< each case shows its own day: yesterday's report
        FakeReply first;        //!< the answer to the first load
        bool regenerate;        //!< "重新生成", else "重试"
        bool holdRegeneration;  //!< the server holds the regeneration, else the fetch after it
        std::optional<QString> kept; //!< what the store holds of the day before and after
    };
    const std::vector<Case> cases = {
        {"a retry", "2026-12-11", refusal(500, "down"), false, false, std::nullopt},
        {"a regeneration", "2026-11-11", page("<p>v1</p>"), true, true, QStringLiteral("<p>v1</p>")},
        {"the fetch after a regeneration", "2026-10-11", page("<p>v1</p>"), true, false, QStringLiteral("<p>v1</p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases show 10 December, 10 November and 10 October, so none finds the cache or
        // the requests of another.
        clock.set(QDateTime(day(c.today), QTime(10, 0), QTimeZone::utc()));
        const QString key = AnalysisDate::iso(day(c.today).addDays(-1));
        const QByteArray path = "/reports/daily/" + key.toLatin1();
        Gate gate;
        // The first fetch answers at once; every later one waits at the gate.
        server.on("GET", path, [first = c.first, later = gate.hold(page("<p>v2</p>")),
                                fetches = std::make_shared<std::atomic<int>>(0)](const ReceivedRequest& r) {
            return (*fetches)++ == 0 ? first : later(r);
        });
        const FakeReply regenerated = FakeReply::json("{}");
        if (c.holdRegeneration)
            server.on("POST", "/reports/regenerate/daily/" + key.toLatin1(), gate.hold(regenerated));
        else
            server.on("POST", "/reports/regenerate/daily/" + key.toLatin1(), regenerated);
        auto model = viewer();
        model->appear();
        WAIT_TRUE(settled(), 5000);
        // The starting point: a failed first load has left nothing, a successful one has left v1.
        // The same value is expected again at the end.
        ASSERT_EQ(store.cachedHTML(ReportPeriod::daily, key), c.kept);

        c.regenerate ? model->regenerate() : model->retry();
        // Waits until the request in question has reached the server, so that the model is
        // destroyed while it is out and not before it was sent. The second fetch is that of the
        // retry or of the regeneration.
        if (c.holdRegeneration)
            WAIT_TRUE(received("POST", "/reports/regenerate/daily/" + key.toLatin1()), 5000);
        else
            WAIT_TRUE(requestsTo("GET", path).size() == 2, 5000);
        model.reset();
        // Expected and not asserted, so the gate is opened even if the request is still out.
        EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }, std::chrono::milliseconds(5000)))
            << "the request still travels";
        gate.open();
        WAIT_TRUE(settled(), 5000);
        // Checked after the gate has opened: v2 would be here if an answer had still been taken
        // in.
        EXPECT_EQ(store.cachedHTML(ReportPeriod::daily, key), c.kept);
        // The snapshot is read from the widget cache itself, as the store's own answer would not
        // tell whether memory or the snapshot provided it.
        const auto snapshot = WidgetCache::loadSync<ReportsStore::HTMLSnapshot>(
            QStringLiteral("amy"), ReportsStore::snapshotKey(ReportPeriod::daily, key));
        EXPECT_EQ(snapshot ? std::optional(snapshot->html) : std::nullopt, c.kept);
        // With the POST held only the first load has fetched, and calling the regeneration off
        // must not let its second step run. Otherwise the second fetch had already arrived, which
        // makes two.
        EXPECT_EQ(requestsTo("GET", path).size(), c.holdRegeneration ? 1u : 2u) << "no fetch after the one called off";
    }
}

// A load whose answer the store drops (its user changed meanwhile) has nothing to show, and no
// failure either.
TEST_F(ReportsViewerModelTest, AnAnswerDroppedByAChangeOfUserShowsNoError)
{
    Gate gate;
    server.on("GET", "/reports/daily/2026-12-10", gate.hold(page("<p>amy's day</p>")));
    auto model = viewer();
    model->appear();
    WAIT_TRUE(client.requestsInFlight() == 1, 5000);
    // The user changes while amy's request is out, so the answer that comes after the gate opens
    // belongs to a user who is no longer the store's.
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    // The load has to end for the model too, even without a result, or the large spinner would
    // stay for good.
    WAIT_TRUE(!model->coldLoading(), 5000);
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->html(), std::nullopt);
    // Neither a report nor an error is left to show, which is the same state as before the first
    // load.
    EXPECT_EQ(model->content(), Content::Idle);
}

// Loads are started by a change of identity and not by the setters as such: an edit that leaves
// period and key as they were asks the server for nothing.
TEST_F(ReportsViewerModelTest, AChangeThatKeepsTheKeyStartsNoLoad)
{
    server.fallback([](const ReceivedRequest&) { return page("<p>r</p>"); });
    auto model = viewer(ReportPeriod::weekly);
    model->appear();
    WAIT_TRUE(settled(), 5000);
    // Counted once the first load is over, so that a later difference can only come from the two
    // calls below.
    const std::size_t before = server.requestCount();
    model->setAnchor(day("2026-12-03")); // the same ISO week as Monday 30 November
    model->choosePreset(7);               // the custom range is not shown
    // Gives a load that had been queued for the event loop the chance to start before the count is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(client.requestsInFlight(), 0);
}

} // namespace
} // namespace kovalt::test
