// SPDX-License-Identifier: MIT
// Every page that shows a load's failure, over the stand-in: loaded, then a load made while the
// backend is down, then, once it is back, the user's retry or the page's next load: no message of
// the outage is left.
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
#include "tests/app/BackendOutageFixture.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

//! One page's model as the cases drive it.
struct PageUnderTest {
    std::unique_ptr<QObject> model;
    //! What the page shows of a failure; none when it shows none.
    std::function<std::optional<QString>()> message;
    //! A load made while the backend is down.
    std::function<void()> failing;
    //! The user's retry, or the page's next load, once the backend is back.
    std::function<void()> again;
    //! The page runs no load of its own.
    std::function<bool()> idle = [] { return true; };
};

//! What a page is made over: the signed-in state and the test's clock, in Melbourne.
struct Screen {
    AppState& app;
    const Clock& clock;
    TimeScreenContext time() const { return TimeScreenContext{&clock, nullptr, melbourne()}; }
    BodyScreenContext body() const { return BodyScreenContext{&clock, melbourne()}; }
};

struct OutageCase {
    const char* name;
    //! The page over the signed-in state, shown once with the backend up.
    std::function<PageUnderTest(const Screen&)> open;
};

//! Drops what `store` holds and its snapshot `key`, as a first start on this machine.
void startsWithoutSnapshot(StoreBase& store, const QString& key)
{
    const std::optional<QString> file = WidgetCache::snapshotFile(store.user().account, key);
    ASSERT_TRUE(file);
    WidgetCache::finishJobsOn(*file);
    QFile::remove(*file);
    store.resetForUser(store.user());
}

//! The store's message, for a page that shows its store's load state.
template <class Store>
std::function<std::optional<QString>()> stateOf(Store& store)
{
    return [&store] { return store.state().errorMessage; };
}

const std::vector<OutageCase>& outageCases()
{
    static const std::vector<OutageCase> cases = {
        // ---- finance ----
        {"LedgerComingOnScreenAgain",
         [](const Screen& s) {
             auto* m = new FinanceViewModel(s.app, FinanceScreenContext{&s.clock});
             m->appear();
             FinanceStore& finance = s.app.finance();
             return PageUnderTest{
                 .model = std::unique_ptr<QObject>(m),
                 .message = [m, &finance]() -> std::optional<QString> {
                     if (!finance.state().errorMessage)
                         return std::nullopt;
                     return m->subtitle();
                 },
                 .failing = [&finance] { detach(finance.refreshAll(), "the ledger's refresh"); },
                 .again = [m] { m->appear(); }};
         }},
        {"LedgerAfterThePendingListLoads",
         [](const Screen& s) {
             FinanceStore& finance = s.app.finance();
             auto* m = new FinancePendingModel(finance, s.app.sessions().activeStore());
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = stateOf(finance),
                                  .failing = [&finance] { detach(finance.refreshAll(), "the ledger's refresh"); },
                                  .again = [m] { detach(m->refresh(), "the pending list's refresh"); }};
         }},
        {"PendingRetry",
         [](const Screen& s) {
             FinanceStore& finance = s.app.finance();
             auto* m = new FinancePendingModel(finance, s.app.sessions().activeStore());
             detach(m->appear(), "the pending list's first load");
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = stateOf(finance),
                                  .failing = [m] { detach(m->refresh(), "the pending list's refresh"); },
                                  .again = [m] { detach(m->retry(), "the pending list's retry"); },
                                  .idle = [&finance] { return !finance.state().isLoading; }};
         }},
        {"OverviewComingOnScreenAfterAStart",
         [](const Screen& s) {
             auto* m = new FinanceOverviewModel(s.app, FinanceScreenContext{&s.clock});
             FinanceStore& finance = s.app.finance();
             AppState& app = s.app;
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [&finance] { return finance.accountState().errorMessage; },
                                  .failing = [&app] { detach(app.bootstrap(), "a start"); },
                                  .again = [m] { m->appear(); }};
         }},
        {"AssetsComingOnScreenAfterAStart",
         [](const Screen& s) {
             FinanceStore& finance = s.app.finance();
             auto* m = new FinanceAssetsModel(finance, nullptr, s.clock);
             AppState& app = s.app;
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [&finance] { return finance.accountState().errorMessage; },
                                  .failing = [&app] { detach(app.bootstrap(), "a start"); },
                                  .again = [m] { m->appear(); }};
         }},
        {"OverviewRetry",
         [](const Screen& s) {
             auto* m = new FinanceOverviewModel(s.app, FinanceScreenContext{&s.clock});
             FinanceStore& finance = s.app.finance();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [&finance] { return finance.accountState().errorMessage; },
                                  .failing = [m] { m->retry(); },
                                  .again = [m] { m->retry(); }};
         }},
        {"BudgetReload",
         [](const Screen& s) {
             auto* m = new FinanceBudgetModel(s.app.budget(), s.app.finance(), QStringLiteral("2025-03"));
             m->load();
             // The month held shows without a request: the month before is the one that fails.
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorMessage(); },
                                  .failing = [m] { m->setMonth(QStringLiteral("2025-02")); },
                                  .again = [m] { m->load(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"FinanceAnalysisRetry",
         [](const Screen& s) {
             auto* m = new FinanceAnalysisModel(s.app, s.clock);
             m->setShown(true);
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->loadError(); },
                                  .failing = [m] { m->reload(); },
                                  .again = [m] { m->reload(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        // ---- time ----
        {"DayPageRetryAfterTheStoresRefreshFailed",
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
                                          m->startReload(true);
                                      },
                                  .again = [m] { m->startReload(true); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"DayPageRetry",
         [](const Screen& s) {
             auto* m = new TimeDayViewModel(s.app, s.time());
             m->start();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->statusError(); },
                                  .failing = [m] { m->startReload(true); },
                                  .again = [m] { m->startReload(true); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"WeekRetry",
         [](const Screen& s) {
             auto* m = new TimePeriodPageModel(TimePeriodKind::Week, s.app, s.time());
             m->start();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorText(); },
                                  .failing = [m] { m->startReload(true); },
                                  .again = [m] { m->startReload(true); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"MonthRetry",
         [](const Screen& s) {
             auto* m = new TimePeriodPageModel(TimePeriodKind::Month, s.app, s.time());
             m->start();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorText(); },
                                  .failing = [m] { m->startReload(true); },
                                  .again = [m] { m->startReload(true); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"ConfirmQueueRetry",
         [](const Screen& s) {
             auto* m = new TimeConfirmQueuePageModel(s.app.time(), &s.clock);
             m->startLoad();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->queue().loadError(); },
                                  .failing = [m] { m->startLoad(); },
                                  .again = [m] { m->startLoad(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"TimeAnalysisRetry",
         [](const Screen& s) {
             auto* m = new TimeAnalysisModel(s.app, s.time());
             m->appear();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->loadError(); },
                                  .failing = [m] { m->startLoad(); },
                                  .again = [m] { m->startLoad(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"PortraitRetry",
         [](const Screen& s) {
             auto* m = new TimeDayPortraitModel(s.app, s.time());
             m->startLoad();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->loadError(); },
                                  .failing = [m] { m->startLoad(); },
                                  .again = [m] { m->startLoad(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        {"TimeCategoriesReload",
         [](const Screen& s) {
             auto* m = new TimeCategoriesModel(s.app.time());
             m->startReload();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->statusError(); },
                                  .failing = [m] { m->startReload(); },
                                  .again = [m] { m->startReload(); },
                                  .idle = [m] { return !m->isLoading(); }};
         }},
        // ---- body ----
        {"BodyOverviewReloadWithNothingHeld",
         [](const Screen& s) {
             // A start with the backend down and no snapshot: nothing to show, so the page says why.
             auto* m = new BodyOverviewModel(s.app.body(), s.body());
             BodyStore& body = s.app.body();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorText(); },
                                  .failing =
                                      [m, &body] {
                                          startsWithoutSnapshot(body, QStringLiteral("body-store"));
                                          m->reload();
                                      },
                                  .again = [m] { m->reload(); },
                                  .idle = [m] { return !m->loading(); }};
         }},
        {"BodyMetricsRetryWithNothingHeld",
         [](const Screen& s) {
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
        {"FitnessRetry",
         [](const Screen& s) {
             auto* m = new BodyFitnessModel(s.app.body(), s.body());
             m->reload();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorText(); },
                                  .failing = [m] { m->retry(); },
                                  .again = [m] { m->retry(); },
                                  .idle = [m] { return !m->loading(); }};
         }},
        {"DietRetry",
         [](const Screen& s) {
             auto* m = new BodyDietModel(s.app.body(), s.body());
             m->appear();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorText(); },
                                  .failing = [m] { m->retry(); },
                                  .again = [m] { m->retry(); },
                                  .idle = [m] { return !m->loading(); }};
         }},
        // ---- deadlines, mail, reports, servers ----
        {"DeadlinesRefresh",
         [](const Screen& s) {
             DDLStore& ddl = s.app.ddl();
             return PageUnderTest{.model = std::make_unique<QObject>(),
                                  .message = stateOf(ddl),
                                  .failing = [&ddl] { detach(ddl.refresh(), "the deadlines' refresh"); },
                                  .again = [&ddl] { detach(ddl.refresh(), "the deadlines' refresh"); }};
         }},
        {"MailRefresh",
         [](const Screen& s) {
             auto* m = new mail::MailWorkbenchModel(s.app.mail());
             m->refresh();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = stateOf(s.app.mail()),
                                  .failing = [m] { m->refresh(); },
                                  .again = [m] { m->refresh(); }};
         }},
        {"ReportsHistoryRefresh",
         [](const Screen& s) {
             auto* m = new ReportsHistoryModel(s.app.reports());
             m->refresh();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->errorMessage(); },
                                  .failing = [m] { m->refresh(); },
                                  .again = [m] { m->refresh(); }};
         }},
        {"ReportsViewerRetry",
         [](const Screen& s) {
             auto* m = new ReportsViewerModel(s.app.reports(), ReportPeriod::daily, s.clock, melbourne());
             m->appear();
             // A report on screen stays through a failure without a message: the day before is
             // not held yet.
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = [m] { return m->loadError(); },
                                  .failing = [m] { m->shiftAnchor(-1); },
                                  .again = [m] { m->retry(); }};
         }},
        {"ServersRefresh",
         [](const Screen& s) {
             auto* m = new servers::ServersPageModel(s.app.servers());
             m->refresh();
             ServersStore& store = s.app.servers();
             return PageUnderTest{.model = std::unique_ptr<QObject>(m),
                                  .message = stateOf(store),
                                  .failing = [m] { m->refresh(); },
                                  .again = [m] { m->refresh(); }};
         }},
    };
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<OutageCase>& info)
{
    return info.param.name;
}

class PagesThroughAnOutage : public BackendOutage, public ::testing::WithParamInterface<OutageCase> {
protected:
    bool settled(const PageUnderTest& p) const { return quiet() && p.idle(); }
    //! The page over the signed-in state, once its first load has ended.
    PageUnderTest opened()
    {
        PageUnderTest page = GetParam().open(Screen{*app, clock});
        EXPECT_TRUE(waitUntil([&] { return settled(page); }, std::chrono::seconds(20)));
        return page;
    }
    //! Runs the page's failing load with the backend down, to its end.
    void fail(const PageUnderTest& page)
    {
        goDown();
        const std::size_t asked = gateway.requestCount();
        page.failing();
        ASSERT_TRUE(waitUntil([&] { return gateway.requestCount() > asked && settled(page); }, std::chrono::seconds(20)))
            << "the failing load did not end";
    }
};

using PageMessagesAfterAnOutage = PagesThroughAnOutage;

TEST_P(PageMessagesAfterAnOutage, ASuccessAfterTheBackendIsBackLeavesNoMessage)
{
    PageUnderTest page = opened();
    ASSERT_FALSE(page.message()) << "loaded with the backend up: " << page.message()->toStdString();
    fail(page);
    ASSERT_TRUE(page.message()) << "the failure shows";

    comeBack();
    const std::size_t asked = gateway.requestCount();
    page.again();
    EXPECT_TRUE(waitUntil([&] { return gateway.requestCount() > asked && settled(page); }, std::chrono::seconds(20)))
        << "the page asked the backend nothing once it was back";
    EXPECT_FALSE(page.message()) << "still shows: " << page.message().value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, PageMessagesAfterAnOutage,
                         ::testing::ValuesIn(outageCases()), caseName);

} // namespace
} // namespace kovalt::test
