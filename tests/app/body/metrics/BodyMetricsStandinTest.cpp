// SPDX-License-Identifier: MIT
// The metrics page over the demo owner's 30 days in the stand-in started in this process, on
// Wednesday 12 March 2025: nine filled cells with seven-day sparklines, three empty ones, and the
// detail of the cell clicked.
#include "app/body/BodySectionShell.h"
#include "app/body/BodyWidgets.h"
#include "app/body/metrics/BodyMetricsComponents.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/body/BodyStore.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace kovalt::standin::test {
namespace {

class BodyMetricsStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        actAs(QStringLiteral("owner"));
        // The demo's days are judged against this date, so the seven-day sparklines end on 12
        // March.
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        store = std::make_unique<BodyStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // The page was built on *store, so it has to go first.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
        // The store was given the client, and requests may still be running after the page is
        // gone. They are left to end before the store is destroyed.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }

    // Declared in order of use: the store takes the clock's address and the page takes the store,
    // so destruction in reverse also drops each user before what it uses.
    kovalt::test::TestClock clock;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<BodyMetricsView> view;
};

TEST_F(BodyMetricsStandin, TheDemoGridFillsNineCellsThenThreeDashes)
{
    view = std::make_unique<BodyMetricsView>(*store, BodyScreenContext{&clock, QTimeZone(QByteArrayLiteral("Australia/Melbourne"))});
    view->resize(1100, 800);
    view->show();
    // All three conditions are needed: samples held rules out the moment before the first answer,
    // the model covers the reload, and the request count covers the sparklines that follow it.
    ASSERT_TRUE(kovalt::test::waitUntil(
        [this] { return !store->metricsLatest().empty() && !view->model().loading() && client->requestsInFlight() == 0; }));
    BodyMetricsView& v = *view;
    EXPECT_TRUE(v.shell()->banner()->isHidden());

    QStringList keys;
    // Marks every cell that is not a filled one with a dash, so one list checks both the order and
    // which cells have values.
    for (QWidget* cell : v.cells())
        keys << cell->property("metricKey").toString() + (qobject_cast<MetricGridCell*>(cell) ? "" : " —");
    EXPECT_EQ(keys, (QStringList{"weight_kg", "body_fat_pct", "steps", "active_energy_kcal", "resting_energy_kcal",
                                 "exercise_min", "resting_hr_bpm", "hrv_ms", "sleep_min", "heart_rate_bpm —",
                                 "distance_km —", "blood_oxygen_pct —"}));
    for (QWidget* cell : v.cells()) {
        auto* filled = qobject_cast<MetricGridCell*>(cell);
        if (!filled)
            continue;
        const QString key = filled->property("metricKey").toString();
        // The demo records body fat once a week, everything else daily.
        EXPECT_EQ(filled->sparkline()->drawnValues().size(), key == u"body_fat_pct" ? 1u : 7u) << key.toStdString();
    }
    const QString sleep = v.gridCell(QStringLiteral("sleep_min"))->valueText()->text();
    // Accepts "7h30m" and also "7h", the form for whole hours.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+h(\\d+m)?$")).match(sleep).hasMatch()) << sleep.toStdString();
    // The hours and minutes are already in the text, so there is no unit label at all, not an
    // empty one.
    EXPECT_FALSE(v.gridCell(QStringLiteral("sleep_min"))->unitLabel());
    const QString weight = v.gridCell(QStringLiteral("weight_kg"))->valueText()->text();
    // At most one decimal: "72" and "72.4" match, "72.45" does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d)?$")).match(weight).hasMatch()) << weight.toStdString();
    EXPECT_EQ(v.gridCell(QStringLiteral("weight_kg"))->unitLabel()->text(), QStringLiteral("kg"));

    for (const bool dark : {false, true})
        kovalt::test::screenshot(view.get(), QStringLiteral("body"),
                                 QStringLiteral("BodyMetricsView-demo-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 800)});
    Theme::shared().setOverride(Appearance::Light);

    // A click opens that cell's detail; closed, another click opens the other.
    for (const char* key : {"weight_kg", "steps"}) {
        // The cell is looked up anew on each pass, so no pointer is carried over from before a
        // detail was opened and closed.
        QTest::mouseClick(v.gridCell(QString::fromLatin1(key)), Qt::LeftButton);
        ASSERT_TRUE(v.detailView()) << key;
        EXPECT_EQ(v.detailView()->model().type().key, QString::fromLatin1(key));
        // The detail opens on thirty days, and the demo has a sample on each of them for both
        // keys.
        ASSERT_TRUE(kovalt::test::waitUntil(
            [&v] { return !v.detailView()->model().loading() && v.detailView()->model().points().size() == 30u; }))
            << key;
        // A QPointer turns null when its object is destroyed, which is how the end of the detail
        // is seen below.
        QPointer<MetricDetailView> detail = v.detailView();
        detail->close();
        // Deletion after close is posted as an event, so it is delivered by hand here. Otherwise
        // the old detail could still be there when the next cell is clicked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(detail.isNull()) << key;
    }
}

} // namespace
} // namespace kovalt::standin::test
