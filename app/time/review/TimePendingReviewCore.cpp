// SPDX-License-Identifier: MIT
#include "app/time/review/TimePendingReviewCore.h"

#include "app/time/capture/TimeCaptureHealth.h"
#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <algorithm>
#include <unordered_set>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Grouping constants the two screens share.
constexpr int kOffscreenGapMinutes = 1;
// Passed to the messaging, activity, leisure and short groupings; the offscreen grouping takes no
// minimum count.
constexpr int kGroupMinimumCount = 2;
constexpr int kActivityGapMinutes = 2;
constexpr double kActivityMinimumMinutes = 5.0;
constexpr double kShortFragmentMinutes = 5.0;
constexpr double kShortGroupMinimumMinutes = 1.0;
// The capture agent's reading: idle this long means away; older readings say nothing.
constexpr std::int64_t kAwayIdleSeconds = 1800;
constexpr double kAwayFreshSeconds = 180.0;
// Leisure mistakes while away.
constexpr double kAwayToleranceSeconds = 120.0;
constexpr int kShortFormMinimumCount = 3;
// An offscreen segment this long (inclusive) is an old collector's overnight stretch.
constexpr double kOvernightOffscreenMinutes = 240.0;

// Offscreen groups are plain vectors while the other kinds hold their members in `entries`. The
// choice is made at compile time, so `group.entries` is never compiled for a vector.
template <class Groups>
TimeEntryIDSet memberIDsOf(const Groups& groups)
{
    TimeEntryIDSet ids;
    for (const auto& group : groups) {
        if constexpr (std::is_same_v<std::decay_t<decltype(group)>, std::vector<TimeEntry>>) {
            for (const TimeEntry& e : group)
                ids.insert(e.id);
        } else {
            for (const TimeEntry& e : group.entries)
                ids.insert(e.id);
        }
    }
    return ids;
}

// Takes pointers because an initializer list of sets would copy each one.
TimeEntryIDSet unionOf(std::initializer_list<const TimeEntryIDSet*> sets)
{
    TimeEntryIDSet all;
    for (const TimeEntryIDSet* set : sets)
        all.insert(set->begin(), set->end());
    return all;
}

QString joinedIDs(std::vector<std::int64_t> ids)
{
    // Sorted as numbers, before they become text: 40, 7, 15 gives "7-15-40", where sorting texts
    // would put 15 first. The same ids therefore give the same string in any order. Repeats are
    // kept, so 7, 7 gives "7-7".
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    parts.reserve(qsizetype(ids.size()));
    for (const std::int64_t id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char('-'));
}

} // namespace

std::vector<TimeEntry> uniqueTimeEntries(const std::vector<TimeEntry>& entries)
{
    std::vector<TimeEntry> unique;
    std::unordered_set<std::int64_t> seen;
    for (const TimeEntry& e : entries)
        if (seen.insert(e.id).second)
            unique.push_back(e);
    return unique;
}

// The key depends on the ids alone: reordering the entries keeps it, while adding or losing one
// changes it.
QString batchSkipKey(const QString& prefix, const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    ids.reserve(entries.size());
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return prefix + QLatin1Char('-') + joinedIDs(std::move(ids));
}

double totalMinutes(const std::vector<TimeEntry>& entries)
{
    double sum = 0;
    for (const TimeEntry& e : entries)
        sum += e.duration_min.value_or(0);
    return sum;
}

std::vector<TimeEntry> withoutIDs(const std::vector<TimeEntry>& entries, const TimeEntryIDSet& ids)
{
    std::vector<TimeEntry> kept;
    kept.reserve(entries.size());
    for (const TimeEntry& e : entries)
        if (!ids.contains(e.id))
            kept.push_back(e);
    return kept;
}

std::vector<TimeEntry> datedOn(const std::vector<TimeEntry>& entries, const QString& date, bool on)
{
    std::vector<TimeEntry> kept;
    // Comparing the match with `on` serves both directions: with `on` false an entry is kept
    // exactly when its date differs.
    for (const TimeEntry& e : entries)
        if ((e.date == date) == on)
            kept.push_back(e);
    return kept;
}

// Decoding to UCS-4 matters above U+FFFF. U+1F600 is stored as surrogates starting with D83D, so
// by UTF-16 units it would sort before U+FF5E; by scalar value it comes after.
bool lessByScalarValues(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

TimeCategoryMap categoryMapOf(const std::vector<TimeCategory>& categories)
{
    TimeCategoryMap map;
    // `emplace` leaves an existing key alone, so a later category with the same id does not
    // replace the first.
    for (const TimeCategory& c : categories)
        map.emplace(c.id, c);
    return map;
}

QString reviewRemovalNotice(const QString& prefix, std::size_t removedCount, const std::vector<TimeEntry>& rest)
{
    const QString head = prefix + QLatin1Char(' ') + QString::number(removedCount);
    if (rest.empty())
        return head + QStringLiteral(" 段；当前范围已清空");
    return head + QStringLiteral(" 段；还剩 ") + QString::number(rest.size()) + QStringLiteral(" 段待判断 · ") +
           timeHM(totalMinutes(rest));
}

QString recommendedBatchCompletionNotice(std::size_t processedCount, const std::vector<TimeEntry>& remainingEntries)
{
    const QString head = QStringLiteral("已处理推荐 ") + QString::number(processedCount);
    if (remainingEntries.empty())
        return head + QStringLiteral(" 段；当前范围已清空");
    return head + QStringLiteral(" 段；还剩 ") + QString::number(remainingEntries.size()) + QStringLiteral(" 段人工判断 · ") +
           timeHM(totalMinutes(remainingEntries));
}

// The checks run in order and the first match decides, so an entry that fits several gets only the
// earliest text.
std::optional<QString> reviewHint(const TimeEntry& entry)
{
    if (rules::isSelfCapture(entry))
        return QStringLiteral("这是打开 Kovalt 配置/确认时留下的旧样本，建议删除。");
    if (rules::isSystemForegroundArtifact(entry))
        return QStringLiteral("这是 macOS 登录窗口留下的系统样本，建议删除。");
    // The duration is tested before it is dereferenced; an entry without one skips this hint and
    // goes on to the browser check. 240.0 minutes qualifies, 239.9 does not.
    if (entry.duration_min && rules::isOffscreen(entry) && *entry.duration_min >= kOvernightOffscreenMinutes)
        return QStringLiteral("这是旧采集器留下的过夜/超长离屏段，建议删除。");
    if (rules::isGenericBrowserWithoutTitle(entry))
        return QStringLiteral("浏览器标题不可见：请手动判断这段是在学习/工作还是娱乐。");
    return std::nullopt;
}

QString manualReviewSummaryText(const TimeFocusedManualReviewSummary& summary)
{
    return summary.displayName + QLatin1Char(' ') + QString::number(summary.entryCount) + QStringLiteral(" 段 · ") +
           timeHM(summary.minutes) + QStringLiteral("，") + summary.actionHint;
}

// Each grouping needs the id sets of the earlier ones, so the steps cannot be reordered without
// changing who gets a segment. Say 1 and 2 form an offscreen group and 3 and 4 an activity group:
// the later kinds are offered only 5 and 6, and if they take neither, both become single cards.
// The entries must already be unique, or a repeated ungrouped id would get two cards.
TimeReviewScope TimeReviewScope::build(const std::vector<TimeEntry>& uniqueEntries, const TimeCategoryMap& categoryMap)
{
    TimeReviewScope s;
    const rules::SegmentDigest entries(uniqueEntries); // read once for the groupings of this list
    s.offscreen = rules::contiguousOffscreenGroups(entries, kOffscreenGapMinutes);
    s.offscreenIDs = memberIDsOf(s.offscreen);
    s.messaging = rules::ambiguousMessagingGroups(entries, kGroupMinimumCount);
    s.messagingIDs = memberIDsOf(s.messaging);
    // Works on the full digest and receives the taken ids as an exclusion set, instead of a
    // shortened list.
    s.activity = rules::contiguousActivityReviewGroups(entries, categoryMap,
                                                       unionOf({&s.offscreenIDs, &s.messagingIDs}),
                                                       kActivityGapMinutes, kActivityMinimumMinutes, kGroupMinimumCount);
    s.activityIDs = memberIDsOf(s.activity);
    // Leisure is not kept from offscreen or messaging entries: the rule finds none there itself.
    s.leisure = rules::leisureReviewGroups(withoutIDs(uniqueEntries, s.activityIDs), categoryMap, kGroupMinimumCount);
    s.leisureIDs = memberIDsOf(s.leisure);
    // Runs last and excludes the members of all four earlier kinds.
    s.shortGroups = rules::shortReviewGroups(
        entries, categoryMap, unionOf({&s.offscreenIDs, &s.messagingIDs, &s.activityIDs, &s.leisureIDs}),
        kShortFragmentMinutes, kShortGroupMinimumMinutes, kGroupMinimumCount, true);
    s.shortIDs = memberIDsOf(s.shortGroups);
    s.items = TimePendingReviewGroupItem::sorted(s.offscreen, s.messaging, s.activity, s.leisure, s.shortGroups);

    // Must include the short groups as well, or their members would also appear as single cards.
    const TimeEntryIDSet grouped = unionOf({&s.offscreenIDs, &s.messagingIDs, &s.activityIDs, &s.leisureIDs, &s.shortIDs});
    // Every segment in no group gets a card of its own, a short one too: a segment counted as
    // pending with no card anywhere could never be cleared.
    for (const TimeEntry& e : uniqueEntries)
        if (!grouped.contains(e.id))
            s.visible.push_back(e);
    return s;
}

// Without a reading, the defaults stand: no confirmation and no away context. Otherwise the two
// fields are worked out separately, so a missing accessibility permission blocks confirmations
// without by itself removing the away context.
TimeReviewAgentReading TimeReviewAgentReading::of(const std::optional<TimeCaptureHealth>& health, const QDateTime& now)
{
    if (!health)
        return {};
    const std::optional<TimeCaptureLiveSegment>& live = health->liveSegment;
    // Without a live segment, its offscreen flag and start time are passed as absent, not as false
    // or empty, so the rule can tell "unknown" from "not offscreen".
    return {health->isFresh(now) && health->accessibilityTrusted,
            rules::offscreenLeisureContext(health->appName, health->updatedAt, health->idleSec,
                                           live ? std::optional<bool>(live->isOffscreen) : std::nullopt,
                                           live ? std::optional<QString>(live->startAt) : std::nullopt, now,
                                           kAwayIdleSeconds, kAwayFreshSeconds)};
}

// An unknown key reads as empty text, so it gives the same result as a note of blanks only. The
// stored note keeps its white space.
std::optional<QString> TimeReviewNotes::trimmedText(const QString& key) const
{
    const QString trimmed = text(key).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::vector<TimeEntry> likelyLeisureMistakes(const std::vector<TimeLeisureReviewGroup>& groups,
                                             const std::optional<TimeOffscreenLeisureContext>& away)
{
    if (!away)
        return {};
    return rules::offscreenBackedLeisureMistakeEntries(groups, away->appName, away->offscreenStart,
                                                       kAwayToleranceSeconds, kShortFormMinimumCount);
}

std::vector<TimeBatchConfirmSuggestion> confirmableSuggestions(const TimeReviewAgentReading& reading,
                                                               const std::vector<TimeEntry>& uniqueEntries,
                                                               const TimeCategoryMap& categoryMap,
                                                               const TimeDaySet& allowedDates)
{
    // The gate comes before the rule, so a stale reading or one without the permission yields an
    // empty list, and the recommended batch then holds deletions at most.
    if (!reading.allowsConfirmation)
        return {};
    return rules::batchConfirmableSuggested(uniqueEntries, categoryMap, allowedDates);
}

TimeRecommendedBatch TimeRecommendedBatch::make(std::vector<TimeBatchConfirmSuggestion> confirmations,
                                                std::vector<TimeEntry> duplicateReplays,
                                                std::vector<TimeEntry> leisureMistakes)
{
    TimeRecommendedBatch b;
    b.confirmations = std::move(confirmations);
    b.duplicateReplays = std::move(duplicateReplays);
    b.leisureMistakes = std::move(leisureMistakes);
    // Replays go first and the first occurrence wins: replays 4, 9 and mistakes 9, 2 become
    // deletions 4, 9, 2. The two source lists stay as given, for the wording.
    std::vector<TimeEntry> both = b.duplicateReplays;
    both.insert(both.end(), b.leisureMistakes.begin(), b.leisureMistakes.end());
    b.deletions = uniqueTimeEntries(both);

    // Collected with repeats: an id both confirmed and deleted stands twice in the key but once in
    // `processedIDs`.
    std::vector<std::int64_t> ids;
    for (const TimeBatchConfirmSuggestion& s : b.confirmations)
        ids.push_back(s.entry.id);
    for (const TimeEntry& e : b.deletions)
        ids.push_back(e.id);
    // Has to come before the key, because the next line moves `ids` away.
    b.processedIDs.insert(ids.begin(), ids.end());
    b.key = QStringLiteral("recommended-") + joinedIDs(std::move(ids));
    return b;
}

std::vector<TimeEntry> TimeRecommendedBatch::remaining(const std::vector<TimeEntry>& active) const
{
    return withoutIDs(active, processedIDs);
}

// The counts are the sizes of the three lists, so an id in two of them is counted in both parts,
// while the total in `summaryTitle` counts it once. An empty batch gives no parts.
QStringList TimeRecommendedBatch::actionParts(bool shortWording) const
{
    struct Part {
        std::size_t count;
        const char* shortText;
        const char* longText;
    };
    // The order here is the order on screen. The texts are UTF-8 bytes and need `fromUtf8`.
    const Part parts[] = {{confirmations.size(), "确认 ", "确认建议 "},
                          {duplicateReplays.size(), "删重复 ", "删除重复 "},
                          {leisureMistakes.size(), "删误采 ", "删除误采 "}};
    QStringList texts;
    for (const Part& p : parts) {
        if (p.count == 0)
            continue;
        const QString n = QString::number(p.count);
        texts.append(shortWording ? QString::fromUtf8(p.shortText) + n
                                  : QString::fromUtf8(p.longText) + n + QStringLiteral(" 段"));
    }
    return texts;
}

QString TimeRecommendedBatch::summaryTitle() const
{
    return QStringLiteral("推荐先处理 ") + QString::number(processedIDs.size()) + QStringLiteral(" 段：") +
           actionParts(true).join(QStringLiteral(" + "));
}

// Only the prefix depends on `armed`. For an empty batch nothing would follow it, so check
// `exists()` before showing the text.
QString TimeRecommendedBatch::buttonText(bool armed) const
{
    return (armed ? QStringLiteral("确认：") : QStringLiteral("推荐：")) + actionParts(true).join(QStringLiteral(" + "));
}

QString TimeRecommendedBatch::helpText(bool armed) const
{
    return (armed ? QStringLiteral("再次点击会") : QStringLiteral("准备")) + actionParts(false).join(QStringLiteral("，"));
}

// Expects the entries left after the batch, as `remaining` returns them. The most specific wording
// wins: nothing left, then one focused summary, then the general breakdown with its total time.
QString recommendedBatchRemainingTitle(const std::vector<TimeEntry>& rest, const TimeCategoryMap& categoryMap)
{
    if (rest.empty())
        return QStringLiteral("二次点击后，当前范围会清空。");
    if (const auto focused = rules::focusedManualReviewSummary(rest, categoryMap))
        return QStringLiteral("二次点击后剩 ") + manualReviewSummaryText(*focused) + QStringLiteral("。");
    return QStringLiteral("二次点击后剩 ") + rules::reviewBreakdown(rest, categoryMap).displayText() +
           QStringLiteral("人工判断 · ") + timeHM(totalMinutes(rest)) + QStringLiteral("。");
}

} // namespace kovalt
