// SPDX-License-Identifier: MIT
#include "app/shell/RootViewModel.h"
#include "tests/app/shell/ShellFixture.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

TEST(Organs, RawValuesAreExactAndListsHaveTheirShape)
{
    // Each raw value must lead back to its own organ, so two organs can't share one.
    for (OrganID organ : kAllOrgans)
        EXPECT_EQ(organFromRaw(rawValue(organ)), organ);
    // Parsing neither folds case nor trims: a capital letter or a trailing space already makes the
    // name unknown.
    for (const char* bad : {"Finance", "", "body", "finance "})
        EXPECT_FALSE(organFromRaw(QString::fromUtf8(bad))) << bad;

    ASSERT_EQ(subScreens(OrganID::Finance).size(), 11u);
    EXPECT_EQ(subScreens(OrganID::Finance).front().id, "overview");
    const auto time = subScreens(OrganID::Time);
    ASSERT_EQ(time.size(), 7u);
    // The time organ has no overview, so code that opens an organ can't assume that sub-screen and
    // has to take the first one of the list.
    EXPECT_TRUE(std::none_of(time.begin(), time.end(), [](const OrganSubScreen& s) { return s.id == "overview"; }));
    for (OrganID single : {OrganID::Zevazad, OrganID::Servers}) {
        ASSERT_EQ(subScreens(single).size(), 1u);
        EXPECT_EQ(subScreens(single).front().id, "overview");
    }
    // Same id in two organs, different names: different values.
    EXPECT_NE(subScreens(OrganID::Finance)[7], subScreens(OrganID::Time)[6]);
    // An id is unique within its organ only. Code that looks up a sub-screen by id must know the
    // organ too.
    EXPECT_EQ(subScreens(OrganID::Finance)[7].id, subScreens(OrganID::Time)[6].id);
    // Counts code points, not QChars, since a sign outside the basic plane takes two QChars. Each
    // of these emoji is made of two code points, and losing the second would show here.
    EXPECT_EQ(emoji(OrganID::Time).toUcs4().size(), 2);
    EXPECT_EQ(emoji(OrganID::Servers).toUcs4().size(), 2);
}

TEST(Organs, RoutesCompareByCaseOrganAndExactSub)
{
    EXPECT_EQ(KovaltRoute::home(), KovaltRoute::home());
    EXPECT_NE(KovaltRoute::home(), KovaltRoute::conversation());
    EXPECT_EQ(KovaltRoute::organRoute(OrganID::Time, "day"), KovaltRoute::organRoute(OrganID::Time, "day"));
    // The sub-screen key is compared with its case, and equal keys in two organs are still
    // different routes.
    EXPECT_NE(KovaltRoute::organRoute(OrganID::Time, "day"), KovaltRoute::organRoute(OrganID::Time, "Day"));
    EXPECT_NE(KovaltRoute::organRoute(OrganID::Time, "overview"), KovaltRoute::organRoute(OrganID::Health, "overview"));
    // Equal routes must hash alike, or a route used as a key in a QHash would not be found again.
    EXPECT_EQ(qHash(KovaltRoute::organRoute(OrganID::Time, "day")), qHash(KovaltRoute::organRoute(OrganID::Time, "day")));
}

// Gives each test a model of its own on the fixture's application, so route, panes and counters
// start from their defaults.
class RootViewModelTest : public ShellTest {
protected:
    RootViewModel model{*app};
};

TEST_F(RootViewModelTest, NavigationRequestsOpenEveryOrganAndSubScreenAndAreCleared)
{
    QSignalSpy routes(&model, &RootViewModel::routeChanged);
    for (OrganID organ : kAllOrgans) {
        for (const OrganSubScreen& sub : subScreens(organ)) {
            // The request is taken up within this call: the route is set and the intent cleared by
            // the next lines, with no wait between. Clearing it matters, since an intent left
            // behind could be carried out a second time.
            app->requestNav(rawValue(organ), sub.id);
            EXPECT_EQ(model.route(), KovaltRoute::organRoute(organ, sub.id));
            EXPECT_FALSE(app->navIntent());
            EXPECT_EQ(model.routeTitle(), title(organ) + " · " + sub.name);
        }
    }
    // One signal for each sub-screen. Finance has 11, time 7, and the two organs with a single
    // screen add one each, which makes 20; the other organs bring the remaining 8.
    EXPECT_EQ(routes.count(), 28);

    // An unknown organ leaves the route and is still cleared.
    const KovaltRoute before = model.route();
    // No organ has this raw value.
    app->requestNav("body", "diet");
    EXPECT_EQ(model.route(), before);
    EXPECT_FALSE(app->navIntent());
}

TEST_F(RootViewModelTest, AViewerKeyTitlesAndHighlightsTheViewerEntry)
{
    struct Case {
        const char* sub;
        // The viewer keys share one title although just one entry stands for them in the list. An
        // unknown key falls back to the organ's name alone, without a separator.
        const char* title;
    } cases[] = {{"viewer-weekly", "日常 · 日/周/月报"}, {"viewer", "日常 · 日/周/月报"}, {"nonsense", "日常"}};
    for (const Case& c : cases) {
        model.setRoute(KovaltRoute::organRoute(OrganID::Reports, c.sub));
        EXPECT_EQ(model.routeTitle(), QString::fromUtf8(c.title)) << c.sub;
        EXPECT_EQ(model.windowTitleText(), "Kovalt · " + QString::fromUtf8(c.title));
    }
    // The sidebar has no row of its own for the monthly key, so the viewer row must light up in
    // its place, and no other.
    model.setRoute(KovaltRoute::organRoute(OrganID::Reports, "viewer-monthly"));
    ASSERT_TRUE(model.showsOrganSidebar());
    const auto rows = model.organSidebarRows(OrganID::Reports);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].isActive);
    EXPECT_FALSE(rows[1].isActive || rows[2].isActive || rows[3].isActive);
}

TEST_F(RootViewModelTest, RootSidebarHighlightsOneRowAndOrganRowsOpenTheFirstSubScreen)
{
    // A new model starts on the home route, which is the first row of the root sidebar.
    EXPECT_EQ(model.routeTitle(), "首页");
    auto rows = model.rootSidebarRows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.isActive; }), 1);
    EXPECT_TRUE(rows[0].isActive);

    model.setRoute(KovaltRoute::conversation());
    // The rows are values computed for the route of that moment, so they have to be fetched again
    // after a change.
    rows = model.rootSidebarRows();
    EXPECT_FALSE(rows[0].isActive);
    EXPECT_TRUE(rows[1].isActive);
    EXPECT_EQ(model.routeTitle(), "会话");

    // Leaving finance on a later sub-screen: the organ row still opens the first one.
    model.setRoute(KovaltRoute::organRoute(OrganID::Finance, "transactions"));
    const auto sub = model.organSidebarRows(OrganID::Finance);
    EXPECT_EQ(std::count_if(sub.begin(), sub.end(), [](auto& r) { return r.isActive; }), 1);
    EXPECT_TRUE(sub[1].isActive);
    EXPECT_EQ(rows[2].target, KovaltRoute::organRoute(OrganID::Finance, "overview"));
    EXPECT_EQ(rows[3].target, KovaltRoute::organRoute(OrganID::Time, "day"));
}

TEST_F(RootViewModelTest, ToolbarTogglesAndTheRightPane)
{
    // The help text names what the next press will do, not the present state, so it flips with
    // each toggle.
    EXPECT_EQ(model.leftToggle().help, "折叠侧栏");
    model.toggleLeft();
    EXPECT_EQ(model.leftToggle(), (RootViewModel::ToolbarButton{"sidebar.left", "展开侧栏"}));

    model.toggleRightCollapsed();
    EXPECT_FALSE(model.showsRightPane());
    EXPECT_EQ(model.rightCollapseToggle().help, "展开右栏");
    // Switching the mode while collapsed also expands the pane.
    EXPECT_EQ(model.rightModeToggle().help, "切到对话模式");
    // One press does two things here: it changes the mode and opens the collapsed pane, since a
    // mode change inside a hidden pane would not be visible.
    model.toggleRightPaneMode();
    EXPECT_EQ(model.rightPaneMode(), RootViewModel::RightPaneMode::Conversation);
    EXPECT_FALSE(model.rightCollapsed());
    EXPECT_EQ(model.rightModeToggle().help, "切回 Dashboard");

    // The conversation route takes away both the pane and its buttons. Back on the home route the
    // pane returns in the mode chosen before, so leaving doesn't reset it.
    model.setRoute(KovaltRoute::conversation());
    EXPECT_FALSE(model.showsRightPane());
    EXPECT_FALSE(model.showsRightPaneButtons());
    model.setRoute(KovaltRoute::home());
    EXPECT_TRUE(model.showsRightPane());
    EXPECT_EQ(model.rightPaneMode(), RootViewModel::RightPaneMode::Conversation);
}

TEST_F(RootViewModelTest, TheRightPaneStepsAsideWhenTheCentreWouldBeNarrowerThanItsRegularWidth)
{
    // With the left sidebar the limit lies between 1081 and 1082 pixels. Without it the centre has
    // more room, so 962 is enough for the pane, though the same width is too narrow with the
    // sidebar open.
    const struct {
        const char* name;
        int width;
        bool leftCollapsed;
        bool rightPane;
    } cases[] = {
        {"the window's minimum", 962, false, false},
        {"one pixel short", 1081, false, false},
        {"exactly enough", 1082, false, true},
        {"the default size", 1100, false, true},
        {"a wide window", 1440, false, true},
        {"the minimum without the sidebar", 962, true, true},
        {"narrower still without the sidebar", 880, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootViewModel m{*app};
        if (c.leftCollapsed)
            m.toggleLeft();
        // Attached after the left toggle, so the count covers the width change alone.
        QSignalSpy panes(&m, &RootViewModel::panesChanged);
        m.setAvailableWidth(c.width);
        EXPECT_EQ(m.showsRightPane(), c.rightPane);
        EXPECT_EQ(m.showsRightPaneButtons(), c.rightPane) << "no toggle for a pane that cannot show";
        // Before a width is set the pane shows. A wide enough window thus changes nothing and
        // sends no signal, while a narrow one sends exactly one.
        EXPECT_EQ(panes.count(), c.rightPane ? 0 : 1);
        EXPECT_FALSE(m.rightCollapsed()) << "the user's choice stays as it was";
    }
}

TEST_F(RootViewModelTest, AccountInitialFallsBackToK)
{
    // The letter is K with no user set and with an empty display name. Otherwise it is the first
    // character in upper case, and a character without case, like the Chinese one, is kept as it
    // is.
    EXPECT_EQ(model.currentUserInitial(), "K");
    UserProfile profile;
    profile.display_name = "";
    app->setCurrentUser(profile);
    EXPECT_EQ(model.currentUserInitial(), "K");
    profile.display_name = "selka";
    app->setCurrentUser(profile);
    EXPECT_EQ(model.currentUserInitial(), "S");
    profile.display_name = "林知远";
    app->setCurrentUser(profile);
    EXPECT_EQ(model.currentUserInitial(), "林");
}

TEST_F(RootViewModelTest, DirectTimeChangesRaiseTheTimeSignalOnly)
{
    QSignalSpy time(&model, &RootViewModel::timeRefreshSignalChanged);
    emit app->time().changed(); // no change of the counter
    EXPECT_EQ(time.count(), 0);
    // Each raise adds one to the counter, and that step is what the model follows. The bare change
    // signal above leaves it alone and must not trigger a refresh.
    app->time().raiseDirectTimeChangeVersion();
    app->time().raiseDirectTimeChangeVersion();
    EXPECT_EQ(model.timeRefreshSignal(), 2);
    // The finance counter is separate, so a time change doesn't cause a ledger refresh.
    EXPECT_EQ(model.financeRefreshSignal(), 0);
}

} // namespace
} // namespace kovalt::test
