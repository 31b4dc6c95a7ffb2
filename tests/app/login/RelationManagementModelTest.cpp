// SPDX-License-Identifier: MIT
#include "app/login/RelationManagementModel.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/core/client/ApiErrorOf.h"
#include "tests/core/store/StoreFixture.h"

namespace kovalt::test {
namespace {

using Relation = UserProfile::Relation;

// One relation as the role and direction texts describe it, with the line it should show and
// whether it should offer a menu.
struct RelationCase {
    const char* name;
    QString role;
    QString direction;
    QString line;
    bool menu;
};

// Needs no backend fixture, because the two functions under test are called on the class and work
// from the relation alone.
class RelationRows : public ::testing::TestWithParam<RelationCase> {};

TEST_P(RelationRows, LineAndMenuFollowDirectionAndRole)
{
    Relation r;
    r.role = GetParam().role;
    r.direction = GetParam().direction;
    EXPECT_EQ(RelationManagementModel::relationLine(r), GetParam().line);
    EXPECT_EQ(RelationManagementModel::hasMenu(r), GetParam().menu);
}

// Only the exact text "outgoing" gives the "你绑定的" line and a menu; an empty or capitalised
// direction is treated as incoming. Likewise only "admin" reads as 管理员, and other roles fall back
// to 成员, so "Admin" with "Outgoing" shows both fallbacks at once.
INSTANTIATE_TEST_SUITE_P(
    Relations, RelationRows,
    ::testing::Values(RelationCase{"OutgoingMember", "member", "outgoing", "你绑定的 · 成员", true},
                      RelationCase{"OutgoingAdmin", "admin", "outgoing", "你绑定的 · 管理员", true},
                      RelationCase{"IncomingAdmin", "admin", "incoming", "TA 绑定你 · 你是 管理员", false},
                      RelationCase{"IncomingEmptyRole", "", "incoming", "TA 绑定你 · 你是 成员", false},
                      RelationCase{"EmptyDirectionCountsAsIncoming", "member", "", "TA 绑定你 · 你是 成员", false},
                      RelationCase{"DirectionIsCaseSensitive", "Admin", "Outgoing", "TA 绑定你 · 你是 成员", false}),
    [](const auto& info) { return std::string(info.param.name); });

//! The owner signed in on the stand-in, with the member bound.
class RelationsOnStandin : public StandinBackendTest {
protected:
    // The order matters: the base prepares the backend and app, signing in gives the app its
    // account, and only then can the model load a profile. Each test therefore starts with the
    // owner's relations loaded.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        signIn(QStringLiteral("owner"));
        model = std::make_unique<RelationManagementModel>(*app);
        await(model->loadProfile());
    }

    QStringList relationNames() const
    {
        QStringList names;
        for (const Relation& r : model->relations())
            names << r.username;
        return names;
    }

    // Held by pointer because it is created in SetUp, after the sign-in. It is destroyed before
    // the app it refers to.
    std::unique_ptr<RelationManagementModel> model;
};

TEST_F(RelationsOnStandin, TheLoadedProfileShowsTheBoundMemberAndBecomesTheCurrentUser)
{
    ASSERT_TRUE(model->profile());
    // Stops the test unless there is exactly one relation, as the next line reads the first.
    ASSERT_EQ(model->relations().size(), 1u);
    const Relation member = model->relations()[0];
    EXPECT_EQ(member.username, QStringLiteral("member"));
    EXPECT_EQ(RelationManagementModel::relationLine(member), QStringLiteral("你绑定的 · 成员"));
    EXPECT_TRUE(RelationManagementModel::hasMenu(member));
    EXPECT_EQ(app->currentUser(), model->profile());
}

TEST_F(RelationsOnStandin, BindingAnUnknownNameShowsTheClientsTextAndKeepsTheField)
{
    // Asks the client directly with the cleaned name "nobody", the form that " Nobody" takes, so
    // both calls should be refused with the same text and the test need not spell it out.
    const QString clientText =
        apiErrorOf(client->addRelation(AddRelationRequest{QStringLiteral("nobody"), QStringLiteral("member")}))
            .userMessage();
    model->setBindUsername(QStringLiteral(" Nobody"));
    await(model->bindMember());
    EXPECT_EQ(model->addError(), clientText);
    // Two empty texts would also be equal, so this makes the comparison above mean something.
    EXPECT_FALSE(clientText.isEmpty());
    EXPECT_EQ(model->bindUsername(), QStringLiteral(" Nobody"));
    EXPECT_FALSE(model->isBinding());
    EXPECT_TRUE(model->canBind());
}

TEST_F(RelationsOnStandin, RemovingReloadsAndBindingBringsTheMemberBack)
{
    await(model->removeMember(model->relations()[0].id));
    EXPECT_TRUE(relationNames().isEmpty());
    // Both the user and its list are optional, so both are checked before the list is read.
    ASSERT_TRUE(app->currentUser() && app->currentUser()->relations);
    EXPECT_TRUE(app->currentUser()->relations->empty());

    // Spaces, a tab and capitals are cleaned before sending, so this still finds "member".
    model->setBindUsername(QStringLiteral("  MEMBER\t"));
    bool reloadedWhileBinding = false;
    QObject::connect(model.get(), &RelationManagementModel::changed, [&] {
        // The list is empty after the removal, so it can hold a name only once the reload has
        // arrived. Seeing that while isBinding() is still true shows that the flag covers the
        // reload as well.
        if (!relationNames().isEmpty() && model->isBinding())
            reloadedWhileBinding = true;
    });
    await(model->bindMember());
    EXPECT_EQ(relationNames(), QStringList{QStringLiteral("member")});
    EXPECT_TRUE(reloadedWhileBinding); // the spinner goes only after the reload
    EXPECT_FALSE(model->isBinding());
    // A successful bind empties the field, whereas a refused one leaves the text to be corrected.
    EXPECT_TRUE(model->bindUsername().isEmpty());
    EXPECT_FALSE(model->addError());
}

TEST_F(RelationsOnStandin, AFailedTransferLeavesItsErrorThroughALaterRemoval)
{
    signIn(QStringLiteral("member"));
    // The model still holds the owner's list after the account changes, so it has to load again to
    // see the relation from the member's side.
    await(model->loadProfile());
    ASSERT_EQ(model->relations().size(), 1u);
    // Kept in a variable because the same relation is used three times, and the removal takes it
    // off the list.
    const std::int64_t adminId = model->relations()[0].id;

    // A member cannot hand over a role it does not hold; the backend says so, in the user's words.
    const OrvaneAPIError refusal = apiErrorOf(client->transferOwner(TransferOwnerRequest{adminId}));
    EXPECT_EQ(refusal.kind(), OrvaneAPIError::Kind::Forbidden);
    await(model->transferOwnerTo(adminId));
    const QString error = model->addError().value_or(QString());
    // Transfers and removals put their own prefix before the client's text; a refused bind shows
    // the text alone.
    EXPECT_EQ(error, QStringLiteral("移交失败：") + refusal.userMessage());

    await(model->removeMember(adminId)); // a member may leave the household
    EXPECT_TRUE(relationNames().isEmpty());
    // Neither a successful removal nor the reload after it clears the line, so the user can still
    // read why the transfer failed.
    EXPECT_EQ(model->addError(), error);
}

TEST_F(RelationsOnStandin, ARemovalTheBackendRefusesShowsItsDescription)
{
    // No relation has this id, so the backend answers NotFound both here and when the model asks.
    const OrvaneAPIError refusal = apiErrorOf(client->removeRelation(424242));
    EXPECT_EQ(refusal.kind(), OrvaneAPIError::Kind::NotFound);
    await(model->removeMember(424242));
    EXPECT_EQ(model->addError(), QStringLiteral("移除失败：") + refusal.userMessage());
    EXPECT_EQ(relationNames(), QStringList{QStringLiteral("member")});
}

class RelationsOnFakeServer : public FakeBackendTest {
protected:
    // Puts the account straight into the store with no login request, so the server's count starts
    // at zero. Tests call it themselves because one of them needs to run without a token.
    void storeAccount()
    {
        await(credentials.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
    }
    RelationManagementModel model{*app};
};

TEST_F(RelationsOnFakeServer, AProfileWithoutTheListCountsAsEmpty)
{
    storeAccount();
    // The reply has no "relations" key at all, which must read as an empty list and not as a
    // failed load.
    server.on("GET", "/auth/me", FakeReply::json(R"({"id":1,"username":"amy","display_name":"Amy"})"));
    await(model.loadProfile());
    ASSERT_TRUE(model.profile());
    EXPECT_TRUE(model.relations().empty());
}

TEST_F(RelationsOnFakeServer, AFailedLoadIsSilentAndLeavesNoCurrentUser)
{
    storeAccount();
    UserProfile before;
    before.username = QStringLiteral("amy");
    // Set beforehand so that the later check shows the failed load clearing the current user, not
    // merely leaving it unset.
    app->setCurrentUser(before);
    server.on("GET", "/auth/me", FakeReply::json(R"({"detail":"down"})", 500));
    await(model.loadProfile());
    EXPECT_FALSE(model.profile());
    EXPECT_FALSE(app->currentUser());
    EXPECT_FALSE(model.addError());
}

TEST_F(RelationsOnFakeServer, ABindWithoutATokenSendsNothingAndSaysToSignInAgain)
{
    // No account stored: the client finds no token and sends nothing.
    model.setBindUsername(QStringLiteral("selka"));
    await(model.bindMember());
    // Takes the expected text from the client's own error, so a change of wording there does not
    // break this test.
    EXPECT_EQ(model.addError(), OrvaneAPIError::unauthorized().userMessage());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RelationsOnFakeServer, AProfileAnsweredAfterASignOutIsDropped)
{
    storeAccount();
    Gate gate;
    server.on("GET", "/auth/me", gate.hold(FakeReply::json(R"({"id":1,"username":"amy","display_name":"A"})")));
    // A QCoro task starts running when it is called, so the request goes out before anything
    // awaits it.
    QCoro::Task<void> load = model.loadProfile();
    // Makes sure the request has reached the server, so that the sign-out falls between question
    // and answer.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    app->handleAuthFailure(AuthFailure{std::nullopt, true});
    ASSERT_FALSE(app->currentUser());
    gate.open();
    await(std::move(load));
    EXPECT_FALSE(model.profile());
    EXPECT_FALSE(app->currentUser()); // the signed-out window shows nobody's profile
}

TEST_F(RelationsOnFakeServer, ABlankNameIsSentAndTheBackendDecides)
{
    storeAccount();
    server.on("POST", "/auth/relations", FakeReply::json(R"({"detail":"username 不能为空"})", 422));
    model.setBindUsername(QStringLiteral("   "));
    EXPECT_TRUE(model.canBind());
    await(model.bindMember());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The name "   " is cleaned to an empty string and still sent, unlike on the login screen,
    // where a blank name stops the request. The role "member" is filled in by the model.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body.toStdString()),
              nlohmann::json::parse(R"({"username":"","role":"member"})"));
    EXPECT_EQ(model.addError(), QStringLiteral("username 不能为空"));
}

TEST_F(RelationsOnFakeServer, TheLastLoadStartedDecides)
{
    storeAccount();
    Gate gate;
    // The first answer is held until the second load has finished.
    server.on("GET", "/auth/me", [&, n = std::make_shared<int>(0)](const ReceivedRequest& r) {
        // The counter sits behind a shared_ptr, so copies of the handler count together and the
        // lambda need not be mutable.
        if ((*n)++ == 0) {
            // Called only to wait at the gate; its reply is thrown away and the "Old" profile is
            // returned instead.
            gate.hold(FakeReply{})(r);
            return FakeReply::json(R"({"id":1,"username":"amy","display_name":"Old","relations":[]})");
        }
        return FakeReply::json(R"({"id":1,"username":"amy","display_name":"New","relations":[]})");
    });
    QCoro::Task<void> older = model.loadProfile();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    // Runs from start to finish while the first load is still waiting, so "New" is in place before
    // "Old" arrives.
    await(model.loadProfile());
    gate.open();
    // The older load must also end, because only then has its late answer had a chance to
    // overwrite the newer one.
    await(std::move(older));
    ASSERT_TRUE(model.profile());
    EXPECT_EQ(model.profile()->display_name, QStringLiteral("New"));
    EXPECT_EQ(app->currentUser()->display_name, QStringLiteral("New"));
}

TEST_F(RelationsOnFakeServer, ClosingTheSheetDuringALoadChangesNothing)
{
    storeAccount();
    UserProfile before;
    before.username = QStringLiteral("amy");
    app->setCurrentUser(before);
    Gate gate;
    server.on("GET", "/auth/me", gate.hold(FakeReply::json(R"({"id":1,"username":"amy","display_name":"A"})")));
    // A local model, separate from the fixture's, because it has to be destroyed in the middle of
    // its load.
    auto sheet = std::make_unique<RelationManagementModel>(*app);
    QCoro::Task<void> load = sheet->loadProfile();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    sheet.reset();
    // Awaited before the gate opens, so the load must end because its model is gone and not
    // because a reply came.
    await(std::move(load));
    gate.open();
    // The whole profile is compared: the abandoned load neither replaces the user, as a success
    // would, nor clears it, as a failure would.
    EXPECT_EQ(app->currentUser(), before);
}

} // namespace
} // namespace kovalt::test
