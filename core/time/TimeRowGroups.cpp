// SPDX-License-Identifier: MIT
// The review groups worked out over a segment table: messaging, leisure and short groups, and the
// runs of back-to-back segments.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace kovalt::TimePendingConfirmationRules::detail {

namespace {

//! First member's date and start, then the group id by code points.
bool rowGroupReviewLess(const RowGroup& a, const RowGroup& b)
{
    // Both groups need at least one member, and the first must be the earliest in review order.
    // The callers below ensure this by dropping empty groups and sorting members before they
    // compare.
    const Segment* fa = a.members.front();
    const Segment* fb = b.members.front();
    if (fa->day != fb->day)
        return fa->day < fb->day;
    if (fa->startKey() != fb->startKey())
        return fa->startKey() < fb->startKey();
    // std::sort does not keep the order of equal items, so the id settles groups that start
    // together and keeps the result repeatable.
    return lessByCodePoints(a.id, b.id);
}

//! Small ids for the texts a grouping keys by: each distinct text is hashed once per call, and
//! each activity text's key is looked up once, so the rows compare numbers.
class TextIDs {
public:
    int of(const QString& text)
    {
        const auto found = m_ids.constFind(text);
        if (found != m_ids.cend())
            return *found;
        // Ids count up from 0 and double as positions in m_texts, which is how text() finds the
        // text again. Both containers must grow together.
        const int id = int(m_texts.size());
        m_ids.insert(text, id);
        m_texts.push_back(text);
        return id;
    }
    //! The id of `text`, a key the row's activity text alone decides.
    int ofTraits(const Segment& s, const QString& text)
    {
        // The cache is keyed by the traits index alone, not by `text`. One TextIDs must therefore
        // be given a single sort of key: mixing leisureKey and shortKey in one object would return
        // the id of whichever came first. Each grouping below makes its own object for this
        // reason. A negative index has no slot and is looked up by text.
        const int index = s.traits->index;
        if (index < 0)
            return of(text);
        if (std::size_t(index) >= m_byTraits.size())
            m_byTraits.resize(std::size_t(index) + 1, -1);
        // The reference stays valid across of(), which changes m_ids and m_texts but not
        // m_byTraits.
        int& id = m_byTraits[std::size_t(index)];
        if (id < 0)
            id = of(text);
        return id;
    }
    //! The id of a name key: the dominant application's when the row has one, else its activity's.
    int ofName(const Segment& s, const QString& traitsKey)
    {
        // The dominant application belongs to the row and not to its activity text, so it must
        // bypass the traits cache. Both routes share one set of ids: a row with the dominant
        // application "YouTube" and a row whose key is "youtube" fall together.
        if (const QString* app = s.dominantApp())
            return of(normalizedLeisureName(*app));
        return ofTraits(s, traitsKey);
    }
    const QString& text(int id) const { return m_texts[std::size_t(id)]; }

private:
    QHash<QString, int> m_ids;
    std::vector<QString> m_texts;
    std::vector<int> m_byTraits; //!< by traits index; -1 until looked up
};

//! A group's key: the day, a text id and a number (a category id, or none).
struct GroupKey {
    int day;
    int text;
    // Messaging and mixed groups use 0, leisure groups the category id, and short groups a
    // category id or -1.
    std::int64_t number;
    bool operator==(const GroupKey&) const = default;
};

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& k) const
    {
        // The day fills the upper 32 bits and the text id the lower. The casts through uint32 stop
        // a negative value from spreading its sign bits over the other half.
        std::uint64_t h = std::uint64_t(std::uint32_t(k.day)) << 32 | std::uint32_t(k.text);
        h ^= std::uint64_t(k.number) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h * 0xBF58476D1CE4E5B9ull ^ (h >> 29));
    }
};

//! Members by key (every result is sorted afterwards), each list in review order.
template <class Candidate>
std::vector<std::pair<GroupKey, std::vector<Candidate>>> groupRowsByKey(
    const std::vector<std::pair<GroupKey, Candidate>>& items)
{
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> index;
    std::vector<std::pair<GroupKey, std::vector<Candidate>>> groups;
    for (const auto& [key, candidate] : items) {
        // groups.size() is read before the push below, so a new key is given the position its
        // group is about to take. Groups come out in the order their keys were first seen, not in
        // hash order.
        const auto [found, inserted] = index.try_emplace(key, groups.size());
        if (inserted)
            groups.push_back({key, {}});
        groups[found->second].second.push_back(candidate);
    }
    const auto less = [](const Candidate& a, const Candidate& b) { return segmentReviewLess(a.row, b.row); };
    // The linear check avoids a sort when the rows already arrive in order. A stable sort leaves
    // rows that compare equal in their input order.
    for (auto& group : groups)
        if (!std::is_sorted(group.second.begin(), group.second.end(), less))
            std::stable_sort(group.second.begin(), group.second.end(), less);
    return groups;
}

template <class Candidate>
Segments rowsOf(const std::vector<Candidate>& candidates)
{
    Segments out;
    out.reserve(candidates.size());
    for (const Candidate& c : candidates)
        out.push_back(c.row);
    return out;
}

//! The category named by most members; equal counts go to the lower id.
const TimeCategory* dominantCategoryOf(const std::vector<const TimeCategory*>& categories)
{
    // An ordered map keyed by id, so the strict comparison below settles ties: ids 7, 3, 3, 7
    // count two each and give 3. An empty list gives null. The pointers must not be null.
    std::map<std::int64_t, std::pair<const TimeCategory*, int>> counts;
    for (const TimeCategory* c : categories) {
        auto [it, inserted] = counts.try_emplace(c->id, c, 0);
        ++it->second.second;
    }
    const TimeCategory* best = nullptr;
    int bestCount = 0;
    for (const auto& [id, value] : counts) // ascending id: the first of equal counts wins
        if (value.second > bestCount) {
            best = value.first;
            bestCount = value.second;
        }
    return best;
}

//! Back-to-back runs of `sorted` whose neighbours satisfy `joins`.
template <class Item, class Joins>
std::vector<std::vector<Item>> runsOf(const std::vector<Item>& sorted, std::size_t minimumCount, Joins joins)
{
    std::vector<std::vector<Item>> runs;
    std::vector<Item> current;
    const auto close = [&] {
        // The emptiness test matters when minimumCount is 0: the closing call after an empty input
        // would otherwise add an empty run, and callers read front().
        if (!current.empty() && current.size() >= minimumCount)
            runs.push_back(std::move(current));
        // Discards a run that was too short, and puts the moved-from vector back into a known
        // empty state.
        current.clear();
    };
    for (const Item& item : sorted) {
        // Only the last item of the run is compared with the next, so a run may last far longer
        // than the gap allowed between two neighbours.
        if (!current.empty() && !joins(current.back(), item))
            close();
        current.push_back(item);
    }
    // Closes the last run, which no following item has ended.
    close();
    return runs;
}

} // namespace

void collectIDs(const std::vector<RowGroup>& groups, RowMarks& marks)
{
    for (const RowGroup& g : groups)
        for (const Segment* s : g.members)
            marks.insert(*s);
}

void collectIDs(const std::vector<Segments>& runs, RowMarks& marks)
{
    for (const Segments& run : runs)
        for (const Segment* s : run)
            marks.insert(*s);
}

void collectIDs(const std::vector<Segments>& runs, IDSet& ids)
{
    // The sum is an upper bound, since an id already present is not added twice; reserving it
    // avoids repeated rehashing.
    std::size_t count = 0;
    for (const Segments& run : runs)
        count += run.size();
    ids.reserve(ids.size() + count);
    for (const Segments& run : runs)
        for (const Segment* s : run)
            ids.insert(s->id);
}

std::vector<RowGroup> messagingGroups(const Segments& rows, int minimumCount)
{
    struct Candidate {
        const Segment* row;
    };
    TextIDs apps;
    std::vector<std::pair<GroupKey, Candidate>> items;
    // The flag guards the dereference of messagingApp. It is also the only test made here: unlike
    // the other groupings, this one does not look at `pending` itself.
    for (const Segment* s : rows)
        if (s->ambiguousMessaging)
            items.push_back({{s->day, apps.ofTraits(*s, *s->traits->messagingApp), 0}, Candidate{s}});
    std::vector<RowGroup> out;
    for (auto& [key, members] : groupRowsByKey(items))
        if (members.size() >= std::size_t(std::max(minimumCount, 1))) {
            const Segment* first = members.front().row;
            out.push_back({joinKey({first->date(), apps.text(key.text)}), *first->traits->messagingApp, nullptr,
                           rowsOf(members)});
        }
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> leisureGroups(const Segments& rows, const CategoryLookup& lookup, int minimumCount)
{
    struct Candidate {
        const Segment* row;
        const TimeCategory* category;
    };
    // Built from all rows before any are skipped, because a row's category can depend on the
    // segments around it.
    const OfficeRuns runs(rows, 2);
    TextIDs names;
    std::vector<std::pair<GroupKey, Candidate>> items;
    for (const Segment* s : rows) {
        if (!s->pending || s->offscreen || s->ambiguousMessaging)
            continue;
        const TimeCategory* category = reviewCategory(*s, runs, lookup);
        // A row without a category is skipped too, which is why each group that comes out has a
        // non-null category.
        if (!category || category->value_dim != QStringLiteral("消遣"))
            continue;
        // The category is part of the key, so one site under two leisure categories on one day
        // gives two groups.
        items.push_back({{s->day, names.ofName(*s, s->traits->leisureKey), category->id}, Candidate{s, category}});
    }
    std::vector<RowGroup> out;
    for (auto& [key, members] : groupRowsByKey(items))
        if (members.size() >= std::size_t(std::max(minimumCount, 1))) {
            const Segment* first = members.front().row;
            // The id uses the normalised key while the shown name comes from the first member in
            // review order, so spelling differences between members do not change the id.
            out.push_back({joinKey({first->date(), names.text(key.text), QString::number(key.number)}),
                           first->leisureName(), members.front().category, rowsOf(members)});
        }
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> shortGroups(const Segments& rows, const CategoryLookup& lookup, const RowMarks& excluding,
                                  double maximumStandaloneMinutes, double minimumGroupMinutes, int minimumCount,
                                  bool includeMixedFallback)
{
    // For callers without office runs at hand; the overload below lets one set serve several
    // groupings.
    return shortGroups(rows, OfficeRuns(rows, 2), lookup, excluding, maximumStandaloneMinutes, minimumGroupMinutes,
                       minimumCount, includeMixedFallback);
}

std::vector<RowGroup> shortGroups(const Segments& rows, const OfficeRuns& runs, const CategoryLookup& lookup,
                                  const RowMarks& excluding, double maximumStandaloneMinutes,
                                  double minimumGroupMinutes, int minimumCount, bool includeMixedFallback)
{
    struct Candidate {
        const Segment* row;
        const TimeCategory* category;
    };
    TextIDs names;
    std::vector<Candidate> candidates;
    std::vector<std::pair<GroupKey, Candidate>> items;
    for (const Segment* s : rows) {
        if (!s->pending || !s->tarnix || s->offscreen || s->selfCapture || s->systemForeground ||
            excluding.contains(*s))
            continue;
        // The upper limit is exclusive: with a maximum of 5, a segment of 4.9 minutes is short and
        // one of 5 is not. Zero lengths are out, and the negated comparisons reject NaN as well.
        if (!s->hasMinutes || !(s->minutesValue > 0) || !(s->minutesValue < maximumStandaloneMinutes))
            continue;
        const Candidate c{s, reviewCategory(*s, runs, lookup)};
        // A resolved category gives its id; otherwise the id stored on the row is used, and -1
        // when there is none. Rows with an unresolved category id thus stay apart from rows
        // without any.
        const std::int64_t categoryKey = c.category ? c.category->id : (s->hasCategory ? s->categoryValue : -1);
        candidates.push_back(c);
        items.push_back({{s->day, names.ofName(*s, s->traits->shortKey), categoryKey}, c});
    }

    const std::size_t minimum = std::size_t(std::max(minimumCount, 1));
    std::vector<RowGroup> out;
    RowMarks grouped;
    for (auto& [key, members] : groupRowsByKey(items)) {
        Segments list = rowsOf(members);
        // Both limits apply to the whole group: with a minimum of 2 rows and 5 minutes, fragments
        // of 2 and 2.5 minutes fail. Their rows stay unmarked and remain available for the mixed
        // group.
        if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
            continue;
        for (const Segment* s : list)
            grouped.insert(*s);
        const Segment* first = members.front().row;
        out.push_back({joinKey({first->date(), names.text(key.text), QString::number(key.number)}),
                       first->shortName(), members.front().category, std::move(list)});
    }

    if (includeMixedFallback) {
        std::vector<std::pair<GroupKey, Candidate>> leftovers;
        // Runs after the loop above, when the marks are complete. The key keeps only the day, so
        // names and categories mix freely.
        for (const Candidate& c : candidates)
            if (!grouped.contains(*c.row))
                leftovers.push_back({{c.row->day, 0, 0}, c});
        for (auto& [day, members] : groupRowsByKey(leftovers)) {
            Segments list = rowsOf(members);
            // Leftovers must meet the same two limits. A day that falls short gives no mixed
            // group, and its rows appear in no result.
            if (members.size() < minimum || minutesOf(list) < minimumGroupMinutes)
                continue;
            // There is at most one mixed group per day, so the date alone makes the id distinct.
            // The category is null because the members may disagree.
            out.push_back({QStringLiteral("short-mixed-") + members.front().row->date(), QStringLiteral("混合"),
                           nullptr, std::move(list)});
        }
    }
    std::sort(out.begin(), out.end(), rowGroupReviewLess);
    return out;
}

std::vector<RowGroup> activityRuns(const Segments& rows, const CategoryLookup& lookup, const RowMarks& excluding,
                                   int gapToleranceMinutes, double minimumGroupMinutes, int minimumCount)
{
    struct Candidate {
        const Segment* row;
        int key;
    };
    TextIDs names;
    std::vector<Candidate> candidates;
    for (const Segment* s : rows) {
        // Besides the exclusions of the short groups, ambiguous messaging and generic browser rows
        // are left out. A skipped row does not end a run by itself; whether its neighbours still
        // join depends on the gap between them.
        if (!s->pending || !s->tarnix || s->offscreen || s->selfCapture || s->systemForeground ||
            s->ambiguousMessaging || s->genericBrowser || excluding.contains(*s))
            continue;
        if (s->activityName().isEmpty())
            continue;
        candidates.push_back({s, names.ofName(*s, s->traits->activityKey)});
    }
    const auto less = [](const Candidate& a, const Candidate& b) { return segmentReviewLess(a.row, b.row); };
    // runsOf compares neighbours only, so rows out of order would split a run.
    if (!std::is_sorted(candidates.begin(), candidates.end(), less)) // entries usually come in order
        std::stable_sort(candidates.begin(), candidates.end(), less);

    // A minimum of 0 or less still gives non-empty runs, down to single rows; the clamp keeps a
    // negative number from becoming a huge size.
    const auto runs = runsOf(candidates, std::size_t(std::max(minimumCount, 0)),
                             [gapToleranceMinutes](const Candidate& last, const Candidate& next) {
                                 return last.key == next.key && segmentFollows(*last.row, *next.row, gapToleranceMinutes);
                             });

    std::vector<RowGroup> out;
    for (const auto& run : runs) {
        Segments members = rowsOf(run);
        if (minutesOf(members) < minimumGroupMinutes)
            continue;
        // The context covers the members of this run only, so segments outside it do not influence
        // the category.
        const OfficeRuns context(members, 2);
        std::vector<const TimeCategory*> categories;
        for (const Segment* m : members) {
            const TimeCategory* c = reviewCategory(*m, context, lookup);
            // Falls back on the row's own category when the review rules give none; a member with
            // neither is left out of the vote.
            if (!c)
                c = lookup.own(*m);
            if (c)
                categories.push_back(c);
        }
        const auto isLeisure = [](const TimeCategory* c) { return c->value_dim == QStringLiteral("消遣"); };
        const bool anyLeisure = std::any_of(categories.begin(), categories.end(), isLeisure);
        // The size test matters: a run with even one member lacking a category is not dropped,
        // although all the categories found are leisure.
        if (categories.size() == members.size() && std::all_of(categories.begin(), categories.end(), isLeisure))
            continue; // left to the leisure groups
        const TimeCategory* category = nullptr;
        // A run that mixes leisure with other categories is kept but gets no category, even when
        // leisure is the minority. Otherwise the most frequent one wins.
        if (!categories.empty() && !anyLeisure)
            category = dominantCategoryOf(categories);
        QString ids;
        for (const Segment* m : members) {
            if (!ids.isEmpty())
                ids += u'-';
            // Members 12, 13 and 15 give "12-13-15", so the id changes as soon as the run gains or
            // loses a segment.
            ids += QString::number(m->id);
        }
        // The move has to stay last: a braced list is evaluated from left to right, and the date
        // is read from `members` before it is emptied.
        out.push_back({joinKey({members.front()->date(), names.text(run.front().key), ids}), run.front().row->activityName(),
                       category, std::move(members)});
    }
    // No final sort is needed, because the runs follow the order of the sorted candidates.
    return out;
}

std::vector<Segments> offscreenRuns(const Segments& rows, int gapToleranceMinutes)
{
    Segments away;
    for (const Segment* s : rows)
        if (s->offscreen)
            away.push_back(s);
    // Equal starts go by id, so the runs do not depend on the order the entries came in.
    sortForReview(away);
    // At least two segments make a run. Only the timing is compared, so away segments with
    // different names can join.
    return runsOf(away, 2, [gapToleranceMinutes](const Segment* last, const Segment* next) {
        return segmentFollows(*last, *next, gapToleranceMinutes);
    });
}

} // namespace kovalt::TimePendingConfirmationRules::detail
