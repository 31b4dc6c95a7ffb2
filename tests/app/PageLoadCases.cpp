// SPDX-License-Identifier: MIT
#include "tests/app/PageLoadCases.h"

#include "app/body/diet/BodyDietModel.h"
#include "app/body/fitness/BodyFitnessModel.h"
#include "app/body/metrics/BodyMetricsModel.h"
#include "app/body/overview/BodyOverviewModel.h"
#include "app/finance/FinanceViewModel.h"
#include "app/finance/analysis/FinanceAnalysisModel.h"
#include "app/finance/assets/FinanceAssetsModel.h"
#include "app/finance/budget/FinanceBudgetModel.h"
#include "app/finance/inbox/FinancePendingModel.h"
#include "app/finance/overview/FinanceOverviewModel.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/reports/history/ReportsHistoryModel.h"
#include "app/reports/viewer/ReportsViewerModel.h"
#include "app/servers/ServersPageModel.h"
#include "app/time/analysis/TimeAnalysisModel.h"
#include "app/time/categories/TimeCategoriesModel.h"
#include "app/time/day/TimeDayViewModel.h"
#include "app/time/period/TimePeriodPageModel.h"
#include "app/time/portrait/TimeDayPortraitModel.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "app/time/review/queue/TimeConfirmQueuePageModel.h"
#include "core/body/BodyStore.h"
#include "core/chat/SessionsStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"
#include "core/mail/MailStore.h"
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "core/store/Detach.h"
#include "core/time/TimeStore.h"
#include "tests/support/Zones.h"

#include <QFile>

namespace kovalt::test {
// Named: the test sources of this folder build as one unit, where each has helpers of these names.
namespace pageloads {

//! A page whose load while the backend is down and whose load once it is back are the same one.
PageUnderTest retried(QObject* model, std::function<void()> load, std::function<std::optional<QString>()> message,
                      std::function<bool()> idle = {}, std::function<QString()> shown = {})
{
    // `load` is copied into both fields, so one action serves the outage and the recovery. The
    // page takes ownership of `model`, which keeps the bare pointers in the callbacks valid for as
    // long as the page lives.
    PageUnderTest page{
        .model = std::unique_ptr<QObject>(model), .message = std::move(message), .failing = load, .again = load};
    // Replaced only when given: callers call idle() without testing it, so the page's own default
    // must not be overwritten by an empty function.
    if (idle)
        page.idle = std::move(idle);
    // May be empty, so callers test `shown` before they call it.
    page.shown = std::move(shown);
    return page;
}

//! Drops what `store` holds and its snapshot `key`, as a first start on this machine.
void startsWithoutSnapshot(StoreBase& store, const QString& key)
{
    const std::optional<QString> file = WidgetCache::snapshotFile(store.user().account, key);
    // ASSERT needs a void function, and without a file name the steps below have nothing to work
    // on.
    ASSERT_TRUE(file);
    // Work still pending on the file is finished first, or a late write could put the snapshot
    // back after its removal.
    WidgetCache::finishJobsOn(*file);
    QFile::remove(*file);
    // Reset for the same user, so the account stays signed in while its data goes. It comes after
    // the removal, so that no old snapshot is left to be read back.
    store.resetForUser(store.user());
}

//! The store's message, for a page that shows its store's load state.
template <class Store>
std::function<std::optional<QString>()> stateOf(Store& store)
{
    // Reads the state at each call, so the answer follows the store. The store is held by
    // reference and has to outlive the page.
    return [&store] { return store.state().errorMessage; };
}

//! A record as its JSON text; "none" for none.
template <class T>
QString text(const std::optional<T>& value)
{
    return value ? QString::fromUtf8(kovalt::encode(*value)) : QStringLiteral("none");
}
// An empty list is encoded as a list and does not turn into "none", so "no rows" and "no record"
// stay different texts.
template <class T>
QString text(const std::vector<T>& rows)
{
    return QString::fromUtf8(kovalt::encode(rows));
}

// Label and amount with a space between, tiles joined by a bar: the tiles "A" with "1" and "B"
// with "2" give "A 1|B 2".
QString tilesText(const FinanceOverviewModel& m)
{
    QStringList tiles;
    for (const OwnerTile& tile : m.tiles())
        tiles << tile.label + u' ' + tile.amountText;
    return tiles.join(u'|');
}

//! The grid's values and the points of each sparkline.
QString gridText(const BodyMetricsModel& m)
{
    QStringList cells;
    for (const MetricCell& cell : m.cells()) {
        // A cell without a metric still gets a line, ending in "=none", so a value lost in an
        // outage changes the text.
        QString line = cell.id() + u'=' + text(cell.metric);
        // Null means that there are no points for this cell, and the line then ends after the
        // metric. An empty series would still add its encoded text.
        if (const std::vector<SeriesPoint>* points = m.sparkPoints(cell.id()))
            line += u' ' + text(*points);
        cells << line;
    }
    return cells.join(u'\n');
}

// Joins entries, summary and pending entries, so a failure that drops one of the three shows as a
// changed text.
QString dayText(const TimeDayViewModel& m)
{
    return text(m.sortedEntries()) + u'\n' + text(m.summary()) + u'\n' + text(m.pendingDayEntries());
}

// Each `open` builds a new model on the screen's state, starts its first load where the case needs
// one, and returns callbacks that hold the bare model pointer the page owns. `failing` is run with
// the backend down and `again` once it is back. A case sets viewKept exactly where it also gives
// `shown`, since the view can be compared only through that text.
const std::vector<OutageCase>& table()
{
    // Built once, so outageCases() hands out the same list in the same order on each call, and
    // callers may pair other lists with it by index.
    static const std::vector<OutageCase> cases = {
        // ---- finance ----
        {.name = "LedgerComingOnScreenAgain",
         .open =
             [](const Screen& s) {
                 auto* m = new FinanceViewModel(s.app, FinanceScreenContext{&s.clock});
                 m->appear();
                 // The callbacks outlive this call, so they capture the store itself and not the
                 // Screen parameter.
                 FinanceStore& finance = s.app.finance();
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m, &finance]() -> std::optional<QString> {
                                          // The store's error decides whether there is a message,
                                          // and the page's subtitle supplies its wording.
                                          if (!finance.state().errorMessage)
                                              return std::nullopt;
                                          return m->subtitle();
                                      },
                                      .failing = [&finance] { detach(finance.refreshAll(), "the ledger's refresh"); },
                                      .again = [m] { m->appear(); },
                                      .shown =
                                          [m, &finance] {
                                              // Counts stand for the view: 3 months with 40 rows
                                              // give "3/40". A change that leaves both counts
                                              // alone is not seen by this case.
                                              return QString::number(m->monthCount()) + u'/' +
                                                     QString::number(finance.transactions().size());
                                          }};
             },
         .viewKept = true},
        {.name = "LedgerAfterThePendingListLoads",
         .open =
             [](const Screen& s) {
                 // The failure comes from the whole ledger's refresh and the recovery from the
                 // pending list alone. Both report through the finance store's state, so the
                 // list's success has to clear the ledger's message.
                 FinanceStore& finance = s.app.finance();
                 auto* m = new FinancePendingModel(finance, s.app.sessions().activeStore());
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = stateOf(finance),
                                      .failing = [&finance] { detach(finance.refreshAll(), "the ledger's refresh"); },
                                      .again = [m] { detach(m->refresh(), "the pending list's refresh"); }};
             }},
        {.name = "PendingRetry",
         .open =
             [](const Screen& s) {
                 FinanceStore& finance = s.app.finance();
                 auto* m = new FinancePendingModel(finance, s.app.sessions().activeStore());
                 // Detached, so `open` returns while the load is still running; the caller has to
                 // wait for idle() before it takes the backend down.
                 detach(m->appear(), "the pending list's first load");
                 // refresh() fails and retry() recovers, so the two ways to load are both
                 // exercised, which retried() with its single action would not do.
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = stateOf(finance),
                                      .failing = [m] { detach(m->refresh(), "the pending list's refresh"); },
                                      .again = [m] { detach(m->retry(), "the pending list's retry"); },
                                      .idle = [&finance] { return !finance.state().isLoading; },
                                      .shown = [&finance] { return text(finance.pendingImports()); }};
             },
         .viewKept = true},
        {.name = "OverviewComingOnScreenAfterAStart",
         .open =
             [](const Screen& s) {
                 auto* m = new FinanceOverviewModel(s.app, FinanceScreenContext{&s.clock});
                 FinanceStore& finance = s.app.finance();
                 // Captured because the failing step is a whole start of the app and not a load of
                 // this page. The page recovers by appear() alone, without a retry by the user.
                 AppState& app = s.app;
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [&finance] { return finance.accountState().errorMessage; },
                                      .failing = [&app] { detach(app.bootstrap(), "a start"); },
                                      .again = [m] { m->appear(); },
                                      .shown = [m] { return tilesText(*m); }};
             },
         .viewKept = true},
        {.name = "AssetsComingOnScreenAfterAStart",
         .open =
             [](const Screen& s) {
                 // The message is that of the account state, which the store keeps apart from the
                 // ledger's state() used in the cases above.
                 FinanceStore& finance = s.app.finance();
                 auto* m = new FinanceAssetsModel(finance, nullptr, s.clock);
                 AppState& app = s.app;
                 return PageUnderTest{
                     .model = std::unique_ptr<QObject>(m),
                     .message = [&finance] { return finance.accountState().errorMessage; },
                     .failing = [&app] { detach(app.bootstrap(), "a start"); },
                     .again = [m] { m->appear(); },
                     .shown = [&finance] { return text(finance.physicalAssets()) + text(finance.netWorth()); }};
             },
         .viewKept = true},
        {.name = "OverviewRetry",
         .open =
             [](const Screen& s) {
                 // No first load here: the page is built and its retry is the first thing asked of
                 // it, down and up alike.
                 auto* m = new FinanceOverviewModel(s.app, FinanceScreenContext{&s.clock});
                 FinanceStore& finance = s.app.finance();
                 return retried(
                     m, [m] { m->retry(); }, [&finance] { return finance.accountState().errorMessage; });
             }},
        {.name = "BudgetReload",
         .open =
             [](const Screen& s) {
                 // The month of the test clock in the fixtures, 12 March 2025.
                 auto* m = new FinanceBudgetModel(s.app.budget(), s.app.finance(), QStringLiteral("2025-03"));
                 // March is asked for while the backend is up, so that it is held. `again` then
                 // calls load() without setting the month back, so the recovery is for February,
                 // the month that failed.
                 m->load();
                 // The month held shows without a request: the month before is the one that fails.
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m] { return m->errorMessage(); },
                                      .failing = [m] { m->setMonth(QStringLiteral("2025-02")); },
                                      .again = [m] { m->load(); },
                                      .idle = [m] { return !m->isLoading(); }};
             }},
        {.name = "FinanceAnalysisRetry",
         .open =
             [](const Screen& s) {
                 // Reports its own loadError() and isLoading(), so the case needs nothing from the
                 // finance store.
                 auto* m = new FinanceAnalysisModel(s.app, s.clock);
                 m->setShown(true);
                 return retried(
                     m, [m] { m->reload(); }, [m] { return m->loadError(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->data()); });
             },
         .viewKept = true},
        // ---- time ----
        {.name = "DayPageRetryAfterTheStoresRefreshFailed",
         .open =
             [](const Screen& s) {
                 auto* m = new TimeDayViewModel(s.app, s.time());
                 m->start();
                 TimeStore& time = s.app.time();
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m] { return m->statusError(); },
                                      .failing =
                                          [m, &time] {
                                              // The window's activation, and the page's own retry.
                                              detach(time.refreshIfChanged(), "the activation's refresh");
                                              // Two loads fail in one outage, the store's refresh
                                              // and the page's reload, while `again` runs the
                                              // reload alone. The page's retry therefore has to
                                              // clear what both left behind.
                                              m->startReload(true);
                                          },
                                      .again = [m] { m->startReload(true); },
                                      .idle = [m] { return !m->isLoading(); },
                                      .shown = [m] { return dayText(*m); }};
             },
         .viewKept = true},
        {.name = "DayPageRetry",
         .open =
             [](const Screen& s) {
                 // The same page without the store's refresh, so a failure here and not in the
                 // case above points at the page's own reload.
                 auto* m = new TimeDayViewModel(s.app, s.time());
                 m->start();
                 return retried(
                     m, [m] { m->startReload(true); }, [m] { return m->statusError(); },
                     [m] { return !m->isLoading(); });
             }},
        {.name = "WeekRetry",
         .open =
             [](const Screen& s) {
                 // The week compares its trend as well as its summary; the month below uses the
                 // same model but compares the summary alone.
                 auto* m = new TimePeriodPageModel(TimePeriodKind::Week, s.app, s.time());
                 m->start();
                 return retried(
                     m, [m] { m->startReload(true); }, [m] { return m->errorText(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->summary()) + u'\n' + text(m->trend()); });
             },
         .viewKept = true},
        {.name = "MonthRetry",
         .open =
             [](const Screen& s) {
                 auto* m = new TimePeriodPageModel(TimePeriodKind::Month, s.app, s.time());
                 m->start();
                 return retried(
                     m, [m] { m->startReload(true); }, [m] { return m->errorText(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->summary()); });
             },
         .viewKept = true},
        {.name = "ConfirmQueueRetry",
         .open =
             [](const Screen& s) {
                 // The page model tells whether it is loading, while the error and the rows are
                 // read from the queue inside it.
                 auto* m = new TimeConfirmQueuePageModel(s.app.time(), &s.clock);
                 m->startLoad();
                 return retried(
                     m, [m] { m->startLoad(); }, [m] { return m->queue().loadError(); },
                     [m] { return !m->isLoading(); }, [m] { return text(m->queue().pending()); });
             },
         .viewKept = true},
        {.name = "TimeAnalysisRetry",
         .open =
             [](const Screen& s) {
                 // appear() makes the first load and startLoad() the later ones, so the retry does
                 // not depend on the page coming on screen again.
                 auto* m = new TimeAnalysisModel(s.app, s.time());
                 m->appear();
                 return retried(
                     m, [m] { m->startLoad(); }, [m] { return m->loadError(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->data()); });
             },
         .viewKept = true},
        {.name = "PortraitRetry",
         .open =
             [](const Screen& s) {
                 // The first load and the retry are the same call, so `again` repeats exactly what
                 // opened the page.
                 auto* m = new TimeDayPortraitModel(s.app, s.time());
                 m->startLoad();
                 return retried(
                     m, [m] { m->startLoad(); }, [m] { return m->loadError(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->data()); });
             },
         .viewKept = true},
        {.name = "TimeCategoriesReload",
         .open =
             [](const Screen& s) {
                 // The rows are read from the model and not from the time store, so the comparison
                 // is of what the page holds.
                 auto* m = new TimeCategoriesModel(s.app.time());
                 m->startReload();
                 return retried(
                     m, [m] { m->startReload(); }, [m] { return m->statusError(); }, [m] { return !m->isLoading(); },
                     [m] { return text(m->categories()); });
             },
         .viewKept = true},
        // ---- body ----
        {.name = "BodyOverviewReloadWithNothingHeld",
         .open =
             [](const Screen& s) {
                 // A start with the backend down and no snapshot: nothing to show, so the page says why.
                 auto* m = new BodyOverviewModel(s.app.body(), s.body());
                 BodyStore& body = s.app.body();
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m] { return m->errorText(); },
                                      .failing =
                                          [m, &body] {
                                              // In this order, so that the reload meets an empty
                                              // store with no snapshot to fall back on. Without
                                              // that the page would still have data and behave as
                                              // in the next case.
                                              startsWithoutSnapshot(body, QStringLiteral("body-store"));
                                              m->reload();
                                          },
                                      .again = [m] { m->reload(); },
                                      .idle = [m] { return !m->loading(); }};
             }},
        {.name = "BodyOverviewReload",
         .open =
             [](const Screen& s) {
                 // The counterpart with data: the first reload fills the overview, so a later
                 // failure keeps it on screen and gives no message, hence failureShown = false.
                 auto* m = new BodyOverviewModel(s.app.body(), s.body());
                 m->reload();
                 return retried(
                     m, [m] { m->reload(); }, [m] { return m->errorText(); }, [m] { return !m->loading(); },
                     [m] { return text(m->overview()); });
             },
         .failureShown = false,
         .viewKept = true},
        {.name = "BodyMetricsRetryWithNothingHeld",
         .open =
             [](const Screen& s) {
                 // Nothing is loaded while opening: appear() belongs to the failing step, so the
                 // page's first load is the one that meets the outage.
                 auto* m = new BodyMetricsModel(s.app.body(), s.body());
                 BodyStore& body = s.app.body();
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m] { return m->statusError(); },
                                      .failing =
                                          [m, &body] {
                                              startsWithoutSnapshot(body, QStringLiteral("body-store"));
                                              m->appear();
                                          },
                                      .again = [m] { m->reload(); },
                                      .idle = [m] { return !m->loading(); }};
             }},
        {.name = "BodyMetricsReload",
         .open =
             [](const Screen& s) {
                 // Here appear() runs while opening, so the grid has values before the outage. The
                 // failed reload must leave them, and their sparklines, as they were, without a
                 // message.
                 auto* m = new BodyMetricsModel(s.app.body(), s.body());
                 m->appear();
                 return retried(
                     m, [m] { m->reload(); }, [m] { return m->statusError(); }, [m] { return !m->loading(); },
                     [m] { return gridText(*m); });
             },
         .failureShown = false,
         .viewKept = true},
        {.name = "FitnessRetry",
         .open =
             [](const Screen& s) {
                 auto* m = new BodyFitnessModel(s.app.body(), s.body());
                 m->reload();
                 return retried(
                     m, [m] { m->retry(); }, [m] { return m->errorText(); }, [m] { return !m->loading(); },
                     [m] {
                         // Summary and streak come from the model and the fitness record from its
                         // store, so the text covers both places the page draws from.
                         return text(m->summary()) + u'\n' + text(m->streakEntries()) + u'\n' +
                                text(m->store().fitness());
                     });
             },
         .viewKept = true},
        {.name = "DietRetry",
         .open =
             [](const Screen& s) {
                 auto* m = new BodyDietModel(s.app.body(), s.body());
                 // The first load goes through appear(), the later ones through retry(), which is
                 // the same action for the outage and the recovery.
                 m->appear();
                 return retried(
                     m, [m] { m->retry(); }, [m] { return m->errorText(); }, [m] { return !m->loading(); },
                     [m] {
                         // Null when no day is held for the date in view, which must not be
                         // followed to its entries.
                         const DietDay* day = m->viewedDay();
                         // The brackets are needed: + binds tighter than ?:, so without them the
                         // dashboard would be added to the "none" branch alone.
                         return (day ? text(day->entries) : QStringLiteral("none")) + u'\n' +
                                QString::fromUtf8(kovalt::encode(m->dashboard()));
                     });
             },
         .viewKept = true},
        // ---- deadlines, mail, reports, servers ----
        {.name = "DeadlinesRefresh",
         .open =
             [](const Screen& s) {
                 // No page model takes part, so a plain QObject fills the place that the page has
                 // to own. The empty `idle` leaves the default in force.
                 DDLStore& ddl = s.app.ddl();
                 return retried(
                     new QObject, [&ddl] { detach(ddl.refresh(), "the deadlines' refresh"); }, stateOf(ddl), {},
                     [&ddl] { return text(ddl.items()); });
             },
         .viewKept = true},
        {.name = "MailRefresh",
         .open =
             [](const Screen& s) {
                 // The error comes from the mail store but the rows from the model, items and ads
                 // separately, so losing either list changes the text.
                 auto* m = new mail::MailWorkbenchModel(s.app.mail());
                 m->refresh();
                 return retried(
                     m, [m] { m->refresh(); }, stateOf(s.app.mail()), {},
                     [m] { return text(m->shownItems()) + u'\n' + text(m->shownAds()); });
             },
         .viewKept = true},
        {.name = "ReportsHistoryRefresh",
         .open =
             [](const Screen& s) {
                 // The reverse of the mail case: the model words the error and the store supplies
                 // the rows.
                 auto* m = new ReportsHistoryModel(s.app.reports());
                 m->refresh();
                 ReportsStore& reports = s.app.reports();
                 return retried(
                     m, [m] { m->refresh(); }, [m] { return m->errorMessage(); }, {},
                     [&reports] { return text(reports.historyItems()); });
             },
         .viewKept = true},
        {.name = "ReportsViewerRetry",
         .open =
             [](const Screen& s) {
                 // The anchor is not moved back after the failure, so retry() is for the same day
                 // that could not be loaded.
                 auto* m = new ReportsViewerModel(s.app.reports(), ReportPeriod::daily, s.clock, melbourne());
                 m->appear();
                 // A report on screen stays through a failure without a message: the day before is
                 // not held yet.
                 return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                      .message = [m] { return m->loadError(); },
                                      .failing = [m] { m->shiftAnchor(-1); },
                                      .again = [m] { m->retry(); }};
             }},
        {.name = "ServersRefresh",
         .open =
             [](const Screen& s) {
                 // One refresh fills the overview while opening, so there is something to compare
                 // once a later refresh has failed.
                 auto* m = new servers::ServersPageModel(s.app.servers());
                 m->refresh();
                 ServersStore& store = s.app.servers();
                 return retried(
                     m, [m] { m->refresh(); }, stateOf(store), {}, [&store] { return text(store.overview()); });
             },
         .viewKept = true},
    };
    return cases;
}

} // namespace pageloads

// Hands on a pointer to the screen's clock, so that clock has to outlive the models built with
// this context. The zone is the one the fixtures set the clock in, so the page's "today" is 12
// March as well.
TimeScreenContext Screen::time() const
{
    return TimeScreenContext{&clock, nullptr, melbourne()};
}

// The same clock and zone as time(), so body and time pages agree on where a day begins.
BodyScreenContext Screen::body() const
{
    return BodyScreenContext{&clock, melbourne()};
}

// A reference to the one static list, so elements and indexes stay valid for the whole run.
const std::vector<OutageCase>& outageCases()
{
    return pageloads::table();
}

} // namespace kovalt::test
