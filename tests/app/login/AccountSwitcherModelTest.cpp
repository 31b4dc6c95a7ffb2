// SPDX-License-Identifier: MIT
#include "app/login/AccountSwitcherModel.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using Row = AccountSwitcherModel::Row;

//! member and owner stored on the device, owner current.
class AccountSwitcherModelTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        signIn(QStringLiteral("member"));
        signIn(QStringLiteral("owner"));
        model = std::make_unique<AccountSwitcherModel>(*app);
        dismissed = std::make_unique<QSignalSpy>(model.get(), &AccountSwitcherModel::dismissRequested);
    }

    std::unique_ptr<AccountSwitcherModel> model;
    std::unique_ptr<QSignalSpy> dismissed;
};

TEST_F(AccountSwitcherModelTest, ListsTheStoredAccountsWithTheCurrentOneMarked)
{
    EXPECT_EQ(model->rows(), (std::vector<Row>{{QStringLiteral("member"), false, QStringLiteral("M")},
                                               {QStringLiteral("owner"), true, QStringLiteral("O")}}));
    EXPECT_EQ(model->headerLine(), QStringLiteral("当前 · 林知远 (@owner)"));
    EXPECT_EQ(model->forgetSubtitle(), QStringLiteral("从设备移除 林知远 的登录"));
    EXPECT_TRUE(model->hasCurrentUser());
}

TEST_F(AccountSwitcherModelTest, WithoutACurrentUserNothingIsMarkedAndTheHeaderSaysSo)
{
    app->setCurrentUser(std::nullopt);
    EXPECT_EQ(model->headerLine(), QStringLiteral("未登录"));
    EXPECT_FALSE(model->hasCurrentUser());
    for (const Row& row : model->rows())
        EXPECT_FALSE(row.isCurrent) << row.username.toStdString();
    // Any row switches then, the owner's included.
    await(model->tapRow(QStringLiteral("owner")));
    EXPECT_EQ(dismissed->count(), 1);
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("owner"));
}

TEST_F(AccountSwitcherModelTest, TappingTheCurrentRowDoesNothing)
{
    QSignalSpy changed(model.get(), &AccountSwitcherModel::changed);
    await(model->tapRow(QStringLiteral("owner")));
    EXPECT_EQ(dismissed->count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));
}

TEST_F(AccountSwitcherModelTest, TappingAnotherRowSwitchesAndCloses)
{
    await(model->tapRow(QStringLiteral("member")));
    EXPECT_EQ(dismissed->count(), 1);
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("member"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("member"));
    EXPECT_EQ(model->rows()[0].isCurrent, true);
    EXPECT_FALSE(model->actionError());
}

TEST_F(AccountSwitcherModelTest, AFailedSwitchShowsItsErrorAndKeepsTheSheetOpen)
{
    await(model->tapRow(QStringLiteral("ghost")));
    EXPECT_EQ(dismissed->count(), 0);
    // No stored token reads as any missing sign-in does.
    EXPECT_EQ(model->actionError(), QStringLiteral("切换失败：") + OrvaneAPIError::unauthorized().userMessage());
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));

    // The next action starts without the old error.
    await(model->tapRow(QStringLiteral("member")));
    EXPECT_FALSE(model->actionError());
    EXPECT_EQ(dismissed->count(), 1);
}

TEST_F(AccountSwitcherModelTest, ForgettingTheCurrentAccountSignsOutAndKeepsTheOther)
{
    await(model->forgetCurrent());
    EXPECT_EQ(dismissed->count(), 1);
    EXPECT_FALSE(app->hasToken());
    EXPECT_FALSE(app->currentUser());
    EXPECT_EQ(app->knownUsernames(), QStringList{QStringLiteral("member")});
    EXPECT_EQ(credentials.listKnownUsernames(), QStringList{QStringLiteral("member")});
}

TEST_F(AccountSwitcherModelTest, AFailedForgetShowsItsErrorAndKeepsTheSheetOpen)
{
    UserProfile odd = *app->currentUser();
    odd.username = QStringLiteral("a/b"); // a name the credential store refuses
    app->setCurrentUser(odd);
    await(model->forgetCurrent());
    EXPECT_EQ(dismissed->count(), 0);
    EXPECT_EQ(model->actionError(), QStringLiteral("退出失败：用户名无效，无法保存登录信息"));
    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(credentials.listKnownUsernames().size(), 2);
}

struct AddCase {
    const char* name;
    QString username;
    QString password;
    bool canAdd;
};

class AccountSwitcherCanAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(AccountSwitcherCanAdd, TestsTheRawFields)
{
    TempHome home;
    kovalt::test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("h")};
    AppState app(AppStateOptions{nullptr, &credentials, nullptr});
    AccountSwitcherModel model(app);
    model.setAddUsername(GetParam().username);
    model.setAddPassword(GetParam().password);
    EXPECT_EQ(model.canAdd(), GetParam().canAdd);
}

INSTANTIATE_TEST_SUITE_P(Fields, AccountSwitcherCanAdd,
                         ::testing::Values(AddCase{"Both", "member", "pw", true},
                                           AddCase{"BlankNameCounts", "  ", "pw", true},
                                           AddCase{"NoName", "", "pw", false},
                                           AddCase{"NoPassword", "member", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountSwitcherModelTest, AWrongPasswordKeepsTheAddSheetItsFieldsAndTheError)
{
    model->setShowAddUser(true);
    model->setAddUsername(QStringLiteral(" Member"));
    model->setAddPassword(QStringLiteral("wrong"));
    await(model->addUser());
    EXPECT_EQ(model->addError(), QStringLiteral("用户名或密码错误，请重新输入"));
    EXPECT_TRUE(model->showAddUser());
    EXPECT_EQ(model->addUsername(), QStringLiteral(" Member"));
    EXPECT_EQ(model->addPassword(), QStringLiteral("wrong"));
    EXPECT_FALSE(model->isAddingUser());
    EXPECT_EQ(dismissed->count(), 0);
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("owner"));
}

TEST_F(AccountSwitcherModelTest, ASuccessfulAddSwitchesEmptiesTheFieldsAndClosesBothSheets)
{
    await(model->forgetCurrent()); // leave only member stored, then add owner back
    ASSERT_FALSE(app->hasToken());
    model->setShowAddUser(true);
    model->setAddUsername(QStringLiteral("\tOWNER "));
    model->setAddPassword(QString::fromLatin1(kDemoPassword));
    dismissed->clear();

    await(model->addUser());

    EXPECT_FALSE(model->addError());
    EXPECT_FALSE(model->showAddUser());
    EXPECT_TRUE(model->addUsername().isEmpty());
    EXPECT_TRUE(model->addPassword().isEmpty());
    EXPECT_EQ(dismissed->count(), 1);
    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("owner"));
    EXPECT_EQ(app->knownUsernames(), (QStringList{QStringLiteral("member"), QStringLiteral("owner")}));
}

} // namespace
} // namespace kovalt::test
