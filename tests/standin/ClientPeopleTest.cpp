// SPDX-License-Identifier: MIT
// Sign-in, profiles and relations through the client, and what the two demo people share: the
// household's ledger while they are bound, never their time logs.
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

// Runs its calls through one client as the account last chosen with actAs, so a helper can answer
// differently before and after a switch. A booking made as one person gives an id, which is then
// looked up as the other to learn whether their ledgers are joined. Relations are read from the
// current account's side as well, so a test must switch before it checks the other person's view.
class ClientPeopleTest : public StandinClientFixture {
protected:
    //! Books an expense as the current account and gives its id.
    std::int64_t book(const QString& label)
    {
        // The label fills two text fields while date, amount and currency stay fixed, so bookings
        // are told apart by the returned id, not by their content.
        CreateTransactionRequest tx{QStringLiteral("2025-03-12"), 12.5, label, label, QStringLiteral("餐饮"),
                                    QStringLiteral("Arvel"), QString(), 1, QStringLiteral("AUD"), std::nullopt};
        return run(client->financeCreateTransaction(std::move(tx))).id;
    }
    //! Whether the current account's ledger holds the transaction `id`.
    bool sees(std::int64_t id)
    {
        // No date bounds are passed, so a missing id points to a different ledger and not to a
        // date filter.
        const std::vector<Transaction> all = run(client->financeTransactions(std::nullopt, std::nullopt));
        return std::any_of(all.begin(), all.end(), [id](const Transaction& tx) { return tx.id == id; });
    }
    //! The single relation's direction and role, "incoming member" for a bound member.
    QString binding(const UserProfile& profile)
    {
        // Without exactly one relation the result is an empty string, which matches neither
        // expected text. The check also keeps front() from being called on an empty list.
        if (!profile.relations || profile.relations->size() != 1)
            return {};
        return profile.relations->front().direction + u' ' + profile.relations->front().role;
    }
};

TEST_F(ClientPeopleTest, SignInAnswersForTheAccountAndRefusesAWrongPassword)
{
    // This sign-in goes straight through the client; the token it returns is compared below with
    // the one already stored for the owner.
    const LoginResponse again = run(client->login(LoginRequest{QStringLiteral("owner"), QString::fromLatin1(kPassword)}));
    EXPECT_EQ(again.username, QStringLiteral("owner"));
    EXPECT_EQ(again.display_name, QStringLiteral("林知远"));
    EXPECT_EQ(again.user_id, ownerId);
    EXPECT_NE(again.token, credentials.readUserToken(QStringLiteral("owner"))) << "each sign-in gets its own token";

    const OrvaneAPIError refused = failure(client->login(LoginRequest{QStringLiteral("owner"), QStringLiteral("wrong")}));
    EXPECT_EQ(refused.kind(), Kind::Unauthorized);
    EXPECT_EQ(refused.detail(), QStringLiteral("用户名或密码错误"));
    EXPECT_FALSE(refused.tokenAccount()) << "a sign-in carries no token";

    // Asked after the refused sign-in, this also shows that a wrong password leaves the owner's
    // stored session working.
    const UserProfile me = run(client->me());
    EXPECT_EQ(me.id, ownerId);
    EXPECT_EQ(me.username, QStringLiteral("owner"));
    // These two are ASSERTs because front() below needs a present, non-empty list; an EXPECT would
    // carry on into undefined behaviour.
    ASSERT_TRUE(me.relations);
    ASSERT_EQ(me.relations->size(), 1u);
    const UserProfile::Relation& member = me.relations->front();
    EXPECT_EQ(member.id, memberId);
    EXPECT_EQ(member.username, QStringLiteral("member"));
    EXPECT_EQ(member.display_name, QStringLiteral("周若溪"));
    EXPECT_EQ(member.role, QStringLiteral("member"));
    EXPECT_EQ(member.direction, QStringLiteral("outgoing"));

    // The same relation from the other end: the id is now the owner's and the direction flips from
    // outgoing to incoming, while the role stays "member".
    actAs(QStringLiteral("member"));
    const UserProfile theirs = run(client->me());
    EXPECT_EQ(theirs.id, memberId);
    ASSERT_TRUE(theirs.relations);
    ASSERT_EQ(theirs.relations->size(), 1u);
    EXPECT_EQ(theirs.relations->front().id, ownerId);
    EXPECT_EQ(theirs.relations->front().role, QStringLiteral("member")) << "the role the member was bound with";
    EXPECT_EQ(theirs.relations->front().direction, QStringLiteral("incoming"));
}

TEST_F(ClientPeopleTest, BoundPeopleShareTheLedgerButNotTheirTimeLogs)
{
    const std::int64_t ownersLunch = book(QStringLiteral("主人的午饭"));
    // 13:00 to 14:15 is 60 + 15 = 75 minutes, the duration expected back.
    const TimeManualResponse entered = run(client->timeManual(TimeManualRequest{
        QStringLiteral("2025-03-12"), QStringLiteral("13:00"), QStringLiteral("14:15"), QStringLiteral("只属于主人"),
        2, QStringLiteral("manual"), std::nullopt}));
    EXPECT_DOUBLE_EQ(entered.duration_min, 75);
    // Asks as whichever account is current when it is called, so one lambda serves both sides of
    // the comparison.
    const auto hasEntry = [this] {
        const std::vector<TimeEntry> day = run(client->timeList(QStringLiteral("2025-03-12"), 100, 1));
        return std::any_of(day.begin(), day.end(), [](const TimeEntry& e) { return e.activity == QStringLiteral("只属于主人"); });
    };
    // Proves the entry was stored, without which the member's failure to see it would mean
    // nothing.
    EXPECT_TRUE(hasEntry());
    // Left running on purpose: the member must find no active timer, and the owner must still find
    // this one after switching back.
    run(client->timeStart(TimeStartRequest{QStringLiteral("主人的计时"), 1, std::nullopt, QStringLiteral("app"), std::nullopt}));

    actAs(QStringLiteral("member"));
    EXPECT_TRUE(sees(ownersLunch));
    EXPECT_FALSE(hasEntry());
    EXPECT_FALSE(run(client->timeCurrent()).active) << "the owner's running timer is not the member's";
    const std::int64_t membersTea = book(QStringLiteral("成员的奶茶"));

    actAs(QStringLiteral("owner"));
    EXPECT_TRUE(sees(membersTea));
    EXPECT_EQ(run(client->timeCurrent()).activity, QStringLiteral("主人的计时"));

    // Unbound, the member keeps a ledger of their own; the household's stays with the admin.
    EXPECT_TRUE(run(client->removeRelation(memberId)).ok);
    // The list must be present and empty; an absent one would not compare equal.
    EXPECT_EQ(run(client->me()).relations, std::vector<UserProfile::Relation>{});
    EXPECT_TRUE(sees(membersTea));
    actAs(QStringLiteral("member"));
    EXPECT_FALSE(sees(ownersLunch));
    // The member booked this one personally, but it went into the shared ledger and so is lost
    // from view with the binding.
    EXPECT_FALSE(sees(membersTea));
    const std::int64_t alone = book(QStringLiteral("自己的账"));

    actAs(QStringLiteral("owner"));
    EXPECT_FALSE(sees(alone));
    // The request gives the other person's username first and then the role; removal above went by
    // id instead.
    const AnyDict bound = run(client->addRelation(AddRelationRequest{QStringLiteral("member"), QStringLiteral("member")}));
    EXPECT_EQ(bound.at(QStringLiteral("ok")), AnyCodableValue(true));
    EXPECT_EQ(binding(run(client->me())), QStringLiteral("outgoing member"));
    actAs(QStringLiteral("member"));
    // Binding again brings back the household's earlier bookings, not just new ones.
    EXPECT_TRUE(sees(ownersLunch));
    EXPECT_EQ(failure(client->addRelation(AddRelationRequest{QStringLiteral("owner"), QStringLiteral("member")})).kind(),
              Kind::Forbidden) << "a member binds nobody";
}

TEST_F(ClientPeopleTest, TransferringTheAdminRoleMovesTheRightToChangeTheLedgerDatabase)
{
    // The same request is refused and later accepted, so only the caller's role can make the
    // difference.
    const TursoConfigRequest connection{QStringLiteral("libsql://ledger.example"), QStringLiteral("secret-token")};
    actAs(QStringLiteral("member"));
    EXPECT_EQ(failure(client->financeSetTursoConfig(connection)).kind(), Kind::Forbidden);
    // The owner gets NotFound for this same request below; a member gets Forbidden, so the right
    // to transfer is judged before the target.
    EXPECT_EQ(failure(client->transferOwner(TransferOwnerRequest{ownerId})).kind(), Kind::Forbidden);

    actAs(QStringLiteral("owner"));
    // Booked before the transfer so that the ledger can be followed through the change of admin
    // and the later split.
    const std::int64_t shared = book(QStringLiteral("转让前的账"));
    EXPECT_EQ(failure(client->transferOwner(TransferOwnerRequest{ownerId})).kind(), Kind::NotFound) << "not a member";
    const AnyDict moved = run(client->transferOwner(TransferOwnerRequest{memberId}));
    EXPECT_EQ(moved.at(QStringLiteral("ok")), AnyCodableValue(true));
    EXPECT_EQ(binding(run(client->me())), QStringLiteral("incoming member")) << "the former admin is now the member";
    // The owner loses the right at once, in the same session and without signing in again.
    EXPECT_EQ(failure(client->financeSetTursoConfig(connection)).kind(), Kind::Forbidden);

    actAs(QStringLiteral("member"));
    EXPECT_EQ(binding(run(client->me())), QStringLiteral("outgoing member"));
    const TursoConfigResponse saved = run(client->financeSetTursoConfig(connection));
    EXPECT_TRUE(saved.ok);
    EXPECT_TRUE(sees(shared));

    // The new admin lets the former one go: from then on their ledgers are apart.
    EXPECT_TRUE(run(client->removeRelation(ownerId)).ok);
    EXPECT_TRUE(sees(shared)) << "the household's ledger stays with its admin";
    const std::int64_t adminsOwn = book(QStringLiteral("新管理员的账"));
    actAs(QStringLiteral("owner"));
    EXPECT_EQ(run(client->me()).relations, std::vector<UserProfile::Relation>{});
    EXPECT_FALSE(sees(adminsOwn));
    // The former admin booked this entry, yet loses sight of it: the ledger follows the admin
    // role, not the person who made the booking.
    EXPECT_FALSE(sees(shared));
}

} // namespace
} // namespace kovalt::standin::test
