// SPDX-License-Identifier: MIT
// The reports section against the stand-in's demo owner, on a fixed day in Melbourne: the router's
// screens, the demo reports in the web view, the period picker, the custom range and the
// stand-in's refusal of a range it cannot report on.
#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/buttons/RangePill.h"
#include "app/reports/ReportsView.h"
#include "app/reports/history/ReportsHistoryView.h"
#include "core/reports/ReportsStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/reports/ReportsViewerViewFinder.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace kovalt::standin::test {
namespace {

using kovalt::test::clickPeriod;
using kovalt::test::waitPaintedText;
using kovalt::test::shownTitle;
using kovalt::test::waitUntil;

// Drives the whole reports section, widgets and store together, through the client of the base
// fixture, with the clock pinned so that dates and labels can be compared as literals. The fixture
// owns one store for the length of a test, while open() builds a view over it, so a second open()
// meets whatever the first left in the store's cache. Tests press real buttons or edit the model,
// check at once what follows from the model alone, and use waitReport() or a wait on the store for
// what needs an answer. The view has to go before the store it refers to, and teardown drains the
// requests between the two.
const QTimeZone kMelbourne("Australia/Melbourne");

// The store is built on the base fixture's client and on this fixture's clock by pointer, and the
// view on the store by reference. Setup and teardown follow that chain in opposite directions.
class ReportsViewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the client handed to the store below comes from it.
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        // Wednesday 12 March 2025 in Melbourne, the stand-in's today.
        clock.set(pinnedNow());
        // The clock is set before the store exists, so nothing built on it reads another day.
        store = std::make_unique<ReportsStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // Destroying the view first ends its use of the store. The requests then run out while the
        // store still exists, and the client goes last with the base.
        view.reset();
        EXPECT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }

    // Replaces the shown view with one for the router key `sub`. The new view is built before the
    // old one is destroyed, and pointers or references taken from the old one, such as viewer(),
    // dangle afterwards.
    ReportsView& open(const QString& sub, ReportsScreenContext context = {})
    {
        // Clock and zone are overwritten whatever the caller passed, so a context made only for
        // its makers still runs on the pinned Melbourne day.
        context.clock = &clock;
        context.zone = kMelbourne;
        view = std::make_unique<ReportsView>(*store, sub, std::move(context));
        view->resize(1100, 800);
        view->show();
        // Runs the events queued by showing the view, so callers can look at visibility and
        // content straight away.
        QApplication::processEvents();
        return *view;
    }
    // Null when the current page is another screen, such as the history, so a test that is not
    // sure of the page asserts on it first.
    ReportsViewerView* viewer() const { return qobject_cast<ReportsViewerView*>(view->page()); }
    //! Waits until the report titled `title` is on screen and painted.
    void waitReport(const QString& title)
    {
        ReportsViewerView* shown = viewer();
        ASSERT_TRUE(shown);
        // The title follows the document loaded, so this tells the wanted report from one shown
        // before it; the next wait makes sure its text has been drawn as well.
        WAIT_EQ(shownTitle(*shown), title, 20000);
        ASSERT_TRUE(waitPaintedText(shown->htmlView(), std::chrono::milliseconds(20000))) << "no text painted";
        // A cached report meets both conditions above before its fresh answer arrives. Waiting for
        // the store as well lets callers expect the small spinner to be gone.
        WAIT_TRUE(!store->state().isLoading, 10000);
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            kovalt::test::screenshot(view.get(), QStringLiteral("reports"),
                                     QStringLiteral("ReportsViewerView-") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                     {dark, 1.0, QSize(1100, 800)});
        // The dark shot comes last and the override sits in the shared theme, so it is put back to
        // light for whatever runs next.
        Theme::shared().setOverride(Appearance::Light);
    }

    // Like shots(), but for any widget and with the full file name given, so screens other than
    // the viewer can use it.
    void shotsOf(QWidget* widget, const QString& name)
    {
        for (const bool dark : {false, true})
            kovalt::test::screenshot(widget, QStringLiteral("reports"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                     {dark, 1.0, QSize(1100, 800)});
        Theme::shared().setOverride(Appearance::Light);
    }

    //! The view with `popup` (a menu or the jump popover) drawn where it stands.
    void shotsWithPopup(QWidget* popup, const QString& name)
    {
        for (const bool dark : {false, true}) {
            // A popup is a window of its own and is missing from the view's picture, so the saved
            // file is opened again and the popup painted into it.
            const QString file = kovalt::test::screenshot(view.get(), QStringLiteral("reports"),
                                                          name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                                          {dark, 1.0, QSize(1100, 800)});
            ASSERT_TRUE(popup->isVisible()) << name.toStdString();
            // An empty name means there is no picture to paint into; the popup's visibility has
            // been checked by then all the same.
            if (file.isEmpty())
                continue;
            QImage image(file);
            {
                // The inner scope ends the painter before the image is saved. A popup whose corner
                // is at (100, 50) in the view is drawn at (112, 62), the margin being 12 on both
                // sides.
                QPainter painter(&image);
                // The screenshot's margin, then where the popup stands over the view.
                painter.drawPixmap(QPoint(12, 12) + view->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
            }
            EXPECT_TRUE(image.save(file));
        }
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before the store, and the store before the view, so that members are also destroyed
    // in the order their pointers and references need: view, store, clock.
    kovalt::test::TestClock clock;
    std::unique_ptr<ReportsStore> store;
    std::unique_ptr<ReportsView> view;
};

// The empty key and the unknown "x" land on the daily viewer as "viewer" does. With 12 March as
// today, the periods open on yesterday, last week (W10) and last month (2025-02).
TEST_F(ReportsViewStandin, EveryKeyOpensItsScreen)
{
    struct Case {
        const char* sub;
        const char* identity; //!< of the viewer, or empty for another screen
        const char* title;
    };
    const std::vector<Case> cases = {
        {"viewer", "daily|2025-03-11", "日报 2025-03-11"},
        {"", "daily|2025-03-11", "日报 2025-03-11"},
        {"x", "daily|2025-03-11", "日报 2025-03-11"},
        {"viewer-weekly", "weekly|2025-W10", "周报 2025-W10"},
        {"viewer-monthly", "monthly|2025-02", "月报 2025-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        open(QString::fromLatin1(c.sub));
        ASSERT_TRUE(viewer());
        // An identity is the period and its key joined by a bar. It is settled as soon as the view
        // opens, so it is checked before the report has come.
        EXPECT_EQ(viewer()->model().identity(), QString::fromLatin1(c.identity));
        waitReport(QString::fromUtf8(c.title));
    }

    // The other screens come from the shell's makers.
    QWidget* mail = nullptr;
    QWidget* ddl = nullptr;
    ReportsScreenContext makers;
    // Each maker keeps the widget it returns, so the test can tell that the page is that very
    // widget and not merely one of the same kind.
    makers.makeMail = [&] { return mail = new QLabel(QStringLiteral("mail")); };
    makers.makeDDL = [&] { return ddl = new QLabel(QStringLiteral("ddl")); };
    // The pointer is set while open() runs. EXPECT_EQ takes its arguments by reference, so it
    // compares the value set by then and not the initial null.
    EXPECT_EQ(open(QStringLiteral("mail"), makers).page(), mail);
    EXPECT_EQ(open(QStringLiteral("ddl"), makers).page(), ddl);
    EXPECT_TRUE(qobject_cast<ReportsHistoryView*>(open(QStringLiteral("history")).page()));
}

TEST_F(ReportsViewStandin, TheDailyReportShowsItsTablesThenTheWeekAndBackToYesterday)
{
    open(QStringLiteral("viewer"));
    // No answer has been waited for yet and the store is new, so only the large spinner can stand
    // here.
    ASSERT_EQ(viewer()->content(), viewer()->coldSpinner()) << "nothing cached: the large spinner";
    waitReport(QStringLiteral("日报 2025-03-11"));
    EXPECT_FALSE(viewer()->refreshSpinner()->isVisible());
    EXPECT_FALSE(viewer()->customRow()->isVisible());
    EXPECT_EQ(viewer()->regenerateButton()->toolTip(), QStringLiteral("强制重新生成"));
    EXPECT_TRUE(viewer()->htmlView()->lastLoadedHtml()->contains(QStringLiteral("<table>")));
    shots(QStringLiteral("daily"));

    // The period picker is pressed by position: 0 is the day, 1 the week, 2 the month and 3 the
    // custom range.
    clickPeriod(*viewer(), 1);
    EXPECT_EQ(viewer()->model().identity(), QStringLiteral("weekly|2025-W10"));
    waitReport(QStringLiteral("周报 2025-W10"));
    shots(QStringLiteral("weekly"));

    clickPeriod(*viewer(), 0);
    EXPECT_EQ(viewer()->model().identity(), QStringLiteral("daily|2025-03-11"));
    // Cached by now: on screen before the fresh answer, with the small spinner meanwhile.
    EXPECT_EQ(viewer()->content(), viewer()->htmlView());
    // Returning to a cached day still asks the server again; the small spinner stands for that
    // request and goes out with its answer.
    EXPECT_TRUE(viewer()->refreshSpinner()->isVisible());
    waitReport(QStringLiteral("日报 2025-03-11"));
    EXPECT_FALSE(viewer()->refreshSpinner()->isVisible());
}

TEST_F(ReportsViewStandin, ACachedReportShowsAtOnceWhenTheScreenOpensAgain)
{
    open(QStringLiteral("viewer-monthly"));
    waitReport(QStringLiteral("月报 2025-02"));
    // Counted after the first load, to show below that the refresh replaces the month's entry and
    // does not add a second one.
    const std::size_t loaded = store->memCache().size();

    // A new view over the same store: the cached report belongs to the store and outlives the view
    // that loaded it.
    open(QStringLiteral("viewer-monthly"));
    EXPECT_EQ(viewer()->content(), viewer()->htmlView());
    EXPECT_TRUE(viewer()->refreshSpinner()->isVisible());
    waitReport(QStringLiteral("月报 2025-02"));
    EXPECT_EQ(store->memCache().size(), loaded);
}

TEST_F(ReportsViewStandin, TheCustomRangeChipsAndPickersLoadTheRangeAsChosen)
{
    open(QStringLiteral("viewer"));
    waitReport(QStringLiteral("日报 2025-03-11"));
    clickPeriod(*viewer(), 3);
    ASSERT_TRUE(viewer()->customRow()->isVisible());
    EXPECT_TRUE(viewer()->chips()[0]->isLit());
    // The opening range starts seven days before today, 12 - 7 = 5 March, and so spans eight
    // dates. A pressed chip counts today as one of its days, which makes its range one date
    // shorter.
    EXPECT_EQ(viewer()->customStartPicker()->date(), QDate(2025, 3, 5));
    EXPECT_EQ(viewer()->customEndPicker()->date(), QDate(2025, 3, 12));
    waitReport(QStringLiteral("报告 2025-03-05:2025-03-12"));

    QTest::mouseClick(viewer()->chips()[1], Qt::LeftButton);
    // Thirty days with today included: 12 March less 29 days is 11 February.
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("2025-02-11:2025-03-12"));
    EXPECT_TRUE(viewer()->chips()[1]->isLit());
    EXPECT_FALSE(viewer()->chips()[0]->isLit());
    EXPECT_EQ(viewer()->customStartPicker()->date(), QDate(2025, 2, 11));
    waitReport(QStringLiteral("报告 2025-02-11:2025-03-12"));
    shots(QStringLiteral("custom"));

    // A picker edit clears the chip; an end before the start is sent as chosen (the stand-in
    // refuses such a range).
    viewer()->customEndPicker()->setDate(QDate(2025, 2, 1));
    // The edit goes through the picker widget, so this also covers the path from the picker to the
    // model. No preset describes the range any more, hence the empty value.
    EXPECT_EQ(viewer()->model().customPreset(), std::nullopt);
    EXPECT_FALSE(viewer()->chips()[1]->isLit());
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("2025-02-11:2025-02-01"));
    WAIT_TRUE(viewer()->content() == viewer()->errorView(), 10000);
    // Compared with the store's message and not with a literal: what matters here is that the view
    // passes on the text the store reports.
    EXPECT_EQ(viewer()->errorMessage()->text(), store->state().errorMessage);
}

TEST_F(ReportsViewStandin, FarDaysFormTheirKeyAndShowTheRefusal)
{
    open(QStringLiteral("viewer"));
    waitReport(QStringLiteral("日报 2025-03-11"));
    clickPeriod(*viewer(), 3);
    // Set on the model directly, without the pickers. The two calls pass through the range
    // 0001-01-01:2025-03-12 before the final key stands.
    viewer()->model().setCustomStart(QDate(1, 1, 1));
    viewer()->model().setCustomEnd(QDate(9999, 12, 31));
    // Years keep four digits, so year 1 is written 0001.
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("0001-01-01:9999-12-31"));
    // Both conditions are needed, since the message is read from the view only once the store has
    // finished with the last range.
    WAIT_TRUE(viewer()->content() == viewer()->errorView() && !store->state().isLoading, 10000);
    EXPECT_EQ(viewer()->errorMessage()->text(), QStringLiteral("report not found"));
    ASSERT_TRUE(viewer()->retryButton()->isVisible());
    shots(QStringLiteral("error"));
}

// Walks forwards and backwards through days, weeks and months. A next chip is there only while the
// following period has begun by 12 March: week 11 is the last week, as week 12 starts on 17 March.
TEST_F(ReportsViewStandin, TheChipsStepUpToTheLastPeriodThatHasBegun)
{
    open(QStringLiteral("viewer"));
    ReportsViewerView& v = *viewer();
    waitReport(QStringLiteral("日报 2025-03-11"));
    struct Step {
        const char* name;
        QAbstractButton* click; //!< none: look only
        const char* identity;
        const char* prev;
        const char* current;
        const char* next; //!< empty: no next chip
    };
    // Presses the step's chip, if it has one, and compares the row at once. The labels follow from
    // the anchor, so no step waits for its report to load.
    auto check = [&](const Step& s) {
        SCOPED_TRACE(s.name);
        if (s.click)
            QTest::mouseClick(s.click, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(v.model().identity(), QString::fromLatin1(s.identity));
        EXPECT_TRUE(v.navRow()->isVisible());
        EXPECT_EQ(v.previousChip()->text(), QString::fromUtf8(s.prev));
        EXPECT_EQ(v.periodMenuButton()->text(), QString::fromUtf8(s.current));
        // The chip stands in the stepper's own layout: its new width reaches the row a pass later.
        WAIT_TRUE(v.periodMenuButton()->width() >= v.periodMenuButton()->sizeHint().width(), 2000);
        EXPECT_EQ(v.nextChip()->isVisible(), *s.next != 0) << "absent, not disabled";
        // Checked for a hidden chip too: a period that has not begun takes the chip away and
        // leaves its enabled state alone.
        EXPECT_TRUE(v.nextChip()->isEnabled());
        if (*s.next) {
            EXPECT_EQ(v.nextChip()->text(), QString::fromUtf8(s.next));
        }
    };
    // The day chips carry dates, and today's gets a prefix. The week and month chips keep relative
    // words even further back: at W09 the previous chip still reads as it did at W10.
    check({"yesterday", nullptr, "daily|2025-03-11", "3/10", "3/11", "3/12"});
    EXPECT_EQ(v.jumpChip()->toolTip(), QStringLiteral("跳到任意日期"));
    check({"on to today", v.nextChip(), "daily|2025-03-12", "3/11", "今天 · 3/12", ""});
    check({"back to yesterday", v.previousChip(), "daily|2025-03-11", "3/10", "3/11", "3/12"});
    clickPeriod(v, 1);
    check({"last week", nullptr, "weekly|2025-W10", "上周", "2025-W10", "下周"});
    check({"on to this week", v.nextChip(), "weekly|2025-W11", "上周", "2025-W11", ""});
    check({"back", v.previousChip(), "weekly|2025-W10", "上周", "2025-W10", "下周"});
    check({"further back", v.previousChip(), "weekly|2025-W09", "上周", "2025-W09", "下周"});
    clickPeriod(v, 2);
    check({"last month", nullptr, "monthly|2025-02", "上月", "2025-02", "下月"});
    check({"on to this month", v.nextChip(), "monthly|2025-03", "上月", "2025-03", ""});
    check({"back", v.previousChip(), "monthly|2025-02", "上月", "2025-02", "下月"});
    clickPeriod(v, 3);
    EXPECT_FALSE(v.navRow()->isVisible()) << "the custom range row takes its place";
    // The last switch starts a load of its own, which is let finish before the test ends.
    WAIT_TRUE(!store->state().isLoading && client->requestsInFlight() == 0, 20000);
}

TEST_F(ReportsViewStandin, TheMenusAndTheJumpPopoverSetTheAnchor)
{
    open(QStringLiteral("viewer"));
    ReportsViewerView& v = *viewer();
    waitReport(QStringLiteral("日报 2025-03-11"));
    // Separators are written as a dash, so a comparison of the list also fixes where they stand
    // and counts them in its size.
    auto entries = [&] {
        QStringList texts;
        for (QAction* action : v.periodMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    };
    auto openMenu = [&] {
        // popup() returns at once, where exec() would block the test until the menu closed.
        v.periodMenu()->popup(v.periodMenuButton()->mapToGlobal(QPoint(0, v.periodMenuButton()->height())));
        QApplication::processEvents();
        EXPECT_TRUE(v.periodMenu()->isVisible());
    };
    auto choose = [&](const QString& text) {
        for (QAction* action : v.periodMenu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                // Triggering an action from code does not close the menu as a click would, so it
                // is hidden by hand before the next step.
                v.periodMenu()->hide();
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    };

    openMenu();
    QStringList daily = entries();
    // Today, a separator and thirteen past days make 15 entries: 11 March back to 1 March is
    // eleven, then 28 and 27 February.
    ASSERT_EQ(daily.size(), 15) << daily.join(u',').toStdString();
    EXPECT_EQ(daily.mid(0, 5), (QStringList{"今天 · 3/12", "—", "昨天 3/11", "前天 3/10", "3/9 周日"}));
    EXPECT_EQ(daily.back(), QStringLiteral("2/27 周四"));
    shotsWithPopup(v.periodMenu(), QStringLiteral("ReportsViewerView-menu"));
    choose(QStringLiteral("3/9 周日"));
    EXPECT_EQ(v.model().identity(), QStringLiteral("daily|2025-03-09"));

    // The jump popover opens on the anchor; Escape closes it unchanged. The stepper's new texts
    // move the chip beside it over nested layout passes, done by the time anyone could click.
    ::kovalt::test::settleLayouts();
    QTest::mouseClick(v.jumpChip(), Qt::LeftButton);
    ASSERT_TRUE(v.jumpPopup()->isVisible());
    EXPECT_EQ(v.jumpTitle()->text(), QStringLiteral("跳到任意日期"));
    EXPECT_GE(v.jumpCalendar()->width(), 300);
    // The calendar opens on the day just chosen from the menu, not on today.
    EXPECT_EQ(v.jumpCalendar()->selectedDate(), QDate(2025, 3, 9));
    shotsWithPopup(v.jumpPopup(), QStringLiteral("ReportsViewerView-jump"));
    // The key goes to the widget that has the focus, as a real press would, and to the calendar
    // when none has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v.jumpCalendar(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(v.jumpPopup()->isVisible());
    EXPECT_EQ(v.model().identity(), QStringLiteral("daily|2025-03-09"));

    // Weekly: a past week's entry sets its Monday; a future date picked in the popover shows its
    // week, with no next chip.
    clickPeriod(v, 1);
    openMenu();
    QStringList weekly = entries();
    // This week, a separator and seven past weeks. The list counts from today and not from the
    // anchor, which is on W10 at this point.
    ASSERT_EQ(weekly.size(), 9);
    EXPECT_EQ(weekly.mid(0, 4), (QStringList{"本周 2025-W11", "—", "上周 2025-W10", "2025-W09"}));
    choose(QStringLiteral("2025-W07"));
    EXPECT_EQ(v.model().period(), ReportPeriod::weekly);
    // W10 starts on Monday 3 March; three weeks earlier is 10 February, the Monday of W07.
    EXPECT_EQ(v.model().anchor(), QDate(2025, 2, 10));
    QTest::mouseClick(v.jumpChip(), Qt::LeftButton);
    ASSERT_TRUE(v.jumpPopup()->isVisible());
    EXPECT_EQ(v.jumpTitle()->text(), QStringLiteral("跳到任意周"));
    EXPECT_EQ(v.jumpCalendar()->selectedDate(), QDate(2025, 2, 10));
    v.jumpCalendar()->setSelectedDate(QDate(2025, 4, 16));
    EXPECT_TRUE(v.jumpPopup()->isVisible()) << "moving the selection is no pick";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v.jumpCalendar(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(v.jumpPopup()->isVisible());
    // 16 April is a Wednesday, and the anchor moves back to its Monday, the 14th. That week is
    // still to come, so the chip check below finds no next one.
    EXPECT_EQ(v.model().anchor(), QDate(2025, 4, 14));
    EXPECT_EQ(v.model().identity(), QStringLiteral("weekly|2025-W16"));
    EXPECT_FALSE(v.nextChip()->isVisible());

    clickPeriod(v, 2);
    openMenu();
    // This month, a separator and five past months, running over the turn of the year. Today
    // decides what this month is, although the week shown before was in April.
    EXPECT_EQ(entries(), (QStringList{"本月 2025-03", "—", "上月 2025-02", "2025-01", "2024-12", "2024-11", "2024-10"}));
    v.periodMenu()->hide();
    QTest::mouseClick(v.jumpChip(), Qt::LeftButton);
    EXPECT_EQ(v.jumpTitle()->text(), QStringLiteral("跳到任意月"));
    v.jumpPopup()->hide();
    WAIT_TRUE(!store->state().isLoading && client->requestsInFlight() == 0, 20000);
}

TEST_F(ReportsViewStandin, TheHistoryListsTheDemoReportsInTheStoresOrderAndARowDoesNothing)
{
    open(QStringLiteral("history"));
    auto* history = qobject_cast<ReportsHistoryView*>(view->page());
    ASSERT_TRUE(history);
    // The rows are read only after the store has its ten items, because the list arrives by
    // request.
    WAIT_EQ(store->historyItems().size(), std::size_t(10), 10000);
    EXPECT_EQ(history->header()->subtitleLabel()->text(), QStringLiteral("10 份封档"));
    EXPECT_FALSE(history->errorLabel()->isVisible());
    EXPECT_FALSE(history->emptyCard()->isVisible());
    const QList<QWidget*> rows = history->rowWidgets();
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i < rows.size(); ++i) {
        const ReportListItem& item = store->historyItems()[std::size_t(i)];
        // Row i is held against item i, so an order of the view's own would fail here. The labels
        // are looked up by object name, and renaming one breaks the lookup.
        EXPECT_EQ(rows[i]->findChild<QLabel*>("historyKey")->text(), item.key) << i;
        // The date shown is the first ten characters of the timestamp, taken as text with no
        // change of time zone.
        EXPECT_EQ(rows[i]->findChild<QLabel*>("historyDate")->text(), item.generated_at.left(10)) << i;
    }
    shotsOf(history, QStringLiteral("ReportsHistoryView-demo"));

    // Read-only: a click opens nothing and asks for nothing.
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QTest::mouseDClick(rows[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view->page(), history);
    EXPECT_EQ(client->requestsInFlight(), 0u);
    // The same widget pointers as before, so the clicks did not make the list rebuild its rows
    // either.
    EXPECT_EQ(history->rowWidgets(), rows);
}

} // namespace
} // namespace kovalt::standin::test
