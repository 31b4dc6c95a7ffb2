// SPDX-License-Identifier: MIT
// The one shape of a store's write: how a request ends for the store that sent it, what a failure
// undoes and reports, and the row edits whose undo takes back only their own change.
#include "core/client/CancelToken.h"
#include "core/client/OrvaneAPIError.h"
#include "core/store/RowEdits.h"
#include "core/store/StoreBase.h"
#include "tests/support/Async.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace kovalt::test {
namespace {

// Drives a store's write from request to outcome, then the row edits that such a write makes and
// undoes. ProbeStore opens StoreBase's send and keepUnsaved to the tests, and each request is held
// on a timer, so a test can change the user, supersede the write or destroy the store before the
// answer comes. The returned Settled then tells what became of the write, and keepUnsaved reads it
// to decide whether an entry stays. The row edit tests need no store: they work on plain vectors.
class ProbeStore final : public StoreBase {
public:
    explicit ProbeStore(std::uint64_t generation)
        : StoreBase(StoreContext{nullptr, nullptr, UserScope{QStringLiteral("amy"), generation}}, nullptr)
    {
    }

    QCoro::Task<Settled<int>> write(QCoro::Task<int> request, Undo undo, StillCurrent wanted)
    {
        return send(std::move(request), state, std::move(undo), std::move(wanted));
    }
    void keep(UnsavedEntry entry, const Settled<int>& outcome) { keepUnsaved(std::move(entry), outcome); }

    LoadState state;

private:
    void clearForUser() override { state = LoadState{}; }
};

// A request that ends when the running timer `release` fires: with 7, or by throwing `error`.
QCoro::Task<int> heldRequest(QTimer* release, std::exception_ptr error)
{
    // Awaiting a timer that is not running would not suspend, so the caller starts it before it
    // makes the request.
    co_await release;
    if (error)
        std::rethrow_exception(error);
    co_return 7;
}

enum class Meanwhile { nothing, userChanged, storeGone, superseded };

struct SendCase {
    const char* name;
    std::exception_ptr error; // none: the request answers 7
    Meanwhile meanwhile;
    bool undone;
    std::optional<QString> message;
    int authFailures;
    // The outcome as a bool. In the table it holds just where accepted and current both do: a late
    // success for another user is accepted, yet does not apply.
    bool applies;
    // The request itself succeeded, whoever the store belongs to by then.
    bool accepted;
    // The store still belongs to the user who sent the write, and the write is still wanted.
    bool current;
};

TEST(StoreSend, AnAnswerIsAppliedUndoneOrDroppedOnce)
{
    const auto serverError = std::make_exception_ptr(OrvaneAPIError::serverError(500, std::nullopt));
    const std::vector<SendCase> cases = {
        {"an answer applies", nullptr, Meanwhile::nothing, false, std::nullopt, 0, true, true, true},
        {"a failure is undone, then shown", serverError, Meanwhile::nothing, true,
         QStringLiteral("服务端错误（500）— 稍后重试"), 0, false, false, true},
        // The sign-out gives the store another user: the caller must not touch it afterwards.
        {"a refused token is undone, then signs out", std::make_exception_ptr(OrvaneAPIError::unauthorized()),
         Meanwhile::nothing, true, std::nullopt, 1, false, false, false},
        {"a cancellation is undone and shows nothing", std::make_exception_ptr(Cancelled()), Meanwhile::nothing, true,
         std::nullopt, 0, false, false, true},
        {"a late failure for another user touches nothing", serverError, Meanwhile::userChanged, false, std::nullopt, 0,
         false, false, false},
        {"a late success for another user is not applied", nullptr, Meanwhile::userChanged, false, std::nullopt, 0,
         false, true, false},
        {"a failure of a superseded write touches nothing", serverError, Meanwhile::superseded, false, std::nullopt, 0,
         false, false, false},
        {"a store that went touches nothing", serverError, Meanwhile::storeGone, false, std::nullopt, 0, false, false,
         false},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_unique<ProbeStore>(0);
        int authFailures = 0;
        // The handler hands the store to bob while the write is still being settled, as a real
        // sign-out would. That is why the refused token ends with an outcome that is no longer
        // current.
        store->setOnAuthFailure([&](const AuthFailure&) {
            ++authFailures;
            store->resetForUser(UserScope{QStringLiteral("bob"), 1});
        });
        bool undone = false;
        bool superseded = false;
        QTimer release;
        release.setSingleShot(true);
        // An hour only keeps the timer running, so that the request suspends and the switch below
        // acts before its answer. It is not waited out: the later start(0) restarts the same
        // timer.
        release.start(std::chrono::hours(1));
        // Both callbacks refer to locals of this loop pass, so the write has to be awaited before
        // the pass ends.
        auto sending = store->write(heldRequest(&release, c.error), [&] { undone = true; }, [&] { return !superseded; });

        switch (c.meanwhile) {
        case Meanwhile::nothing:
            break;
        case Meanwhile::userChanged:
            store->resetForUser(UserScope{QStringLiteral("bob"), 1});
            break;
        case Meanwhile::storeGone:
            // Destroys the store under a suspended write; the outcome must still come back and say
            // that the store is gone.
            store.reset();
            break;
        case Meanwhile::superseded:
            superseded = true;
            break;
        }
        // Fires on the next turn of the event loop, which await runs.
        release.start(0);
        Settled<int> outcome = await(std::move(sending));

        EXPECT_EQ(undone, c.undone);
        EXPECT_EQ(authFailures, c.authFailures);
        EXPECT_EQ(bool(outcome), c.applies);
        EXPECT_EQ(outcome.accepted(), c.accepted);
        EXPECT_EQ(outcome.current(), c.current);
        EXPECT_EQ(outcome.alive(), c.meanwhile != Meanwhile::storeGone);
        // The failure is reported even where the store ignored it, as for a superseded write or a
        // store that went.
        EXPECT_EQ(bool(outcome.failure()), bool(c.error));
        // Checks accepted, not the bool: the late success for another user still carries its 7.
        if (outcome.accepted()) {
            EXPECT_EQ(*outcome, 7);
        }
        // Empty in the case that destroyed the store, where there is no state left to read.
        if (store) {
            EXPECT_EQ(store->state.errorMessage, c.message);
        }
    }
}

// ---- entries of sheets closed before the answer ---------------------------------------------------

TEST(StoreUnsavedEntries, ARefusedEntryIsKeptForItsUserUntilItsSheetTakesItBack)
{
    const auto serverError = std::make_exception_ptr(OrvaneAPIError::serverError(500, std::nullopt));
    struct Case {
        const char* name;
        std::exception_ptr error; // none: the request answers 7
        Meanwhile meanwhile;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"a refusal keeps the entry with its message", serverError, Meanwhile::nothing, true},
        {"a write the backend took keeps nothing", nullptr, Meanwhile::nothing, false},
        {"a cancellation keeps nothing", std::make_exception_ptr(Cancelled()), Meanwhile::nothing, false},
        {"a refused token signs out: the next user gets nothing",
         std::make_exception_ptr(OrvaneAPIError::unauthorized()), Meanwhile::nothing, false},
        {"a refusal for the previous user keeps nothing", serverError, Meanwhile::userChanged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeStore store(0);
        store.setOnAuthFailure([&](const AuthFailure&) { store.resetForUser(UserScope{QStringLiteral("bob"), 1}); });
        int changes = 0;
        QObject::connect(&store, &StoreBase::changed, [&] { ++changes; });
        QTimer release;
        release.setSingleShot(true);
        release.start(std::chrono::hours(1));
        // No undo and no condition of its own: here only the change of user can make the outcome
        // stale.
        auto sending = store.write(heldRequest(&release, c.error), {}, {});
        if (c.meanwhile == Meanwhile::userChanged)
            store.resetForUser(UserScope{QStringLiteral("bob"), 1});
        release.start(0);
        const Settled<int> outcome = await(std::move(sending));
        // Taken after the write has settled, so that signals from the write itself do not count as
        // signals from keep.
        const int before = changes;
        store.keep(UnsavedEntry{QStringLiteral("diet"), QStringLiteral("牛肉面"), 105}, outcome);

        // Entries are looked up by their first field, so "diet" finds this one and "fitness" finds
        // none.
        const std::vector<UnsavedEntry> kept = store.unsaved(u"diet");
        ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
        EXPECT_TRUE(store.unsaved(u"fitness").empty());
        if (!c.kept) {
            EXPECT_EQ(changes, before);
            continue;
        }
        EXPECT_EQ(changes, before + 1) << "the pages showing the store hear of it";
        EXPECT_EQ(kept[0].name, QStringLiteral("牛肉面"));
        EXPECT_EQ(kept[0].message, QStringLiteral("服务端错误（500）— 稍后重试"));
        // The draft travels as std::any; the cast must name the exact type put in, here int, or it
        // throws.
        EXPECT_EQ(std::any_cast<int>(kept[0].draft), 105);

        // Its sheet takes it back once; another user never sees it.
        const std::optional<UnsavedEntry> taken = store.takeUnsaved(kept[0].id);
        // The first take moves the entry out, so a second take with the same id finds nothing and
        // the list is empty.
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->name, QStringLiteral("牛肉面"));
        EXPECT_FALSE(store.takeUnsaved(kept[0].id));
        EXPECT_TRUE(store.unsaved(u"diet").empty());
        // The list was just emptied, so another entry goes in to give the change of user something
        // to drop.
        store.keep(UnsavedEntry{QStringLiteral("diet"), QStringLiteral("粥"), 200}, outcome);
        store.resetForUser(UserScope{QStringLiteral("bob"), 1});
        EXPECT_TRUE(store.unsaved(u"diet").empty());
    }
}

// ---- row edits ---------------------------------------------------------------------------------

struct Row {
    int id;
    QString text;
    // Compares id and text together, so a row with the same id but newer text is a different row.
    bool operator==(const Row&) const = default;
};

// Keeps order and repeated ids, so a result such as 1, 2, 1 can be checked.
std::vector<int> idsOf(const std::vector<Row>& rows)
{
    std::vector<int> ids;
    for (const Row& r : rows)
        ids.push_back(r.id);
    return ids;
}

// Each case takes rows out by id, lets something else happen to the list, then puts them back.
// With 1, 2, 3, 4, taking out 2 and losing 4 meanwhile leaves 1, 3; row 2 returns to index 1 and
// gives 1, 2, 3.
TEST(RowEdits, APutBackRestoresOnlyWhatTheRemovalTook)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int removedId;
        std::function<void(std::vector<Row>&)> meanwhile;
        // What putBackRows returns: false when the id is already listed again or when nothing had
        // been taken out.
        bool putBack;
        std::vector<int> after;
    };
    // With ids 1, 2, 1, taking out 1 leaves only 2, and both rows return to indexes 0 and 2. In
    // the cleared list, row 3 was at index 2, which no longer exists, so it goes to the end.
    const std::vector<Case> cases = {
        {"back at its place", {{1, "a"}, {2, "b"}, {3, "c"}}, 2, [](auto&) {}, true, {1, 2, 3}},
        {"another removal meanwhile stays", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}, 2,
         [](auto& rows) { std::erase_if(rows, [](const Row& r) { return r.id == 4; }); }, true, {1, 2, 3}},
        {"a reload that lists it again wins", {{1, "a"}, {2, "b"}}, 2,
         [](auto& rows) { rows = {{2, "loaded"}, {1, "a"}}; }, false, {2, 1}},
        {"a place beyond a shorter list is its end", {{1, "a"}, {2, "b"}, {3, "c"}}, 3,
         [](auto& rows) { rows.clear(); }, true, {3}},
        {"every row of that id goes and comes back", {{1, "a"}, {2, "b"}, {1, "a2"}}, 1, [](auto&) {}, true, {1, 2, 1}},
        {"nothing to take out puts nothing back", {{1, "a"}}, 9, [](auto&) {}, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the removal and the put-back both edit the list in place.
        std::vector<Row> rows = c.rows;
        const RemovedRows<Row> removed = takeOutRows(rows, c.removedId);
        EXPECT_FALSE(rowIndex(rows, c.removedId));
        c.meanwhile(rows);
        EXPECT_EQ(putBackRows(rows, removed), c.putBack);
        EXPECT_EQ(idsOf(rows), c.after);
    }
}

// The edit turns row 2 from "b" into "edited". It goes back to "b" only while the row still equals
// "edited"; newer text, a reloaded row or a missing row is left alone and the revert returns
// false.
TEST(RowEdits, ARevertTakesBackOnlyARowThatStillShowsTheEdit)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<Row>&)> meanwhile;
        bool reverted;
        QString text; // of row 2 afterwards
    };
    const std::vector<Case> cases = {
        {"still shows the edit", [](auto&) {}, true, "b"},
        {"a newer edit stays", [](auto& rows) { rows[1].text = "newer"; }, false, "newer"},
        {"a reload stays", [](auto& rows) { rows = {{1, "a"}, {2, "loaded"}}; }, false, "loaded"},
        {"a removed row stays removed", [](auto& rows) { rows.pop_back(); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = {{1, "a"}, {2, "b"}};
        const Row after{2, "edited"};
        // Returns the row as it was, which is the only copy of the old text left for the revert.
        const std::optional<Row> before = replaceRow(rows, after);
        ASSERT_EQ(before, (Row{2, "b"}));
        EXPECT_EQ(rows[1], after);
        c.meanwhile(rows);
        // Needs both versions: the edited row to compare with what is shown now, the earlier one
        // to write back.
        EXPECT_EQ(revertRow(rows, *before, after), c.reverted);
        // Looked up again by id, since the list may have lost the row; a missing row reads as
        // empty text.
        const auto at = rowIndex(rows, 2);
        EXPECT_EQ(at ? rows[*at].text : QString(), c.text);
    }

    std::vector<Row> rows = {{1, "a"}};
    EXPECT_FALSE(replaceRow(rows, Row{5, "x"})); // no such row: nothing changes
    EXPECT_EQ(idsOf(rows), std::vector<int>{1});
    EXPECT_FALSE(revertRow(rows, Row{1, "a"}, Row{1, "a"})); // an edit that changed nothing
}

} // namespace
} // namespace kovalt::test
