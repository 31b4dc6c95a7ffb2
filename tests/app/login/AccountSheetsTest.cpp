// SPDX-License-Identifier: MIT
#include "app/kit/theme/Symbols.h"
#include "app/login/AccountSwitcherView.h"
#include "app/login/LoginView.h"
#include "app/login/RelationManagementView.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/core/client/ApiErrorOf.h"
#include "tests/support/Gate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace kovalt::test {
namespace {

template <class T = QWidget>
T* in(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    // A function that returns a value cannot use ASSERT, so a missing widget is only recorded
    // here, with its name, and the test runs on with the null.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Finds a row by its "username" property, not by its label. Qt counts a widget as visible only if
// its parents are too, so a hidden switcher yields null, as does a rebuilt row that is not on show
// yet.
QAbstractButton* accountRow(const AccountSwitcherView& switcher, const QString& name)
{
    for (auto* row : switcher.findChildren<QAbstractButton*>(QStringLiteral("accountRow")))
        if (row->isVisible() && row->property("username").toString() == name)
            return row;
    return nullptr;
}

//! Whether the account's row is marked current: "当前账号" and the check mark, or "点击切换".
std::optional<bool> rowMarkedCurrent(const AccountSwitcherView& switcher, const QString& name)
{
    QAbstractButton* row = accountRow(switcher, name);
    if (!row)
        return std::nullopt;
    QStringList texts;
    for (auto* label : row->findChildren<QLabel*>())
        texts << label->text();
    const bool current = texts.contains(QStringLiteral("当前账号"));
    const bool check = texts.contains(Symbols::glyph(u"checkmark.circle.fill"));
    // The current row has the first text and the check mark but not "点击切换": true, true, false
    // gives true. Another row gives false, false, true and so false. A row with neither text gives
    // false, false, false, where the second comparison matches and the answer is empty.
    if (current != check || current == texts.contains(QStringLiteral("点击切换")))
        return std::nullopt; // half marked
    return current;
}

//! member and owner stored on the device, owner current; the switcher open over a window.
class AccountSheetsTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        // The latest sign-in becomes the current account, so owner has to come second; the tests
        // start from that.
        signIn(QStringLiteral("member"));
        signIn(QStringLiteral("owner"));
        window.resize(1100, 720);
        window.show();
    }
    void TearDown() override
    {
        // The switcher was built on *app, which the base TearDown destroys, so it has to go first.
        switcher.reset();
        StandinBackendTest::TearDown();
    }

    void openSwitcher()
    {
        // The new switcher is built before the old one is destroyed. Pointers to widgets or sheets
        // of the old one are dead after this line and must be looked up again.
        switcher = std::make_unique<AccountSwitcherView>(*app, &window);
        switcher->show();
    }
    // This member hides the free function of the same name, hence the qualified call.
    QAbstractButton* accountRow(const QString& name) const { return test::accountRow(*switcher, name); }
    //! Opens the switcher and its add-account sheet; null if the sheet does not show.
    QDialog* openAddSheet()
    {
        openSwitcher();
        QTest::mouseClick(in<QAbstractButton>(switcher.get(), "addAccountRow"), Qt::LeftButton);
        // Read straight after the click with no wait, so the sheet has to be up by the time the
        // click handler returns.
        QDialog* sheet = switcher->addUserSheet();
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }

    // Declared before the switcher so that it is destroyed after it. A parent deletes the children
    // it still has, and the unique_ptr would then delete the switcher a second time.
    QWidget window;
    std::unique_ptr<AccountSwitcherView> switcher;
};

TEST_F(AccountSheetsTest, TappingTheCurrentRowDoesNothingAndAnotherRowSwitches)
{
    openSwitcher();
    EXPECT_EQ(in<QLabel>(switcher.get(), "headerLine")->text(), QStringLiteral("当前 · 林知远 (@owner)"));
    screenshots(*switcher, QStringLiteral("AccountSwitcherView"), QSize(420, 480));

    QTest::mouseClick(accountRow(QStringLiteral("owner")), Qt::LeftButton);
    // Gives a queued close or switch the chance to run; without it the two checks below could pass
    // too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(switcher->isVisible());
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));

    QTest::mouseClick(accountRow(QStringLiteral("member")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("member"));
}

TEST_F(AccountSheetsTest, AddingAnAccountKeepsItsSheetOnAWrongPasswordAndClosesBothOnSuccess)
{
    QDialog* sheet = openAddSheet();
    ASSERT_TRUE(sheet);
    auto* name = in<QLineEdit>(sheet, "addUsernameLineEdit");
    auto* password = in<QLineEdit>(sheet, "addPasswordLineEdit");
    auto* button = in<QAbstractButton>(sheet, "addAccountButton");
    auto* error = in<QLabel>(sheet, "addErrorLabel");
    EXPECT_FALSE(button->isEnabled());
    screenshots(*sheet, QStringLiteral("AddAccountSheet"), QSize(380, 280));

    QTest::keyClicks(name, QStringLiteral(" Member"));
    QTest::keyClicks(password, QStringLiteral("wrong"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("用户名或密码错误，请重新输入"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(switcher->isVisible());
    // The fields keep exactly what was typed, blank and capital included. The second attempt
    // changes only the password, so its success as "member" also shows that the name is normalised
    // when it is submitted.
    EXPECT_EQ(name->text(), QStringLiteral(" Member"));
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));
    // The error line needs more than the sheet's least height.
    screenshots(*sheet, QStringLiteral("AddAccountSheet-error"), QSize(380, std::max(280, sheet->sizeHint().height())));

    // The name field is left alone, so the retry depends on the sheet having kept it.
    password->clear();
    QTest::keyClicks(password, QString::fromLatin1(kDemoPassword));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("member"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("member"));
}

TEST_F(AccountSheetsTest, ReturnInTheAddSheetSubmitsOnlyAFullForm)
{
    QDialog* sheet = openAddSheet();
    ASSERT_TRUE(sheet);
    auto* name = in<QLineEdit>(sheet, "addUsernameLineEdit");
    auto* password = in<QLineEdit>(sheet, "addPasswordLineEdit");
    auto* error = in<QLabel>(sheet, "addErrorLabel");
    // Presses Return in both fields for one incomplete form. The current user alone would not
    // prove much, since a sign-in still under way leaves it unchanged too; isAddingUser shows that
    // none was started.
    const auto returnDoesNothing = [&](const char* form) {
        SCOPED_TRACE(form);
        for (QLineEdit* field : {name, password}) {
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_FALSE(switcher->model().isAddingUser());
            EXPECT_FALSE(error->isVisible());
            EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));
        }
    };

    QTest::keyClicks(name, QStringLiteral("member"));
    returnDoesNothing("a name without a password");
    // Empties the name again, so that the second incomplete form has a password only.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(password, QString::fromLatin1(kDemoPassword));
    returnDoesNothing("a password without a name");

    QTest::keyClicks(name, QStringLiteral("member"));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("member"));

    // In the name field too.
    sheet = openAddSheet();
    ASSERT_TRUE(sheet);
    // openAddSheet built a new switcher, so the fields found earlier are gone and are looked up
    // afresh. The password goes in first so that the form is full when Return is pressed in the
    // name field.
    QTest::keyClicks(in<QLineEdit>(sheet, "addPasswordLineEdit"), QString::fromLatin1(kDemoPassword));
    name = in<QLineEdit>(sheet, "addUsernameLineEdit");
    QTest::keyClicks(name, QStringLiteral("owner"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("owner"));
}

TEST_F(AccountSheetsTest, SigningOutTheCurrentAccountReturnsToLoginWithTheOtherNameListed)
{
    openSwitcher();
    QTest::mouseClick(in<QAbstractButton>(switcher.get(), "forgetRow"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }));
    EXPECT_FALSE(app->hasToken());

    // A separate login view over the same state and credentials: the names it offers come from
    // what is left on the device after the sign-out.
    LoginView login(*app, credentials);
    login.resize(1100, 720);
    login.show();
    QStringList names;
    for (auto* chip : login.findChildren<QAbstractButton*>(QStringLiteral("knownNameButton")))
        names << chip->text();
    EXPECT_EQ(names, QStringList{QStringLiteral("member")});

    // Reopened without a current user: only "添加账号" is offered.
    openSwitcher();
    EXPECT_EQ(in<QLabel>(switcher.get(), "headerLine")->text(), QStringLiteral("未登录"));
    // The row still exists and is merely hidden, so the check is on visibility; in() would report
    // a missing widget as a failure.
    EXPECT_FALSE(in<QWidget>(switcher.get(), "forgetRow")->isVisible());
    EXPECT_FALSE(in<QWidget>(switcher.get(), "relationsRow")->isVisible());
}

TEST_F(AccountSheetsTest, RelationsAsOwnerBindRemoveAndReload)
{
    openSwitcher();
    QTest::mouseClick(in<QAbstractButton>(switcher.get(), "relationsRow"), Qt::LeftButton);
    RelationManagementView* relations = switcher->relationsSheet();
    ASSERT_TRUE(relations && relations->isVisible());
    // The relations arrive after the sheet is shown, so a row can be looked up only once this wait
    // is over.
    ASSERT_TRUE(waitUntil([&] { return !relations->findChildren<QWidget*>(QStringLiteral("relationRow")).isEmpty(); }));
    auto* row = relations->findChild<QWidget*>(QStringLiteral("relationRow"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("relationLine"))->text(), QStringLiteral("你绑定的 · 成员"));
    auto* menu = row->findChild<QMenu*>(QStringLiteral("relationMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("移交管理员"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("移除"));

    // An unknown name: the client's own text.
    const QString clientText =
        apiErrorOf(client->addRelation(AddRelationRequest{QStringLiteral("nobody"), QStringLiteral("member")}))
            .userMessage();
    auto* field = in<QLineEdit>(relations, "bindUsernameLineEdit");
    auto* bind = in<QAbstractButton>(relations, "bindButton");
    auto* error = in<QLabel>(relations, "relationErrorLabel");
    EXPECT_FALSE(bind->isEnabled());
    QTest::keyClicks(field, QStringLiteral("Nobody"));
    QTest::mouseClick(bind, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    // The expected text was taken from the same kind of request made directly on the client, so
    // the sheet has to pass on the client's message whatever its wording.
    EXPECT_EQ(error->text(), clientText);
    EXPECT_EQ(field->text(), QStringLiteral("Nobody"));
    screenshots(*relations, QStringLiteral("RelationManagementView-bind-error"), QSize(520, 520));

    // Remove: the list reloads and shows the empty state.
    menu->actions()[1]->trigger();
    // The row and its menu belong to the list as first loaded, so nothing from here on touches
    // them.
    auto* empty = in<QWidget>(relations, "emptyState");
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
    // The removal must reach the signed-in user's profile as well as the sheet's own list.
    EXPECT_TRUE(app->currentUser()->relations->empty());
    screenshots(*relations, QStringLiteral("RelationManagementView-empty"), QSize(520, 520));

    // Bind the member again, typed with blanks and capitals.
    field->clear();
    QTest::keyClicks(field, QStringLiteral(" MEMBER "));
    QTest::mouseClick(bind, Qt::LeftButton);
    // The list was empty before, so a row proves that it was reloaded. The field is awaited too,
    // because it may be cleared at another moment than the row appears.
    ASSERT_TRUE(waitUntil([&] { return !relations->findChildren<QWidget*>(QStringLiteral("relationRow")).isEmpty() &&
                                       field->text().isEmpty(); }));
    // The message left by the attempt with "Nobody" has to go once a bind succeeds.
    EXPECT_FALSE(error->isVisible());
}

TEST_F(AccountSheetsTest, RelationsAsTheMemberSayTheMemberIsAMember)
{
    // Switches through the state directly, before any switcher exists, so the one opened next
    // starts with member as the current account.
    ASSERT_NO_THROW(await(app->switchUser(QStringLiteral("member"))));
    openSwitcher();
    QTest::mouseClick(in<QAbstractButton>(switcher.get(), "relationsRow"), Qt::LeftButton);
    RelationManagementView* relations = switcher->relationsSheet();
    ASSERT_TRUE(relations && relations->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !relations->findChildren<QWidget*>(QStringLiteral("relationRow")).isEmpty(); }));
    auto* row = relations->findChild<QWidget*>(QStringLiteral("relationRow"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("relationLine"))->text(), QStringLiteral("TA 绑定你 · 你是 成员"));
    // Uses findChild directly, since in() would fail the test for the very absence that is
    // expected here.
    EXPECT_EQ(row->findChild<QMenu*>(QStringLiteral("relationMenu")), nullptr) << "the member hands nothing over";
}

//! owner and member stored on the device, owner current, against a scripted server.
class AccountSwitcherViewScripted : public FakeBackendTest {
protected:
    void SetUp() override
    {
        // Writing the sign-ins straight to the store sends no request, so the server's count is
        // still 0 when a test begins. The last argument makes owner the current account.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("owner-token"), QStringLiteral("林知远"), true));
        await(credentials.storeUser(QStringLiteral("member"), QStringLiteral("member-token"), QStringLiteral("周以宁"), false));
        UserProfile owner;
        owner.id = 1;
        owner.username = QStringLiteral("owner");
        owner.display_name = QStringLiteral("林知远");
        // The state is set by hand to agree with the store: owner is signed in and both names are
        // known. The switcher is built only after that.
        app->setCurrentUser(owner);
        app->setKnownUsernames(credentials.listKnownUsernames());
        app->setHasToken(true);
        window.resize(1100, 720);
        window.show();
        switcher = std::make_unique<AccountSwitcherView>(*app, &window);
        switcher->show();
    }
    void TearDown() override { switcher.reset(); }

    std::string header() const { return in<QLabel>(switcher.get(), "headerLine")->text().toStdString(); }

    QWidget window;
    std::unique_ptr<AccountSwitcherView> switcher;
};

TEST_F(AccountSwitcherViewScripted, TheAccountBeingSwitchedToIsCurrentWhileTheSwitchRuns)
{
    Gate gate;
    // The reply must be scripted before the click that asks for it. The gate keeps it back, which
    // freezes the switch between its request and its answer.
    server.on("GET", "/auth/me", gate.hold(FakeReply::json(R"({"id":2,"username":"member","display_name":"周以宁"})")));
    QTest::mouseClick(accountRow(*switcher, QStringLiteral("member")), Qt::LeftButton);
    // The member's profile is asked for; rows built anew show once the events that follow have run.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1 && rowMarkedCurrent(*switcher, QStringLiteral("member")); }));

    EXPECT_EQ(header(), "当前 · 周以宁 (@member)");
    // An optional used as a condition only tells whether it holds a value, so the wait above ends
    // once the row is on show and consistently marked either way. Comparing with true checks which
    // way, and an empty result fails as well.
    EXPECT_EQ(rowMarkedCurrent(*switcher, QStringLiteral("member")), true);
    EXPECT_EQ(rowMarkedCurrent(*switcher, QStringLiteral("owner")), false);
    EXPECT_TRUE(switcher->isVisible());
    screenshots(*switcher, QStringLiteral("AccountSwitcherView-switching"), QSize(420, 480));

    // Everything about the unfinished switch has to be checked before this; the answer lets it
    // complete and close the switcher.
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !switcher->isVisible(); }));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("member"));
}

TEST_F(AccountSwitcherViewScripted, AFailedSwitchNamesTheFormerAccountAgainBesideItsError)
{
    // The member's sign-in left the device after the sheet listed it.
    await(credentials.removeUser(QStringLiteral("member")));
    // The row is still listed although its stored sign-in is gone, so the click starts a switch
    // that cannot succeed.
    QTest::mouseClick(accountRow(*switcher, QStringLiteral("member")), Qt::LeftButton);
    auto* error = in<QLabel>(switcher.get(), "actionErrorLabel");
    // Rows built anew show once the events that follow have run.
    ASSERT_TRUE(waitUntil([&] { return error->isVisible() && rowMarkedCurrent(*switcher, QStringLiteral("owner")); }));
    // Only the prefix is compared; the reason after it may vary.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("切换失败：")));
    EXPECT_TRUE(switcher->isVisible());
    EXPECT_EQ(header(), "当前 · 林知远 (@owner)");
    EXPECT_EQ(rowMarkedCurrent(*switcher, QStringLiteral("owner")), true);
    EXPECT_EQ(rowMarkedCurrent(*switcher, QStringLiteral("member")), false);
    // The switch failed on the device itself, before anything was sent to the server.
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
} // namespace kovalt::test
