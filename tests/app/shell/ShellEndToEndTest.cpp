// SPDX-License-Identifier: MIT
// The window against the stand-in started in this process, driven as a user would.
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "tests/support/Wait.h"
#include "app/body/BodyView.h"
#include "app/body/overview/BodyOverviewView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/TimeView.h"
#include "app/finance/dashboard/FinanceWidget.h"
#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/shell/CenterColumn.h"
#include "app/deadlines/dashboard/DDLDashboardCard.h"
#include "app/deadlines/dashboard/DDLDashboardModel.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/shell/HomeModel.h"
#include "app/shell/KAgentAppRuntime.h"
#include "app/shell/KovaltRootView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RightDashboard.h"
#include "app/shell/RootViewModel.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/servers/ServersView.h"
#include "app/deadlines/list/DDLView.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/reports/ReportsView.h"
#include "app/reports/history/ReportsHistoryView.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "app/finance/analysis/FinanceAnalysisModel.h"
#include "app/finance/analysis/FinanceAnalysisView.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/text/Tags.h"
#include "app/time/analysis/TimeAnalysisModel.h"
#include "app/time/analysis/TimeAnalysisView.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "platform/ServiceManager.h"
#include "tests/app/Screenshots.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/standin/StandinFixture.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace kovalt::test {
namespace {

using standin::test::StandinFixture;

// An unset or empty KOVALT_SCREENSHOTS gives an empty string, which callers read as "save
// nothing", so an ordinary run writes no pictures.
QString shotsFolder()
{
    const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    if (root.isEmpty())
        return {};
    // mkpath also succeeds when the folder is already there, so this can run for each picture.
    QDir().mkpath(root + "/shell");
    return root + "/shell";
}

//! A resize reaches nested scrolling pages over several layout passes, done before a user sees a
//! frame; one turn of the event loop leaves the page between them (a gap above the home cards).
void settleResize()
{
    // This turn delivers the pending resize events, so the layouts are settled for the new size
    // and not for the old one.
    QApplication::processEvents();
    settleLayouts();
}

// Saves a picture of the widget as it looks now. Without a screenshot folder it returns before
// turning the event loop, so a test must call processEvents itself for any state it checks
// afterwards. A failed save is reported, but the test goes on.
void shoot(QWidget* widget, const QString& name)
{
    const QString folder = shotsFolder();
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(folder + "/" + name + ".png")) << name.toStdString();
}

//! The visible widgets of `page` that a layout squeezed below the width they need (a label or
//! button the layout is told may shrink, such as one that cuts its text with "…", excepted).
QStringList clippedIn(QWidget* page)
{
    // findChildren searches the whole tree below the page. Hidden widgets are skipped because they
    // need no room, and word-wrapped labels because they can grow in height where they lack width.
    // An empty result means nothing was cut.
    QStringList clipped;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if ((!label && !button) || !w->isVisibleTo(page) || (label && label->wordWrap()))
            continue;
        if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        // An explicit minimum width takes precedence over the hint. With a minimum of 80 and a
        // hint of 120, a widget 90 wide passes; with no minimum set it needs 120 and is reported.
        const int needed = w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
        // The text goes into the list, so a comparison with an empty list prints which label or
        // button was cut. A button adds its object name, since one that shows an icon may have no
        // text.
        if (w->width() < needed)
            clipped << (label ? label->text() : QStringLiteral("button ") + button->text() + u' ' + button->objectName());
    }
    return clipped;
}

// Builds a whole application for each test: a client pointed at the server of the base fixture, a
// runtime on that client, and the main window on that runtime. Each layer holds on to the one
// before it, so they are made in that order and taken down in reverse. Tests begin with
// showDashboard and then act through real clicks, navigation requests or the models.
class ShellEndToEnd : public StandinFixture {
protected:
    // The base goes first because the client needs the address of the server it provides. Both
    // accounts must be stored before the runtime and the window exist, since the window is
    // expected to open signed in.
    void SetUp() override
    {
        StandinFixture::SetUp();
        OrvaneAPIClientOptions o;
        o.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
        o.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(std::move(o));
        // A demo account's token stored as a previous sign-in left it.
        await(credentials.storeUser("owner", QString::fromStdString(owner), "林知远", true));
        // This second account gives SwitchingAccountShowsOnlyThatAccountsData something to switch
        // to; the window still opens with the owner's data.
        await(credentials.storeUser("member", QString::fromStdString(member), "周若溪", false));
        // The runtime is given plain pointers to the client, the credentials and the clock, so all
        // three have to outlive it. The window below gets the same clock, which keeps greeting,
        // timers and report dates on one fixed moment.
        runtime = std::make_unique<KAgentAppRuntime>(AppStateOptions{client.get(), &credentials, &clock});

        RootViewOptions options;
        options.clock = &clock;
        options.credentials = &credentials;
        options.activityBar.services = &services;
        // A path inside the temporary home, so the activity bar does not pick up a health file
        // belonging to the machine that runs the tests.
        options.activityBar.healthFile = home.path() + "/no-agent/health.json";
        options.updates.services = &services;
        window = std::make_unique<MainWindow>(*runtime, options);
    }
    // Goes through the layers from the top: the window's polling, the client's requests, then
    // window, runtime and client, and the base last as it was set up first. A test that ended on
    // the sign-in page has no root view, so the wait for the activity bar is skipped for it.
    void TearDown() override
    {
        // The bar's poll must not be left waiting on a client that goes away.
        if (root()) {
            window->hide();
            WAIT_TRUE(!root()->activityBar().refreshInFlight(), 60000);
        }
        // A request still travelling when the client goes away would never resume its caller.
        WAIT_TRUE(client->requestsInFlight() == 0, 60000);
        // The window was built on the runtime and the runtime on the client, so this order leaves
        // none of them with a pointer to something already destroyed.
        window.reset();
        runtime.reset();
        client.reset();
        StandinFixture::TearDown();
    }

    // Both accessors look the view up on each call. Signing out removes the root view and makes
    // root() null, so a pointer kept from before a sign-out or restart must not be used again.
    ContentView& content() const { return *window->contentView(); }
    KovaltRootView* root() const { return content().rootView(); }

    //! The titles of the deadline card's rows, top to bottom.
    QStringList deadlineTitles() const
    {
        // The list is empty while no root view is shown, which lets a wait poll this during
        // start-up or sign-out. Hidden rows are left out, and fullText gives the whole title even
        // where the row shows a shortened one.
        QStringList titles;
        if (!root())
            return titles;
        for (QWidget* row : root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow")) {
            if (!row->isVisible())
                continue;
            titles << row->findChild<LineLimitedLabel*>("ddlTitle")->fullText();
        }
        return titles;
    }

    //! The text of the visible label of that name (a replaced one may wait for deletion).
    QString labelText(const char* name) const
    {
        for (QLabel* label : window->findChildren<QLabel*>(name))
            if (label->isVisible())
                return label->text();
        // A missing label and a hidden one both give an empty string, so comparing with "" checks
        // that nothing is shown under that name.
        return QString();
    }

    // Brings the window to the state most tests start from. The wait for exactly four rows fits
    // the owner's data, five open deadlines with four shown, and would time out for the member,
    // who has two. Other cards may still be loading on return, so a test waits for the data it
    // needs itself.
    void showDashboard()
    {
        window->resize(1100, 720);
        window->show();
        WAIT_TRUE(content().showsRootView(), 60000);
        WAIT_EQ(deadlineTitles().size(), 4, 60000);
    }

    TempHome home;
    // Secrets are held in memory, so the sign-ins here never reach the keychain of the desktop.
    // The credentials refer to this object, so it is declared before them.
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    // Wednesday morning, 12 March 2025, in the test's device zone (UTC).
    TestClock clock{QDateTime(QDate(2025, 3, 12), QTime(9, 15), QTimeZone::utc())};
    // The function given here stands where commands would be run: it runs nothing and answers 1
    // each time, so no real service of the machine is asked or changed. The units folder lies in
    // the temporary home.
    ServiceManager services{[](const QString&, const QStringList&) { return 1; }, home.path() + "/units"};
    // Declared after what they point to and in the order they depend on each other. Members are
    // destroyed in reverse, so the order holds even where TearDown did not reach its resets.
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<KAgentAppRuntime> runtime;
    std::unique_ptr<MainWindow> window;
};

// Needs no window, only the logging category. Filter rules belong to the whole process, so the
// test ends by clearing them; left in place, they would switch the line on for tests that run
// later.
TEST(KovaltRootViewStartupLine, IsADebugLineOffUnlessAskedFor)
{
    EXPECT_FALSE(lcStartup().isDebugEnabled()) << "nothing printed on an ordinary start";
    EXPECT_FALSE(lcStartup().isInfoEnabled());
    EXPECT_TRUE(lcStartup().isWarningEnabled());
    // What the start-up benchmark sets.
    QLoggingCategory::setFilterRules(QStringLiteral("kovalt.startup=true"));
    EXPECT_TRUE(lcStartup().isDebugEnabled());
    // Empty rules remove the override, and the category falls back to the level it was declared
    // with.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcStartup().isDebugEnabled());
}

// Checks the first screen against fixed data: the clock stands at 9:15, so the greeting is the one
// for hour 9, and five open deadlines in four rows leave one for the line that counts the rest.
TEST_F(ShellEndToEnd, AStoredTokenOpensTheDashboardWithGreetingDeadlinesAndActivityBar)
{
    showDashboard();
    EXPECT_EQ(labelText("homeTitle"), "Kovalt");
    EXPECT_EQ(labelText("homeGreeting"), home::welcomeSubtitle(9));
    EXPECT_EQ(window->findChildren<QAbstractButton*>("quickCard").size(), 4);
    EXPECT_EQ(window->findChildren<QAbstractButton*>("reminderRow").size(), 1); // a Wednesday, the 12th

    // The five open deadlines of the demo owner, nearest first: four rows and the rest counted.
    EXPECT_EQ(deadlineTitles(), (QStringList{"交下个月房租", "COMP90054 Assignment 2：规划器实现", "下学期选课截止",
                                             "准备续签签证材料"}));
    EXPECT_EQ(labelText("ddlMore"), "还有 1 项…");
    // A title longer than its row ends with "…", never cut at the row's edge.
    for (QWidget* row : root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow")) {
        const auto* title = row->findChild<LineLimitedLabel*>("ddlTitle");
        if (!row->isVisible())
            continue;
        // text() is what the label paints and fullText() what it was given. The painted text must
        // fit inside the label, and where the two differ it must end with the ellipsis.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width())
            << title->text().toStdString();
        if (title->text() != title->fullText()) {
            EXPECT_TRUE(title->text().endsWith(u'…')) << title->text().toStdString();
        }
    }

    // The activity bar: the demo owner's timer runs, its elapsed time from the fixed clock.
    auto* bar = window->findChild<QWidget*>("globalActivityBar");
    ASSERT_TRUE(bar && bar->isVisible());
    WAIT_EQ(labelText("activityTitle"), QString("正在 写代码"), 60000);
    // Accepts minutes and seconds with or without hours in front: "4:05" and "1:04:05" match,
    // "4:5" does not. The value depends on when the demo timer began, so only its form is checked.
    EXPECT_TRUE(QRegularExpression("^\\d+:\\d\\d(:\\d\\d)?$").match(labelText("activityElapsed")).hasMatch())
        << labelText("activityElapsed").toStdString();
    EXPECT_TRUE(labelText("activitySubtitle").contains("起 ")) << labelText("activitySubtitle").toStdString();
    EXPECT_TRUE(window->findChild<QAbstractButton*>("activityStop")->isVisible());
    // The button shows the first character of the display name stored in SetUp. It may fill in
    // after the dashboard appears, hence the wait.
    WAIT_EQ(window->findChild<QToolButton*>("accountButton")->text(), QString("林"), 60000);
    EXPECT_EQ(labelText("routeTitle"), "首页");
    EXPECT_EQ(labelText("toolbarTitle"), "Kovalt · 首页");

    shoot(window.get(), "Home-1100x720");
    window->resize(window->minimumSize());
    settleResize();
    EXPECT_LE(window->width(), 1000);
    shoot(window.get(), QString("Home-minimum-%1x%2").arg(window->width()).arg(window->height()));
}

// Replaces the stored token of the signed-in account with one the server refuses, then refreshes.
// The refusal has to travel from the client through the app state to the window, which drops the
// root view and shows the sign-in page with its warning.
TEST_F(ShellEndToEnd, ARejectedTokenOnRefreshReturnsToSignIn)
{
    showDashboard();
    // The server no longer knows the token the device holds.
    await(credentials.storeUser("owner", "revoked-token", "林知远", true));
    // Long enough after the start's own refresh for the window's return to the front to refresh.
    clock.advance(RootViewModel::kActivationRefreshInterval.count());
    await(root()->model().refreshOnActivation());
    WAIT_TRUE(!content().showsRootView(), 60000);
    EXPECT_FALSE(runtime->appState().hasToken());
    EXPECT_EQ(content().currentWidget(), content().loginView());
    // The dashboard is gone and not merely hidden behind the sign-in page, so nothing of the old
    // session is left to poll.
    EXPECT_EQ(root(), nullptr);
    EXPECT_TRUE(content().loginView()->findChild<QWidget*>("authWarning")->isVisible()) << "an expired session says so";
    shoot(window.get(), "SignIn-after-401");
}

// Loads the ledger at the ordinary size and then shrinks the window, as a user would. The right
// pane has to give up its room so that the centre stays wide enough for the full columns, and it
// has to return when the window grows.
TEST_F(ShellEndToEnd, AtTheWindowsMinimumTheLedgerShowsWholeWithoutTheRightPane)
{
    showDashboard();
    runtime->appState().requestNav("finance", "transactions");
    QApplication::processEvents();
    // The rows must be there before the resize; an empty ledger would have nothing to cut and the
    // checks below would prove little.
    WAIT_TRUE(!runtime->appState().finance().transactions().empty(), 60000);
    window->resize(window->minimumSize());
    settleResize();
    // Pins the smallest size, because the picture's name and the widths expected below speak of
    // 962 × 600.
    ASSERT_EQ(window->size(), QSize(962, 600));
    EXPECT_FALSE(root()->rightPane()->isVisible()) << "no room for it beside the ledger";
    QWidget* page = root()->centerColumn()->currentPage();
    ASSERT_TRUE(page);
    EXPECT_GE(page->width(), RootViewModel::kCentreRegularWidth);
    EXPECT_EQ(clippedIn(page), QStringList{});
    // Every merchant name keeps a readable column, and its header stays clear of "类别".
    auto* list = page->findChild<TransactionList*>();
    ASSERT_TRUE(list && list->isVisible());
    // The viewport is measured and not the list, as it leaves out the room a scroll bar takes from
    // the rows.
    const double rowWidth = list->viewport()->width();
    EXPECT_GE(txrow::regularColumns(rowWidth).description.width, txrow::kDescriptionMinWidth) << rowWidth;
    QLabel* merchant = nullptr;
    QLabel* category = nullptr;
    // The two header labels are found by their visible text, so a change of wording has to be made
    // here as well.
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("商家 / 备注") && label->isVisible())
            merchant = label;
        if (label->text() == QStringLiteral("类别") && label->isVisible())
            category = label;
    }
    ASSERT_TRUE(merchant && category);
    EXPECT_GE(merchant->width(), merchant->fontMetrics().horizontalAdvance(merchant->text()));
    // geometry() is relative to the parent, so this comparison holds only while both labels sit in
    // the same header widget. right() is the last pixel inside: a label at x 10 and 90 wide ends
    // at 99.
    EXPECT_LE(merchant->geometry().right(), category->geometry().left());
    shoot(window.get(), "Ledger-minimum-962x600");

    // Wide enough again: the pane comes back, and still nothing is cut.
    window->resize(1100, 720);
    settleResize();
    EXPECT_TRUE(root()->rightPane()->isVisible());
    EXPECT_EQ(clippedIn(root()->centerColumn()->currentPage()), QStringList{});
    shoot(window.get(), "Ledger-1100x720");
}

// Switches the theme while the page is already built, which catches colours that were read once at
// construction and never again.
TEST_F(ShellEndToEnd, AChangeOfAppearanceReachesTheDividersAtOnce)
{
    showDashboard();
    runtime->appState().requestNav("finance", "overview");
    QApplication::processEvents();
    Theme::shared().setOverride(Appearance::Dark);
    QApplication::processEvents();
    for (QFrame* frame : window->findChildren<QFrame*>())
        if (frame->isVisible()) {
            EXPECT_TRUE(frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine)
                << frame->parentWidget()->metaObject()->className() << ": a QFrame line is drawn in the text colour, white when dark";
        }
    int lines = 0;
    for (Hairline* line : window->findChildren<Hairline*>()) {
        if (!line->isVisible())
            continue;
        ++lines;
        // Samples the pixel in the middle of the line, for one of 200 × 1 the point (100, 0), and
        // compares it with the dark variant of the line's own colour.
        EXPECT_TRUE(line->grab().toImage().pixelColor(line->width() / 2, line->height() / 2) == line->color().dark());
    }
    // Without this the loop would also pass on a page that shows no divider at all.
    EXPECT_GT(lines, 0);
    auto* undo = window->findChild<QAbstractButton*>("ddlUndoButton");
    ASSERT_TRUE(undo);
    // A style sheet holds its colour as text and does not follow the theme by itself, so it has to
    // be written anew on a change. QColor::name() gives a form like "#a1b2c3"; letter case is
    // ignored because a style sheet may use either.
    EXPECT_TRUE(undo->styleSheet().contains(DSColor::indigo.dark().name(), Qt::CaseInsensitive));
    shoot(window.get(), "Finance-overview-dark-after-live-change");
    // The theme is shared by the whole process, so it is set back for the tests that follow.
    Theme::shared().setOverride(Appearance::Light);
}

// Runs the application twice on the same client, credentials and clock. The first run waits until
// its cards are filled and its requests are done; the second must show the same content straight
// after show().
TEST_F(ShellEndToEnd, ARestartShowsTheDashboardCardsFromTheirSnapshotsBeforeAnyAnswer)
{
    showDashboard();
    FinanceWidget* finance = root()->rightPane()->financeCard();
    ASSERT_TRUE(finance);
    // Both conditions are needed: the card can hold figures while a newer load is still under way.
    WAIT_TRUE(!finance->model().isEmpty() && !finance->model().loading(), 60000);
    const QStringList titles = deadlineTitles();
    // Destroying the runtime with a request still out would leave its answer with nobody to go to,
    // so the first run is brought to rest before it ends.
    WAIT_TRUE(client->requestsInFlight() == 0, 60000);

    // Quit and start again: the cards show what they showed, before the first answer arrives.
    window.reset();
    runtime.reset();
    runtime = std::make_unique<KAgentAppRuntime>(AppStateOptions{client.get(), &credentials, &clock});
    RootViewOptions options;
    options.clock = &clock;
    options.credentials = &credentials;
    options.activityBar.services = &services;
    options.activityBar.healthFile = home.path() + "/no-agent/health.json";
    options.updates.services = &services;
    window = std::make_unique<MainWindow>(*runtime, options);
    window->resize(1100, 720);
    window->show();
    // From show() to the grab below nothing waits or turns the event loop by intent. Adding a WAIT
    // or processEvents here would let answers from the server in, and the test would then pass
    // without any snapshot.
    ASSERT_TRUE(content().showsRootView());
    EXPECT_EQ(deadlineTitles(), titles);
    FinanceWidget* again = root()->rightPane()->financeCard();
    ASSERT_FALSE(again->model().isEmpty());
    // The expected amount comes from the model and is formatted as the card does it, so the search
    // below looks for a painted label and not just for a filled model.
    const QString expense = FinanceWidgetModel::formattedAUD(again->model().figures().todayExpense);
    QLabel* date = nullptr;
    for (QLabel* label : again->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == again->model().todayDateString())
            date = label;
    ASSERT_TRUE(date);
    bool figuresShown = false;
    // Positions are mapped to the card because the labels may have different parents. With the
    // date at y 12 and 16 high its lower edge is 28, so a matching amount has to start below that;
    // the same text inside the header does not count.
    for (QLabel* label : again->findChildren<QLabel*>())
        figuresShown |= label->isVisible() && label->text() == expense &&
                        label->mapTo(again, QPoint(0, 0)).y() > date->mapTo(again, QPoint(0, date->height())).y();
    EXPECT_TRUE(figuresShown) << "the card paints its figures below its header, not an empty box";
    const QImage first = window->grab().toImage(); // the first frame, before any answer is read
    if (const QString folder = shotsFolder(); !folder.isEmpty()) {
        EXPECT_TRUE(first.save(folder + "/Home-first-frame-after-restart.png"));
    }
}

// Leaves through the account sheet and compares with ARejectedTokenOnRefreshReturnsToSignIn: both
// end on the sign-in page, but the warning belongs to the refused token alone.
TEST_F(ShellEndToEnd, SigningOutByChoiceNeverSaysTheSessionExpired)
{
    showDashboard();
    QTest::mouseClick(window->findChild<QToolButton*>("accountButton"), Qt::LeftButton);
    auto* sheet = window->findChild<QDialog*>("accountSwitcher");
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("forgetRow"), Qt::LeftButton);
    WAIT_TRUE(!content().showsRootView(), 60000);
    // Answers to requests sent before the sign-out could still raise the warning, so they are let
    // in before it is checked.
    WAIT_TRUE(client->requestsInFlight() == 0, 60000);
    QWidget* warning = content().loginView()->findChild<QWidget*>("authWarning");
    ASSERT_TRUE(warning);
    EXPECT_FALSE(warning->isVisible());
    // A load still under way when the user left finds no token: still no expired session.
    await(runtime->appState().finance().refreshAll());
    QApplication::processEvents();
    EXPECT_FALSE(warning->isVisible());
    shoot(window.get(), "SignIn-after-sign-out");
}

TEST_F(ShellEndToEnd, SwitchingAccountShowsOnlyThatAccountsData)
{
    showDashboard();
    const QStringList ownerTitles = deadlineTitles();
    await(runtime->appState().switchUser("member"));
    // The member has two open deadlines, so the wait compares the titles themselves; the four rows
    // showDashboard waits for never appear here.
    WAIT_EQ(deadlineTitles(), (QStringList{"健身卡续费", "语言学论文初稿"}), 60000);
    for (const QString& title : ownerTitles)
        EXPECT_FALSE(deadlineTitles().contains(title));
    // Two deadlines fit in the card, so the line that counted the owner's fifth must be gone.
    EXPECT_EQ(labelText("ddlMore"), "");
    WAIT_EQ(window->findChild<QToolButton*>("accountButton")->text(), QString("周"), 60000);
    EXPECT_TRUE(content().showsRootView());

    // The account button opens the account switcher over the window.
    QTest::mouseClick(window->findChild<QToolButton*>("accountButton"), Qt::LeftButton);
    auto* sheet = window->findChild<QDialog*>("accountSwitcher");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The model's flag and the sheet have to agree. If the flag stayed set after the sheet was
    // dismissed, the model would still report the switcher as open, so its return to false is
    // waited for.
    EXPECT_TRUE(root()->model().showAccountSwitcher());
    sheet->reject();
    WAIT_TRUE(!root()->model().showAccountSwitcher(), 30000);
}

// Visits each organ from home and goes back, then tries the other ways in: a navigation request, a
// sub-screen row and a quick card.
TEST_F(ShellEndToEnd, SidebarQuickCardsAndRemindersNavigateAndOrgansShowTheirEmptyState)
{
    showDashboard();
    // Rows are looked up anew for each click because navigation rebuilds the sidebar, and rows of
    // the former list are not to be clicked.
    auto rowNamed = [&](const QString& name) -> QAbstractButton* {
        for (auto* row : window->findChildren<QAbstractButton*>("sidebarRow")) {
            if (row->accessibleName() == name && row->isVisible())
                return row;
        }
        return nullptr;
    };
    // An organ without a branch below is expected to show the placeholder with its title, so
    // giving one a real page means adding a branch here.
    for (OrganID organ : kAllOrgans) {
        QAbstractButton* row = rowNamed(title(organ));
        ASSERT_TRUE(row) << rawValue(organ).toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(organ, firstSubScreen(organ)));
        auto* page = root()->centerColumn()->currentPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->property("organ").toString(), rawValue(organ));
        if (organ == OrganID::Finance) {
            EXPECT_TRUE(qobject_cast<FinanceSubScreenView*>(page));
        } else if (organ == OrganID::Time) {
            auto* time = qobject_cast<TimeView*>(page);
            ASSERT_TRUE(time);
            EXPECT_TRUE(qobject_cast<TimeDayView*>(time->page())) << "the section opens on its day page";
        } else if (organ == OrganID::Servers) {
            EXPECT_TRUE(qobject_cast<servers::ServersView*>(page));
        } else if (organ == OrganID::Reports) {
            auto* reports = qobject_cast<ReportsView*>(page);
            ASSERT_TRUE(reports);
            EXPECT_TRUE(qobject_cast<ReportsViewerView*>(reports->page())) << "the section opens on the viewer";
        } else if (organ == OrganID::Health) {
            auto* body = qobject_cast<BodyView*>(page);
            ASSERT_TRUE(body);
            EXPECT_TRUE(qobject_cast<BodyOverviewView*>(body->page())) << "the organ opens on its overview";
        } else {
            auto* placeholder = page->findChild<QLabel*>("placeholderTitle");
            ASSERT_TRUE(placeholder);
            EXPECT_EQ(placeholder->text(), title(organ));
            shoot(window.get(), "Organ-" + rawValue(organ) + "-empty");
        }
        // The back row returns home.
        QAbstractButton* back = window->findChild<QAbstractButton*>("sidebarBack");
        ASSERT_TRUE(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(root()->model().route(), KovaltRoute::home());
    }
    // A request from another screen, then a sub-screen row of the open organ.
    runtime->appState().requestNav("health", "diet");
    // The title changes within the call itself, whereas the sidebar rows need the turn of the
    // event loop that follows.
    EXPECT_EQ(labelText("routeTitle"), "身体 · 饮食");
    QApplication::processEvents(); // the rebuilt rows show on the next turn
    QAbstractButton* fitness = rowNamed("健身");
    ASSERT_TRUE(fitness);
    QTest::mouseClick(fitness, Qt::LeftButton);
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Health, "fitness"));

    // The time quick card opens the day view whatever the time organ lists first.
    root()->model().setRoute(KovaltRoute::home());
    QApplication::processEvents();
    for (auto* card : window->findChildren<QAbstractButton*>("quickCard")) {
        if (card->accessibleName() == "时间" && card->isVisible()) {
            QTest::mouseClick(card, Qt::LeftButton);
            break;
        }
    }
    // Also catches a missing card: had none matched in the loop, the route would still be home.
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Time, "day"));
    root()->model().setRoute(KovaltRoute::conversation());
    QApplication::processEvents();
    EXPECT_FALSE(root()->rightPane()->isVisible());
    shoot(window.get(), "Conversation-empty");
}

TEST_F(ShellEndToEnd, TheReportsSidebarEntriesEachShowTheirScreen)
{
    showDashboard();
    root()->model().setRoute(KovaltRoute::organRoute(OrganID::Reports, "viewer"));
    QApplication::processEvents();
    struct Entry {
        const char* label;
        const char* sub;
    };
    // The viewer comes last on purpose: the test starts there, so a first click on it would change
    // nothing, and the checks after the loop need it to be the page shown.
    for (const Entry& entry : {Entry{"邮报", "mail"}, Entry{"DDL", "ddl"}, Entry{"历史", "history"},
                               Entry{"日/周/月报", "viewer"}}) {
        SCOPED_TRACE(entry.sub);
        QAbstractButton* row = nullptr;
        for (auto* candidate : window->findChildren<QAbstractButton*>("sidebarRow")) {
            if (candidate->accessibleName() == QString::fromUtf8(entry.label) && candidate->isVisible())
                row = candidate;
        }
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Reports, entry.sub));
        auto* reports = qobject_cast<ReportsView*>(root()->centerColumn()->currentPage());
        ASSERT_TRUE(reports);
        EXPECT_EQ(reports->sub(), QString::fromLatin1(entry.sub));
        QWidget* shown = reports->page();
        // The route and sub() say where the section believes it is; this compares the page it
        // names with the type of widget really on screen.
        switch (reports->shownPage()) {
        case ReportsPage::ddl: EXPECT_TRUE(qobject_cast<DDLView*>(shown)); break;
        case ReportsPage::mail: EXPECT_TRUE(qobject_cast<MailReportView*>(shown)); break;
        case ReportsPage::viewer: EXPECT_TRUE(qobject_cast<ReportsViewerView*>(shown)); break;
        case ReportsPage::history: EXPECT_TRUE(qobject_cast<ReportsHistoryView*>(shown)); break;
        default: ADD_FAILURE() << "no entry leads there"; break;
        }
    }
    auto* viewer = qobject_cast<ReportsViewerView*>(qobject_cast<ReportsView*>(root()->centerColumn()->currentPage())->page());
    // The report arrives after the page opens, so its text is waited for. The shell's clock stands
    // on 12 March, which makes the 11th the latest finished day.
    WAIT_TRUE(viewer->model().html(), 60000);
    EXPECT_EQ(viewer->model().identity(), QStringLiteral("daily|2025-03-11")) << "yesterday on the shell's clock";
}

// Follows a report's days into the two analyses and back. The viewer hands over a range, the
// analysis takes it and shows a back bar, and the bar returns to the route the viewer had.
TEST_F(ShellEndToEnd, TheReportDetailButtonsOpenBothAnalysesOnTheReportsDaysAndComeBack)
{
    showDashboard();
    AppState& app = runtime->appState();
    // Navigation replaces the page, so the viewer is fetched again after each return; a pointer
    // from before the trip may be dangling. Null means that another page is shown.
    auto shownViewer = [&]() -> ReportsViewerView* {
        auto* reports = qobject_cast<ReportsView*>(root()->centerColumn()->currentPage());
        return reports ? qobject_cast<ReportsViewerView*>(reports->page()) : nullptr;
    };
    app.requestNav("reports", "viewer-monthly");
    QApplication::processEvents();
    ReportsViewerView* viewer = shownViewer();
    ASSERT_TRUE(viewer);
    // On 12 March the month in progress is not finished, so the monthly report is that of
    // February.
    EXPECT_EQ(viewer->model().identity(), QStringLiteral("monthly|2025-02"));
    ASSERT_TRUE(viewer->financeButton()->isVisible());
    EXPECT_EQ(viewer->financeButton()->toolTip(), QStringLiteral("看财务明细"));
    EXPECT_EQ(viewer->timeButton()->toolTip(), QStringLiteral("看时间明细"));
    WAIT_TRUE(viewer->model().html() && !runtime->appState().reports().state().isLoading, 60000);
    shoot(window.get(), "Reports-viewer-monthly");

    // Monthly to the finance analysis, and back to the monthly viewer.
    QTest::mouseClick(viewer->financeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Finance, "analysis"));
    auto* finance = qobject_cast<FinanceSubScreenView*>(root()->centerColumn()->currentPage());
    ASSERT_TRUE(finance);
    auto* financeAnalysis = qobject_cast<FinanceAnalysisView*>(finance->page());
    ASSERT_TRUE(financeAnalysis);
    // The report "2025-02" becomes its first and last day, 1 to 28 February as 2025 is no leap
    // year, and keeps its name as the label.
    WAIT_EQ(financeAnalysis->model().range(), (AnalysisRange{QDate(2025, 2, 1), QDate(2025, 2, 28), "2025-02"}), 60000);
    // The range is handed over once. Left pending, it could be picked up by an analysis opened
    // later for another reason.
    EXPECT_FALSE(app.pendingAnalysisRange()) << "taken";
    ASSERT_TRUE(financeAnalysis->backBar()->isVisible());
    WAIT_TRUE(!financeAnalysis->model().isLoading(), 60000);
    QTest::mouseClick(financeAnalysis->backBar(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Reports, "viewer-monthly"));
    viewer = shownViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->model().period(), ReportPeriod::monthly);

    // A custom range to the time analysis, and back to the daily viewer.
    SegmentedPill* periods = viewer->periodPicker();
    // The segments are painted parts of one widget and not buttons of their own, so the click goes
    // to the middle of the fourth one, index 3.
    QTest::mouseClick(periods, Qt::LeftButton, {}, periods->segmentRect(3).center());
    QApplication::processEvents();
    ASSERT_EQ(viewer->model().period(), ReportPeriod::custom);
    ASSERT_TRUE(viewer->timeButton()->isVisible()) << "shown for a custom range too";
    QTest::mouseClick(viewer->timeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Time, "analysis"));
    auto* time = qobject_cast<TimeView*>(root()->centerColumn()->currentPage());
    ASSERT_TRUE(time);
    auto* timeAnalysis = qobject_cast<TimeAnalysisView*>(time->page());
    ASSERT_TRUE(timeAnalysis);
    // A custom range starts out as the clock's day and the seven days before it, 5 to 12 March
    // with both ends counted. It belongs to no named period, so its label is empty.
    WAIT_EQ(timeAnalysis->model().range(), (AnalysisRange{QDate(2025, 3, 5), QDate(2025, 3, 12), QString()}), 60000);
    auto* back = timeAnalysis->findChild<AnalysisBackBar*>();
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible());
    WAIT_TRUE(!timeAnalysis->model().isLoading(), 60000);
    QTest::mouseClick(back, Qt::LeftButton);
    QApplication::processEvents();
    // Unlike the monthly case, the way back leads to the plain viewer, which opens on the daily
    // report again and not on the custom range.
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Reports, "viewer"));
    viewer = shownViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->model().identity(), QStringLiteral("daily|2025-03-11"));
    WAIT_TRUE(viewer->model().html(), 60000);
}

// Clicks through the four entries of the organ, then measures its overview in the smallest window
// once all data has arrived.
TEST_F(ShellEndToEnd, TheHealthOrgansFourEntriesEachShowTheirPage)
{
    showDashboard();
    runtime->appState().requestNav("health", "overview");
    QApplication::processEvents();
    auto rowNamed = [&](const QString& name) -> QAbstractButton* {
        for (auto* row : window->findChildren<QAbstractButton*>("sidebarRow")) {
            if (row->accessibleName() == name && row->isVisible())
                return row;
        }
        return nullptr;
    };
    const struct {
        const char* label;
        const char* sub;
        BodyPage page;
    } entries[] = {{"身体数据", "metrics", BodyPage::metrics},
                   {"饮食", "diet", BodyPage::diet},
                   {"健身", "fitness", BodyPage::fitness},
                   {"总览", "overview", BodyPage::overview}};
    for (const auto& entry : entries) {
        QAbstractButton* row = rowNamed(QString::fromUtf8(entry.label));
        ASSERT_TRUE(row) << entry.label;
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Health, QString::fromLatin1(entry.sub)));
        auto* body = qobject_cast<BodyView*>(root()->centerColumn()->currentPage());
        ASSERT_TRUE(body) << entry.label;
        EXPECT_EQ(body->shownPage(), entry.page) << entry.label;
    }
    auto* overview = qobject_cast<BodyOverviewView*>(qobject_cast<BodyView*>(root()->centerColumn()->currentPage())->page());
    ASSERT_TRUE(overview);
    // The ring is null until the overview has something to draw. Waiting for it and for the last
    // request makes sure the filled page is measured for clipping, not an empty one.
    WAIT_TRUE(overview->energyRingView() != nullptr, 60000);
    WAIT_TRUE(client->requestsInFlight() == 0, 60000);

    window->resize(window->minimumSize());
    settleResize();
    ASSERT_EQ(window->size(), QSize(962, 600));
    EXPECT_EQ(clippedIn(root()->centerColumn()->currentPage()), QStringList{});
    for (const bool dark : {false, true})
        screenshot(window.get(), QStringLiteral("body"), QStringLiteral("Window-health-962x600-") + (dark ? "dark" : "light"),
                   {dark, 1.0, QSize(962, 600)});
    // The grabs above go through both appearances; the shared theme is left light for the next
    // test.
    Theme::shared().setOverride(Appearance::Light);
}

// Marks the nearest deadline done in the card and takes it back from the toast; the row has to
// leave and return.
TEST_F(ShellEndToEnd, MarkingADeadlineDoneOffersAnUndo)
{
    showDashboard();
    // value(0) gives null for an empty list, where indexing would abort the run, so the check
    // below can report a missing row.
    QWidget* first = root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow").value(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first->findChild<QAbstractButton*>("ddlMarkDone"), Qt::LeftButton);
    WAIT_TRUE(!deadlineTitles().contains("交下个月房租"), 30000);
    auto* toast = window->findChild<QWidget*>("ddlUndoToast");
    ASSERT_TRUE(toast && toast->isVisible());
    EXPECT_EQ(labelText("ddlUndoText"), "已完成「交下个月房租」");
    QTest::mouseClick(toast->findChild<QAbstractButton*>("ddlUndoButton"), Qt::LeftButton);
    WAIT_TRUE(deadlineTitles().contains("交下个月房租"), 30000);
    EXPECT_FALSE(toast->isVisible());
}

// Covers the two answers a server can give to marking a deadline done. The row leaves at once in
// both cases; an accepted change stays, a refused one brings the row back and puts the reason in
// the toast.
TEST_F(ShellEndToEnd, ASeededDeadlineStaysDoneARefusedOneShowsWhyAndTheToastAlwaysLeaves)
{
    showDashboard();
    auto* toast = window->findChild<DDLUndoToast*>("ddlUndoToast");
    ASSERT_TRUE(toast);
    // A short display time keeps the waits for the toast's departure brief. The checks that it is
    // visible therefore come soon after the click or the refusal, with no long wait in between.
    toast->setShowFor(std::chrono::milliseconds(400));
    // Rows are found by title each time, since the card may rebuild them whenever the store
    // changes.
    const auto row = [&](const QString& title) -> QWidget* {
        for (QWidget* r : root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow"))
            if (r->isVisible() && r->findChild<LineLimitedLabel*>("ddlTitle")->fullText() == title)
                return r;
        return nullptr;
    };
    DDLStore& ddl = runtime->appState().ddl();
    // Reads the application's own copy of the deadlines; an id that is not in it gives an empty
    // string.
    const auto statusOf = [&](const QString& id) {
        for (const DDLItem& item : ddl.items())
            if (item.id == id)
                return item.status;
        return QString();
    };

    // An item synchronised from the inbox: marked done, and the server keeps it done.
    const QString assignment = "COMP90054 Assignment 2：规划器实现";
    ASSERT_TRUE(row(assignment));
    // The id is read before the click, because afterwards the row is gone from the card.
    const QString assignmentId = row(assignment)->property("itemId").toString();
    QTest::mouseClick(row(assignment)->findChild<QAbstractButton*>("ddlMarkDone"), Qt::LeftButton);
    ASSERT_TRUE(toast->isVisible());
    EXPECT_EQ(labelText("ddlUndoText"), "已完成「" + assignment + "」");
    // Once the answers are in, the item must still be done and no error set: the server's reply
    // has not overturned what the card showed first.
    WAIT_TRUE(client->requestsInFlight() == 0, 60000);
    EXPECT_EQ(statusOf(assignmentId), "done");
    EXPECT_FALSE(ddl.state().errorMessage);
    EXPECT_FALSE(deadlineTitles().contains(assignment));
    WAIT_TRUE(!toast->isVisible(), 30000);
    bool doneOnServer = false;
    // Asks the server directly, past the application's client, so the result does not rest on the
    // local copy checked above.
    const auto listed = get("/ddl", owner).json();
    for (const auto& item : listed["items"])
        doneOnServer |= item["id"] == assignmentId.toStdString() && item["status"] == "done";
    EXPECT_TRUE(doneOnServer);

    // An item the server no longer has: the row comes back and the toast says why, then leaves.
    const QString selection = "准备续签签证材料";
    ASSERT_TRUE(row(selection));
    const std::string selectionId = row(selection)->property("itemId").toString().toStdString();
    // Deleted behind the application's back: its own list still has the item, so the row can be
    // clicked and the refusal comes from the server.
    ASSERT_EQ(del("/ddl/" + selectionId, owner).status, 200);
    QTest::mouseClick(row(selection)->findChild<QAbstractButton*>("ddlMarkDone"), Qt::LeftButton);
    WAIT_TRUE(deadlineTitles().contains(selection), 60000);
    ASSERT_TRUE(ddl.state().errorMessage);
    EXPECT_TRUE(toast->isVisible());
    // The toast that announced the completion now carries the store's error text, and its undo
    // button is hidden because the change never took effect.
    EXPECT_EQ(labelText("ddlUndoText"), *ddl.state().errorMessage);
    EXPECT_FALSE(toast->findChild<QAbstractButton*>("ddlUndoButton")->isVisible()) << "nothing to take back";
    shoot(window.get(), "Deadline-mark-refused");
    WAIT_TRUE(!toast->isVisible(), 30000);
}

} // namespace
} // namespace kovalt::test
