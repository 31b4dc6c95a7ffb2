// SPDX-License-Identifier: MIT
// The confirmation rules over a few thousand mixed segments, pinned by a digest of every result:
// a faster pass must give exactly what the rules gave before, down to order and group ids.
#include "TimeRulesCases.h"

#include <QCryptographicHash>
#include <QDate>

namespace kovalt::test {
namespace {

// Editors, browsers, office documents and their bare windows, messaging, video, away samples with
// blanks and line breaks, self captures, the login window, a title-less capture.
const char* const kActivities[] = {"Xcode", "Xcode · Kovalt.xcodeproj", "Google Chrome", " Google Chrome · GitHub",
                                   "Microsoft Word · MGMT90141 essay.docx", "Microsoft Word", "微信", "微信 · 项目群",
                                   "抖音", "YouTube · lo-fi", "离屏", "", "Kovalt", "loginwindow", "Terminal",
                                   "Obsidian", " 离屏\t", "离屏\n", "WeChat · WeChat", "Microsoft Excel",
                                   "bilibili · 番剧", "\u3000抖音"};
// Parallel to kActivities by index: entry 8, "抖音", gets category 7, and entry 10, "离屏", gets none.
// Both tables hold 22 entries. The random index is bounded by kActivities alone, so a label added
// there needs its category here at the same position.
const std::optional<std::int64_t> kCategoryOf[] = {1, 1, std::nullopt, 1, 2, std::nullopt, std::nullopt, 1,
                                                   7, 7, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, 2,
                                                   std::nullopt, std::nullopt, 15, 3, 7, 7};

// Takes minutes since midnight. The short form leaves the hour unpadded, so 425 gives "7:05"
// instead of "07:05"; from ten o'clock on both forms read the same.
QString clock(int minute, bool shortForm)
{
    if (shortForm)
        return QStringLiteral("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QChar('0'));
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0'));
}

//! About two months of captures, with replays, confirmed and foreign rows, notes naming a dominant
//! application, a few odd clock texts and missing ends; in capture order or shuffled.
std::vector<TimeEntry> mixedSegments(std::size_t count, bool shuffled)
{
    // The distribution bounds are inclusive, hence kinds - 1: the 22 labels are picked as 0 to 21.
    constexpr int kinds = int(std::size(kActivities));
    // Every draw comes from this one engine in a fixed order: kind, length, then gap. Adding,
    // dropping or reordering a draw changes all segments after it, and with them the pinned
    // digests.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, kinds - 1);
    std::uniform_int_distribution<int> length(1, 40);
    // A gap of 0 makes a segment start in the very minute the previous one ended, so both touching
    // and slightly separated neighbours occur.
    std::uniform_int_distribution<int> gap(0, 3);
    std::vector<TimeEntry> out;
    const QDate first(2026, 2, 1);
    int day = 0;
    int minute = 7 * 60;
    for (std::size_t i = 0; i < count; ++i) {
        const int kind = pick(random);
        const int minutes = length(random);
        // Keeps each segment within its day. At minute 1409 a length of 30 still fits and ends at
        // "23:59"; at 1410 it would reach 1440, so the segment moves to a later day at 07:00.
        // clock() therefore gets no hour above 23.
        if (minute + minutes >= 24 * 60) {
            // Usually the next day, but two days on when i is a multiple of 5, which leaves some
            // dates without any capture.
            day += 1 + int(i % 5 == 0);
            minute = 7 * 60;
        }
        TimeEntry e;
        // The modulus tests below work on i, which is one less than the id. At i = 0 they nearly
        // all apply: the first segment starts at "7:00", has no end and no duration, is manual and
        // confirmed, and carries a note.
        e.id = std::int64_t(i + 1);
        e.date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        e.start_time = clock(minute, i % 211 == 0);
        if (i % 53 != 0)
            e.end_time = clock(minute + minutes, false);
        if (i % 41 != 0)
            e.duration_min = i % 7 == 0 && kind % 2 == 0 ? 260 : minutes; // now and then a night away
        e.activity = QString::fromUtf8(kActivities[kind]);
        e.category_id = kCategoryOf[kind];
        e.source = i % 37 == 0 ? QStringLiteral("manual") : QStringLiteral("tarnix");
        e.confirmed = i % 29 == 0 ? 1 : 0;
        // Odd positions name 抖音 and even ones Xcode, whatever the segment's own activity is: i =
        // 17 gives "抖音 85% / Safari 15%".
        if (i % 17 == 0)
            e.raw_note = QStringLiteral("%1 85% / Safari 15%").arg(i % 2 ? QStringLiteral("抖音") : QStringLiteral("Xcode"));
        // Only date, times and label are copied; id, category, duration, source and note remain
        // the segment's own. The blank is added at odd positions alone, so i = 97 differs from its
        // predecessor by a blank while i = 194 repeats the label exactly.
        if (i % 97 == 0 && !out.empty()) { // a replay of the previous segment, with a trailing blank
            // This reference points into out, so it must not be used after the push_back below,
            // which may move the elements.
            const TimeEntry& previous = out.back();
            e.date = previous.date;
            e.start_time = previous.start_time;
            e.end_time = previous.end_time;
            e.activity = previous.activity + (i % 2 ? QStringLiteral(" ") : QString());
        } else {
            // A replay skips this step: the clock stays where it was and no gap is drawn, so the
            // following segment starts where the replay would have started.
            minute += minutes + gap(random);
        }
        // At i = 301 the segment takes id 301 from its predecessor, so 301 occurs twice and 302 is
        // missing. Ids are thus not unique in this data.
        if (i % 301 == 0 && !out.empty())
            e.id = out.back().id; // the same id sent twice
        out.push_back(std::move(e));
    }
    // Shuffling comes after all other draws, so both orders hold exactly the same segments for a
    // given count.
    if (shuffled)
        std::shuffle(out.begin(), out.end(), random);
    return out;
}

// Condenses results of any shape into one SHA-1 value. Each overload breaks its value down into
// texts, and all of them end in the QString overload, the one place that feeds the hash. The order
// of the << calls is part of the result, so changing it here or in a caller invalidates the pinned
// digests.
class Digest {
public:
    Digest& operator<<(const QString& text)
    {
        // Hashes the raw UTF-16 units; size() counts units of two bytes, hence the factor.
        m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        // The separator marks where a text ends, so "ab" followed by "c" hashes differently from
        // "a" followed by "bc".
        m_hash.addData(QByteArrayView("\x1e", 1));
        return *this;
    }
    Digest& operator<<(std::int64_t n) { return *this << QString::number(n); }
    // Seventeen significant digits are enough to tell any two different doubles apart, so even a
    // last-bit change shows in the digest.
    Digest& operator<<(double n) { return *this << QString::number(n, 'g', 17); }
    // Only these four fields identify an entry in a digest. The end time, duration, category and
    // note of a returned entry do not influence it.
    Digest& operator<<(const TimeEntry& e) { return *this << e.id << e.date << e.start_time << e.activity; }
    Digest& operator<<(const TimeCategory& c) { return *this << c.id << c.name; }
    template <class T>
    Digest& operator<<(const std::optional<T>& value)
    {
        // An absent value still writes a text, so the sequence keeps its place: a missing
        // suggestion cannot be confused with one that was never asked for.
        return value ? *this << *value : *this << QStringLiteral("none");
    }
    // The size goes first, which keeps list boundaries visible: lists {a} and {b} write 1 a 1 b,
    // while {a, b} writes 2 a b. An empty list writes 0.
    template <class T>
    Digest& operator<<(const std::vector<T>& list)
    {
        *this << std::int64_t(list.size());
        for (const T& item : list)
            *this << item;
        return *this;
    }
    Digest& operator<<(const TimeBatchConfirmSuggestion& s) { return *this << s.entry << s.category; }
    // Covers the members the group types share. Callers append the category themselves for those
    // groups that have one.
    template <class Group>
    Digest& group(const Group& g)
    {
        return *this << g.id << g.displayName << g.entries;
    }
    // Returns a std::string so that comparing it with a const char* compares characters, not
    // addresses.
    std::string hex() const { return m_hash.result().toHex().toStdString(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
};

// Collects the dates of entries 0, every, 2 * every and so on; with 1 that is every date in the
// list. The sample goes by position, so a shuffled list may yield other days than the same entries
// in capture order. `every` must not be zero.
TimeDaySet daysOf(const std::vector<TimeEntry>& entries, int every)
{
    TimeDaySet days;
    int n = 0;
    for (const TimeEntry& e : entries)
        if (n++ % every == 0)
            days.insert(e.date);
    return days;
}

// The count is kept beside the digest because it tells how far a changed result is off, which a
// digest cannot.
struct Expected {
    std::int64_t count;
    const char* digest;
};

//! Every rule's result over the mixed segments, for one input order.
struct MixedDataCase {
    // The rows of kMixedDataCases fill these members by position, so a member that is moved or
    // inserted needs the same change in both rows.
    bool shuffled;
    // Digest of one flag sum per entry, taken in list order.
    const char* kinds;
    std::int64_t breakdownItems;
    Expected confirmable, replays, awayNoise, shortAway, system, longAway, self;
    Expected offscreenRuns, messaging, activity, leisure, shortGroups;
    const char* suggestions;
};

// Replays and the five group rules have the same count and digest in both rows, so their results
// here do not depend on the input order. The other lists differ in digest, mostly with equal
// counts; only away noise also differs in count, 134 against 19.
const MixedDataCase kMixedDataCases[] = {
    {true, "1c45290702629a78c15423ac3bc519220930562d", 2311,
     {919, "4a2312c38d53a6658afd738abfd9e63a89bf411a"}, {28, "71a07715a2b08ea27a3f6d50bb51490fa9430ad0"},
     {134, "3816f5db53cf5894fa8d174adfcce93010085f28"}, {83, "b8373535f002b8e5604e6b0025e77115dc78549b"},
     {297, "1ac8f6641ce1b6f65b8c3b4874ed39837dcb2a61"}, {29, "0b12f4fb614054c169b46b64a263c7627bfed201"},
     {130, "0986f2cc61c8a6613cd3ca12f576e5421d0e4b09"},
     {16, "51d2c2f4799505b092df6b7fa40c4335bd2b3e21"}, {84, "bb3801e2d5ba9f00973684461165d2ebafd5b9a8"},
     {44, "8452863f55038ec1e5fbe68f1ca0985d0668673d"}, {138, "917305b85fb6519e4c11f9130b4b5d3be4dcd1c0"},
     {48, "3fefc4b2a1d97a43d913e0f70336fec22222632c"}, "66f1f136194eb1c1022640f789e87b78b9a37f71"},
    {false, "230d62f34ae00ceabfe951cff247356d69f0ac5d", 2311,
     {919, "8981db3d0f66c4d47b12dc92b513dd9a24cd6e07"}, {28, "71a07715a2b08ea27a3f6d50bb51490fa9430ad0"},
     {19, "8836412ea9de4a4ccf439eae66dc34953db4d7ee"}, {83, "ca9bab4a3ec5a5419fbf3c80f4394d24b9ecaa30"},
     {297, "2fc5b514428cf42714e9edaf383b1fc12ad051c1"}, {29, "25c71aabdeb2b58f1d210150152b50ad3b7f0fa4"},
     {130, "e6c15cf2c0e29c14d3abae39d16cb82b4290dd3b"},
     {16, "51d2c2f4799505b092df6b7fa40c4335bd2b3e21"}, {84, "bb3801e2d5ba9f00973684461165d2ebafd5b9a8"},
     {44, "8452863f55038ec1e5fbe68f1ca0985d0668673d"}, {138, "917305b85fb6519e4c11f9130b4b5d3be4dcd1c0"},
     {48, "3fefc4b2a1d97a43d913e0f70336fec22222632c"}, "f0c5a8c0ccaa5c08418be5549d52e767dc9cff63"},
};

// Works for plain entries as well as confirm suggestions, since Digest has an overload for either.
// The temporary Digest lives until the end of the full expression, so hex() may be called on the
// returned reference.
template <class List>
void expectList(const char* name, const List& list, const Expected& expected)
{
    EXPECT_EQ(std::int64_t(list.size()), expected.count) << name;
    EXPECT_EQ((Digest() << list).hex(), expected.digest) << name;
}

// `add` decides which parts of a group are hashed. Unlike in expectList, the number of groups is
// not part of the digest and is checked by the count alone.
template <class Groups, class Add>
void expectGroups(const char* name, const Groups& groups, const Expected& expected, Add add)
{
    Digest digest;
    for (const auto& g : groups)
        add(digest, g);
    EXPECT_EQ(std::int64_t(groups.size()), expected.count) << name;
    EXPECT_EQ(digest.hex(), expected.digest) << name;
}

TEST(TimePendingConfirmationRulesMixedData, EveryResultIsUnchanged)
{
    for (const MixedDataCase& c : kMixedDataCases) {
        SCOPED_TRACE(c.shuffled ? "shuffled" : "in capture order");
        const std::vector<TimeEntry> entries = mixedSegments(3000, c.shuffled);
        const TimeCategoryMap map = demoCategories();
        const TimeDaySet days = daysOf(entries, 3);
        const TimeDaySet protectedDays = daysOf(entries, 50);
        TimeEntryIDSet excluded;
        // Depends on the id alone, not on the position, so both orders exclude the same ids: 13,
        // 26, 39 and so on.
        for (const TimeEntry& e : entries)
            if (e.id % 13 == 0)
                excluded.insert(e.id);

        Digest kinds;
        // Each flag has its own power of two, so every combination gives its own number from 0 to
        // 31: offscreen together with a system artifact is 1 + 4 = 5. A flag that flips for a
        // single entry changes the digest.
        for (const TimeEntry& e : entries)
            kinds << std::int64_t(rules::isOffscreen(e) + 2 * rules::isSelfCapture(e) +
                                  4 * rules::isSystemForegroundArtifact(e) + 8 * rules::isGenericBrowserWithoutTitle(e) +
                                  16 * rules::isAmbiguousMessagingActivity(e));
        EXPECT_EQ(kinds.hex(), c.kinds);
        const TimePendingReviewBreakdown breakdown = rules::reviewBreakdown(entries, map);
        EXPECT_EQ(breakdown.itemCount, c.breakdownItems);
        // Confirmed and manual rows are in the list too, so this pins that the breakdown counts
        // every entry it is given.
        EXPECT_EQ(breakdown.segmentCount, 3000);

        expectList("confirmable", rules::batchConfirmableSuggested(entries, map, days), c.confirmable);
        expectList("replays", rules::batchSkippableDuplicateSensorReplays(entries, days), c.replays);
        expectList("away noise", rules::batchSkippableOffscreenNoise(entries, days, protectedDays), c.awayNoise);
        expectList("short away", rules::batchSkippableShortOffscreenArtifacts(entries, days), c.shortAway);
        expectList("system", rules::batchSkippableSystemArtifacts(entries, days), c.system);
        expectList("long away", rules::batchSkippableOffscreenArtifacts(entries, days), c.longAway);
        expectList("self", rules::batchSkippableSelfCaptures(entries), c.self);

        expectGroups("away runs", rules::contiguousOffscreenGroups(entries, 1), c.offscreenRuns,
                     [](Digest& d, const auto& run) { d << run; });
        expectGroups("messaging", rules::ambiguousMessagingGroups(entries, 2), c.messaging,
                     [](Digest& d, const auto& g) { d.group(g); });
        expectGroups("activity", rules::contiguousActivityReviewGroups(entries, map, excluded, 2, 5.0, 2), c.activity,
                     [](Digest& d, const auto& g) { d.group(g) << g.category; });
        expectGroups("leisure", rules::leisureReviewGroups(entries, map, 2), c.leisure,
                     [](Digest& d, const auto& g) { d.group(g) << g.category; });
        expectGroups("short", rules::shortReviewGroups(entries, map, excluded, 5.0, 1.0, 2, true), c.shortGroups,
                     [](Digest& d, const auto& g) { d.group(g) << g.category; });

        Digest suggestions;
        // Built once from the whole list and then asked about each entry. The answers are hashed
        // in list order, so the two rows need different digests even where an entry gets the same
        // suggestion.
        const rules::ReviewContext context(entries, map);
        for (const TimeEntry& e : entries)
            suggestions << context.suggestedCategory(e) << context.suggestedActivity(e) << context.guessedValueDim(e);
        EXPECT_EQ(suggestions.hex(), c.suggestions);
    }
}

// A caller that runs several rules over one list reads it once: every rule given that reading
// answers exactly as it does given the list, whole entries compared, and the reading never
// changes between rules. Both are pinned by EveryResultIsUnchanged through the list forms.
TEST(TimePendingConfirmationRulesMixedData, OneReadingGivesEveryRuleTheListsResult)
{
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "in capture order");
        const std::vector<TimeEntry> entries = mixedSegments(3000, shuffled);
        const TimeCategoryMap map = demoCategories();
        const TimeDaySet allDays = daysOf(entries, 1);
        const TimeDaySet protectedDays = daysOf(entries, 50);
        // Built once, outside the loop, and shared by all rules below. Rebuilding it per rule
        // would hide a rule that disturbs the reading for the next one.
        const rules::SegmentDigest digest(entries);
        // The first round samples every third entry's day, the second takes all days, so the later
        // calls ask the used reading for a different selection.
        for (const int every : {3, 1}) { // a second round over the same reading
            SCOPED_TRACE(every);
            const TimeDaySet days = daysOf(entries, every);
            const TimePendingReviewBreakdown breakdown = rules::reviewBreakdown(digest, map);
            const TimePendingReviewBreakdown expected = rules::reviewBreakdown(entries, map);
            EXPECT_EQ(breakdown.itemCount, expected.itemCount);
            EXPECT_EQ(breakdown.segmentCount, expected.segmentCount);
            const auto confirmable = rules::batchConfirmableSuggested(digest, map, days);
            // Two empty results would compare equal and prove nothing, so each comparison of lists
            // or groups here comes with a check that there is something to compare.
            EXPECT_FALSE(confirmable.empty());
            EXPECT_EQ(confirmable, rules::batchConfirmableSuggested(entries, map, days));
            const auto replays = rules::batchSkippableDuplicateSensorReplays(digest, days);
            EXPECT_FALSE(replays.empty());
            EXPECT_EQ(replays, rules::batchSkippableDuplicateSensorReplays(entries, days));
            const auto noise = rules::batchSkippableOffscreenNoise(digest, days, protectedDays);
            EXPECT_FALSE(noise.empty());
            EXPECT_EQ(noise, rules::batchSkippableOffscreenNoise(entries, days, protectedDays));
            const auto shortAway = rules::batchSkippableShortOffscreenArtifacts(digest, days);
            EXPECT_FALSE(shortAway.empty());
            EXPECT_EQ(shortAway, rules::batchSkippableShortOffscreenArtifacts(entries, days));
            const auto system = rules::batchSkippableSystemArtifacts(digest, days);
            EXPECT_FALSE(system.empty());
            EXPECT_EQ(system, rules::batchSkippableSystemArtifacts(entries, days));
            const auto longAway = rules::batchSkippableOffscreenArtifacts(digest, days);
            EXPECT_FALSE(longAway.empty());
            EXPECT_EQ(longAway, rules::batchSkippableOffscreenArtifacts(entries, days));
        }
        TimeEntryIDSet excluded;
        for (const TimeEntry& e : entries)
            if (e.id % 13 == 0)
                excluded.insert(e.id);
        const auto awayRuns = rules::contiguousOffscreenGroups(digest, 1);
        EXPECT_FALSE(awayRuns.empty());
        EXPECT_EQ(awayRuns, rules::contiguousOffscreenGroups(entries, 1));
        const auto messaging = rules::ambiguousMessagingGroups(digest, 2);
        EXPECT_FALSE(messaging.empty());
        // Compared inside EXPECT_TRUE, so a failure says only that the groups differ and does not
        // print them.
        EXPECT_TRUE(messaging == rules::ambiguousMessagingGroups(entries, 2));
        const auto activity = rules::contiguousActivityReviewGroups(digest, map, excluded, 2, 5.0, 2);
        EXPECT_FALSE(activity.empty());
        EXPECT_TRUE(activity == rules::contiguousActivityReviewGroups(entries, map, excluded, 2, 5.0, 2));
        const auto shortOnes = rules::shortReviewGroups(digest, map, excluded, 5.0, 1.0, 2, true);
        EXPECT_FALSE(shortOnes.empty());
        EXPECT_TRUE(shortOnes == rules::shortReviewGroups(entries, map, excluded, 5.0, 1.0, 2, true));
        EXPECT_EQ(rules::duplicateSensorReplayIDs(digest), rules::duplicateSensorReplayIDs(entries));
        EXPECT_FALSE(rules::duplicateSensorReplayIDs(digest).empty());
        // The forms without days are those with every day of the list.
        EXPECT_EQ(rules::batchSkippableDuplicateSensorReplays(entries),
                  rules::batchSkippableDuplicateSensorReplays(digest, allDays));
        EXPECT_EQ(rules::batchSkippableShortOffscreenArtifacts(entries),
                  rules::batchSkippableShortOffscreenArtifacts(digest, allDays));
        EXPECT_EQ(rules::batchSkippableSystemArtifacts(entries), rules::batchSkippableSystemArtifacts(digest, allDays));
        EXPECT_EQ(rules::batchSkippableOffscreenArtifacts(entries),
                  rules::batchSkippableOffscreenArtifacts(digest, allDays));
    }
}

// The reading answers the classification rules for each entry in list order, foreign sources and
// blank-padded labels included; each kind occurs, so a flag that never sets cannot pass.
TEST(TimePendingConfirmationRulesMixedData, OneReadingClassifiesEveryEntryAsTheRulesDo)
{
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "in capture order");
        const std::vector<TimeEntry> entries = mixedSegments(3000, shuffled);
        const rules::SegmentDigest digest(entries);
        // Must be an ASSERT: the loop below uses positions of entries as positions in the reading,
        // and a shorter reading would be indexed past its end.
        ASSERT_EQ(digest.size(), entries.size());
        int seen[5] = {};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TimeEntry& e = entries[i];
            SCOPED_TRACE(e.id);
            const rules::SegmentKinds k = digest.kinds(i);
            // The order of the five rules here must match the order of the flags in `got`, since
            // they are compared by index and the failure message names a kind only by its number.
            const bool expected[5] = {rules::isOffscreen(e), rules::isSelfCapture(e),
                                      rules::isSystemForegroundArtifact(e), rules::isGenericBrowserWithoutTitle(e),
                                      rules::isAmbiguousMessagingActivity(e)};
            const bool got[5] = {k.offscreen, k.selfCapture, k.systemForegroundArtifact, k.genericBrowserWithoutTitle,
                                 k.ambiguousMessaging};
            for (int kind = 0; kind < 5; ++kind) {
                EXPECT_EQ(got[kind], expected[kind]) << "kind " << kind << " of " << e.activity.toStdString();
                // Counts what the reading reported, not what the rules expect. The counters start
                // at zero for each order, so every kind has to turn up in both.
                seen[kind] += got[kind];
            }
        }
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_GT(seen[kind], 0) << "kind " << kind;
    }
}

} // namespace
} // namespace kovalt::test
