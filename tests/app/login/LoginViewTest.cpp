// SPDX-License-Identifier: MIT
#include "app/login/LoginView.h"
#include "app/login/LoginViewModel.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/core/store/StoreFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace kovalt::test {
namespace {

//! What the shell's root view does with the screen: login while there is no token, else the
//! dashboard.
class Root : public QStackedWidget {
public:
    // Keeps a reference to app inside the connected lambda, so app has to outlive this window.
    Root(AppState& app, KeychainStore& credentials)
    {
        // Both pages are created with this as parent, so Qt deletes them with the window and the
        // raw pointers own nothing.
        login = new LoginView(app, credentials, this);
        dashboard = new QLabel(QStringLiteral("dashboard"), this);
        addWidget(login);
        addWidget(dashboard);
        // The cast gives the two branches a common type: LoginView* and QLabel* do not convert to
        // each other, but login converts to QWidget*.
        const auto place = [this, &app] { setCurrentWidget(app.hasToken() ? static_cast<QWidget*>(dashboard) : login); };
        connect(&app, &AppState::hasTokenChanged, this, place);
        // The signal reports changes only. Without this first call, a token already held at
        // construction would leave the stack on its first page, the login.
        place();
        resize(1100, 720);
    }
    LoginView* login;
    QLabel* dashboard;
};

template <class Base>
class LoginScreen : public Base {
protected:
    // Called by each test rather than from SetUp, so a test can sign accounts in or script replies
    // before the screen is built.
    void open()
    {
        // app and credentials belong to a base that depends on the template parameter, so they are
        // found only through this->.
        root = std::make_unique<Root>(*this->app, this->credentials);
        root->show();
        name = root->login->template findChild<QLineEdit*>("usernameLineEdit");
        password = root->login->template findChild<QLineEdit*>("passwordLineEdit");
        button = root->login->template findChild<QAbstractButton*>("loginButton");
        error = root->login->template findChild<QLabel*>("loginErrorLabel");
        // findChild gives null when no child has the name, so a renamed widget is reported here.
        ASSERT_TRUE(name && password && button && error);
    }
    // Sends key events one character at a time, as typing does, and adds to what a field already
    // holds. A second attempt has to clear the field first.
    void type(const QString& user, const QString& secret)
    {
        QTest::keyClicks(name, user);
        QTest::keyClicks(password, secret);
    }
    // Waits, because the reply arrives through the event loop, and returns false if the line never
    // appears. isVisible() also needs the parents to be visible, so the login page must be the one
    // on show.
    bool errorShown(const QString& text)
    {
        return waitUntil([&] { return error->isVisible() && error->text() == text; });
    }
    QStringList chipNames() const
    {
        QStringList names;
        for (auto* chip : root->login->findChildren<QAbstractButton*>("knownNameButton"))
            names << chip->text();
        return names;
    }

    // Owns the window. The four pointers below lead to its children and are valid only while it
    // lives; as a derived member it is destroyed before the app state it refers to.
    std::unique_ptr<Root> root;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
    QAbstractButton* button = nullptr;
    QLabel* error = nullptr;
};

using LoginOnStandin = LoginScreen<StandinBackendTest>;
using LoginOnFakeServer = LoginScreen<FakeBackendTest>;

TEST_F(LoginOnStandin, ACleanedNameAndReturnSignInAndTheDashboardAppears)
{
    open();
    screenshots(*root->login, QStringLiteral("LoginView-empty"), QSize(1100, 720));
    QSignalSpy signedIn(root->login, &LoginView::signedIn);
    type(QStringLiteral("  Owner "), QString::fromLatin1(kDemoPassword));
    EXPECT_TRUE(button->isEnabled());

    QTest::keyClick(password, Qt::Key_Return);

    // The page changes on hasTokenChanged, which may come before the view's own signedIn, so the
    // two are waited for separately.
    ASSERT_TRUE(waitUntil([&] { return root->currentWidget() == root->dashboard; }));
    // Often in already: wait only while it is not.
    ASSERT_TRUE(signedIn.count() == 1 || signedIn.wait(20000));
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("owner"));
    EXPECT_FALSE(error->isVisible());
}

TEST_F(LoginOnStandin, ASignOutBringsTheScreenBackWithEmptyFields)
{
    open();
    // A failed attempt first, so the error line has something to forget too.
    type(QStringLiteral("owner"), QStringLiteral("wrong"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(errorShown(QStringLiteral("用户名或密码错误，请重新输入")));
    // Only the password is replaced; the name field still holds "owner" from the failed attempt.
    password->clear();
    QTest::keyClicks(password, QString::fromLatin1(kDemoPassword));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return root->currentWidget() == root->dashboard; }));

    // Dropping the token makes Root show the login page again. It is the same LoginView as before,
    // never a new one, so its fields are empty only if something empties them.
    await(app->forgetUser(QStringLiteral("owner")));
    ASSERT_EQ(root->currentWidget(), root->login);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(password->text(), QString());
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(root->login->model().username().isEmpty());
    // The model keeps its own copy of the text, so an empty widget alone would not show that the
    // password is gone.
    EXPECT_TRUE(root->login->model().password().isEmpty());
}

TEST_F(LoginOnStandin, AWrongPasswordShowsItsLineAndKeepsBothFields)
{
    open();
    type(QStringLiteral("owner"), QStringLiteral("not-the-password"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(errorShown(QStringLiteral("用户名或密码错误，请重新输入")));
    EXPECT_EQ(name->text(), QStringLiteral("owner"));
    EXPECT_EQ(password->text(), QStringLiteral("not-the-password"));
    EXPECT_EQ(root->currentWidget(), root->login);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LoginOnStandin, KnownNamesAndTheWarningShowAndANameFillsOnlyTheNameField)
{
    signIn(QStringLiteral("member"));
    signIn(QStringLiteral("owner"));
    // Removes the token but leaves both accounts known, which gives a screen with names and a
    // warning together. It must come before open(), or Root would start on the dashboard.
    app->handleAuthFailure(AuthFailure{std::nullopt, true});
    ASSERT_FALSE(app->hasToken());
    open();
    EXPECT_EQ(chipNames(), (QStringList{QStringLiteral("member"), QStringLiteral("owner")}));
    EXPECT_TRUE(root->login->findChild<QWidget*>("authWarning")->isVisible());

    QTest::keyClicks(password, QStringLiteral("typed"));
    for (auto* chip : root->login->findChildren<QAbstractButton*>("knownNameButton"))
        if (chip->text() == QLatin1String("member"))
            QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(name->text(), QStringLiteral("member"));
    EXPECT_EQ(password->text(), QStringLiteral("typed"));
    EXPECT_EQ(root->currentWidget(), root->login); // no login started

    // Turns "typed" into "type", which the backend refuses just the same, so the login below
    // brings up the error line for the screenshot.
    QTest::keyClick(password, Qt::Key_Backspace);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(errorShown(QStringLiteral("用户名或密码错误，请重新输入")));
    screenshots(*root->login, QStringLiteral("LoginView-known-names-warning-error"), QSize(1100, 720));
}

TEST_F(LoginOnFakeServer, ABlankNameDisablesTheButtonAndReturnDoesNothing)
{
    open();
    type(QStringLiteral(" \t "), QStringLiteral("pw"));
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClick(password, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets a login that was only queued run now; otherwise the request count could be read too
    // early and pass for the wrong reason.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(root->login->model().isLoggingIn());
}

TEST_F(LoginOnFakeServer, AServerErrorShowsItsMessageAndTheButtonIsHeldWhileItRuns)
{
    Gate gate;
    // The gate holds the reply back, so the running state lasts long enough to be checked and
    // captured.
    server.on("POST", "/auth/login", gate.hold(FakeReply::json(R"({"detail":"数据库维护中，请稍后"})", 500)));
    open();
    type(QStringLiteral("owner"), QStringLiteral("pw"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return root->login->model().isLoggingIn(); }));
    EXPECT_FALSE(button->isEnabled());
    screenshots(*root->login, QStringLiteral("LoginView-logging-in"), QSize(1100, 720));
    // Has to come before the wait for the error line, which cannot appear while the reply is held.
    gate.open();
    ASSERT_TRUE(errorShown(QStringLiteral("数据库维护中，请稍后")));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LoginOnFakeServer, ANameTheCredentialStoreRefusesSaysLoginFailed)
{
    // The typed name is harmless, but the reply names "../evil". The name that must be refused is
    // the one the server returns, since that is what would be stored.
    server.on("POST", "/auth/login",
              FakeReply::json(R"({"token":"tok-x","user_id":3,"username":"../evil","display_name":"E"})"));
    open();
    type(QStringLiteral("evil"), QStringLiteral("pw"));
    QTest::keyClick(name, Qt::Key_Return); // the default action
    ASSERT_TRUE(errorShown(QStringLiteral("登录失败：用户名无效，无法保存登录信息")));
    EXPECT_EQ(name->text(), QStringLiteral("evil"));
    // The refusal leaves no trace: no name is added to the list of known accounts.
    EXPECT_TRUE(credentials.listKnownUsernames().isEmpty());
}

} // namespace
} // namespace kovalt::test
