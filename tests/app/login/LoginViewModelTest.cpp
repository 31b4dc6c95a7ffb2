// SPDX-License-Identifier: MIT
#include "app/login/LoginViewModel.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

// Drives the login model against a scripted server and checks what it sends, what it reports and
// what it leaves alone. The fixture supplies the app state, credential store, server and clock,
// and one model is built on them for each test. Tests that exchange requests script the replies
// first, set the two fields, run login() to its end with await, then read the model, the app's
// token and the recorded requests. One table covers when a login may start, another which line
// each failure shows.
const QByteArray kOwnerLogin = R"({"token":"tok-owner","user_id":1,"username":"owner","display_name":"林知远"})";
// Carries the same id and username as the login reply, so the profile request after a login
// describes the account that has just signed in.
const QByteArray kOwnerProfile = R"({"id":1,"username":"owner","display_name":"林知远","relations":[]})";

class LoginViewModelTest : public FakeBackendTest {
protected:
    // Built once the base fixture's constructor has run, so app must already exist by then.
    // Derived members are destroyed first, so the model goes before the app state and the store it
    // was given.
    LoginViewModel model{*app, credentials};
};

struct SubmitCase {
    // Becomes the end of the generated test's name, where googletest takes only letters, digits
    // and underscores.
    const char* name;
    QString username;
    QString password;
    bool canSubmit;
};

class LoginCanSubmit : public LoginViewModelTest, public ::testing::WithParamInterface<SubmitCase> {};

// Checks the rule twice: through canSubmit(), and by calling login() regardless, so the model
// itself must refuse and not merely a disabled button. Rows that may submit have no reply
// scripted, so nothing is checked about how their login ends.
TEST_P(LoginCanSubmit, NeedsANameThatIsNotBlankAndAnyPassword)
{
    model.setUsername(GetParam().username);
    model.setPassword(GetParam().password);
    EXPECT_EQ(model.canSubmit(), GetParam().canSubmit);
    await(model.login());
    // A login that may not start sends nothing and shows nothing.
    if (!GetParam().canSubmit) {
        EXPECT_EQ(server.requestCount(), 0u);
        EXPECT_FALSE(model.loginError());
    }
}

// The rows mark the edge of "blank" for the name: spaces, a tab and U+3000 are blank, but a line
// break is not, so QString::trimmed() would be the wrong test, as it strips line breaks too. The
// password only has to be non-empty, so a single space passes.
INSTANTIATE_TEST_SUITE_P(Fields, LoginCanSubmit,
                         ::testing::Values(SubmitCase{"NameAndPassword", "owner", "pw", true},
                                           SubmitCase{"BlankName", "   ", "pw", false},
                                           SubmitCase{"TabAndIdeographicSpaceName", "\t\u3000", "pw", false},
                                           SubmitCase{"LineBreakNameCounts", "\n", "pw", true},
                                           SubmitCase{"EmptyPassword", "owner", "", false},
                                           SubmitCase{"BlankPasswordCounts", "owner", " ", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginViewModelTest, SendsTheCleanedNameAndThePasswordAsTyped)
{
    server.on("POST", "/auth/login", FakeReply::json(kOwnerLogin));
    server.on("GET", "/auth/me", FakeReply::json(kOwnerProfile));
    // Plants an earlier failure so the warning is on before the login. Without it the
    // showsAuthWarning() check below would hold even if a login cleared nothing.
    app->setAuthFailedAt(clock.now());
    // A spy counts only what is emitted after it is attached, so it has to exist before login()
    // runs.
    QSignalSpy signedIn(&model, &LoginViewModel::signedIn);
    model.setUsername(QStringLiteral("  Owner "));
    model.setPassword(QStringLiteral(" pw "));

    await(model.login());

    const auto requests = server.requests();
    // Ends the test on an empty list, since the next check reads requests[0].
    ASSERT_FALSE(requests.empty());
    // Compares parsed values, so key order and spacing don't matter but an extra key would fail. "
    // Owner " is sent as "owner", trimmed and lowercased, while " pw " keeps both spaces.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body.toStdString()),
              nlohmann::json::parse(R"({"username":"owner","password":" pw "})"));
    EXPECT_TRUE(app->hasToken());
    EXPECT_FALSE(model.showsAuthWarning());
    EXPECT_FALSE(model.isLoggingIn());
    EXPECT_FALSE(model.loginError());
    EXPECT_EQ(signedIn.count(), 1);
    // The fields are not cleared.
    EXPECT_EQ(model.username(), QStringLiteral("  Owner "));
}

struct FailureCase {
    const char* name;
    FakeReply login;
    QString errorLine;
};

class LoginFailures : public LoginViewModelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailures, ShowTheirLineAndKeepBothFields)
{
    server.on("POST", "/auth/login", GetParam().login);
    // The profile request would succeed in each row, so the failure has to come from the login
    // reply or from storing its account.
    server.on("GET", "/auth/me", FakeReply::json(kOwnerProfile));
    QSignalSpy signedIn(&model, &LoginViewModel::signedIn);
    model.setUsername(QStringLiteral("Owner"));
    model.setPassword(QStringLiteral("wrong"));

    await(model.login());

    EXPECT_EQ(model.loginError(), GetParam().errorLine);
    EXPECT_FALSE(model.isLoggingIn());
    // Still has its capital letter: the cleaning done for the request is not written back to the
    // field.
    EXPECT_EQ(model.username(), QStringLiteral("Owner"));
    EXPECT_EQ(model.password(), QStringLiteral("wrong"));
    // Matters most for the refused name, where the reply does carry a token that must not be kept.
    EXPECT_FALSE(app->hasToken());
    EXPECT_EQ(signedIn.count(), 0);
}

// A 401 shows a fixed line longer than the server's detail, a 500 shows its detail as it is, and a
// 502 with no body falls back to a line containing the code. The last row is a successful reply
// whose username, "a/b", cannot be stored.
INSTANTIATE_TEST_SUITE_P(
    Replies, LoginFailures,
    ::testing::Values(
        FailureCase{"WrongPassword", FakeReply::json(R"({"detail":"用户名或密码错误"})", 401),
                    QStringLiteral("用户名或密码错误，请重新输入")},
        FailureCase{"ServerErrorShowsItsUserMessage", FakeReply::json(R"({"detail":"数据库维护中"})", 500),
                    QStringLiteral("数据库维护中")},
        FailureCase{"ServerErrorWithoutDetail", FakeReply::json("", 502), QStringLiteral("服务端错误（502）— 稍后重试")},
        FailureCase{"Forbidden", FakeReply::json("", 403), QStringLiteral("无权限")},
        FailureCase{"NameTheCredentialStoreRefuses",
                    FakeReply::json(R"({"token":"tok-x","user_id":9,"username":"a/b","display_name":"X"})"),
                    QStringLiteral("登录失败：用户名无效，无法保存登录信息")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginViewModelTest, TheNextAttemptClearsTheErrorLineFirst)
{
    // The replies are used in order: the first attempt gets the 401, the second succeeds.
    server.on("POST", "/auth/login",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"no"})", 401), FakeReply::json(kOwnerLogin)});
    server.on("GET", "/auth/me", FakeReply::json(kOwnerProfile));
    model.setUsername(QStringLiteral("owner"));
    model.setPassword(QStringLiteral("pw"));
    await(model.login());
    // Without an error on show here, finding none later would prove nothing.
    ASSERT_TRUE(model.loginError());

    std::vector<std::pair<bool, bool>> states; // (isLoggingIn, error shown) at each change
    // Connected only after the failed attempt, so the first entry belongs to the second one.
    QObject::connect(&model, &LoginViewModel::changed, [&] {
        states.emplace_back(model.isLoggingIn(), model.loginError().has_value());
    });
    await(model.login());
    ASSERT_FALSE(states.empty());
    // By the first change the running flag is set and the old line is gone, so a view that redraws
    // on changed never shows the old error beside a running login.
    EXPECT_EQ(states.front(), std::make_pair(true, false));
    EXPECT_FALSE(model.loginError());
}

TEST_F(LoginViewModelTest, KnownNamesComeFromTheDeviceAndFillOnlyTheName)
{
    await(credentials.storeUser(QStringLiteral("member"), QStringLiteral("tok-m"), QStringLiteral("M"), false));
    await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("tok-o"), QStringLiteral("O"), false));
    EXPECT_TRUE(model.knownUsernames().isEmpty()); // not before the screen is shown
    // Nothing is awaited here, so the names must be in place when the call returns.
    model.loadKnownUsernames();
    EXPECT_EQ(model.knownUsernames(), (QStringList{QStringLiteral("member"), QStringLiteral("owner")}));

    model.setUsername(QStringLiteral("typed"));
    model.setPassword(QStringLiteral("secret"));
    // Replaces "typed" with "owner", leaves the password alone and sends nothing, so picking a
    // name does not start a login.
    model.pickKnownName(QStringLiteral("owner"));
    EXPECT_EQ(model.username(), QStringLiteral("owner"));
    EXPECT_EQ(model.password(), QStringLiteral("secret"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LoginViewModelTest, TheWarningFollowsTheAuthenticationFailure)
{
    QSignalSpy changed(&model, &LoginViewModel::changed);
    EXPECT_FALSE(model.showsAuthWarning());
    app->setAuthFailedAt(clock.now());
    EXPECT_TRUE(model.showsAuthWarning());
    // Asks for at least one signal, since how many are sent is not part of the rule. No model
    // method is called in between, so the change must reach it from the app state.
    EXPECT_GE(changed.count(), 1);
    app->setAuthFailedAt(std::nullopt);
    EXPECT_FALSE(model.showsAuthWarning());
}

} // namespace
} // namespace kovalt::test
