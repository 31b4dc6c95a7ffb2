// SPDX-License-Identifier: MIT
// The buttons and rows the screens paint themselves show the kit's focus ring when Tab brings the
// focus to them, and none when a click does, as the kit's own buttons do.
#include "app/body/diet/DietEditorParts.h"
#include "app/body/diet/DietQuickRecordCard.h"
#include "app/body/metrics/BodyMetricsComponents.h"
#include "app/mail/detail/MailBodyView.h"
#include "app/mail/detail/MailDetailPane.h"
#include "app/servers/host/HostDetailView.h"
#include "core/Clock.h"
#include "tests/app/kit/FocusRingCheck.h"
#include "tests/app/kit/KitFixture.h"

namespace kovalt {
namespace {

// Joins the kit's widget fixture with a parameter, so that one test body runs for each painted
// control and a failure names the control.
class FocusRingOfScreens : public test::KitTest, public ::testing::WithParamInterface<test::RingCase> {};

TEST_P(FocusRingOfScreens, ShowsForTabAndNotForAClick)
{
    test::expectFocusRingForTabOnly(GetParam(), QStringLiteral("screens"));
}

// The cases hold factories and not widgets: the values are made when the tests are registered, and
// a QWidget cannot be built before there is a QApplication. Each name becomes the end of a test
// name, so it has to be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, FocusRingOfScreens,
    ::testing::Values(
        test::RingCase{"DietMealChip", [] { return new dieteditor::MealChip(Meal::Lunch); }},
        test::RingCase{"DietSubmitCircle", [] { return new DietSubmitCircle; }},
        test::RingCase{"MetricGridCell",
                       [] {
                           // One complete metric, 70 for weight_kg, so that the cell is built as
                           // it is with a value and not as an empty one.
                           const BodyMetric weight{1, QStringLiteral("2025-03-12"), QStringLiteral("weight_kg"), 70, QString(),
                                                   QStringLiteral("health"), QStringLiteral("2025-03-12T00:00:00Z"),
                                                   std::nullopt};
                           return new MetricGridCell(weight, {});
                       }},
        test::RingCase{"MailActionButton",
                       [] {
                           // The button takes its action, symbol, label and tone together, so the
                           // case has to fill in the four of them.
                           return new MailActionButton({mail::MailAction::Archive, QStringLiteral("archivebox"),
                                                        QStringLiteral("归档"), mail::MailTone::indigo});
                       }},
        test::RingCase{"MailRemoteImages", [] { return new MailBodyView; }, "mailRemoteImages"},
        test::RingCase{"HostServiceRow",
                       [] {
                           ServerHost host;
                           host.id = QStringLiteral("h1");
                           host.name = QStringLiteral("墨尔本 VPS");
                           host.provider = QStringLiteral("Vultr");
                           host.region = QStringLiteral("mel");
                           host.cost_label = QStringLiteral("A$6/月");
                           host.status = QStringLiteral("ok");
                           // The case is about a service's row, so the host needs at least one
                           // service.
                           host.services = {HostService{QStringLiteral("nginx"), true, 443}};
                           // The system clock will do, since the case sets up no time to compare
                           // with.
                           return new servers::HostDetailView(host, Clock::system());
                       },
                       "hostServiceRow"}),
    [](const ::testing::TestParamInfo<test::RingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt
