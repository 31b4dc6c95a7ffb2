// SPDX-License-Identifier: MIT
#include "core/time/TimePendingPromptMemoryStore.h"
#include "tests/core/time/TimeRulesCases.h"

#include <QSettings>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

// Checks the memory of which pending entries were already prompted, notified, flagged in the
// background or dismissed. A mark gives ids an expiry and writes them as a JSON object, from id to
// Unix seconds, under a settings key that holds the account name. Reads return the ids still live
// and clean up what has expired. The tests look at the store's answers and at the raw settings,
// and a second store on the same settings plays the part of a restart. The last test covers the
// underlying record functions without settings.
const QString kPrompted = QStringLiteral("users/amy/time.pending.prompted.ids.v7");

// Gives a test its own settings file in a temporary directory, with "amy" as the account.
class TimePromptMemoryTest : public ::testing::Test {
protected:
    TimePromptMemoryTest() : settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {}

    // Returns a new store on the shared settings at each call, so a repeated call sees what was
    // persisted and not another store's memory.
    TimePendingPromptMemoryStore store() { return TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("amy")); }
    // Seconds since the epoch, with milliseconds as the fraction; the unit in which expiries are
    // stored.
    double at(const QDateTime& t) const { return double(t.toMSecsSinceEpoch()) / 1000.0; }

    // Writes a raw value past the store, to set up contents that marking would not produce.
    void put(const QString& key, const char* json) { settings.setValue(key, QByteArray(json)); }
    //! The stored object under `key`, or null when the key is absent.
    nlohmann::json stored(const QString& key)
    {
        if (!settings.contains(key))
            return nullptr;
        const QByteArray bytes = settings.value(key).toByteArray();
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    }

    // Must stay declared before settings: members are built in this order, and the settings path
    // comes from the directory. Destruction runs in reverse, so the settings are closed before the
    // directory is removed.
    QTemporaryDir dir;
    QSettings settings;
    const QDateTime now = melbourne("2026-03-10", "15:00:00");
};

TEST_F(TimePromptMemoryTest, MarkingStoresTheExpiryInMemoryAndInTheAccountsSettings)
{
    TimePendingPromptMemoryStore memory = store();
    memory.markPrompted({12, 13}, now);
    EXPECT_EQ(sortedIDs(memory.promptedIDs(now)), (std::vector<std::int64_t>{12, 13}));
    // A prompted id lives for 86400 seconds, one day from the mark.
    EXPECT_EQ(stored(kPrompted), (nlohmann::json{{"12", at(now) + 86400}, {"13", at(now) + 86400}}));

    // An hour later the same id moves to the new expiry.
    memory.markPrompted({12}, now.addSecs(3600));
    // Marking again replaces the expiry: 3600 + 86400 puts it 90000 seconds after now, while 13
    // keeps its 86400.
    EXPECT_EQ(stored(kPrompted)["12"], at(now) + 3600 + 86400);

    // After a restart the persisted records still count, and never for another account.
    TimePendingPromptMemoryStore restarted = store();
    EXPECT_EQ(sortedIDs(restarted.promptedIDs(now.addSecs(7200))), (std::vector<std::int64_t>{12, 13}));
    EXPECT_TRUE(TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("bob")).promptedIDs(now).empty());
    // At 88200 seconds 13 has expired and 12, due at 90000, has not, so one id is left.
    EXPECT_TRUE(restarted.promptedIDs(now.addSecs(86400 + 1800)).size() == 1);
}

TEST_F(TimePromptMemoryTest, EachKindHasItsOwnKeyAndLifetime)
{
    TimePendingPromptMemoryStore memory = store();
    memory.markNotified({1}, now);
    memory.markBackgroundAttention({2}, now);
    memory.markDismissed({3}, now);
    // The lifetimes are 1800 seconds for notified, 300 for background attention and 600 for
    // dismissed ids.
    EXPECT_EQ(stored(QStringLiteral("users/amy/time.pending.notification.ids.v1")), (nlohmann::json{{"1", at(now) + 1800}}));
    EXPECT_EQ(stored(QStringLiteral("users/amy/time.pending.backgroundAttention.ids.v1")), (nlohmann::json{{"2", at(now) + 300}}));
    EXPECT_EQ(stored(QStringLiteral("users/amy/time.pending.dismissed.ids.v1")), (nlohmann::json{{"3", at(now) + 600}}));
    EXPECT_EQ(sortedIDs(memory.backgroundAttentionIDs(now.addSecs(299))), (std::vector<std::int64_t>{2}));
    // A record whose expiry equals now has expired.
    EXPECT_TRUE(memory.backgroundAttentionIDs(now.addSecs(300)).empty());
    // The read just above dropped the last record, and an emptied kind loses its key instead of
    // keeping an empty object.
    EXPECT_FALSE(settings.contains(QStringLiteral("users/amy/time.pending.backgroundAttention.ids.v1")));
}

TEST_F(TimePromptMemoryTest, MarkingNoIdsWritesNothing)
{
    TimePendingPromptMemoryStore memory = store();
    memory.markPrompted({}, now);
    memory.markNotified({}, now);
    memory.markBackgroundAttention({}, now);
    memory.markDismissed({}, now);
    // An empty mark must not create a key holding an empty object either.
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST_F(TimePromptMemoryTest, ReadingDropsExpiredAndMalformedMembers)
{
    const double past = at(now) - 10;
    const double future = at(now) + 100;
    // Written with three decimals and no exponent, so the number reads back equal to `future`. The
    // pointer from constData stays valid during the call because the temporary lives to the end of
    // the full expression.
    put(kPrompted, QByteArray("{\"12\":" + QByteArray::number(past, 'f', 3) + ",\"13\":" + QByteArray::number(future, 'f', 3) +
                              ",\"abc\":" + QByteArray::number(future, 'f', 3) + "}")
                       .constData());
    TimePendingPromptMemoryStore memory = store();
    // "abc" has a live expiry but is no integer id, so it is dropped along with the expired 12.
    EXPECT_EQ(sortedIDs(memory.promptedIDs(now)), (std::vector<std::int64_t>{13}));
    // Reading also writes back: the settings now hold just the surviving member.
    EXPECT_EQ(stored(kPrompted), (nlohmann::json{{"13", future}}));

    put(kPrompted, QByteArray("{\"12\":" + QByteArray::number(past, 'f', 3) + "}").constData());
    EXPECT_TRUE(store().promptedIDs(now).empty());
    EXPECT_FALSE(settings.contains(kPrompted));

    // Not an object of numbers: nothing, and the value stays until the next mark or prune.
    put(kPrompted, R"({"12":"soon"})");
    EXPECT_TRUE(store().promptedIDs(now).empty());
    EXPECT_TRUE(settings.contains(kPrompted));
    // A plain string that is not JSON has to read as no ids and must not throw.
    settings.setValue(kPrompted, QStringLiteral("not data"));
    EXPECT_TRUE(store().promptedIDs(now).empty());
}

TEST_F(TimePromptMemoryTest, PruneKeepsPendingIdsAndDeletesTheOldKeys)
{
    TimePendingPromptMemoryStore memory = store();
    memory.markPrompted({1, 2}, now);
    memory.markNotified({2}, now);
    // Keys of earlier layouts, with an expiry far ahead, so that they disappear because of prune
    // and not because of their age.
    for (const char* old : {"v2", "v3", "v4", "v5", "v6"})
        put(QStringLiteral("users/amy/time.pending.prompted.ids.") + QString::fromUtf8(old), R"({"9":9999999999})");
    // The first argument lists the ids still pending. 1 is dropped although its day has not run
    // out, while 2 keeps its original expiry.
    memory.prune({2}, now);
    EXPECT_EQ(sortedIDs(memory.promptedIDs(now)), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(stored(kPrompted), (nlohmann::json{{"2", at(now) + 86400}}));
    EXPECT_FALSE(settings.contains(QStringLiteral("users/amy/time.pending.prompted.ids.v2")));
    EXPECT_FALSE(settings.contains(QStringLiteral("users/amy/time.pending.prompted.ids.v6")));

    // With nothing pending, prune empties each kind marked here and removes its key; no earlier
    // key is left over either.
    memory.prune({}, now);
    EXPECT_TRUE(memory.promptedIDs(now).empty());
    EXPECT_TRUE(memory.notifiedIDs(now).empty());
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST_F(TimePromptMemoryTest, ForgettingAnAccountRemovesOnlyItsMemory)
{
    store().markPrompted({1}, now);
    TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("bob")).markPrompted({2}, now);
    // Works on the settings through the account name, without a store object; the ids of "bob"
    // must survive it.
    TimePendingPromptMemoryStore::forgetAccount(&settings, QStringLiteral("amy"));
    EXPECT_TRUE(store().promptedIDs(now).empty());
    EXPECT_EQ(sortedIDs(TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("bob")).promptedIDs(now)),
              (std::vector<std::int64_t>{2}));
}

TEST_F(TimePromptMemoryTest, WithoutAnAccountNothingIsPersisted)
{
    // Without an account there is no key to write under, so the marks live in this object alone
    // and end with it.
    TimePendingPromptMemoryStore memory = TimePendingPromptMemoryStore::forAccount(&settings, std::nullopt);
    memory.markPrompted({5}, now);
    EXPECT_EQ(sortedIDs(memory.promptedIDs(now)), (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST(TimePendingPromptSnooze, MarkAndPruneRecords)
{
    const QDateTime now = melbourne("2026-03-10", "15:00:00");
    const double t = double(now.toMSecsSinceEpoch()) / 1000.0;
    // At t, record 1 expired five seconds ago and record 2 has fifty seconds left.
    const TimePendingPromptRecords records{{1, t - 5}, {2, t + 50}};
    // Marking nothing returns the records untouched, even the expired one.
    EXPECT_EQ(TimePendingPromptSnooze::mark({}, records, now, 60), records);
    // A real mark drops the expired 1 on the way and adds 3 with the given lifetime, t + 60.
    EXPECT_EQ(TimePendingPromptSnooze::mark({3}, records, now, 60), (TimePendingPromptRecords{{2, t + 50}, {3, t + 60}}));
    // The new expiry wins even when it is earlier: 2 goes from t + 50 down to t + 10.
    EXPECT_EQ(TimePendingPromptSnooze::mark({2}, records, now, 10), (TimePendingPromptRecords{{2, t + 10}}));
    EXPECT_EQ(sortedIDs(TimePendingPromptSnooze::activeIDs(records, now)), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(TimePendingPromptSnooze::prune(records, {1, 2}, now), (TimePendingPromptRecords{{2, t + 50}}));
    // A record must be both pending and unexpired to stay: 1 is pending but expired, 2 is live but
    // not pending.
    EXPECT_TRUE(TimePendingPromptSnooze::prune(records, {1}, now).empty());
}

} // namespace
} // namespace kovalt::test
