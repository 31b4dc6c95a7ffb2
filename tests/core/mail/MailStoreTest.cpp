// SPDX-License-Identifier: MIT
// The mail store against a fake server: the two lists and their snapshot, details, and status and
// advertising marks that undo only themselves when the backend refuses them.
#include "core/mail/MailStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/store/StoreFixture.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <limits>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// One mail as the backend lists it. Everything but the id, the status and the advertising mark is
// the same for each mail, so a difference between two mails comes from the arguments. The status
// goes between the quotes unescaped and must be plain text.
QByteArray mail(int id, const char* status = "new", bool ad = false)
{
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"source":"gmail","kind":"notice","sender":"s","sender_addr":"s@x","title":"t","snippet":"p",)"
           R"("received_at":"2026-03-09T01:00:00Z","importance_score":0.5,"status":")" +
           status + R"(","is_ad":)" + (ad ? "true" : "false") + R"(,"ai_analyzed":false})";
}

// Joins ready-made mails into one page of the backend's answer; page({}) gives an empty list. The
// total and the paging fields are fixed and do not follow the number of mails given.
QByteArray page(std::initializer_list<QByteArray> items)
{
    QByteArray out;
    for (const QByteArray& i : items)
        out += (out.isEmpty() ? "" : ",") + i;
    return R"({"items":[)" + out + R"(],"total":9,"page":1,"page_size":20,"has_more":true})";
}

// The answer for one opened mail. It lacks some keys of the listed form, such as importance_score,
// and says is_ad false whatever the lists say, so an advertising mark seen in an opened mail comes
// from the store and not from this answer.
QByteArray detail(int id, const char* status)
{
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"source":"gmail","kind":"notice","sender":"s","sender_addr":"s@x","title":"t","snippet":"p",)"
           R"("received_at":"2026-03-09T01:00:00Z","status":")" +
           status + R"(","is_ad":false})";
}

// Keeps the order of the list, so comparing its result checks the positions of the mails as well
// as which ones are there.
std::vector<std::int64_t> idsOf(const std::vector<MailItem>& list)
{
    std::vector<std::int64_t> out;
    for (const MailItem& m : list)
        out.push_back(m.id);
    return out;
}

// StoreTest brings the fake server, the client and the context that the store works with. Besides
// the fixture's own store, tests make further ones over the same context to see what a new launch
// would read from the snapshot.
class MailStoreTest : public StoreTest {
protected:
    //! Answers the ordinary and the advertising page.
    void serve(QByteArray ordinary, QByteArray ads)
    {
        // The pages are captured by value because the handler outlives this call. Both lists are
        // asked for under one path and told apart by the query alone. Calling serve again puts new
        // pages in place of the earlier ones.
        server.on("GET", "/mail", [ordinary, ads](const ReceivedRequest& r) {
            return FakeReply::json(r.query.contains("include_ads=true") ? ads : ordinary);
        });
    }
    //! Makes `mark` (when given) and waits for its write, then refreshes over these pages.
    void markThenRefresh(MailStore& opened, const std::function<void(MailStore&)>& mark, QByteArray ordinary,
                         QByteArray ads)
    {
        if (mark) {
            mark(opened);
            // The write has to be answered before the refresh is asked for. A read asked earlier
            // would keep the mark, and the pages given here would no longer decide what the store
            // shows.
            ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
        }
        serve(std::move(ordinary), std::move(ads));
        await(opened.refresh());
    }
    // Null when no mail has this id. The pointer leads into the list itself, so it must not be
    // used after the list has changed.
    const MailItem* find(const std::vector<MailItem>& list, std::int64_t id) const
    {
        for (const MailItem& m : list)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    // Built after the members of StoreTest and destroyed before them, so what context() hands out
    // from there outlives the store.
    MailStore store{context()};
};

TEST_F(MailStoreTest, ARefreshSplitsTheTwoPagesAndSeedsTheNextLaunch)
{
    // A row marked the other way lands in neither list.
    serve(page({mail(1), mail(2, "read"), mail(3, "new", true)}), page({mail(4, "new", true), mail(5)}));
    await(store.refresh());
    // Mail 3 came marked on the ordinary page and mail 5 unmarked on the advertising page. Both
    // are dropped rather than moved to the other list.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(idsOf(store.adItems()), std::vector<std::int64_t>{4});
    // Mail 1 is the one counted: mail 2 is read, and mail 4 is new but advertising, which does not
    // count.
    EXPECT_EQ(store.unreadCount(), 1);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
    EXPECT_FALSE(store.state().isLoading);
    // The two pages are asked at once, so they may arrive in either order.
    std::vector<QByteArray> queries;
    for (const auto& request : requestsTo("GET", "/mail"))
        queries.push_back(request.query);
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<QByteArray>{"include_ads=false&page=1", "include_ads=true&page=1"}));

    // This store has asked the server for nothing, so what it shows can come only from the
    // snapshot the refresh left.
    MailStore next(context());
    EXPECT_EQ(next.items(), store.items());
    EXPECT_EQ(next.adItems(), store.adItems());

    // The advertising page fails: nothing changes.
    server.on("GET", "/mail", [](const ReceivedRequest& r) {
        // The ordinary page still succeeds, with mail 9. It has to be discarded along with the
        // failed one, or the two lists would come from different refreshes.
        return r.query.contains("include_ads=true") ? status(403) : FakeReply::json(page({mail(9)}));
    });
    await(store.refresh());
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("无权限"));
    EXPECT_FALSE(store.state().isLoading);
    // The snapshot must keep the earlier lists too, otherwise mail 9 would turn up at the next
    // launch.
    EXPECT_EQ(idsOf(MailStore(context()).items()), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(MailStoreTest, ARefreshKeepsTheHeldCopyOfTheMailItBringsUnchanged)
{
    serve(page({mail(1), mail(2)}), page({mail(4, "new", true)}));
    await(store.refresh());
    // Copies of a QString share one buffer until one of them is changed, so an unchanged address
    // shows that the held text was kept and not decoded into a new one.
    const QChar* firstTitle = store.items()[0].title.constData();
    const QChar* secondTitle = store.items()[1].title.constData();
    const QChar* adTitle = store.adItems()[0].title.constData();

    // A new mail on top, one mail changed: the rest is the held mail itself, texts and all.
    serve(page({mail(3), mail(1), mail(2, "read")}), page({mail(4, "new", true)}));
    await(store.refresh());
    ASSERT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{3, 1, 2}));
    // Mail 1 moved from index 0 to index 1, so matching held mail by its position would have
    // missed it.
    EXPECT_EQ(store.items()[1].title.constData(), firstTitle);
    EXPECT_EQ(store.adItems()[0].title.constData(), adTitle);
    EXPECT_EQ(store.items()[2].status, QStringLiteral("read"));
    // Mail 2 has a new status and is replaced as a whole: its title reads the same but lives in a
    // new buffer.
    EXPECT_NE(store.items()[2].title.constData(), secondTitle);
}

TEST_F(MailStoreTest, AStoreMadeWhileAnotherSnapshotsJobRunsShowsItsOwnAtOnce)
{
    serve(page({mail(1)}), page({mail(4, "new", true)}));
    await(store.refresh());
    // Another snapshot's job (the ledger's read at start) holds the cache's thread, for at most a
    // while, so that a wait for it fails the test instead of hanging it.
    std::promise<void> hold;
    std::atomic<bool> otherEnded = false;
    // The shared future can be copied, which a plain one cannot, so the lambda holding it stays
    // copyable. The flag is captured by reference and must outlive the job.
    WidgetCache::runInOrder(QStringLiteral("other"), [held = hold.get_future().share(), &otherEnded] {
        held.wait_for(std::chrono::seconds(20));
        otherEnded = true;
    });
    MailStore next(context());
    // Had the constructor waited for the other job, the 20 seconds would have run out first and
    // the flag would be true by now.
    EXPECT_FALSE(otherEnded) << "the mail's snapshot waited for another file's job";
    EXPECT_EQ(idsOf(next.items()), std::vector<std::int64_t>{1});
    EXPECT_EQ(idsOf(next.adItems()), std::vector<std::int64_t>{4});
    // Releases the job and then waits for its end: it still writes to otherEnded, a local of this
    // test, so it must be over before the test returns.
    hold.set_value();
    WidgetCache::finishJobs();
}

TEST_F(MailStoreTest, ObserversHearARefreshsPagesWithItsEnd)
{
    serve(page({mail(1), mail(2)}), page({mail(4, "new", true)}));
    std::vector<std::pair<bool, std::size_t>> heard; // loading, mails held
    // Connected before the refresh, so the signal for the start of loading is recorded as well.
    QObject::connect(&store, &StoreBase::changed, [&] {
        heard.emplace_back(store.state().isLoading, store.items().size() + store.adItems().size());
    });
    await(store.refresh());
    // Exactly two signals: loading begins with nothing held, then it ends with 2 + 1 = 3 mails
    // already in place. A signal in between, with the pages in but loading still on, would fail
    // this.
    EXPECT_EQ(heard, (std::vector<std::pair<bool, std::size_t>>{{true, 0}, {false, 3}}));
}

// Observers tell from the lists' revision whether a change touched the lists: a refresh whose
// pages bring nothing new only ends loading.
TEST_F(MailStoreTest, TheListsRevisionMovesWithEveryChangeOfTheListsAndOnlyThen)
{
    const QByteArray ordinary = page({mail(1), mail(2)});
    const QByteArray ads = page({mail(4, "new", true)});
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/mail/2/ad", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/mail/4/status", FakeReply::json(R"({"detail":"no"})", 400));
    // The entries run in this order on the one store, each on top of what the last left. The final
    // pages therefore repeat the marks on mails 1 and 2, and mail 3 is what they add.
    const std::vector<std::pair<const char*, std::function<void()>>> moving{
        {"new pages", [&] { markThenRefresh(store, {}, ordinary, ads); }},
        {"a status", [&] { store.setStatus(1, QStringLiteral("read")); }},
        {"an advertising mark", [&] { store.setAd(2, true); }},
        {"a refused status and its undoing", [&] {
             // The lists end as they began, yet the revision must differ: it counts changes and
             // does not describe the content, so observers redraw after an undoing too.
             store.setStatus(4, QStringLiteral("read"));
             ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
         }},
        {"a new mail", [&] { markThenRefresh(store, {}, page({mail(3), mail(1, "read")}), page({mail(2, "new", true), mail(4, "new", true)})); }},
    };
    for (const auto& [change, apply] : moving) {
        const std::uint64_t before = store.listsRevision();
        apply();
        // The status and the advertising mark are checked without waiting for an answer, so the
        // revision has to move with the change on screen and not with the backend's reply.
        EXPECT_NE(store.listsRevision(), before) << change;
    }
    // A write still out could be refused later and move the revision by its undoing, so the
    // settled value is taken once nothing is in flight.
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    const std::uint64_t settled = store.listsRevision();
    int heard = 0;
    QObject::connect(&store, &StoreBase::changed, [&] { ++heard; });
    await(store.refresh());
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{3, 1}));
    EXPECT_GT(heard, 0) << "loading began and ended";
    EXPECT_EQ(store.listsRevision(), settled) << "the same pages again";
}

//! The snapshot's file as it stands once its writes are done.
QByteArray mailSnapshotText()
{
    const std::optional<QString> file = WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("mail-store"));
    if (!file)
        return {};
    // Snapshots are written by jobs on the cache's thread. Without this wait the text read below
    // could be the one from before the write.
    WidgetCache::finishJobsOn(*file);
    QFile read(*file);
    // A file that is missing or cannot be opened gives empty text, which the test of a failed
    // write relies on.
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

TEST_F(MailStoreTest, TheSnapshotIsWrittenOnlyWhenTheListsDifferFromIt)
{
    // Spaced as the store never writes it: a rewrite shows.
    const QByteArray spaced = "{ \"items\": [" + mail(1) + "], \"adItems\": [" + mail(4, "new", true) + "] }";
    struct Case {
        const char* name;
        std::function<void(MailStore&)> mark; // accepted by the backend
        QByteArray ordinary;
        QByteArray ads;
        // Whether the text of the file has to differ from the spaced one at the end.
        bool written;
    };
    // In the two marked cases the pages bring just what the store already shows, while the file
    // still has the mail from before the mark. Comparing the pages with the shown lists alone
    // would find no difference and leave the file behind.
    const std::vector<Case> cases = {
        {"the same mail", {}, page({mail(1)}), page({mail(4, "new", true)}), false},
        {"a new mail", {}, page({mail(1), mail(2)}), page({mail(4, "new", true)}), true},
        {"a status written since", [](MailStore& s) { s.setStatus(1, QStringLiteral("read")); },
         page({mail(1, "read")}), page({mail(4, "new", true)}), true},
        {"an advertising mark written since", [](MailStore& s) { s.setAd(1, true); }, page({}),
         page({mail(1, "new", true), mail(4, "new", true)}), true},
    };
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/mail/1/ad", FakeReply::json(R"({"ok":true})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round puts the spaced file back and opens a new store on it, so no case depends on
        // what the one before it wrote.
        ASSERT_TRUE(WidgetCache::saveBy(QStringLiteral("amy"), QStringLiteral("mail-store"),
                                        [&](QIODevice& out) { return out.write(spaced) == spaced.size(); }));
        MailStore opened(context());
        // Shows that the spaced file was really read; with empty lists the case of the same mail
        // would no longer test an unchanged snapshot.
        ASSERT_EQ(idsOf(opened.items()), std::vector<std::int64_t>{1});
        markThenRefresh(opened, c.mark, c.ordinary, c.ads);
        // A refresh that failed would leave the file alone as well, and the case that expects no
        // write would pass for the wrong reason.
        ASSERT_FALSE(opened.state().errorMessage);
        // A comparison of bytes, not of content: writing the same mail again would lose the extra
        // spaces and so count as a write.
        EXPECT_EQ(mailSnapshotText() != spaced, c.written);
        MailStore next(context());
        EXPECT_EQ(next.items(), opened.items());
        EXPECT_EQ(next.adItems(), opened.adItems());
    }
}

TEST_F(MailStoreTest, DetailsKeepTheirOwnErrors)
{
    // The two replies are given in turn: the first load gets the mail and the second gets the 500.
    server.on("GET", "/mail/7", {FakeReply::json(detail(7, "new")), status(500)});
    await(store.loadDetail(7));
    ASSERT_TRUE(store.detailCache().contains(7));
    EXPECT_TRUE(store.loadingDetailIds().empty());

    await(store.loadDetail(7)); // a failed reload keeps the detail
    EXPECT_TRUE(store.detailCache().contains(7));
    // The error is filed under the id of its mail. The message of the store as a whole, checked
    // next, stays unset, so one mail that fails to open does not look like a failed refresh.
    EXPECT_EQ(store.detailErrorById().at(7), QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(requestsTo("GET", "/mail/7").size(), 2u); // sent once each

    server.on("GET", "/mail/7", FakeReply::json(detail(7, "read")));
    await(store.loadDetail(7));
    EXPECT_EQ(store.detailCache().at(7).status, QStringLiteral("read"));
    // A load that succeeds has to remove the earlier error, or the opened mail would carry both
    // its new content and an old failure.
    EXPECT_FALSE(store.detailErrorById().contains(7));
}

// A mail in full holds its whole HTML body: memory keeps the few selected last, whatever order
// their answers come in, and never the one selected last of all.
TEST_F(MailStoreTest, DetailsOfOnlyTheLastFewSelectedMailsStayInMemory)
{
    constexpr int kept = MailStore::kDetailsInMemory;
    // Mails 2 to last are kept + 1 mails, one more than fit, so the oldest of them is pushed out
    // even without mail 1. Were kept 3, last would be 5 and mails 3, 4 and 5 would stay.
    const int last = kept + 2;
    for (int id = 2; id <= last; ++id)
        server.on("GET", "/mail/" + QByteArray::number(id), FakeReply::json(detail(id, "new")));
    Gate late;
    server.on("GET", "/mail/1", late.hold(FakeReply::json(detail(1, "new"))));

    auto first = store.loadDetail(1);
    // Waits until the request for mail 1 is at the server, where the gate holds its answer, so
    // that it is selected before the others and answered after them.
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/mail/1"); }));
    // Each load is awaited before the next is asked for, so the order of selection is the order of
    // the ids.
    for (int id = 2; id <= last; ++id)
        await(store.loadDetail(id));
    late.open();
    await(std::move(first));

    // Mail 1 was selected before the others: its late answer is not kept in their place.
    std::vector<std::int64_t> cached;
    // The comparison below needs the cache to be walked by rising id, since newest is filled that
    // way.
    for (const auto& [id, _] : store.detailCache())
        cached.push_back(id);
    std::vector<std::int64_t> newest;
    for (int id = last - kept + 1; id <= last; ++id)
        newest.push_back(id);
    EXPECT_EQ(cached, newest);
    EXPECT_TRUE(store.loadingDetailIds().empty());

    // Selected again, the oldest kept mail is the newest: the next one pushes out another.
    const std::int64_t again = newest.front();
    // Were kept 3, the order from oldest to newest would go from 3, 4, 5 to 4, 5, 3. Mail 99 then
    // pushes out mail 4, which is newest[1]; this step needs room for at least two mails.
    await(store.loadDetail(again));
    server.on("GET", "/mail/99", FakeReply::json(detail(99, "new")));
    await(store.loadDetail(99));
    EXPECT_TRUE(store.detailCache().contains(again));
    EXPECT_TRUE(store.detailCache().contains(99));
    EXPECT_FALSE(store.detailCache().contains(newest[1]));
    EXPECT_EQ(store.detailCache().size(), std::size_t(kept));
}

TEST_F(MailStoreTest, ARefusedStatusWriteUndoesOnlyThatMail)
{
    serve(page({mail(1), mail(2)}), page({mail(3, "new", true)}));
    await(store.refresh());
    server.on("GET", "/mail/1", FakeReply::json(detail(1, "new")));
    await(store.loadDetail(1));
    Gate gate;
    // The refusal of mail 1 is held back, so that the write of mail 2 and a whole refresh can go
    // through before it arrives.
    server.on("POST", "/mail/1/status", gate.hold(status(500)));
    server.on("POST", "/mail/2/status", FakeReply::json(R"({"ok":true})"));

    store.setStatus(1, QStringLiteral("read"));
    // The gate still holds the answer, so the new status is shown ahead of the backend's word, in
    // the list and in the opened mail alike.
    EXPECT_EQ(find(store.items(), 1)->status, QStringLiteral("read"));
    EXPECT_EQ(store.detailCache().at(1).status, QStringLiteral("read"));
    store.setStatus(2, QStringLiteral("done"));
    // Waits for both writes to reach the server, not for their answers: that of mail 1 cannot come
    // before the gate opens.
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/mail/2/status") && received("POST", "/mail/1/status"); }));
    EXPECT_EQ(requestsTo("POST", "/mail/1/status")[0].body, R"({"status":"read"})");

    // A refresh lands meanwhile; the refused write must not throw it away.
    serve(page({mail(1), mail(2, "done"), mail(6)}), page({mail(3, "new", true)}));
    await(store.refresh());
    gate.open();
    // The message appears when the refusal has been handled, which makes it the sign that the
    // undoing can be checked.
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // Putting back the lists as they were when mail 1 was marked would lose mail 6, which came
    // with the refresh, and the status of mail 2.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2, 6}));
    EXPECT_EQ(find(store.items(), 2)->status, QStringLiteral("done"));
    EXPECT_EQ(store.detailCache().at(1).status, QStringLiteral("new"));
}

TEST_F(MailStoreTest, AnAdvertisingMarkMovesTheMailAndARefusalMovesItBack)
{
    serve(page({mail(1), mail(2), mail(3)}), page({mail(4, "new", true)}));
    await(store.refresh());

    // A mail not in the list it would leave: nothing moves, the write still goes.
    server.on("POST", "/mail/4/ad", status(500));
    store.setAd(4, true);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // The refusal has nothing to undo either: moving mail 4 back would place it among the ordinary
    // mail, where it had not been.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(idsOf(store.adItems()), std::vector<std::int64_t>{4});
    // The wait after the next mark looks for an error message, so one left over from here would
    // end it before the second refusal had arrived.
    await(store.refresh()); // clears the message

    server.on("POST", "/mail/2/ad", status(500));
    store.setAd(2, true);
    // No gate holds this refusal. The checks follow the call directly, with no wait in between, so
    // they see the mark as it is before the answer is handled.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(idsOf(store.adItems()), (std::vector<std::int64_t>{2, 4}));
    EXPECT_TRUE(store.adItems()[0].is_ad);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // Mail 2 returns to its old place between 1 and 3 and not to an end of the list, so the
    // undoing has to restore the position too.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(store.items()[1].is_ad);
    EXPECT_EQ(idsOf(store.adItems()), std::vector<std::int64_t>{4});
    EXPECT_EQ(requestsTo("POST", "/mail/2/ad")[0].body, R"({"is_ad":true})");
}

TEST_F(MailStoreTest, AnAdvertisingMarkShowsInTheOpenedMailAndARefusalTakesItBack)
{
    serve(page({mail(1), mail(2)}), page({}));
    await(store.refresh());
    server.on("GET", "/mail/1", FakeReply::json(detail(1, "new")));
    // The opened mail is held in the detail cache apart from the copy in the list, so a mark and
    // its undoing have to reach both.
    await(store.loadDetail(1));
    Gate refused;
    server.on("POST", "/mail/1/ad", refused.hold(status(500)));

    store.setAd(1, true);
    EXPECT_TRUE(store.detailCache().at(1).is_ad);
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/mail/1/ad"); }));
    refused.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_FALSE(store.detailCache().at(1).is_ad);
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2}));
}

// A page whose body is the one the list was made of is not decoded again; what the store shows
// after it is still what decoding it would give.
TEST_F(MailStoreTest, ARefreshOfUnchangedPagesShowsWhatTheirMailWouldShow)
{
    const QByteArray ordinary = page({mail(1), mail(2)});
    const QByteArray ads = page({mail(4, "new", true)});
    struct Case {
        const char* name;
        std::function<void(MailStore&)> mark; // accepted by the backend, which lists the mail as before
        QByteArray ordinary;
        QByteArray ads;
        std::vector<std::int64_t> items;
        std::vector<std::int64_t> adItems;
    };
    // Where a mark was taken, the backend still lists the mail as before. The body of the page is
    // then the one already held while the shown lists have moved on, so not decoding it again must
    // not mean leaving the lists as they are.
    const std::vector<Case> cases = {
        {"both unchanged", {}, ordinary, ads, {1, 2}, {4}},
        {"a status taken since", [](MailStore& s) { s.setStatus(1, QStringLiteral("read")); }, ordinary, ads,
         {1, 2}, {4}},
        {"an advertising mark taken since", [](MailStore& s) { s.setAd(1, true); }, ordinary, ads, {1, 2}, {4}},
        {"a new advertising mail", {}, ordinary, page({mail(5, "new", true), mail(4, "new", true)}), {1, 2}, {5, 4}},
        {"a new mail", {}, page({mail(3), mail(1), mail(2)}), ads, {3, 1, 2}, {4}},
        {"a new mail after a status taken", [](MailStore& s) { s.setStatus(1, QStringLiteral("done")); },
         page({mail(3), mail(1), mail(2)}), ads, {3, 1, 2}, {4}},
    };
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/mail/1/ad", FakeReply::json(R"({"ok":true})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailStore opened(context());
        // This first refresh, without a mark, makes the base pages the held ones, whatever
        // snapshot the case before left for the new store to read.
        markThenRefresh(opened, {}, ordinary, ads);
        markThenRefresh(opened, c.mark, c.ordinary, c.ads);
        ASSERT_FALSE(opened.state().errorMessage);
        EXPECT_EQ(idsOf(opened.items()), c.items);
        EXPECT_EQ(idsOf(opened.adItems()), c.adItems);
        // Each case ends with mail 1 among the ordinary mail, new and unmarked, so one set of
        // checks serves them all, even after a mark the backend accepted.
        const MailItem* first = find(opened.items(), 1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, QStringLiteral("new")) << "the backend's word";
        EXPECT_FALSE(first->is_ad);
        EXPECT_EQ(MailStore(context()).items(), opened.items()) << "the snapshot holds what is shown";
    }
}

TEST_F(MailStoreTest, AMarkMadeWhileUnchangedPagesTravelIsKeptAndTheNextRefreshTakesTheBackendsWord)
{
    const QByteArray ordinary = page({mail(1), mail(2)});
    const QByteArray ads = page({mail(4, "new", true)});
    serve(ordinary, ads);
    await(store.refresh());

    Gate readGate;
    // The gate and both pages are captured by reference. That holds because the read is awaited
    // below and serve then puts another handler in place before these locals go.
    server.on("GET", "/mail", [&](const ReceivedRequest& r) {
        readGate.wait();
        return FakeReply::json(r.query.contains("include_ads=true") ? ads : ordinary);
    });
    auto reading = store.refresh();
    // The first refresh sent two requests and this one sends two more. At four, both pages have
    // been asked for and the mark that follows is later than either read.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/mail").size() == 4; }));
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    store.setStatus(1, QStringLiteral("done"));
    // The two held reads remain in flight, so a count of 2 means that the status write has been
    // answered while the pages are still travelling.
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 2; }));
    readGate.open();
    await(std::move(reading));
    EXPECT_EQ(find(store.items(), 1)->status, QStringLiteral("done")) << "read before the mark went through";

    // Asked after the mark went through: the backend's word, though the pages are the ones held.
    serve(ordinary, ads);
    await(store.refresh());
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(find(store.items(), 1)->status, QStringLiteral("new"));
}

// A read asked for before a status or advertising mark went through, answered after it or while
// it is still out: the backend may have read the mail before the mark landed.
class MailStoreRefreshVsWrites : public MailStoreTest {
protected:
    //! Mails 1 and 2, advertising mail 4, and mail 1 opened, as the backend has them.
    void loadAll()
    {
        // Registers the plain answers anew, which also replaces the gated ones a round of the test
        // below leaves behind.
        serve(page({mail(1), mail(2)}), page({mail(4, "new", true)}));
        server.on("GET", "/mail/1", FakeReply::json(detail(1, "new")));
        await(store.refresh());
        await(store.loadDetail(1));
    }
};

TEST_F(MailStoreRefreshVsWrites, AReadAskedBeforeAMarkWentThroughKeepsTheMark)
{
    enum class Read { Lists, Detail };
    struct Case {
        const char* name;
        Read read;
        std::function<void(MailStore&)> write;
        // Where the write is sent; the test holds the answer at this path and waits for the
        // request there.
        QByteArray path;
        std::function<bool()> shown; // the mark, as the store shows it
    };
    // The list cases also fix the place of a moved mail, at the top of the list it joins: 1 before
    // 4, and 4 before 1 and 2. The late pages still have it in its old list, so the store must
    // apply the move to them again.
    const std::vector<Case> cases = {
        {"done, lists", Read::Lists, [](MailStore& s) { s.setStatus(1, QStringLiteral("done")); }, "/mail/1/status",
         [&] { return find(store.items(), 1)->status == QStringLiteral("done"); }},
        {"ad mark, lists", Read::Lists, [](MailStore& s) { s.setAd(1, true); }, "/mail/1/ad",
         [&] {
             return idsOf(store.items()) == std::vector<std::int64_t>{2} &&
                    idsOf(store.adItems()) == (std::vector<std::int64_t>{1, 4}) && store.adItems()[0].is_ad;
         }},
        {"unblocked, lists", Read::Lists, [](MailStore& s) { s.setAd(4, false); }, "/mail/4/ad",
         [&] {
             return idsOf(store.items()) == (std::vector<std::int64_t>{4, 1, 2}) && store.adItems().empty() &&
                    !store.items()[0].is_ad;
         }},
        {"done, opened mail", Read::Detail, [](MailStore& s) { s.setStatus(1, QStringLiteral("done")); },
         "/mail/1/status", [&] { return store.detailCache().at(1).status == QStringLiteral("done"); }},
        {"ad mark, opened mail", Read::Detail, [](MailStore& s) { s.setAd(1, true); }, "/mail/1/ad",
         [&] { return store.detailCache().at(1).is_ad; }},
    };
    // Both orders matter: a write already answered can no longer be recognised by being in flight,
    // yet its mark has to outlast the older read just the same.
    for (const bool writeAnsweredFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writeAnsweredFirst ? ", write answered first" : ", read answered first"));
            // The counts of requests awaited below are those of one round, so the earlier rounds
            // have to be forgotten first.
            server.clearRequests();
            loadAll();
            ASSERT_FALSE(store.state().errorMessage);

            // The read is answered with the mail as it was before the mark.
            Gate readGate;
            const QByteArray readPath = c.read == Read::Lists ? "/mail" : "/mail/1";
            // The gate belongs to this round and is captured by reference, so the read it holds is
            // awaited before the round ends. The path is copied into the handler.
            server.on("GET", readPath, [&, path = readPath](const ReceivedRequest& r) {
                readGate.wait();
                if (path == "/mail/1")
                    return FakeReply::json(detail(1, "new"));
                return FakeReply::json(r.query.contains("include_ads=true") ? page({mail(4, "new", true)})
                                                                          : page({mail(1), mail(2)}));
            });
            auto reading = c.read == Read::Lists ? store.refresh() : store.loadDetail(1);
            // loadAll has already asked once, for two pages or for one mail, and the held read
            // asks again: 2 + 2 = 4 for the lists, 1 + 1 = 2 for the opened mail.
            const std::size_t reads = c.read == Read::Lists ? 4 : 2;
            ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", readPath).size() == reads; }));
            Gate writeGate;
            server.on("POST", c.path, writeGate.hold(FakeReply::json(R"({"ok":true})")));
            c.write(store);
            // Both gates are still shut, so this checks the mark as shown at once. Without it, the
            // later checks could not tell a kept mark from one that was not made.
            ASSERT_TRUE(c.shown());
            ASSERT_TRUE(waitUntil([&] { return received("POST", c.path); }));
            if (writeAnsweredFirst) {
                writeGate.open();
                // What stays in flight is the held read alone, two pages or one mail. When the
                // count has come down to that, the write has been answered first, as this branch
                // needs.
                ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == (c.read == Read::Lists ? 2u : 1u); }));
                readGate.open();
                await(std::move(reading));
            } else {
                readGate.open();
                await(std::move(reading));
                EXPECT_TRUE(c.shown()) << "a mark still out decides";
                writeGate.open();
                // The acceptance of the write has to be handled before the check below, which
                // shows that it leaves the mark in place after the older read has landed.
                ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
            }
            EXPECT_TRUE(c.shown());
            EXPECT_FALSE(store.state().errorMessage);
            // The snapshot has the two lists and no opened mail, so there is something to compare
            // only in these cases.
            if (c.read == Read::Lists) {
                MailStore next(context());
                EXPECT_EQ(next.items(), store.items()) << "the snapshot holds what is shown";
                EXPECT_EQ(next.adItems(), store.adItems());
            }
        }
    }

    // Lists and a mail asked for after the marks are the backend's word.
    loadAll();
    // A mark outweighs only reads asked for before it went through. Had one stuck for good, mail 1
    // would still be done here or stand among the advertising mail.
    EXPECT_EQ(idsOf(store.items()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(idsOf(store.adItems()), std::vector<std::int64_t>{4});
    EXPECT_EQ(find(store.items(), 1)->status, QStringLiteral("new"));
    EXPECT_EQ(store.detailCache().at(1).status, QStringLiteral("new"));
    EXPECT_FALSE(store.detailCache().at(1).is_ad);
}

// A write that failed leaves the file behind the lists: the store does not count them saved, and
// the next refresh of the same pages writes them.
TEST_F(MailStoreTest, ASnapshotWriteThatFailedIsMadeAgainByTheNextRefresh)
{
    serve(page({mail(1), mail(2)}), page({mail(4, "new", true)}));
    // Keeps this snapshot from being written until it is lifted, while the server's answers still
    // arrive as usual.
    SnapshotBlocked blocked(QStringLiteral("mail-store"));
    await(store.refresh());
    // The refresh itself succeeded, so a snapshot that could not be written does not show as an
    // error of the store.
    ASSERT_FALSE(store.state().errorMessage);
    blocked.lift();
    ASSERT_TRUE(mailSnapshotText().isEmpty()) << "the write failed";

    // The pages are the ones already held and the lists do not change. The store writes here
    // because it knows that its last write did not reach the file.
    await(store.refresh());
    EXPECT_FALSE(mailSnapshotText().isEmpty());
    MailStore next(context());
    EXPECT_EQ(idsOf(next.items()), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(idsOf(next.adItems()), std::vector<std::int64_t>{4});
}

// The snapshot written one mail at a time is the text the whole-document coding gives, so files
// written either way read alike; a number without a JSON form or a failing device writes nothing.
TEST_F(MailStoreTest, ARefreshBringingWhatTheLastRefreshWroteWritesNothing)
{
    serve(page({mail(1), mail(2)}), page({mail(4, "new", true)}));
    await(store.refresh());
    const QByteArray written = mailSnapshotText();
    ASSERT_FALSE(written.isEmpty());
    // The same lists, spaced as the store never writes them: a rewrite shows.
    QByteArray spaced = written;
    // Adds a blank after each comma that stands before a quote. The JSON keeps its meaning, but
    // its bytes are no longer those the store writes.
    spaced.replace(",\"", ", \"");
    // If the replacement had found nothing, the file would look the same with or without a rewrite
    // and the test could not fail.
    ASSERT_NE(spaced, written);
    // Replaces the file without the store's knowledge, so its record of what it last wrote still
    // matches the lists.
    ASSERT_TRUE(WidgetCache::saveBy(QStringLiteral("amy"), QStringLiteral("mail-store"),
                                    [&](QIODevice& out) { return out.write(spaced) == spaced.size(); }));
    await(store.refresh());
    ASSERT_FALSE(store.state().errorMessage);
    EXPECT_EQ(QString::fromUtf8(mailSnapshotText()), QString::fromUtf8(spaced));

    serve(page({mail(2)}), page({mail(4, "new", true)}));
    await(store.refresh());
    // The counterpart: a changed list does reach the file. Without it, a store that had stopped
    // writing altogether would pass the check above.
    EXPECT_NE(mailSnapshotText(), spaced);
    EXPECT_EQ(MailStore(context()).items(), store.items());
}

TEST(MailStoreSnapshotCoding, OneMailAtATimeWritesTheWholeDocumentsText)
{
    MailStore::Snapshot snapshot;
    snapshot.items = decode<std::vector<MailItem>>("[" + mail(1) + "," + mail(2, "read") + "]");
    // Quotes, brackets, a backslash, a line break and a character outside the basic plane: text
    // that has to be escaped or carried over exactly, and that would mislead a coding that took
    // brackets inside a text for structure.
    snapshot.items[1].title = QStringLiteral("标题 \"quoted\" ]}[{ \\ 😀\n");
    snapshot.items[1].ai_summary = QStringLiteral(R"({"summary":"s"})");
    snapshot.adItems = decode<std::vector<MailItem>>("[" + mail(3, "new", true) + "]");
    // Collects the pieces in memory and returns them as one text. The check is an EXPECT because
    // an ASSERT of GoogleTest returns without a value and cannot stand in a function that returns
    // one.
    const auto written = [](const MailStore::Snapshot& s) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(MailStore::writeSnapshot(s, out));
        return out.data();
    };
    struct Case {
        const char* name;
        MailStore::Snapshot value;
    };
    // The last two cases cover a list without mail, first beside a filled one and then in both
    // places, where a separator too many or a list left out would show.
    const std::vector<Case> cases = {{"mail and ads", snapshot},
                                     {"ads only", MailStore::Snapshot{{}, snapshot.adItems}},
                                     {"empty", MailStore::Snapshot{}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares bytes, so spacing and the order of keys have to match the whole-document coding
        // as well, not just the values.
        EXPECT_EQ(written(c.value), encode(c.value));
        EXPECT_EQ(decode<MailStore::Snapshot>(written(c.value)), c.value);
    }

    QBuffer closed; // not open: every write fails
    // A device that fails is reported by false, whereas a number without a JSON form, below, is
    // reported by EncodeError. A caller has to be ready for both.
    EXPECT_FALSE(MailStore::writeSnapshot(snapshot, closed));
    snapshot.items[0].importance_score = std::numeric_limits<double>::quiet_NaN();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(MailStore::writeSnapshot(snapshot, out), EncodeError);
}

} // namespace
} // namespace kovalt::test
