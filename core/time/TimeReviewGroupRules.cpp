// SPDX-License-Identifier: MIT
// Review groups: messaging, leisure and short groups, and the runs of back-to-back segments.
#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace kovalt::TimePendingConfirmationRules {

using namespace detail;

namespace {

const QString kIdle = QStringLiteral("空闲");

//! The dominant application of the capture's breakdown, when it holds at least 80 %.
std::optional<QString> dominantApp(const TimeEntry& entry)
{
    const std::vector<AppShare> shares = appBreakdown(entry.raw_note);
    if (shares.empty() || shares.front().pct < 80)
        return std::nullopt;
    const QString name = shares.front().app.trimmed();
    if (name.isEmpty() || name == kIdle)
        return std::nullopt;
    return name;
}

std::optional<QString> firstDotPiece(const QString& activity)
{
    const QStringList pieces = activity.trimmed().split(QChar(0x00B7), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString first = pieces.front().trimmed();
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

template <class Group>
bool groupReviewLess(const Group& a, const Group& b)
{
    const TimeEntry& fa = a.entries.front();
    const TimeEntry& fb = b.entries.front();
    if (const int c = compareCodePoints(fa.date, fb.date))
        return c < 0;
    const std::int64_t sa = startSortKey(fa);
    const std::int64_t sb = startSortKey(fb);
    if (sa != sb)
        return sa < sb;
    return lessByCodePoints(a.id, b.id);
}

//! Members by key, each list in entry review order; keys in first-seen order do not matter
//! because every result is sorted afterwards.
template <class Candidate>
std::vector<std::pair<QString, std::vector<Candidate>>> groupByKey(std::vector<std::pair<QString, Candidate>> items)
{
    QHash<QString, std::size_t> index;
    std::vector<std::pair<QString, std::vector<Candidate>>> groups;
    for (auto& [key, candidate] : items) {
        const auto found = index.constFind(key);
        if (found == index.cend()) {
            index.insert(key, groups.size());
            groups.push_back({key, {}});
            groups.back().second.push_back(std::move(candidate));
        } else {
            groups[*found].second.push_back(std::move(candidate));
        }
    }
    for (auto& group : groups)
        std::stable_sort(group.second.begin(), group.second.end(),
                         [](const Candidate& a, const Candidate& b) { return entryReviewLess(a.entry, b.entry); });
    return groups;
}

template <class Candidate>
std::vector<TimeEntry> entriesOf(const std::vector<Candidate>& candidates)
{
    std::vector<TimeEntry> out;
    out.reserve(candidates.size());
    for (const Candidate& c : candidates)
        out.push_back(c.entry);
    return out;
}

//! The category named by most members; equal counts go to the lower id.
std::optional<TimeCategory> dominantCategory(const std::vector<TimeCategory>& categories)
{
    std::map<std::int64_t, std::pair<const TimeCategory*, int>> counts;
    for (const TimeCategory& c : categories) {
        auto [it, inserted] = counts.try_emplace(c.id, &c, 0);
        ++it->second.second;
    }
    const TimeCategory* best = nullptr;
    int bestCount = 0;
    for (const auto& [id, value] : counts) // ascending id: the first of equal counts wins
        if (value.second > bestCount) {
            best = value.first;
            bestCount = value.second;
        }
    if (!best)
        return std::nullopt;
    return *best;
}

//! Back-to-back runs of `sorted` whose neighbours satisfy `joins`.
template <class Item, class Joins>
std::vector<std::vector<Item>> runsOf(const std::vector<Item>& sorted, std::size_t minimumCount, Joins joins)
{
    std::vector<std::vector<Item>> runs;
    std::vector<Item> current;
    const auto close = [&] {
        if (!current.empty() && current.size() >= minimumCount)
            runs.push_back(std::move(current));
        current.clear();
    };
    for (const Item& item : sorted) {
        if (!current.empty() && !joins(current.back(), item))
            close();
        current.push_back(item);
    }
    close();
    return runs;
}

} // namespace

// ---- names --------------------------------------------------------------------------------------

QString normalizedLeisureName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.contains(QStringLiteral("抖音")) || lower.contains(QStringLiteral("douyin")))
        return QStringLiteral("douyin");
    if (lower.contains(QStringLiteral("youtube")) || lower.contains(QStringLiteral("youtu.be")))
        return QStringLiteral("youtube");
    if (lower.contains(QStringLiteral("bilibili")) || lower.contains(QStringLiteral("哔哩")) ||
        lower.contains(QStringLiteral("b站")))
        return QStringLiteral("bilibili");
    if (lower.contains(QStringLiteral("netflix")))
        return QStringLiteral("netflix");
    return lower;
}

bool leisureNamesMatch(const QString& a, const QString& b)
{
    const QString na = normalizedLeisureName(a);
    return !na.isEmpty() && na == normalizedLeisureName(b);
}

QString leisureDisplayName(const QString& name)
{
    QStringList pieces;
    for (const QString& piece : name.split(QStringLiteral(" \u00B7 "))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    if (pieces.size() == 2 && equalsIgnoringCase(pieces[0], pieces[1]))
        return pieces[0];
    return name.trimmed();
}

QString leisureReviewDisplayName(const TimeEntry& entry)
{
    if (auto app = dominantApp(entry))
        return *app;
    return leisureDisplayName(entry.activity);
}

QString shortReviewDisplayName(const TimeEntry& entry)
{
    if (auto app = dominantApp(entry))
        return *app;
    if (auto first = firstDotPiece(entry.activity))
        return *first;
    const QString trimmed = entry.activity.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("零碎记录") : trimmed;
}

QString activityReviewDisplayName(const TimeEntry& entry)
{
    if (auto app = dominantApp(entry))
        return *app;
    if (auto first = firstDotPiece(entry.activity))
        return *first;
    return entry.activity.trimmed();
}

namespace {

QString withLabel(const QString& name, const QString& label)
{
    if (name.isEmpty())
        return label;
    if (label.isEmpty())
        return name;
    return name + QStringLiteral("（") + label + QStringLiteral("）");
}

} // namespace

QString messagingReviewActivity(const QString& displayName, const QString& contextLabel)
{
    return withLabel(displayName.trimmed(), contextLabel.trimmed());
}

QString leisureReviewActivity(const QString& displayName, const QString& reviewLabel)
{
    QString label = reviewLabel.trimmed();
    if (label == QStringLiteral("只确认"))
        label = QStringLiteral("消遣");
    return withLabel(displayName.trimmed(), label);
}

// ---- messaging, leisure and short groups --------------------------------------------------------

std::vector<TimeAmbiguousMessagingGroup> ambiguousMessagingGroups(const std::vector<TimeEntry>& entries,
                                                                  int minimumCount)
{
    struct Candidate {
        TimeEntry entry;
        QString app;
    };
    std::vector<std::pair<QString, Candidate>> items;
    for (const TimeEntry& e : entries) {
        if (!isAmbiguousMessagingActivity(e))
            continue;
        const QString app = *genericMessagingAppName(e.activity);
        items.push_back({joinKey({e.date, app}), Candidate{e, app}});
    }
    std::vector<TimeAmbiguousMessagingGroup> out;
    for (auto& [key, members] : groupByKey(std::move(items)))
        if (members.size() >= std::size_t(std::max(minimumCount, 1)))
            out.push_back({key, members.front().app, entriesOf(members)});
    std::sort(out.begin(), out.end(), groupReviewLess<TimeAmbiguousMessagingGroup>);
    return out;
}

std::vector<TimeLeisureReviewGroup> leisureReviewGroups(const std::vector<TimeEntry>& entries,
                                                        const TimeCategoryMap& categoryMap, int minimumCount)
{
    struct Candidate {
        TimeEntry entry;
        TimeCategory category;
        QString name;
    };
    const OfficeRuns runs(entries);
    std::vector<std::pair<QString, Candidate>> items;
    for (const TimeEntry& e : entries) {
        if (e.confirmed != 0 || isOffscreen(e) || isAmbiguousMessagingActivity(e))
            continue;
        const std::optional<TimeCategory> category = reviewCategoryWith(e, runs, categoryMap);
        if (!category || category->value_dim != QStringLiteral("消遣"))
            continue;
        const QString name = leisureReviewDisplayName(e);
        items.push_back({joinKey({e.date, normalizedLeisureName(name), QString::number(category->id)}),
                         Candidate{e, *category, name}});
    }
    std::vector<TimeLeisureReviewGroup> out;
    for (auto& [key, members] : groupByKey(std::move(items)))
        if (members.size() >= std::size_t(std::max(minimumCount, 1)))
            out.push_back({key, members.front().name, members.front().category, entriesOf(members)});
    std::sort(out.begin(), out.end(), groupReviewLess<TimeLeisureReviewGroup>);
    return out;
}

std::vector<TimeShortReviewGroup> shortReviewGroups(const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap,
                                                    const TimeEntryIDSet& excludingIDs,
                                                    double maximumStandaloneMinutes, double minimumGroupMinutes,
                                                    int minimumCount, bool includeMixedFallback)
{
    struct Candidate {
        TimeEntry entry;
        std::optional<TimeCategory> category;
        QString name;
    };
    const OfficeRuns runs(entries);
    std::vector<Candidate> candidates;
    std::vector<std::pair<QString, Candidate>> items;
    for (const TimeEntry& e : entries) {
        if (e.confirmed != 0 || !isTarnix(e) || excludingIDs.count(e.id) || isOffscreen(e) || isSelfCapture(e) ||
            isSystemForegroundArtifact(e))
            continue;
        if (!e.duration_min || !(*e.duration_min > 0) || !(*e.duration_min < maximumStandaloneMinutes))
            continue;
        Candidate c{e, reviewCategoryWith(e, runs, categoryMap), shortReviewDisplayName(e)};
        const std::int64_t categoryKey = c.category ? c.category->id : e.category_id.value_or(-1);
        candidates.push_back(c);
        items.push_back({joinKey({e.date, normalizedLeisureName(c.name), QString::number(categoryKey)}), std::move(c)});
    }

    const std::size_t minimum = std::size_t(std::max(minimumCount, 1));
    std::vector<TimeShortReviewGroup> out;
    TimeEntryIDSet grouped;
    for (auto& [key, members] : groupByKey(std::move(items))) {
        std::vector<TimeEntry> list = entriesOf(members);
        if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
            continue;
        for (const TimeEntry& e : list)
            grouped.insert(e.id);
        out.push_back({key, members.front().name, members.front().category, std::move(list)});
    }

    if (includeMixedFallback) {
        std::vector<std::pair<QString, Candidate>> leftovers;
        for (Candidate& c : candidates)
            if (!grouped.count(c.entry.id))
                leftovers.push_back({c.entry.date, std::move(c)});
        for (auto& [day, members] : groupByKey(std::move(leftovers))) {
            std::vector<TimeEntry> list = entriesOf(members);
            if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
                continue;
            out.push_back({QStringLiteral("short-mixed-") + day, QStringLiteral("混合"), std::nullopt, std::move(list)});
        }
    }
    std::sort(out.begin(), out.end(), groupReviewLess<TimeShortReviewGroup>);
    return out;
}

// ---- contiguous runs ----------------------------------------------------------------------------

std::vector<TimeActivityReviewGroup> contiguousActivityReviewGroups(const std::vector<TimeEntry>& entries,
                                                                    const TimeCategoryMap& categoryMap,
                                                                    const TimeEntryIDSet& excludingIDs,
                                                                    int gapToleranceMinutes,
                                                                    double minimumGroupMinutes, int minimumCount)
{
    struct Candidate {
        TimeEntry entry;
        QString name;
        QString key;
    };
    std::vector<Candidate> candidates;
    for (const TimeEntry& e : entries) {
        if (e.confirmed != 0 || !isTarnix(e) || excludingIDs.count(e.id) || isOffscreen(e) || isSelfCapture(e) ||
            isSystemForegroundArtifact(e) || isAmbiguousMessagingActivity(e) || isGenericBrowserWithoutTitle(e))
            continue;
        QString name = activityReviewDisplayName(e);
        if (name.isEmpty())
            continue;
        QString key = normalizedLeisureName(name);
        candidates.push_back({e, std::move(name), std::move(key)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return entryReviewLess(a.entry, b.entry); });

    const auto runs = runsOf(candidates, std::size_t(std::max(minimumCount, 0)),
                             [gapToleranceMinutes](const Candidate& last, const Candidate& next) {
                                 return last.key == next.key && followsDirectly(last.entry, next.entry, gapToleranceMinutes);
                             });

    std::vector<TimeActivityReviewGroup> out;
    for (const auto& run : runs) {
        std::vector<TimeEntry> members = entriesOf(run);
        if (minutesOf(members) < minimumGroupMinutes)
            continue;
        const OfficeRuns context(members);
        std::vector<TimeCategory> categories;
        for (const TimeEntry& m : members) {
            std::optional<TimeCategory> c = reviewCategoryWith(m, context, categoryMap);
            if (!c)
                c = suggestedCategory(m, categoryMap);
            if (c)
                categories.push_back(*c);
        }
        const auto isLeisure = [](const TimeCategory& c) { return c.value_dim == QStringLiteral("消遣"); };
        const bool anyLeisure = std::any_of(categories.begin(), categories.end(), isLeisure);
        if (categories.size() == members.size() && std::all_of(categories.begin(), categories.end(), isLeisure))
            continue; // left to the leisure groups
        std::optional<TimeCategory> category;
        if (!categories.empty() && !anyLeisure)
            category = dominantCategory(categories);
        QStringList ids;
        for (const TimeEntry& m : members)
            ids << QString::number(m.id);
        out.push_back({joinKey({members.front().date, run.front().key, ids.join(u'-')}), run.front().name, category,
                       std::move(members)});
    }
    return out;
}

std::vector<std::vector<TimeEntry>> contiguousOffscreenGroups(const std::vector<TimeEntry>& entries,
                                                              int gapToleranceMinutes)
{
    std::vector<TimeEntry> away;
    for (const TimeEntry& e : entries)
        if (isOffscreen(e))
            away.push_back(e);
    // Equal starts go by id, so the runs do not depend on the order the entries came in.
    std::stable_sort(away.begin(), away.end(), entryReviewLess);
    return runsOf(away, 2, [gapToleranceMinutes](const TimeEntry& last, const TimeEntry& next) {
        return followsDirectly(last, next, gapToleranceMinutes);
    });
}

} // namespace kovalt::TimePendingConfirmationRules
