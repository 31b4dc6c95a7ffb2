// SPDX-License-Identifier: MIT
// The reports section against the stand-in's demo owner, on a fixed day in Melbourne: the router's
// screens, the demo reports in the web view, the period picker, the custom range and the
// stand-in's refusal of a range it cannot report on.
#include "app/kit/BasicWidgets.h"
#include "app/kit/RangePill.h"
#include "app/reports/ReportsView.h"
#include "core/reports/ReportsStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/reports/ReportsViewerViewFinder.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QDateEdit>
#include <QLabel>

namespace kovalt::standin::test {
namespace {

using kovalt::test::clickPeriod;
using kovalt::test::paintedText;
using kovalt::test::shownTitle;
using kovalt::test::waitUntil;

const QTimeZone kMelbourne("Australia/Melbourne");

class ReportsViewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        // Wednesday 12 March 2025 in Melbourne, the stand-in's today.
        clock.set(pinnedNow());
        store = std::make_unique<ReportsStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }

    ReportsView& open(const QString& sub, ReportsScreenContext context = {})
    {
        context.clock = &clock;
        context.zone = kMelbourne;
        view = std::make_unique<ReportsView>(*store, sub, std::move(context));
        view->resize(1100, 800);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    ReportsViewerView* viewer() const { return qobject_cast<ReportsViewerView*>(view->page()); }
    //! Waits until the report titled `title` is on screen and painted.
    void waitReport(const QString& title)
    {
        ReportsViewerView* shown = viewer();
        ASSERT_TRUE(shown);
        WAIT_EQ(shownTitle(*shown), title, 20000);
        WAIT_TRUE(paintedText(shown->htmlView()), 20000);
        WAIT_TRUE(!store->state().isLoading, 10000);
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            kovalt::test::screenshot(view.get(), QStringLiteral("reports"),
                                     QStringLiteral("ReportsViewerView-") + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                     {dark, 1.0, QSize(1100, 800)});
        Theme::shared().setOverride(Appearance::Light);
    }

    kovalt::test::TestClock clock;
    std::unique_ptr<ReportsStore> store;
    std::unique_ptr<ReportsView> view;
};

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
        EXPECT_EQ(viewer()->model().identity(), QString::fromLatin1(c.identity));
        waitReport(QString::fromUtf8(c.title));
    }

    // The other screens come from the shell's makers, or are the section's placeholder.
    QWidget* mail = nullptr;
    QWidget* ddl = nullptr;
    ReportsScreenContext makers;
    makers.makeMail = [&] { return mail = new QLabel(QStringLiteral("mail")); };
    makers.makeDDL = [&] { return ddl = new QLabel(QStringLiteral("ddl")); };
    EXPECT_EQ(open(QStringLiteral("mail"), makers).page(), mail);
    EXPECT_EQ(open(QStringLiteral("ddl"), makers).page(), ddl);
    for (const char* sub : {"mail", "ddl", "history"}) {
        EXPECT_TRUE(qobject_cast<OrganPlaceholder*>(open(QString::fromLatin1(sub)).page())) << sub;
    }
}

TEST_F(ReportsViewStandin, TheDailyReportShowsItsTablesThenTheWeekAndBackToYesterday)
{
    open(QStringLiteral("viewer"));
    ASSERT_EQ(viewer()->content(), viewer()->coldSpinner()) << "nothing cached: the large spinner";
    waitReport(QStringLiteral("日报 2025-03-11"));
    EXPECT_FALSE(viewer()->refreshSpinner()->isVisible());
    EXPECT_FALSE(viewer()->customRow()->isVisible());
    EXPECT_EQ(viewer()->regenerateButton()->toolTip(), QStringLiteral("强制重新生成"));
    EXPECT_TRUE(viewer()->htmlView()->lastLoadedHtml()->contains(QStringLiteral("<table>")));
    shots(QStringLiteral("daily"));

    clickPeriod(*viewer(), 1);
    EXPECT_EQ(viewer()->model().identity(), QStringLiteral("weekly|2025-W10"));
    waitReport(QStringLiteral("周报 2025-W10"));
    shots(QStringLiteral("weekly"));

    clickPeriod(*viewer(), 0);
    EXPECT_EQ(viewer()->model().identity(), QStringLiteral("daily|2025-03-11"));
    // Cached by now: on screen before the fresh answer, with the small spinner meanwhile.
    EXPECT_EQ(viewer()->content(), viewer()->htmlView());
    EXPECT_TRUE(viewer()->refreshSpinner()->isVisible());
    waitReport(QStringLiteral("日报 2025-03-11"));
    EXPECT_FALSE(viewer()->refreshSpinner()->isVisible());
}

TEST_F(ReportsViewStandin, ACachedReportShowsAtOnceWhenTheScreenOpensAgain)
{
    open(QStringLiteral("viewer-monthly"));
    waitReport(QStringLiteral("月报 2025-02"));
    const std::size_t loaded = store->memCache().size();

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
    EXPECT_EQ(viewer()->customStartPicker()->date(), QDate(2025, 3, 5));
    EXPECT_EQ(viewer()->customEndPicker()->date(), QDate(2025, 3, 12));
    waitReport(QStringLiteral("报告 2025-03-05:2025-03-12"));

    QTest::mouseClick(viewer()->chips()[1], Qt::LeftButton);
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("2025-02-11:2025-03-12"));
    EXPECT_TRUE(viewer()->chips()[1]->isLit());
    EXPECT_FALSE(viewer()->chips()[0]->isLit());
    EXPECT_EQ(viewer()->customStartPicker()->date(), QDate(2025, 2, 11));
    waitReport(QStringLiteral("报告 2025-02-11:2025-03-12"));
    shots(QStringLiteral("custom"));

    // A picker edit clears the chip; an end before the start is sent as chosen (the stand-in
    // refuses such a range).
    viewer()->customEndPicker()->setDate(QDate(2025, 2, 1));
    EXPECT_EQ(viewer()->model().customPreset(), std::nullopt);
    EXPECT_FALSE(viewer()->chips()[1]->isLit());
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("2025-02-11:2025-02-01"));
    WAIT_TRUE(viewer()->content() == viewer()->errorView(), 10000);
    EXPECT_EQ(viewer()->errorMessage()->text(), store->state().errorMessage);
}

TEST_F(ReportsViewStandin, FarDaysFormTheirKeyAndShowTheRefusal)
{
    open(QStringLiteral("viewer"));
    waitReport(QStringLiteral("日报 2025-03-11"));
    clickPeriod(*viewer(), 3);
    viewer()->model().setCustomStart(QDate(1, 1, 1));
    viewer()->model().setCustomEnd(QDate(9999, 12, 31));
    EXPECT_EQ(viewer()->model().computeKey(), QStringLiteral("0001-01-01:9999-12-31"));
    WAIT_TRUE(viewer()->content() == viewer()->errorView() && !store->state().isLoading, 10000);
    EXPECT_EQ(viewer()->errorMessage()->text(), QStringLiteral("report not found"));
    ASSERT_TRUE(viewer()->retryButton()->isVisible());
    shots(QStringLiteral("error"));
}

} // namespace
} // namespace kovalt::standin::test
