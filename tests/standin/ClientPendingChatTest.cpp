// SPDX-License-Identifier: MIT
// Pending items made by a chat turn or by createPending, listed, edited, committed and rejected
// through the client; and the chat sessions and messages the client mirrors to the server.
#include "tests/standin/EventStream.h"
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

// Helpers for items that wait for the user's decision and for mirrored chats. A card comes from a
// direct request to the chat endpoint, while the rest goes through the client, so the tests also
// show that both sides see the same item.
class ClientPendingChatTest : public StandinClientFixture {
protected:
    //! Runs one chat turn with the current account's token and gives its card's pending id.
    QString cardOfTurn(const std::string& message, const std::string& session)
    {
        // Read anew on each call, so that after a change of account the turn runs as the new user.
        const std::string token = credentials.readUserToken(*credentials.currentUsername()).toStdString();
        const Reply r = post("/agent/chat", {{"chat_session_id", session}, {"message", message}}, token);
        EXPECT_EQ(r.status, 200) << r.text;
        // The reply is a stream of events, and the first card in it decides the result. A card
        // without an id gives an empty string, which the caller has to check.
        for (const StreamEvent& e : readEventStream(r.text).events)
            if (e.name == "pending_card")
                return QString::fromStdString(e.data.value("pending_id", ""));
        // Marks the test as failed but does not stop it, so the caller gets an empty id and should
        // assert on it before going on.
        ADD_FAILURE() << "no card for " << message;
        return {};
    }
    // Asks only for items still open. An item therefore counts as unlisted once it is committed or
    // rejected, and also when a domain is given that is not its own.
    bool listed(const QString& id, std::optional<QString> domain = std::nullopt)
    {
        const std::vector<PendingItem> open = run(client->listPending(QStringLiteral("pending"), std::move(domain)));
        return std::any_of(open.begin(), open.end(), [&](const PendingItem& p) { return p.id == id; });
    }
    // Fills the fields by position. The timestamp comes before the content among the parameters
    // but after it in the struct, so the two are swapped here.
    static ChatMessageCreate message(const QString& id, const QString& ts, const QString& content)
    {
        return {id, QStringLiteral("user"), QStringLiteral("user_message"), content, ts};
    }
};

// Takes a card from a chat turn to a booked transaction. The payload is edited on the way, and the
// ledger must show the edited values and not those the turn proposed.
TEST_F(ClientPendingChatTest, ACardOfAChatTurnIsListedEditedAndCommittedAsEdited)
{
    const QString id = cardOfTurn("午饭 25", "2B0E4A4C-6C1B-4A39-9D55-0C8D3C0F7E11");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(listed(id));
    EXPECT_TRUE(listed(id, QStringLiteral("finance")));
    // The same item under another domain, which shows that the filter is applied and not ignored.
    EXPECT_FALSE(listed(id, QStringLiteral("time")));
    PendingItem item = run(client->getPending(id));
    EXPECT_EQ(item.domain, QStringLiteral("finance"));
    EXPECT_EQ(item.status, QStringLiteral("pending"));
    EXPECT_EQ(item.source_session, QStringLiteral("2B0E4A4C-6C1B-4A39-9D55-0C8D3C0F7E11"));
    EXPECT_EQ(item.source_text, QStringLiteral("午饭 25"));
    EXPECT_EQ(item.payload.at(QStringLiteral("_kind")), AnyCodableValue(QStringLiteral("create")));

    // Starts from a copy of the whole payload and changes two entries, so the rest of the card,
    // such as its "_kind", is sent back as it was.
    AnyDict edited = item.payload;
    edited[QStringLiteral("amount")] = 31.5;
    edited[QStringLiteral("category")] = QStringLiteral("外卖");
    item = run(client->updatePending(id, edited));
    EXPECT_EQ(item.payload, edited);

    const PendingItem committed = run(client->commitPending(id));
    EXPECT_EQ(committed.status, QStringLiteral("committed"));
    ASSERT_TRUE(committed.committed_at);
    ASSERT_TRUE(committed.committed_ref);
    ASSERT_TRUE(committed.committed_ref->startsWith(QStringLiteral("transactions/")));
    // The reference is the table name and the row id. "transactions/" has 13 characters, so
    // "transactions/57" gives 57. The prefix is asserted first because the cut relies on it.
    const std::int64_t txId = committed.committed_ref->mid(13).toLongLong();
    const std::vector<Transaction> ledger = run(client->financeTransactions(QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12")));
    const auto tx = std::find_if(ledger.begin(), ledger.end(), [&](const Transaction& t) { return t.id == txId; });
    ASSERT_NE(tx, ledger.end());
    EXPECT_DOUBLE_EQ(tx->amount, 31.5) << "the edited payload is what is booked";
    EXPECT_EQ(tx->category, QStringLiteral("外卖"));
    EXPECT_FALSE(listed(id));
    // Compares the whole item, including the commit time and the reference, so a repeated commit
    // neither books a second transaction nor alters the first result.
    EXPECT_EQ(run(client->commitPending(id)), committed) << "a second commit changes nothing";
    // Unlike a second commit, rejecting or editing a committed item is a conflict, as the ledger
    // already holds its result.
    EXPECT_EQ(failure(client->rejectPending(id)).statusCode(), 409);
    EXPECT_EQ(failure(client->updatePending(id, edited)).statusCode(), 409);

    actAs(QStringLiteral("member"));
    EXPECT_EQ(failure(client->getPending(id)).kind(), Kind::NotFound) << "pending items are per person";
}

// An account named in the payload must match an account's full name. If it does not, the commit is
// refused, the item stays open and nothing is booked, rather than being booked on no account.
TEST_F(ClientPendingChatTest, AFinanceItemIsBookedOnTheAccountItNamesOrNotAtAll)
{
    const std::vector<Account> accounts = run(client->financeAccounts(false));
    ASSERT_GE(accounts.size(), 2u);
    // The second account is used so that a server that simply took the first one would not pass.
    const Account& second = accounts[1];
    // Differs between calls only in the account name, so that name alone decides whether the
    // commit succeeds.
    const auto propose = [this](const QString& account) {
        return run(client->createPending(PendingCreate{
            QStringLiteral("finance"),
            AnyDict{{QStringLiteral("amount"), 12.0}, {QStringLiteral("description"), QStringLiteral("午饭")},
                    {QStringLiteral("account"), account}},
            std::nullopt, QStringLiteral("午饭 12")}));
    };
    const PendingItem named = propose(second.name);
    const PendingItem booked = run(client->commitPending(named.id));
    ASSERT_TRUE(booked.committed_ref);
    const std::int64_t txId = booked.committed_ref->mid(13).toLongLong();
    const std::vector<Transaction> ledger = run(client->financeTransactions(std::nullopt, std::nullopt));
    const auto tx = std::find_if(ledger.begin(), ledger.end(), [&](const Transaction& t) { return t.id == txId; });
    ASSERT_NE(tx, ledger.end());
    EXPECT_EQ(tx->account_id, second.id);

    // The refused commits are posted directly, which needs the token, so that the raw status and
    // detail of the reply can be checked.
    const std::string token = credentials.readUserToken(QStringLiteral("owner")).toStdString();
    const struct {
        const char* name;
        const char* account;
    } refusals[] = {{"unknown name", "Westpac"}, {"part of a name", "CommBank"}};
    // "CommBank" is only the beginning of the account name "CommBank 日常账户", so the second case
    // shows that a partial match is not enough.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        const PendingItem item = propose(QString::fromUtf8(c.account));
        const Reply refused = post("/pending/" + item.id.toStdString() + "/commit", Json::object(), token);
        EXPECT_EQ(refused.status, 422);
        // The message has to repeat the name that was not found, so the user can see what to
        // correct.
        EXPECT_NE(refused.detail().find(c.account), std::string::npos) << refused.detail();
        EXPECT_EQ(run(client->getPending(item.id)).status, QStringLiteral("pending"));
    }
    // The ledger was read after the first item was booked, so an equal size means that neither
    // refusal left a transaction behind.
    EXPECT_EQ(run(client->financeTransactions(std::nullopt, std::nullopt)).size(), ledger.size()) << "nothing more booked";
}

// With no account in the payload, the currency selects one, but only if the household has that
// account open. Otherwise the item is still booked, just without an account.
TEST_F(ClientPendingChatTest, AFinanceItemWithoutAnAccountGoesToTheCurrencysDefaultWhenTheHouseholdHasItOpen)
{
    const std::vector<Account> accounts = run(client->financeAccounts(false));
    const auto commBank = std::find_if(accounts.begin(), accounts.end(),
                                       [](const Account& a) { return a.name == QStringLiteral("CommBank 日常账户"); });
    ASSERT_NE(commBank, accounts.end());
    // Creates and commits one item and returns the account it was booked on. An empty result means
    // the transaction has no account; if the transaction itself is missing, the failure added at
    // the end tells the two cases apart.
    const auto book = [this](std::optional<QString> currency) -> std::optional<std::int64_t> {
        AnyDict payload{{QStringLiteral("amount"), 8.0}, {QStringLiteral("description"), QStringLiteral("咖啡")}};
        if (currency)
            payload.emplace(QStringLiteral("currency"), *currency);
        const PendingItem item = run(client->createPending(PendingCreate{QStringLiteral("finance"), payload, std::nullopt,
                                                                         QStringLiteral("咖啡 8")}));
        const PendingItem booked = run(client->commitPending(item.id));
        EXPECT_TRUE(booked.committed_ref);
        // Falls back to 0 when there is no reference, so the lambda goes on to report the missing
        // transaction instead of reading an empty optional.
        const std::int64_t txId = booked.committed_ref ? booked.committed_ref->mid(13).toLongLong() : 0;
        for (const Transaction& t : run(client->financeTransactions(std::nullopt, std::nullopt)))
            if (t.id == txId)
                return t.account_id;
        ADD_FAILURE() << "transaction " << txId << " not in the ledger";
        return std::nullopt;
    };

    EXPECT_EQ(book(QStringLiteral("AUD")), commBank->id) << "→ CommBank: the household's CommBank account";
    EXPECT_EQ(book(std::nullopt), std::nullopt) << "no currency, no chip, no account";
    EXPECT_EQ(book(QStringLiteral("USD")), std::nullopt);
    EXPECT_EQ(book(QStringLiteral("CNY")), std::nullopt) << "the demo household has no 微信钱包";

    // The currency, CNY, had no account a moment ago. Creating one with the expected name is all
    // that changes before the next booking.
    const CreatedResponse wallet = run(client->financeCreateAccount(CreateAccountRequest{
        QStringLiteral("微信钱包"), QStringLiteral("wallet"), QStringLiteral("CNY"), QStringLiteral("Arvel"), QStringLiteral("💬"),
        QStringLiteral("#22C55E"), QStringLiteral("screenshot")}));
    // Both sides of the comparison below are optional, and two empty ones would be equal, so the
    // id has to be known to exist first.
    ASSERT_TRUE(wallet.id);
    EXPECT_EQ(book(QStringLiteral("CNY")), wallet.id);
    run(client->financeArchiveAccount(*wallet.id));
    EXPECT_EQ(book(QStringLiteral("CNY")), std::nullopt) << "an archived account takes nothing";
}

// Covers the two ways an item can fail to become a record: the user rejects it, which is final, or
// the commit is refused, after which the same item can be corrected and committed.
TEST_F(ClientPendingChatTest, CreatedItemsAreRejectedOrRefusedWithoutAnyRecord)
{
    const AnyDict entry{{QStringLiteral("activity"), QStringLiteral("背单词")}, {QStringLiteral("date"), QStringLiteral("2025-03-12")},
                        {QStringLiteral("start_time"), QStringLiteral("07:00")}, {QStringLiteral("end_time"), QStringLiteral("07:30")}};
    const PendingItem created = run(client->createPending(PendingCreate{QStringLiteral("time"), entry, std::nullopt,
                                                                        QStringLiteral("7点到7点半背单词")}));
    EXPECT_EQ(created.status, QStringLiteral("pending"));
    EXPECT_FALSE(created.source_session);
    EXPECT_TRUE(listed(created.id, QStringLiteral("time")));
    const PendingItem rejected = run(client->rejectPending(created.id));
    EXPECT_EQ(rejected.status, QStringLiteral("rejected"));
    EXPECT_TRUE(rejected.rejected_at);
    // A rejected item cannot be committed any more, so its status does not change back.
    EXPECT_EQ(failure(client->commitPending(created.id)).statusCode(), 409);
    // Looks for the activity on the day in question. It is called after the rejection, after the
    // refused commit and after the successful one, and only the last may find it.
    const auto logged = [this] {
        const std::vector<TimeEntry> day = run(client->timeList(QStringLiteral("2025-03-12"), 100, 1));
        return std::any_of(day.begin(), day.end(), [](const TimeEntry& e) { return e.activity == QStringLiteral("背单词"); });
    };
    EXPECT_FALSE(logged());

    // A payload the domain cannot book is refused at commit; the item stays open and nothing is written.
    AnyDict broken = entry;
    // Without a start time the entry cannot be booked. Creating the item still succeeds, because
    // the payload is judged when it is committed.
    broken.erase(QStringLiteral("start_time"));
    const PendingItem bad = run(client->createPending(PendingCreate{QStringLiteral("time"), broken, std::nullopt, std::nullopt}));
    const OrvaneAPIError refused = failure(client->commitPending(bad.id));
    EXPECT_EQ(refused.statusCode(), 422);
    EXPECT_FALSE(refused.detail().value_or(QString()).isEmpty());
    EXPECT_EQ(run(client->getPending(bad.id)).status, QStringLiteral("pending"));
    EXPECT_FALSE(logged());
    // Puts the complete entry into the item that was refused, which shows that a failed commit
    // leaves it open to editing.
    const PendingItem fixed = run(client->updatePending(bad.id, entry));
    EXPECT_EQ(run(client->commitPending(fixed.id)).status, QStringLiteral("committed"));
    EXPECT_TRUE(logged());
}

// Chat sessions and messages are sent from the client and may arrive twice or out of order. The
// test checks that ids make repeats harmless, that numbering only goes up, and that a deleted
// session takes its messages with it.
TEST_F(ClientPendingChatTest, ChatSessionsAndMessagesAreMirrored)
{
    const QString sid = QStringLiteral("9F1C2D3E-4B5A-4C6D-8E7F-0A1B2C3D4E5F");
    // The baseline for later counts, since the account already has sessions of its own.
    const std::size_t seeded = run(client->chatSessions()).size(); // the demo's own conversations
    // A new chat is polled before its first message reaches the server: no messages, not a 404,
    // and asking creates nothing.
    EXPECT_TRUE(run(client->chatMessages(sid, 400)).empty());
    EXPECT_EQ(run(client->chatSessions()).size(), seeded);
    const ChatSessionDTO session = run(client->chatCreateSession(ChatSessionCreate{sid, QStringLiteral("周末计划"),
                                                                                    QStringLiteral("sonnet")}));
    EXPECT_EQ(session.id, sid);
    EXPECT_FALSE(session.is_pinned);
    EXPECT_TRUE(session.created_at);
    EXPECT_EQ(run(client->chatCreateSession(ChatSessionCreate{sid, std::nullopt, std::nullopt})).title, QStringLiteral("周末计划"))
        << "creating a known session returns it";

    // The "\/" is a valid JSON escape for a plain slash. Parsing and writing the text again would
    // usually drop the backslash, so comparing it later shows that the content is stored as text.
    const QString content = QStringLiteral(R"({"text":"周六去 \/ 哪里？","images":[]})");
    EXPECT_EQ(run(client->chatPostMessage(sid, message(QStringLiteral("m1"), QStringLiteral("2025-03-12T01:00:00Z"), content))).seq, 1);
    EXPECT_EQ(run(client->chatPostMessage(sid, message(QStringLiteral("m2"), QStringLiteral("2025-03-12T01:00:05Z"), QStringLiteral("{}")))).seq, 2);
    // Message ids identify messages: m1 was already stored as number 1, so no third message
    // appears and the list below has two.
    EXPECT_EQ(run(client->chatPostMessage(sid, message(QStringLiteral("m1"), QStringLiteral("2025-03-12T01:00:00Z"), content))).seq, 1)
        << "the same message posted again keeps its number";
    std::vector<ChatMessageDTO> messages = run(client->chatMessages(sid, 400));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, QStringLiteral("m1"));
    EXPECT_EQ(messages[0].content, content) << "content is kept as sent";
    EXPECT_EQ(messages[1].seq, 2);
    // With a limit of 1, an older-first cut would give m1; the newest message, m2, is expected.
    messages = run(client->chatMessages(sid, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, QStringLiteral("m2")) << "a limit keeps the newest";

    ChatSessionPatch patch;
    patch.is_pinned = true;
    patch.cli_session_id = QStringLiteral("agent-abc");
    const ChatSessionDTO pinned = run(client->chatUpdateSession(sid, patch));
    EXPECT_TRUE(pinned.is_pinned);
    EXPECT_EQ(pinned.cli_session_id, QStringLiteral("agent-abc"));
    // The title was never part of either patch, so it must still be the one given at creation.
    EXPECT_EQ(run(client->chatUpdateSession(sid, ChatSessionPatch{})).title, QStringLiteral("周末计划")) << "{} changes nothing";
    // This is the timestamp of m2, the latest message. Pinning the chat does not count as
    // activity.
    EXPECT_EQ(pinned.last_active_at, QStringLiteral("2025-03-12T01:00:05Z"));

    EXPECT_TRUE(run(client->chatClearMessages(sid)).ok);
    EXPECT_TRUE(run(client->chatMessages(sid, 400)).empty());
    // Clearing removes m1 and m2, but the session still remembers that 2 was the last number, so
    // the next is 3 and not 1.
    EXPECT_EQ(run(client->chatPostMessage(sid, message(QStringLiteral("m3"), QStringLiteral("2025-03-12T02:00:00Z"), QStringLiteral("{}")))).seq, 3)
        << "numbers are not reused";

    // A message that overtakes its session's creation makes the session; the later create names it.
    const QString late = QStringLiteral("late_session-2");
    EXPECT_EQ(run(client->chatPostMessage(late, message(QStringLiteral("x1"), QStringLiteral("2025-03-12T03:00:00Z"), QStringLiteral("{}")))).seq, 1);
    // The session already exists without a title of its own, so this create fills it in, whereas
    // the one above left out the title and kept the existing one.
    EXPECT_EQ(run(client->chatCreateSession(ChatSessionCreate{late, QStringLiteral("后到的标题"), std::nullopt})).title,
              QStringLiteral("后到的标题"));
    // An id the client could not keep as a file name arrives whole (escaped) and is refused.
    const OrvaneAPIError odd = failure(
        client->chatPostMessage(QStringLiteral("会话 a/b"), message(QStringLiteral("x2"), QStringLiteral("2025-03-12T03:00:01Z"), QStringLiteral("{}"))));
    EXPECT_EQ(odd.kind(), Kind::ClientError);
    EXPECT_EQ(odd.statusCode(), 422);
    std::vector<ChatSessionDTO> sessions = run(client->chatSessions());
    // The two added sessions are the first chat and the late one; the refused message did not
    // create a third.
    ASSERT_EQ(sessions.size(), seeded + 2);
    // The late session's message is from 03:00, the other chat's newest from 02:00.
    EXPECT_EQ(sessions[0].id, late) << "most recently active first";

    EXPECT_TRUE(run(client->chatDeleteSession(sid)).ok);
    sessions = run(client->chatSessions());
    ASSERT_EQ(sessions.size(), seeded + 1);
    // Reads like a chat that was never created: an empty list. Deleting or updating it, checked
    // next, gives NotFound instead.
    EXPECT_TRUE(run(client->chatMessages(sid, 400)).empty()) << "a deleted session's messages are gone";
    EXPECT_EQ(failure(client->chatDeleteSession(sid)).kind(), Kind::NotFound);
    EXPECT_EQ(failure(client->chatUpdateSession(sid, patch)).kind(), Kind::NotFound);
    actAs(QStringLiteral("member"));
    EXPECT_TRUE(run(client->chatSessions()).empty()) << "chats are per person";
}

} // namespace
} // namespace kovalt::standin::test
