// SPDX-License-Identifier: MIT
// The budget store's loads and saves, and the reconcile store's runs, rows and rules.
#include "core/finance/BudgetStore.h"
#include "core/finance/ReconcileStore.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"

#include <atomic>
#include <cmath>
#include <memory>

namespace kovalt::test {
namespace {

// Runs the budget and reconcile stores against a scripted server, then checks what they hold, what
// they answer and what they sent. A test sets a reply with server.on, awaits a store task, and
// compares the store's state with the recorded requests. Where timing matters, a Gate holds one
// reply back: the task is started, the test waits until the request has arrived, a second action
// overtakes it, and then the gate opens and the first task is awaited. A reply with neither value
// nor error means that the answer no longer concerns the caller.
class BudgetStoreTest : public StoreTest {
protected:
    BudgetStore store{context()};
};

// With false, a load is skipped only if its month is the one held and its budgets are not empty;
// true asks regardless. The request count therefore goes 1, 1, 2, 3 over the four loads.
TEST_F(BudgetStoreTest, AMonthHeldWithBudgetsIsNotAskedAgain)
{
    server.on("GET", "/finance/budgets", {FakeReply::json(R"({"餐饮":300,"交通":0})"), FakeReply::json("{}")});
    await(store.load(QStringLiteral("2026-03"), false));
    // A budget of 0 stays as an entry: it is a budget that was set, not a missing one.
    EXPECT_EQ(store.budgets(), (std::map<QString, double>{{QStringLiteral("餐饮"), 300}, {QStringLiteral("交通"), 0}}));
    EXPECT_EQ(store.loadedMonth(), QStringLiteral("2026-03"));
    EXPECT_EQ(requestsTo("GET", "/finance/budgets")[0].query, "month=2026-03");

    await(store.load(QStringLiteral("2026-03"), false));
    EXPECT_EQ(requestsTo("GET", "/finance/budgets").size(), 1u);
    await(store.load(QStringLiteral("2026-03"), true));
    EXPECT_EQ(requestsTo("GET", "/finance/budgets").size(), 2u);
    EXPECT_TRUE(store.budgets().empty()); // an empty month
    await(store.load(QStringLiteral("2026-03"), false));
    EXPECT_EQ(requestsTo("GET", "/finance/budgets").size(), 3u); // an empty month is never taken as loaded
}

// The month and its budgets change together and only on success. If a failed load moved the month
// alone, March's figures would appear under April.
TEST_F(BudgetStoreTest, AFailedLoadOrSaveKeepsTheMonth)
{
    server.on("GET", "/finance/budgets", FakeReply::json(R"({"餐饮":300})"));
    await(store.load(QStringLiteral("2026-03"), false));
    const auto loadedAt = store.state().lastRefreshedAt;
    server.on("GET", "/finance/budgets", status(500));
    // Cleared so that the count below covers just the waits between this load's retries, not those
    // of earlier calls.
    pauses.clear();
    await(store.load(QStringLiteral("2026-04"), false));
    EXPECT_EQ(pauses.size(), 3u);
    EXPECT_EQ(requestsTo("GET", "/finance/budgets").size(), 4u);
    EXPECT_EQ(store.loadedMonth(), QStringLiteral("2026-03"));
    EXPECT_EQ(store.state().lastRefreshedAt, loadedAt);
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_FALSE(store.state().isLoading);

    server.on("PUT", "/finance/budgets", status(500));
    const StoreReply<std::map<QString, double>> failed =
        await(store.save(QStringLiteral("2026-03"), {{QStringLiteral("餐饮"), 1}}));
    EXPECT_FALSE(failed.value);
    EXPECT_EQ(failed.error, QStringLiteral("服务端错误（500）— 稍后重试"));
    // The refused 1 never reaches the store, which still shows the 300 it loaded.
    EXPECT_EQ(store.budgets().at(QStringLiteral("餐饮")), 300);
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(requestsTo("PUT", "/finance/budgets").size(), 1u); // a save is sent once
}

// The load for 2026-03 starts first but is answered last, after a save for 2026-05 has finished.
// Its 300 must be discarded, or the user would see the saved 450 replaced by an older answer for
// another month.
TEST_F(BudgetStoreTest, ASlowLoadNeverUndoesASave)
{
    Gate gate;
    server.on("GET", "/finance/budgets", gate.hold(FakeReply::json(R"({"餐饮":300})")));
    server.on("PUT", "/finance/budgets", FakeReply::json(R"({"ok":true})"));
    auto load = store.load(QStringLiteral("2026-03"), false);
    // Without this wait the save could reach the server before the load does, and the test would
    // no longer show an overtaken load.
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/finance/budgets"); }));
    const StoreReply<std::map<QString, double>> saved =
        await(store.save(QStringLiteral("2026-05"), {{QStringLiteral("餐饮"), 450}}));
    EXPECT_EQ(saved.value, (std::map<QString, double>{{QStringLiteral("餐饮"), 450}}));
    EXPECT_FALSE(saved.error);
    // Both sides are parsed first, so key order and spacing in the body do not matter. The
    // server's reply holds only ok, so the 450 the store shows is what was sent here.
    EXPECT_EQ(nlohmann::json::parse(requestsTo("PUT", "/finance/budgets")[0].body.toStdString()),
              nlohmann::json::parse(R"({"month":"2026-05","budgets":{"餐饮":450}})"));
    gate.open();
    await(std::move(load));
    EXPECT_EQ(store.loadedMonth(), QStringLiteral("2026-05"));
    EXPECT_EQ(store.budgets().at(QStringLiteral("餐饮")), 450);
    // An overtaken load must still leave the loading flag off, or the view would wait for an
    // answer that is to be ignored.
    EXPECT_FALSE(store.state().isLoading);
}

// One way in which the answer for 2026-04 can come too late, and what was asked for in the
// meantime.
struct LateBudgetCase {
    const char* name;
    FakeReply lateReply;   //!< the answer for 2026-04, which arrives last
    std::optional<QString> secondMonth; //!< asked for while 2026-04 is still out; none: no month is wanted
};

// The month field asks for every month typed: only the last one asked may land.
TEST_F(BudgetStoreTest, AnAnswerForAMonthAskedOverChangesNothing)
{
    // No other reply here contains 购物, so finding it in the store would prove that the late answer
    // landed; a late refusal would show up as an error message instead. In the third row 2026-03
    // is already held, so asking for it needs no request, yet it must still cancel the interest in
    // 2026-04.
    const std::vector<LateBudgetCase> cases{
        {"late success for another month", FakeReply::json(R"({"购物":999})"), QStringLiteral("2026-05")},
        {"late refusal for another month", FakeReply::json(R"({"detail":"坏月份"})", 422), QStringLiteral("2026-05")},
        {"late success after the month held was asked again", FakeReply::json(R"({"购物":999})"),
         QStringLiteral("2026-03")},
        {"late success once no month is wanted", FakeReply::json(R"({"购物":999})"), std::nullopt},
        {"late failure once no month is wanted", FakeReply::json(R"({"detail":"坏月份"})", 422), std::nullopt},
    };
    for (const LateBudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so that no month or message is carried over from the one
        // before.
        BudgetStore budgets{context()};
        server.on("GET", "/finance/budgets", FakeReply::json(R"({"餐饮":300})"));
        await(budgets.load(QStringLiteral("2026-03"), false));
        auto gate = std::make_shared<Gate>();
        const FakeServer::Handler held = gate->hold(c.lateReply);
        // Both months use the same path, so the handler tells them apart by the query. If it held
        // back the second month too, the await on that load would never end, because the gate
        // opens only afterwards.
        server.on("GET", "/finance/budgets", [held](const ReceivedRequest& r) {
            return r.query == "month=2026-04" ? held(r) : FakeReply::json(R"({"餐饮":500})");
        });
        // Requests from earlier cases are still recorded, so the wait below looks for one more
        // than before rather than for any request at all.
        const std::size_t before = requestsTo("GET", "/finance/budgets").size();
        auto late = budgets.load(QStringLiteral("2026-04"), false);
        ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/finance/budgets").size() == before + 1; }));
        if (c.secondMonth) {
            await(budgets.load(*c.secondMonth, false));
        } else {
            // Dropping the loads ends the loading state at once, while the 2026-04 request is
            // still unanswered.
            budgets.dropLoads();
            EXPECT_FALSE(budgets.state().isLoading);
        }
        gate->open();
        await(std::move(late));
        // Without a second month, the store keeps 2026-03 from the opening load.
        EXPECT_EQ(budgets.loadedMonth(), c.secondMonth.value_or(QStringLiteral("2026-03")));
        EXPECT_EQ(budgets.budgets().count(QStringLiteral("购物")), 0u);
        EXPECT_FALSE(budgets.state().errorMessage);
        EXPECT_FALSE(budgets.state().isLoading);
    }
}

// The reset clears the month as well as the budgets: had the month stayed, the store would name a
// month for the new user that was never loaded for them. The 401 on the later save is reported in
// three places: the handler, the reply and the store's message.
TEST_F(BudgetStoreTest, ARejectedTokenSignsOutAndAChangeOfUserEmptiesTheStore)
{
    int failures = 0;
    store.setOnAuthFailure([&](const AuthFailure&) { ++failures; });
    server.on("GET", "/finance/budgets", FakeReply::json(R"({"餐饮":300})"));
    await(store.load(QStringLiteral("2026-03"), false));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    EXPECT_TRUE(store.budgets().empty());
    EXPECT_TRUE(store.loadedMonth().isEmpty());

    server.on("PUT", "/finance/budgets", status(401));
    const StoreReply<std::map<QString, double>> refused = await(store.save(QStringLiteral("2026-03"), {}));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(refused.error, QStringLiteral("Bearer token 失效，请重新输入"));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("Bearer token 失效，请重新输入"));
}

// A save the backend takes after the user changed is neither shown nor answered as saved: the
// sheet that sent it must not close as if the new user's budgets were stored.
TEST_F(BudgetStoreTest, ASaveAnsweredAfterAChangeOfUserAnswersNothing)
{
    Gate gate;
    server.on("PUT", "/finance/budgets", gate.hold(FakeReply::json(R"({"ok":true})")));
    auto saving = store.save(QStringLiteral("2026-03"), {{QStringLiteral("餐饮"), 450}});
    // The user must change after the server has the request; the case under test is a save that
    // was already under way.
    ASSERT_TRUE(waitUntil([&] { return received("PUT", "/finance/budgets"); }));
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    const StoreReply<std::map<QString, double>> reply = await(std::move(saving));
    // Both parts are empty, which differs from an ordinary failure, where the error holds a
    // message to show.
    EXPECT_FALSE(reply.value);
    EXPECT_FALSE(reply.error);
    EXPECT_TRUE(store.budgets().empty());
    EXPECT_TRUE(store.loadedMonth().isEmpty());
}

// ---- reconcile ---------------------------------------------------------------------------------

const QByteArray kMatch = R"({"total_csv_rows":3,"matched_count":1,"unmatched_count":1,"auto_ignored_count":1,)"
                          R"("fuzzy_count":0,"llm_calls":0,"matched":[],"unmatched":[],"auto_ignored":[],)"
                          R"("fuzzy_suggestions":[]})";

// Gives the reconcile tests a store whose authentication failures are counted, and short helpers
// for the row states they expect.
class ReconcileStoreTest : public StoreTest {
protected:
    // Members are built before this body runs, so the store already exists when the handler is
    // attached. The handler keeps this pointer and counts into the fixture.
    ReconcileStoreTest()
    {
        store.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
    }
    // Names the exact outcome, so a comparison checks how a row was settled and not merely that it
    // was.
    RowActionState resolved(RowActionState::Resolution r) { return {RowActionState::Resolved{r}}; }
    RowActionState failed(QString m) { return {RowActionState::Failed{std::move(m)}}; }

    ReconcileStore store{context()};
    int authFailures = 0;
};

// An empty file is refused before any request. A failed upload keeps the previous counts and row
// states; only a successful one replaces the counts and clears the row states, since those belong
// to the old rows.
TEST_F(ReconcileStoreTest, UploadsKeepTheLastGoodResult)
{
    await(store.uploadAndMatch(QByteArray(), QStringLiteral("a.csv"), QStringLiteral("Arvel")));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("文件为空，请重新选择"));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(store.isMatching());
    EXPECT_EQ(store.counts(), ReconcileStore::Counts{});

    server.on("POST", "/finance/reconcile/match", FakeReply::json(kMatch));
    server.on("POST", "/finance/reconcile/ignore", status(500));
    await(store.uploadAndMatch("date,amount\n", QStringLiteral("bank.csv"), QStringLiteral("Arvel")));
    // The numbers come from the count fields in kMatch, whose lists are all empty; counting list
    // entries would give zeros.
    EXPECT_EQ(store.counts(), (ReconcileStore::Counts{1, 1, 1, 0}));
    EXPECT_EQ(store.lastUploadedFileName(), QStringLiteral("bank.csv"));
    EXPECT_FALSE(store.state().errorMessage);
    // The 500 leaves a failed state on r1. Without it, the later checks that row states survive a
    // failed upload and vanish after a good one would have nothing to look at.
    await(store.ignore(ReconcileIgnoreItem{QStringLiteral("r1"), {}, 5, QStringLiteral("AUD"), {}}, QStringLiteral("对账时手动忽略")));

    server.on("POST", "/finance/reconcile/match", status(422, "bad file"));
    await(store.uploadAndMatch("x", QStringLiteral("bank.csv"), QStringLiteral("Arvel")));
    // For this 422 the server's own text is shown, whereas a 500 gets a fixed message.
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("bad file"));
    EXPECT_EQ(store.counts(), (ReconcileStore::Counts{1, 1, 1, 0}));
    EXPECT_EQ(store.rowActions().size(), 1u); // the failed row kept its state

    server.on("POST", "/finance/reconcile/match", FakeReply::json(kMatch));
    await(store.uploadAndMatch("x", QStringLiteral("bank.csv"), QStringLiteral("Arvel")));
    EXPECT_TRUE(store.rowActions().empty());
}

// Each bank reference follows one path: b1 is booked, b2 is refused locally and then tried again,
// b3 fails, b4 is unignored and reset, b5 meets a rejected token. A row that is working or settled
// sends nothing more; a failed one may be tried again.
TEST_F(ReconcileStoreTest, RowActionsSettleOnceAndMapTheirErrors)
{
    Gate gate;
    server.on("POST", "/finance/reconcile/create-from-bank", gate.hold(FakeReply::json(R"({"ok":true,"id":1,"bank_ref":"b1"})")));
    server.on("POST", "/finance/reconcile/fix-amount", status(409, "already"));
    server.on("POST", "/finance/reconcile/ignore", status(409, "已忽略"));
    server.on("POST", "/finance/reconcile/unignore", FakeReply::json(R"({"ok":true})"));

    ReconcileCreateFromBankRequest book;
    book.bank_ref = QStringLiteral("b1");
    auto first = store.createFromBank(book);
    // Checked without awaiting: the row is already marked as working when the call returns, which
    // is what lets the second call see it.
    EXPECT_EQ(store.actionState(QStringLiteral("b1")), RowActionState{RowActionState::Working{}});
    const StoreReply<RowActionState> whileWorking = await(store.createFromBank(book)); // nothing
    EXPECT_FALSE(whileWorking.value);
    EXPECT_FALSE(whileWorking.error);
    store.resetRow(QStringLiteral("b1"));  // while working: stays working
    EXPECT_EQ(store.actionState(QStringLiteral("b1")), RowActionState{RowActionState::Working{}});
    gate.open();
    const StoreReply<RowActionState> booked = await(std::move(first));
    EXPECT_EQ(booked.value, resolved(RowActionState::Resolution::supplemented));
    EXPECT_FALSE(booked.error);
    // The second call sent nothing. Another request here could book the same bank row twice.
    EXPECT_EQ(requestsTo("POST", "/finance/reconcile/create-from-bank").size(), 1u);
    EXPECT_EQ(store.actionState(QStringLiteral("b1")), resolved(RowActionState::Resolution::supplemented));
    EXPECT_TRUE(store.isRowResolved(QStringLiteral("b1")));

    const StoreReply<RowActionState> zero = await(store.fixAmount(3, QStringLiteral("b2"), 0));
    EXPECT_FALSE(zero.value);
    EXPECT_EQ(zero.error, QStringLiteral("金额必须大于 0"));
    EXPECT_EQ(store.actionState(QStringLiteral("b2")), failed(QStringLiteral("金额必须大于 0")));
    // NaN compares false with everything, so a test for amount <= 0 would let it through; the
    // amount has to be shown to be above 0.
    await(store.fixAmount(3, QStringLiteral("b2"), std::nan("")));
    EXPECT_FALSE(received("POST", "/finance/reconcile/fix-amount"));
    const StoreReply<RowActionState> fixed = await(store.fixAmount(3, QStringLiteral("b2"), 12.5)); // again
    // Here a 409 counts as success: the row was reconciled already, so it is settled. For ignore,
    // further down, the same status is a failure that shows the server's text.
    EXPECT_EQ(fixed.value, resolved(RowActionState::Resolution::alreadyReconciled));
    EXPECT_EQ(store.actionState(QStringLiteral("b2")), resolved(RowActionState::Resolution::alreadyReconciled));

    const StoreReply<RowActionState> ignored =
        await(store.ignore(ReconcileIgnoreItem{QStringLiteral("b3"), {}, 5, QStringLiteral("AUD"), {}}, QStringLiteral("r")));
    EXPECT_FALSE(ignored.value);
    EXPECT_EQ(ignored.error, QStringLiteral("已忽略"));
    EXPECT_EQ(store.actionState(QStringLiteral("b3")), failed(QStringLiteral("已忽略")));

    const StoreReply<RowActionState> unignored = await(store.unignore(QStringLiteral("b4")));
    EXPECT_EQ(unignored.value, RowActionState{RowActionState::Unignored{}});
    // Only the bank reference is known to the caller, so the other fields are sent with neutral
    // values: an empty date and description, 0 and AUD.
    EXPECT_EQ(nlohmann::json::parse(requestsTo("POST", "/finance/reconcile/unignore")[0].body.toStdString()),
              nlohmann::json::parse(R"({"items":[{"bank_ref":"b4","date":"","amount":0,"currency":"AUD","description":""}],"reason":""})"));
    EXPECT_TRUE(store.isRowResolved(QStringLiteral("b4")));
    const StoreReply<RowActionState> again = await(store.unignore(QStringLiteral("b4")));
    EXPECT_EQ(again.value, RowActionState{RowActionState::Unignored{}}); // settled already: its state
    EXPECT_EQ(requestsTo("POST", "/finance/reconcile/unignore").size(), 1u);
    // A settled row can be reset to its initial state, unlike b1 above, which stayed as it was
    // while its request was out.
    store.resetRow(QStringLiteral("b4"));
    EXPECT_EQ(store.actionState(QStringLiteral("b4")), RowActionState{});

    server.on("POST", "/finance/reconcile/ignore", status(401));
    // Remembered so that the check at the end can show that a row's failure stays on the row and
    // in the reply, and leaves the store's message as it was.
    const QString before = store.state().errorMessage.value_or(QStringLiteral("none"));
    const StoreReply<RowActionState> rejected =
        await(store.ignore(ReconcileIgnoreItem{QStringLiteral("b5"), {}, 5, QStringLiteral("AUD"), {}}, QStringLiteral("r")));
    EXPECT_EQ(rejected.error, QStringLiteral("Bearer token 失效，请重新输入"));
    EXPECT_EQ(store.actionState(QStringLiteral("b5")), failed(QStringLiteral("Bearer token 失效，请重新输入")));
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(store.state().errorMessage.value_or(QStringLiteral("none")), before);
}

// A row action answered after the user changed, or after a new run replaced the rows, answers
// nothing: the sheet that sent it must not close as if the row were settled, nor show a message.
TEST_F(ReconcileStoreTest, ARowActionAnsweredForAnotherUserOrRunAnswersNothing)
{
    // Each event is paired with an accepted and a refused action. The 401 goes with the change of
    // user because a token rejected for the old user must not sign out the new one, hence the
    // expected count of 0 failures.
    const struct {
        const char* name;
        FakeReply answer;
        bool switchUser; //!< else the result is cleared
    } cases[] = {
        {"taken after a change of user", FakeReply::json(R"({"ok":true})"), true},
        {"refused after a change of user", status(401), true},
        {"taken after the result was cleared", FakeReply::json(R"({"ok":true})"), false},
        {"refused after the result was cleared", status(500), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and is shared by the cases, while the store is new
        // for each.
        authFailures = 0;
        ReconcileStore rows{context()};
        rows.setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
        Gate gate;
        server.on("POST", "/finance/reconcile/ignore", gate.hold(c.answer));
        // The path is the same in each case. With old requests still recorded, the wait below
        // would succeed at once, and the user could change before this request had arrived.
        server.clearRequests();
        auto ignoring =
            rows.ignore(ReconcileIgnoreItem{QStringLiteral("b1"), {}, 5, QStringLiteral("AUD"), {}}, QStringLiteral("r"));
        ASSERT_TRUE(waitUntil([&] { return received("POST", "/finance/reconcile/ignore"); }));
        if (c.switchUser)
            rows.resetForUser(UserScope{QStringLiteral("bob"), 1});
        else
            rows.clearResult();
        gate.open();
        const StoreReply<RowActionState> reply = await(std::move(ignoring));
        EXPECT_FALSE(reply.value);
        EXPECT_FALSE(reply.error);
        // The row must not stay marked as working, or it would take no further action.
        EXPECT_EQ(rows.actionState(QStringLiteral("b1")), RowActionState{});
        EXPECT_FALSE(rows.state().errorMessage);
        EXPECT_EQ(authFailures, 0);
    }
}

// A delete of rule 2 is held back while rule 3 is added, and then fails. Undoing it must bring
// back rule 2 alone and leave the added rule in place.
TEST_F(ReconcileStoreTest, RulesAddTrimmedAndADeleteRollsBackOnlyItsRule)
{
    std::atomic<int> lists{0};
    // The first call lists rules 1 and 2; later calls list rule 3 as well, as the server would
    // after the add.
    server.on("GET", "/finance/reconcile/rules", [&](const ReceivedRequest&) {
        return ++lists == 1 ? FakeReply::json(R"({"items":[{"id":1,"pattern":"a","match_type":"prefix"},
                                                         {"id":2,"pattern":"b","match_type":"prefix"}]})")
                            : FakeReply::json(R"({"items":[{"id":1,"pattern":"a","match_type":"prefix"},
                                                         {"id":2,"pattern":"b","match_type":"prefix"},
                                                         {"id":3,"pattern":"c","match_type":"substring"}]})");
    });
    server.on("POST", "/finance/reconcile/rules", FakeReply::json(R"({"ok":true})"));
    await(store.refreshRules());
    ASSERT_EQ(store.rules().size(), 2u);

    // Space, ideographic space and tab are all trimmed, so nothing is left of this pattern and it
    // is refused without a request.
    const StoreReply<GenericOK> blank = await(store.addRule(QStringLiteral(" \u3000\t "), QStringLiteral("prefix"), QString()));
    EXPECT_EQ(blank.error, QStringLiteral("规则关键词不能为空"));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("规则关键词不能为空"));
    EXPECT_FALSE(received("POST", "/finance/reconcile/rules"));

    Gate gate;
    server.on("DELETE", "/finance/reconcile/rules/2", gate.hold(status(500)));
    auto removal = store.deleteRule(2);
    EXPECT_TRUE(store.isMutatingRule());
    // The rule leaves the list at once, before the server has answered; that is why a failure
    // needs a rollback.
    EXPECT_EQ(store.rules().size(), 1u);
    const StoreReply<GenericOK> added = await(store.addRule(QStringLiteral("\u3000c\n "), QStringLiteral("substring"), QString()));
    EXPECT_TRUE(added.value);
    EXPECT_FALSE(added.error);
    // Trimming removes the ideographic space in front and the space at the end, then stops at the
    // line feed, so the pattern sent is "c\n".
    EXPECT_EQ(nlohmann::json::parse(requestsTo("POST", "/finance/reconcile/rules")[0].body.toStdString()),
              nlohmann::json::parse(R"({"pattern":"c\n","match_type":"substring","reason":""})"));
    // The add has ended by now. A plain flag switched off by whichever change finishes first would
    // already be false here.
    EXPECT_TRUE(store.isMutatingRule()); // the delete is still under way
    // The add's reload lists rule 2 again: its delete has not gone through yet.
    gate.open();
    const StoreReply<GenericOK> removed = await(std::move(removal));
    EXPECT_FALSE(removed.value);
    EXPECT_EQ(removed.error, QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_FALSE(store.isMutatingRule());
    // The full list of ids is compared, which catches two faulty rollbacks: restoring the list
    // from before the delete would lose rule 3, and inserting rule 2 blindly after the reload
    // would list it twice.
    std::vector<std::int64_t> ids;
    for (const ReconcileRule& r : store.rules())
        ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3})); // the added rule survives the rollback
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
}

// The run and the rules are both loaded first; otherwise the checks for emptiness would pass on a
// store that never held anything.
TEST_F(ReconcileStoreTest, AChangeOfUserForgetsTheRunAndTheRules)
{
    server.on("POST", "/finance/reconcile/match", FakeReply::json(kMatch));
    server.on("GET", "/finance/reconcile/rules", FakeReply::json(R"({"items":[{"id":1,"pattern":"a","match_type":"prefix"}]})"));
    await(store.uploadAndMatch("x", QStringLiteral("bank.csv"), QStringLiteral("Arvel")));
    await(store.refreshRules());
    store.resetForUser(UserScope{QStringLiteral("bob"), 1});
    EXPECT_FALSE(store.matchResult());
    EXPECT_TRUE(store.rules().empty());
}

} // namespace
} // namespace kovalt::test
