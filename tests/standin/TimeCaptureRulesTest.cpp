// SPDX-License-Identifier: MIT
// The demo's captured segments through the confirmation rules, and the time store's operations
// against the stand-in.
#include "core/time/TimeStore.h"
#include "core/time/TimeCache.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimePendingPromptDecision.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

namespace kovalt::standin::test {
namespace {

namespace rules = TimePendingConfirmationRules;

class TimeCaptureRulesTest : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        pending = run(client->timeListUnconfirmed());
        for (const TimeCategory& c : run(client->timeCategories()))
            categories.emplace(c.id, c);
        // The window is today and the two days before: for the 12th it holds the 12th, 11th and
        // 10th, as text in the form the rules compare with entry dates.
        const QDate today = pinnedNow().date();
        for (int back = 0; back < 3; ++back)
            shown.insert(today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")));
    }

    std::vector<TimeEntry> pending;
    TimeCategoryMap categories;
    TimeDaySet shown;
};

TEST_F(TimeCaptureRulesTest, TheDemoSegmentsExerciseEveryGroupAndRecommendation)
{
    const auto offscreenRuns = rules::contiguousOffscreenGroups(pending, 1);
    const auto messaging = rules::ambiguousMessagingGroups(pending, 2);
    // Gathers the ids taken by the offscreen and messaging groups, so both must be computed before
    // the activity grouping that receives this set.
    TimeEntryIDSet firstStep;
    // The loop variable hides the fixture's run helper until the loop ends.
    for (const auto& run : offscreenRuns)
        for (const TimeEntry& e : run)
            firstStep.insert(e.id);
    for (const auto& g : messaging)
        for (const TimeEntry& e : g.entries)
            firstStep.insert(e.id);
    const auto activity = rules::contiguousActivityReviewGroups(pending, categories, firstStep, 2, 5.0, 2);
    const auto leisure = rules::leisureReviewGroups(pending, categories, 2);
    const auto shortGroups = rules::shortReviewGroups(pending, categories, {}, 5.0, 1.0, 2, true);

    EXPECT_FALSE(offscreenRuns.empty());
    EXPECT_FALSE(messaging.empty());
    EXPECT_FALSE(activity.empty());
    EXPECT_FALSE(leisure.empty());
    // The id prefix tells the two kinds of short group apart; the data must yield at least one of
    // each.
    const bool keyedShort = std::any_of(shortGroups.begin(), shortGroups.end(), [](const auto& g) { return !g.id.startsWith(QStringLiteral("short-mixed-")); });
    const bool mixedShort = std::any_of(shortGroups.begin(), shortGroups.end(), [](const auto& g) { return g.id.startsWith(QStringLiteral("short-mixed-")); });
    EXPECT_TRUE(keyedShort);
    EXPECT_TRUE(mixedShort);

    const QString today = rules::todayString(pinnedNow());
    EXPECT_FALSE(rules::batchConfirmableSuggested(pending, categories, shown).empty());
    EXPECT_FALSE(rules::batchSkippableDuplicateSensorReplays(pending, shown).empty());
    EXPECT_FALSE(rules::batchSkippableOffscreenArtifacts(pending, shown).empty());
    EXPECT_FALSE(rules::batchSkippableShortOffscreenArtifacts(pending, shown).empty());
    EXPECT_FALSE(rules::batchSkippableOffscreenNoise(pending, shown, TimeDaySet{today}).empty());
    EXPECT_FALSE(rules::batchSkippableSelfCaptures(pending).empty());
    // A non-empty result would not be enough here: at least one of the artifacts must be a
    // foreground one.
    const auto system = rules::batchSkippableSystemArtifacts(pending, shown);
    EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](const TimeEntry& e) { return rules::isSystemForegroundArtifact(e); }));
    EXPECT_TRUE(std::any_of(pending.begin(), pending.end(), [](const TimeEntry& e) { return rules::isGenericBrowserWithoutTitle(e); }));
    // Works on the leisure groups found above, not on the queue, so it depends on that grouping
    // having found some.
    EXPECT_FALSE(rules::shortFormVideoIdleMistakeEntries(leisure, 3).empty());
    EXPECT_TRUE(std::any_of(pending.begin(), pending.end(),
                            [&](const TimeEntry& e) { return rules::reviewSuggestedActivity(e, pending).has_value(); }))
        << "a bare office segment takes its document's title";

    // Today's prompt hides the replay and the lone fragment, and shows the rest.
    const auto decision = TimePendingPromptDecision::evaluate(pending, {}, {}, true, true, false, pinnedNow());
    EXPECT_FALSE(decision.duplicateIDs.empty());
    // At least two entries must be hidden: of 10 attention entries at most 8 may show. The size is
    // made signed before subtracting, so an empty list gives -1 and not a huge number.
    EXPECT_LT(decision.visibleAttentionCount, std::int64_t(decision.attentionEntries.size()) - 1);
    EXPECT_GT(decision.visibleAttentionCount, 0);

    const TimePendingReviewBreakdown breakdown = rules::reviewBreakdown(pending, categories);
    // Strictly fewer items than segments means that at least one item gathers several segments.
    EXPECT_LT(breakdown.itemCount, breakdown.segmentCount);
    EXPECT_EQ(breakdown.segmentCount, std::int64_t(pending.size()));
}

// ---- the time store against the stand-in ---------------------------------------------------------

class TimeStoreStandinTest : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        store = std::make_unique<TimeStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        store->setCache(&cache);
        // Stands in for the app's relay call. The coroutine never suspends on co_await: it makes
        // the request in place and wraps the decoded answer, or the thrown error, in the task the
        // store awaits.
        store->setRelay([this](QString text, QString section, std::optional<QString> model) -> QCoro::Task<RelayIntentResponse> {
            Json body{{"text", text.toStdString()}, {"section", section.toStdString()}};
            if (model)
                body["model"] = model->toStdString();
            const Reply r = relay("POST", "/intent", "relay-secret-1", body.dump());
            // Any status but 200 becomes an exception carrying the answer's detail, which surfaces
            // where the task is awaited.
            if (r.status != 200)
                throw TimeRelayError(QString::fromStdString(r.detail()));
            co_return decode<RelayIntentResponse>(QByteArray::fromStdString(r.text));
        });
        kovalt::test::await(store->refresh());
    }
    // The order matters: writes still in flight use the store, and the store holds a plain pointer
    // to the client, so writes end first, then the store goes, then the base fixture. The check is
    // an EXPECT, so the rest of the teardown runs even when it fails.
    void TearDown() override
    {
        EXPECT_TRUE(kovalt::test::waitUntil([&] { return store->writesInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    // Returns a copy, or nothing when the store does not show the id; the deletion test relies on
    // the latter.
    std::optional<TimeEntry> entry(std::int64_t id) const
    {
        for (const TimeEntry& e : store->entries())
            if (e.id == id)
                return e;
        return std::nullopt;
    }

    // Declared before the cache and the store, which keep its address, so it is destroyed after
    // them.
    kovalt::test::TestClock clock{pinnedNow()};
    TimeCache cache{nullptr, &clock};
    std::unique_ptr<TimeStore> store;
};

TEST_F(TimeStoreStandinTest, CorrectionsReachTheServerAndAFailedDeletionComesBack)
{
    ASSERT_FALSE(store->entries().empty());
    const TimeEntry first = store->entries().front();
    TimeEntryUpdateRequest patch;
    patch.activity = QStringLiteral("改过的活动");
    store->updateEntry(first.id, patch, {first.date});
    // Checked without waiting: the store shows the edit before the server has answered. The poll
    // that follows covers the server's side.
    EXPECT_EQ(entry(first.id)->activity, QStringLiteral("改过的活动"));
    ASSERT_TRUE(kovalt::test::waitUntil([&] {
        const auto day = run(client->timeList(first.date, 100, 1));
        return std::any_of(day.begin(), day.end(), [&](const TimeEntry& e) { return e.activity == QStringLiteral("改过的活动"); });
    }));

    // An entry already deleted elsewhere: the server refuses, and the store shows it again where it was.
    const TimeEntry second = store->entries()[1];
    // Deleted through the client, so the store still holds the entry and its own deletion is bound
    // to be refused.
    EXPECT_TRUE(run(client->timeDeleteEntry(second.id)).ok);
    const std::int64_t version = store->directTimeChangeVersion();
    store->deleteEntry(second.id, second.date);
    EXPECT_FALSE(entry(second.id));
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return store->state().errorMessage.has_value(); }));
    ASSERT_GE(store->entries().size(), 2u);
    // Compares the whole entry at index 1, so both its content and its old position must be
    // restored.
    EXPECT_EQ(store->entries()[1], second);
    // Two steps: one for the entry vanishing, one for its return.
    EXPECT_EQ(store->directTimeChangeVersion(), version + 2);
}

TEST_F(TimeStoreStandinTest, TimeSentencesBecomeEntriesThroughTheRelay)
{
    const std::size_t before = store->entries().size();
    const std::int64_t version = store->directTimeChangeVersion();
    // This is the cache given to the store in SetUp, so the isEmpty check below shows that a
    // submitted sentence clears it.
    cache.storeEntries({}, pinnedNow().date().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(kovalt::test::await(store->submitTimeIntent(QStringLiteral("9点到10点半 开会"), QStringLiteral("haiku"))).value);
    EXPECT_EQ(store->entries().size(), before + 1);
    // One step only, unlike the refused deletion, which takes two.
    EXPECT_EQ(store->directTimeChangeVersion(), version + 1);
    EXPECT_TRUE(cache.entriesByDate().isEmpty());
    EXPECT_FALSE(store->state().errorMessage);
}

} // namespace
} // namespace kovalt::standin::test
