// SPDX-License-Identifier: MIT
// The window against the stand-in started in this process, driven as a user would.
#include "tests/support/Wait.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/Fonts.h"
#include "app/kit/Theme.h"
#include "app/shell/CenterColumn.h"
#include "app/shell/DDLDashboardCard.h"
#include "app/shell/DDLDashboardModel.h"
#include "app/shell/HomeModel.h"
#include "app/shell/KAgentAppRuntime.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RightDashboard.h"
#include "app/kit/BasicWidgets.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "platform/ServiceManager.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/standin/StandinFixture.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace kovalt::test {
namespace {

using standin::test::StandinFixture;

QString shotsFolder()
{
    const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    if (root.isEmpty())
        return {};
    QDir().mkpath(root + "/shell");
    return root + "/shell";
}

void shoot(QWidget* widget, const QString& name)
{
    const QString folder = shotsFolder();
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(folder + "/" + name + ".png")) << name.toStdString();
}

class ShellEndToEnd : public StandinFixture {
protected:
    void SetUp() override
    {
        StandinFixture::SetUp();
        OrvaneAPIClientOptions o;
        o.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
        o.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(std::move(o));
        // A demo account's token stored as a previous sign-in left it.
        await(credentials.storeUser("owner", QString::fromStdString(owner), "林知远", true));
        await(credentials.storeUser("member", QString::fromStdString(member), "周若溪", false));
        runtime = std::make_unique<KAgentAppRuntime>(AppStateOptions{client.get(), &credentials, &clock});

        RootViewOptions options;
        options.clock = &clock;
        options.credentials = &credentials;
        options.activityBar.services = &services;
        options.activityBar.healthFile = home.path() + "/no-agent/health.json";
        options.updates.services = &services;
        window = std::make_unique<MainWindow>(*runtime, options);
    }
    void TearDown() override
    {
        // The bar's poll must not be left waiting on a client that goes away.
        if (root()) {
            window->hide();
            WAIT_TRUE(!root()->activityBar().refreshInFlight(), 10000);
        }
        // A request still travelling when the client goes away would never resume its caller.
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
        window.reset();
        runtime.reset();
        client.reset();
        StandinFixture::TearDown();
    }

    ContentView& content() const { return *window->contentView(); }
    KovaltRootView* root() const { return content().rootView(); }

    //! The titles of the deadline card's rows, top to bottom.
    QStringList deadlineTitles() const
    {
        QStringList titles;
        if (!root())
            return titles;
        for (QWidget* row : root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow")) {
            if (!row->isVisible())
                continue;
            titles << row->findChild<QLabel*>("ddlTitle")->text();
        }
        return titles;
    }

    QString labelText(const char* name) const
    {
        auto* label = window->findChild<QLabel*>(name);
        return label && label->isVisible() ? label->text() : QString();
    }

    void showDashboard()
    {
        window->resize(1100, 720);
        window->show();
        WAIT_TRUE(content().showsRootView(), 10000);
        WAIT_EQ(deadlineTitles().size(), 4, 10000);
    }

    TempHome home;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    // Wednesday morning, 12 March 2025, in the test's device zone (UTC).
    TestClock clock{QDateTime(QDate(2025, 3, 12), QTime(9, 15), QTimeZone::utc())};
    ServiceManager services{[](const QString&, const QStringList&) { return 1; }, home.path() + "/units"};
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<KAgentAppRuntime> runtime;
    std::unique_ptr<MainWindow> window;
};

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

    // The activity bar: the demo owner's timer runs, its elapsed time from the fixed clock.
    auto* bar = window->findChild<QWidget*>("globalActivityBar");
    ASSERT_TRUE(bar && bar->isVisible());
    WAIT_EQ(labelText("activityTitle"), QString("正在 写代码"), 10000);
    EXPECT_TRUE(QRegularExpression("^\\d+:\\d\\d(:\\d\\d)?$").match(labelText("activityElapsed")).hasMatch())
        << labelText("activityElapsed").toStdString();
    EXPECT_TRUE(labelText("activitySubtitle").contains("起 ")) << labelText("activitySubtitle").toStdString();
    EXPECT_TRUE(window->findChild<QAbstractButton*>("activityStop")->isVisible());
    WAIT_EQ(window->findChild<QToolButton*>("accountButton")->text(), QString("林"), 10000);
    EXPECT_EQ(labelText("routeTitle"), "首页");
    EXPECT_EQ(labelText("toolbarTitle"), "Kovalt · 首页");

    shoot(window.get(), "Home-1100x720");
    window->resize(window->minimumSize());
    QApplication::processEvents();
    EXPECT_LE(window->width(), 1000);
    shoot(window.get(), QString("Home-minimum-%1x%2").arg(window->width()).arg(window->height()));
}

TEST_F(ShellEndToEnd, ARejectedTokenOnRefreshReturnsToSignIn)
{
    showDashboard();
    // The server no longer knows the token the device holds.
    await(credentials.storeUser("owner", "revoked-token", "林知远", true));
    await(root()->model().refreshOnActivation());
    WAIT_TRUE(!content().showsRootView(), 10000);
    EXPECT_FALSE(runtime->appState().hasToken());
    EXPECT_EQ(content().currentWidget(), content().loginView());
    EXPECT_EQ(root(), nullptr);
    shoot(window.get(), "SignIn-after-401");
}

TEST_F(ShellEndToEnd, SwitchingAccountShowsOnlyThatAccountsData)
{
    showDashboard();
    const QStringList ownerTitles = deadlineTitles();
    await(runtime->appState().switchUser("member"));
    WAIT_EQ(deadlineTitles(), (QStringList{"健身卡续费", "语言学论文初稿"}), 10000);
    for (const QString& title : ownerTitles)
        EXPECT_FALSE(deadlineTitles().contains(title));
    EXPECT_EQ(labelText("ddlMore"), "");
    WAIT_EQ(window->findChild<QToolButton*>("accountButton")->text(), QString("周"), 10000);
    EXPECT_TRUE(content().showsRootView());

    // The account button opens the account switcher over the window.
    QTest::mouseClick(window->findChild<QToolButton*>("accountButton"), Qt::LeftButton);
    auto* sheet = window->findChild<QDialog*>("accountSwitcher");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(root()->model().showAccountSwitcher());
    sheet->reject();
    WAIT_TRUE(!root()->model().showAccountSwitcher(), 2000);
}

TEST_F(ShellEndToEnd, SidebarQuickCardsAndRemindersNavigateAndOrgansShowTheirEmptyState)
{
    showDashboard();
    auto rowNamed = [&](const QString& name) -> QAbstractButton* {
        for (auto* row : window->findChildren<QAbstractButton*>("sidebarRow")) {
            if (row->accessibleName() == name && row->isVisible())
                return row;
        }
        return nullptr;
    };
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
    EXPECT_EQ(root()->model().route(), KovaltRoute::organRoute(OrganID::Time, "day"));
    root()->model().setRoute(KovaltRoute::conversation());
    QApplication::processEvents();
    EXPECT_FALSE(root()->rightPane()->isVisible());
    shoot(window.get(), "Conversation-empty");
}

TEST_F(ShellEndToEnd, MarkingADeadlineDoneOffersAnUndo)
{
    showDashboard();
    QWidget* first = root()->rightPane()->deadlineCard()->findChildren<QWidget*>("ddlRow").value(0);
    ASSERT_TRUE(first);
    QTest::mouseClick(first->findChild<QAbstractButton*>("ddlMarkDone"), Qt::LeftButton);
    WAIT_TRUE(!deadlineTitles().contains("交下个月房租"), 5000);
    auto* toast = window->findChild<QWidget*>("ddlUndoToast");
    ASSERT_TRUE(toast && toast->isVisible());
    EXPECT_EQ(labelText("ddlUndoText"), "已完成「交下个月房租」");
    QTest::mouseClick(toast->findChild<QAbstractButton*>("ddlUndoButton"), Qt::LeftButton);
    WAIT_TRUE(deadlineTitles().contains("交下个月房租"), 5000);
    EXPECT_FALSE(toast->isVisible());
}

} // namespace
} // namespace kovalt::test
