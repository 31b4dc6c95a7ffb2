// SPDX-License-Identifier: MIT
// The report history against a fake server: rows as received (odd periods, long and empty keys,
// short dates), the empty card and the spinner, failures of the refresh and of the viewer above
// the rows, an answer that does not decode, and F5.
#include "app/kit/cards/Cards.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Paint.h"
#include "app/reports/history/ReportsHistoryView.h"
#include "core/reports/ReportsStore.h"
#include "core/store/Detach.h"
#include "tests/app/Screenshots.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QTest>

namespace kovalt::test {
namespace {


// The three values are filled in by one arg() call, so a "%1" inside a value is not replaced
// again. They are not escaped for JSON: a quote or backslash in one would spoil the body.
QByteArray historyItem(const QString& period, const QString& key, const QString& generated)
{
    return QStringLiteral(R"({"period":"%1","key":"%2","generated_at":"%3","source":"cron"})")
        .arg(period, key, generated)
        .toUtf8();
}

// The comma goes before each item but the first, so one item has no comma and an empty list gives
// "[]".
QByteArray historyList(const std::vector<QByteArray>& items)
{
    QByteArray body = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items[i];
    return body + "]";
}

// Builds a body such as {"detail":"archive offline"} with the given status. The detail goes in
// unescaped, so it must not contain quotes.
FakeReply historyFailure(int status, const char* detail)
{
    return FakeReply::json(QByteArray(R"({"detail":")") + detail + "\"}", status);
}

TEST(ReportsHistoryRowOf, ShowsEveryItemAsReceived)
{
    struct Case {
        const char* name;
        ReportListItem item;
        ReportsHistoryRow row;
    };
    const QString longKey = QString(300, QLatin1Char('k'));
    // The date is the first ten characters of the received text, without any time zone conversion:
    // "2026-12-11T03:00:00+11:00" stays 2026-12-11 although it is still the 10th in UTC. Shorter
    // texts such as "2026-1" stay whole. Periods are matched with their case, so "Daily" gets the
    // "doc" icon and its own name.
    const std::vector<Case> cases = {
        {"daily", {"daily", "2026-12-10", "2026-12-11T03:00:00+11:00", "cron"}, {"sun.max", "日报", "2026-12-10", "2026-12-11"}},
        {"weekly", {"weekly", "2026-W49", "2026-12-08T03:00:00", std::nullopt}, {"calendar", "周报", "2026-W49", "2026-12-08"}},
        {"monthly", {"monthly", "2026-11", "2026-12-01", "cron"}, {"calendar.badge.clock", "月报", "2026-11", "2026-12-01"}},
        {"custom shows its period", {"custom", "2026-12-01:2026-12-07", "2026-12-07T10:00:00", "manual"},
         {"doc", "custom", "2026-12-01:2026-12-07", "2026-12-07"}},
        {"an unknown period as received", {"Daily", "x", "2026", "cron"}, {"doc", "Daily", "x", "2026"}},
        {"a short date whole", {"daily", "2026-12-10", "2026-1", "cron"}, {"sun.max", "日报", "2026-12-10", "2026-1"}},
        {"an empty date stays empty", {"weekly", "2026-W01", "", "cron"}, {"calendar", "周报", "2026-W01", ""}},
        {"an empty key", {"daily", "", "2026-12-11T03:00:00", "cron"}, {"sun.max", "日报", "", "2026-12-11"}},
        {"a key of 300 characters", {"hourly", longKey, "2026-12-11T03:00:00", "cron"}, {"doc", "hourly", longKey, "2026-12-11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportsHistoryRow::of(c.item), c.row) << c.name;
}

// Runs the real view and store against the scripted server. A test sets the replies first and
// calls open() afterwards, because showing the view already sends the first refresh.
class ReportsHistoryViewScripted : public StoreTest {
protected:
    // A fixed time keeps the tests independent of the day they run on.
    ReportsHistoryViewScripted() { clock.set(QDateTime(QDate(2026, 12, 11), QTime(10, 0), QTimeZone::utc())); }
    void TearDown() override
    {
        // Requests still running must end before the view goes. A test that holds a reply back
        // therefore has to release it, or this wait runs out.
        WAIT_TRUE(client.requestsInFlight() == 0, 10000);
        // The view works on the store, so it is destroyed before the base class takes its own
        // parts down.
        view.reset();
        StoreTest::TearDown();
    }
    ReportsHistoryView& open()
    {
        view = std::make_unique<ReportsHistoryView>(store);
        view->resize(1100, 800);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // Counts the requests received since the test began. It only grows, so a test that wants to
    // see a new refresh compares it with an earlier value.
    std::size_t refreshes() const { return requestsTo("GET", "/reports/").size(); }
    QString subtitle() const { return view->header()->subtitleLabel()->text(); }
    // Reads the keys from the labels on screen and not from the store, so both the order and the
    // text are those the user sees. Each row must have a child named "historyKey", since the
    // result is used without a check.
    QStringList keys() const
    {
        QStringList shown;
        for (QWidget* row : view->rowWidgets())
            shown << row->findChild<QLabel*>("historyKey")->text();
        return shown;
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("reports"),
                       QStringLiteral("ReportsHistoryView-") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1100, 800)});
        // The dark picture comes last, so light is set again for the rest of the test.
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before the view that refers to it, so it is built first and destroyed after it.
    ReportsStore store{context()};
    std::unique_ptr<ReportsHistoryView> view;
};

TEST_F(ReportsHistoryViewScripted, OddRowsShowAsReceivedOnOneLineInTheStoresOrder)
{
    const QString longKey = QStringLiteral("长").repeated(300);
    // The dates are deliberately out of order, December 1 before December 11, so a view that
    // sorted the rows would fail the key comparison below.
    server.on("GET", "/reports/",
              FakeReply::json(historyList({historyItem("monthly", "2026-11", "2026-12-01T03:00:00"), historyItem("hourly", longKey, "2026"),
                                    historyItem("daily", "", ""), historyItem("custom", "2026-12-01:2026-12-07", "2026-12-07T10:00:00"),
                                    historyItem("daily", "2026-12-10", "2026-12-11T03:00:00")})));
    open();
    WAIT_EQ(store.historyItems().size(), std::size_t(5), 10000);
    EXPECT_EQ(subtitle(), QStringLiteral("5 份封档"));
    EXPECT_EQ(keys(), (QStringList{"2026-11", longKey, "", "2026-12-01:2026-12-07", "2026-12-10"}));
    for (QWidget* row : view->rowWidgets()) {
        auto* key = row->findChild<QLabel*>("historyKey");
        // Without word wrap the long key has to be cut to fit one line; the width check below
        // makes sure that it does not push the row out instead.
        EXPECT_FALSE(key->wordWrap());
        EXPECT_EQ(key->textFormat(), Qt::PlainText);
        EXPECT_LE(row->width(), view->width()) << "a long key does not widen the page";
    }
    EXPECT_EQ(view->rowWidgets()[1]->findChild<QLabel*>("historyPeriod")->text(), QStringLiteral("hourly"));
    // An empty generated_at leaves the date label empty instead of showing a substitute.
    EXPECT_EQ(view->rowWidgets()[2]->findChild<QLabel*>("historyDate")->text(), QString());
    EXPECT_EQ(view->rowWidgets()[3]->findChild<QLabel*>("historyPeriod")->text(), QStringLiteral("custom"));
    shots(QStringLiteral("odd-rows"));
}

TEST_F(ReportsHistoryViewScripted, EmptyShowsTheCardWhileOnlyTheRefreshRunsAndTheSpinnerWhileAReportLoads)
{
    // The gate holds the answer back until open() is called on it, so the view can be examined
    // while the refresh is still running.
    Gate history;
    server.on("GET", "/reports/", history.hold(FakeReply::json("[]")));
    open();
    // One request in flight shows that the refresh has started and is waiting at the gate; checked
    // earlier, the empty card would prove nothing about a running refresh.
    WAIT_EQ(client.requestsInFlight(), std::size_t(1), 5000);
    EXPECT_EQ(view->model().content(), ReportsHistoryModel::Content::Empty) << "the history refresh does not mark the store loading";
    EXPECT_TRUE(view->emptyCard()->isVisible());
    EXPECT_FALSE(view->spinner()->isVisible());
    EXPECT_EQ(subtitle(), QStringLiteral("cron 封档的日 / 周 / 月报会出现在这"));
    QStringList texts;
    for (const QLabel* label : view->emptyCard()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无封档")));
    EXPECT_TRUE(texts.contains(QStringLiteral("凌晨 cron 跑过后会显示。点上面的‹报告›看实时数据。")));
    shots(QStringLiteral("empty"));
    // Lets the held "[]" through; the list stays empty, which is the starting point for the
    // spinner below.
    history.open();
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);

    // A report load into an empty list: the spinner, until rows arrive, even while it still runs.
    Gate report;
    FakeReply page;
    page.body = "<p>r</p>";
    page.contentType = "text/html; charset=utf-8";
    server.on("GET", "/reports/daily/2026-12-10", report.hold(page));
    // The load is started without waiting for it, because its answer stays behind the gate while
    // the checks run.
    detach(store.load("daily", "2026-12-10", false), "test load");
    WAIT_TRUE(view->spinner()->isVisible(), 5000);
    EXPECT_FALSE(view->emptyCard()->isVisible());
    // Only the history answer changes here; the report request stays held, so rows arrive while
    // the store is still loading.
    server.on("GET", "/reports/", FakeReply::json(historyList({historyItem("daily", "2026-12-09", "2026-12-10T03:00:00")})));
    QTest::keyClick(view.get(), Qt::Key_F5);
    WAIT_TRUE(view->rowsBox()->isVisible(), 5000);
    // Both conditions hold at once: the store is loading, yet the spinner is gone, because rows
    // take precedence over it.
    EXPECT_TRUE(store.state().isLoading);
    EXPECT_FALSE(view->spinner()->isVisible());
    EXPECT_EQ(keys(), QStringList{"2026-12-09"});
    // Releases the held report; TearDown waits until no request is in flight.
    report.open();
}

TEST_F(ReportsHistoryViewScripted, FailuresStandAboveTheRowsTheyKeep)
{
    server.on("GET", "/reports/", FakeReply::json(historyList({historyItem("daily", "2026-12-10", "2026-12-11T03:00:00"),
                                                         historyItem("weekly", "2026-W49", "2026-12-08T03:00:00")})));
    open();
    WAIT_EQ(keys(), (QStringList{"2026-12-10", "2026-W49"}), 10000);
    EXPECT_FALSE(view->errorLabel()->isVisible());

    struct Case {
        const char* name;
        FakeReply reply;
    };
    // The first case fails by its status, the second is valid JSON of the wrong shape, and the
    // third cannot be parsed at all. The view must treat the three alike.
    const std::vector<Case> cases = {
        {"a server error", historyFailure(500, "archive offline")},
        {"an answer that does not decode", FakeReply::json(R"({"items":"nope"})")},
        {"not JSON at all", FakeReply::json("<html>oops</html>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/reports/", c.reply);
        // Taken before the key press. No request in flight is also true before the refresh has
        // been sent, so the wait needs the higher count as well.
        const std::size_t before = refreshes();
        QTest::keyClick(view.get(), Qt::Key_F5);
        WAIT_TRUE(refreshes() > before && client.requestsInFlight() == 0, 10000);
        // Stops the test if there is no message, because the optional is dereferenced below.
        ASSERT_TRUE(store.state().errorMessage);
        WAIT_TRUE(view->errorLabel()->isVisible(), 5000);
        EXPECT_EQ(view->errorLabel()->text(), *store.state().errorMessage);
        // The two rows from the first answer stay, and the subtitle goes on counting them.
        EXPECT_EQ(keys(), (QStringList{"2026-12-10", "2026-W49"}));
        EXPECT_EQ(subtitle(), QStringLiteral("2 份封档"));
    }
    // Above the rows, in the expense colour.
    EXPECT_LT(view->errorLabel()->mapTo(view.get(), QPoint()).y(), view->rowsBox()->mapTo(view.get(), QPoint()).y());
    EXPECT_EQ(view->errorLabel()->color()(), DSColor::expense());
    shots(QStringLiteral("error"));

    // A successful refresh clears the message, and so does a successful report load.
    server.on("GET", "/reports/", FakeReply::json(historyList({historyItem("daily", "2026-12-10", "2026-12-11T03:00:00")})));
    QTest::keyClick(view.get(), Qt::Key_F5);
    // The new answer has one row instead of two, so the changed keys prove that this refresh was
    // applied.
    WAIT_EQ(keys(), QStringList{"2026-12-10"}, 10000);
    WAIT_TRUE(!view->errorLabel()->isVisible(), 5000);
    EXPECT_FALSE(store.state().errorMessage);
    // Brings a message back, so that the report load below has something to clear.
    server.on("GET", "/reports/", historyFailure(500, "archive offline"));
    const std::size_t before = refreshes();
    QTest::keyClick(view.get(), Qt::Key_F5);
    WAIT_TRUE(refreshes() > before && client.requestsInFlight() == 0, 10000);
    WAIT_TRUE(view->errorLabel()->isVisible(), 5000);
    FakeReply page;
    page.body = "<p>r</p>";
    page.contentType = "text/html; charset=utf-8";
    server.on("GET", "/reports/daily/2026-12-10", page);
    // The history answer is still set to fail and is not asked for again, so only the successful
    // report load can have removed the message.
    detach(store.load("daily", "2026-12-10", false), "test load");
    WAIT_TRUE(!view->errorLabel()->isVisible(), 10000);
}

TEST_F(ReportsHistoryViewScripted, AFailedReportLoadOfTheViewerShowsHereToo)
{
    server.on("GET", "/reports/", FakeReply::json("[]"));
    server.on("GET", "/reports/daily/2026-12-10", historyFailure(500, "报告生成服务暂时不可用"));
    open();
    // The history refresh has to finish first; the message checked further down can then come only
    // from the report load.
    WAIT_TRUE(client.requestsInFlight() == 0, 10000);
    EXPECT_FALSE(view->errorLabel()->isVisible());
    // Loaded through the store and not through this view: the message reaches the label by way of
    // the state they share.
    detach(store.load("daily", "2026-12-10", false), "viewer load");
    WAIT_TRUE(view->errorLabel()->isVisible(), 10000);
    // value_or keeps a missing message from being dereferenced; the comparison then fails normally
    // instead.
    EXPECT_EQ(view->errorLabel()->text(), store.state().errorMessage.value_or(QString()));
    EXPECT_TRUE(view->emptyCard()->isVisible()) << "the card under the message";
}

TEST_F(ReportsHistoryViewScripted, EveryShowAndF5AskAgain)
{
    server.on("GET", "/reports/", FakeReply::json("[]"));
    open();
    // Each step waits for its request before the next begins, so every count can be tied to the
    // one action before it.
    WAIT_EQ(refreshes(), std::size_t(1), 10000);
    // The list is asked for with a limit of 100 entries.
    EXPECT_EQ(requestsTo("GET", "/reports/").front().query, QByteArray("limit=100"));
    // Hiding and showing the same view must ask again, so the refresh is tied to showing and not
    // to construction.
    view->hide();
    view->show();
    WAIT_EQ(refreshes(), std::size_t(2), 10000);
    QTest::keyClick(view.get(), Qt::Key_F5);
    WAIT_EQ(refreshes(), std::size_t(3), 10000);
}

} // namespace
} // namespace kovalt::test
