// SPDX-License-Identifier: MIT
#include "tests/core/appstate/AppStateFixture.h"

#include <QSet>
#include <QSignalSpy>

namespace kovalt::test {
namespace {

using NavIntent = AppState::NavIntent;
using AnalysisRange = AppState::AnalysisRange;

// Serves both as argument and as expected value, so the tests compare all fields at once.
const AnalysisRange kWeek{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-08"), QStringLiteral("第10周"),
                          QStringLiteral("finance")};
const NavIntent kWeeklyReport{QStringLiteral("reports"), QStringLiteral("viewer-weekly")};

// Stands in for the root view: it listens for navigation requests, records what the app state
// offers at that very moment and then clears the request. The tests send requests through
// requestNav() and compare the record with what the app state still holds afterwards.
class NavIntentTest : public AppStateTest {
protected:
    NavIntentTest()
    {
        // Acts on each request the way the root view does: take it, then clear it.
        QObject::connect(app.get(), &AppState::navIntentChanged, app.get(), [this] {
            // Clearing the intent below changes it again and brings the signal back in here. This
            // check ends that nested call, so each request leaves one entry in seen.
            if (!app->navIntent())
                return;
            // Must run before the intent is cleared, since it dereferences it.
            seen.push_back({*app->navIntent(), app->pendingAnalysisRange(), app->analysisReturn()});
            app->setNavIntent(std::nullopt);
        });
    }

    struct Seen {
        NavIntent intent;
        std::optional<AnalysisRange> range;
        std::optional<NavIntent> returnTo;
    };

    std::unique_ptr<AppState> app = makeApp();
    std::vector<Seen> seen;
};

TEST_F(NavIntentTest, RangeAndReturnAreInPlaceWhenTheRequestArrives)
{
    app->requestNav(QStringLiteral("finance"), QStringLiteral("analysis"), kWeek, kWeeklyReport);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].intent, (NavIntent{QStringLiteral("finance"), QStringLiteral("analysis")}));
    EXPECT_EQ(seen[0].range, kWeek);
    EXPECT_EQ(seen[0].returnTo, kWeeklyReport);
    EXPECT_FALSE(app->navIntent());
    // Until the analysis screen takes them.
    EXPECT_EQ(app->pendingAnalysisRange(), kWeek);
    EXPECT_EQ(app->analysisReturn(), kWeeklyReport);
}

// Works because the listener empties the intent after each request, so the second one is a change
// again.
TEST_F(NavIntentTest, TheSameRequestTwiceIsCarriedOutTwice)
{
    app->requestNav(QStringLiteral("time"), QStringLiteral("confirm"));
    app->requestNav(QStringLiteral("time"), QStringLiteral("confirm"));
    EXPECT_EQ(seen.size(), 2u);
}

// Left-out arguments count as empty, so an old range can't leak into a later screen.
TEST_F(NavIntentTest, ARequestWithoutRangeOrReturnClearsTheEarlierOnes)
{
    app->requestNav(QStringLiteral("time"), QStringLiteral("analysis"), kWeek, kWeeklyReport);
    app->requestNav(QStringLiteral("time"), QStringLiteral("confirm"));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].range);
    EXPECT_FALSE(seen[1].returnTo);
    EXPECT_FALSE(app->pendingAnalysisRange());
    EXPECT_FALSE(app->analysisReturn());
}

TEST_F(NavIntentTest, EqualValuesNotifyNobody)
{
    app->setPendingAnalysisRange(kWeek);
    // Created after the first set, so it counts just what follows: nothing for the equal range,
    // one for the changed domain.
    QSignalSpy range(app.get(), &AppState::pendingAnalysisRangeChanged);
    app->setPendingAnalysisRange(kWeek);
    AnalysisRange otherDomain = kWeek;
    otherDomain.domain = QStringLiteral("time");
    app->setPendingAnalysisRange(otherDomain);
    EXPECT_EQ(range.count(), 1);

    // Values that are equal hash alike; a different field changes the hash.
    EXPECT_EQ(qHash(kWeek), qHash(AnalysisRange(kWeek)));
    EXPECT_NE(qHash(kWeek), qHash(otherDomain));
    // The same two strings swapped, so the hash has to depend on which field holds which.
    EXPECT_NE(qHash(kWeeklyReport), qHash(NavIntent{QStringLiteral("viewer-weekly"), QStringLiteral("reports")}));
    QSet<NavIntent> intents{kWeeklyReport, kWeeklyReport};
    EXPECT_EQ(intents.size(), 1);
}

} // namespace
} // namespace kovalt::test
