// SPDX-License-Identifier: MIT
// The report viewer against a fake server: the spinner of a held answer, the error view and its
// retry, a report of 3 MB, and a period that tries to leave the reports' path.
#include "app/kit/buttons/Buttons.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "core/reports/ReportsStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/reports/ReportsViewerViewFinder.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QLabel>

namespace kovalt::test {
namespace {

// Runs a report viewer window against a scripted server whose answers are looked up by method and
// path. The tests register their answers first, create the window through the fixture, and then
// wait on the view's content, the page title or the store's loading flag, because answers arrive
// through the event loop. The clock stands at 11 December 2026, which makes the first report asked
// for the daily one of 10 December, so the registered paths depend on that date.
FakeReply report(const QString& title, const QString& body = {})
{
    FakeReply r;
    // %1 fills both the title, which shownTitle reads, and a heading that can be painted. The
    // two-argument arg() substitutes in one pass, so a percent sequence inside the body stays as
    // it is.
    r.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                            "<body style=\"margin:24px;color:#111827\"><h1>%1</h1>%2</body></html>")
                 .arg(title, body)
                 .toUtf8();
    r.contentType = "text/html; charset=utf-8";
    return r;
}

//! A report page's failure: its body is read as text.
FakeReply refusal()
{
    FakeReply r;
    r.status = 500;
    r.body = "报告生成服务暂时不可用";
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

class ReportsViewerViewScripted : public StoreTest {
protected:
    ReportsViewerViewScripted() { clock.set(QDateTime(QDate(2026, 12, 11), QTime(10, 0), QTimeZone::utc())); }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down. Member order alone would destroy
        // it only after that teardown.
        view.reset();
        StoreTest::TearDown();
    }
    // Answers for the first report must be registered before this call. A second call destroys the
    // former window, so references to it end there.
    ReportsViewerView& open()
    {
        view = std::make_unique<ReportsViewerView>(store, ReportPeriod::daily, clock, QTimeZone::utc());
        view->resize(1100, 800);
        view->show();
        return *view;
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("reports"),
                       QStringLiteral("ReportsViewerView-") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1100, 800)});
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before the view that is built on it, so it is destroyed after it.
    ReportsStore store{context()};
    std::unique_ptr<ReportsViewerView> view;
};

TEST_F(ReportsViewerViewScripted, AServerErrorShowsTheErrorViewAndRetryLoadsTheReport)
{
    Gate gate;
    // The held answer keeps the spinner on screen until the gate opens; otherwise the report could
    // fail before the spinner is checked.
    server.on("GET", "/reports/daily/2026-12-10", gate.hold(refusal()));
    open();
    ASSERT_EQ(view->content(), view->coldSpinner());
    shots(QStringLiteral("loading"));
    gate.open();
    WAIT_TRUE(view->content() == view->errorView(), 10000);
    EXPECT_EQ(view->errorMessage()->text(), QStringLiteral("报告生成服务暂时不可用"));
    EXPECT_EQ(view->retryButton()->text(), QStringLiteral("重试"));
    QStringList texts;
    for (const QLabel* label : view->errorView()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("加载报告失败")));
    // The error view on screen does not prove that the store has finished, so its flag is awaited
    // before the retry.
    WAIT_TRUE(!store.state().isLoading, 5000);
    shots(QStringLiteral("server-error"));

    // Replaces the failing answer for the same path, so the retry gets a report.
    server.on("GET", "/reports/daily/2026-12-10", report(QStringLiteral("日报 2026-12-10")));
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    WAIT_EQ(shownTitle(*view), QStringLiteral("日报 2026-12-10"), 20000);
}

TEST_F(ReportsViewerViewScripted, AReportOfThreeMegabytesShowsInFull)
{
    // The marker paragraph at the very end shows that nothing was cut.
    const QString rows = QStringLiteral("<tr><td>一行数据</td><td>123.45</td></tr>").repeated(80 * 1024);
    server.on("GET", "/reports/daily/2026-12-10",
              report(QStringLiteral("日报 大"), QStringLiteral("<table style=\"display:none\">%1</table><p>完</p>").arg(rows)));
    open();
    WAIT_EQ(shownTitle(*view), QStringLiteral("日报 大"), 30000);
    // A row is 45 bytes in UTF-8, so 81,920 rows make 3,686,400 bytes, above the bound of
    // 3,145,728. Counted in QChars the rows would stay below it.
    ASSERT_GT(view->model().html()->toUtf8().size(), 3 * 1024 * 1024);
    EXPECT_EQ(view->htmlView()->lastLoadedHtml(), view->model().html());
    // Qt's setHtml() cannot show content above 2 MB, so the scheme tells that the document came by
    // another route.
    EXPECT_EQ(view->htmlView()->page()->url().scheme(), HtmlView::documentScheme());
    ASSERT_TRUE(waitPaintedText(view->htmlView(), std::chrono::milliseconds(20000))) << "no text painted";
}

// A window restored from the taskbar shows the viewer again as the user left it: the period and
// the report stay, and nothing is asked again.
TEST_F(ReportsViewerViewScripted, RestoringTheMinimisedWindowKeepsThePeriodAndLoadsNothing)
{
    server.on("GET", "/reports/daily/2026-12-10", report(QStringLiteral("日报")));
    // 11 December 2026 lies in ISO week 50; the weekly report shown is the one of the week before.
    server.on("GET", "/reports/weekly/2026-W49", report(QStringLiteral("周报")));
    open();
    WAIT_TRUE(!store.state().isLoading && view->model().html(), 10000);
    clickPeriod(*view, 1);
    // The daily report may still be in the model just after the click, so the text is checked as
    // well.
    WAIT_TRUE(!store.state().isLoading && view->model().html() && view->model().html()->contains(QStringLiteral("周报")), 10000);
    server.clearRequests();

    view->showMinimized();
    WAIT_TRUE(view->isMinimized(), 5000);
    view->showNormal();
    WAIT_TRUE(!view->isMinimized() && view->isVisible(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(view->model().period(), ReportPeriod::weekly);
    EXPECT_EQ(view->model().computeKey(), QStringLiteral("2026-W49"));
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ReportsViewerViewScripted, APeriodWithSlashesReachesOnlyItsOwnReport)
{
    server.on("GET", "/reports/daily/2026-12-10", report(QStringLiteral("日报")));
    open();
    WAIT_TRUE(!store.state().isLoading && view->model().html(), 10000);
    server.clearRequests();
    view->model().setPeriod(QStringLiteral("../../finance"));
    WAIT_TRUE(view->content() == view->errorView(), 10000);
    const std::vector<ReceivedRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    // The slashes arrive as %2F, which keeps the whole period one path segment below /reports/. No
    // answer is registered for it, hence the error view.
    EXPECT_EQ(sent.front().path, QByteArray("/reports/..%2F..%2Ffinance/2026-12-10"));
}

} // namespace
} // namespace kovalt::test
