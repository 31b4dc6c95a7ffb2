// SPDX-License-Identifier: MIT
#include "core/time/TimeRuleSupport.h"

#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <algorithm>
#include <limits>

namespace kovalt::TimePendingConfirmationRules::detail {

namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString blankTrimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool equalsIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int compareCodePoints(const QString& a, const QString& b)
{
    // UTF-16 order differs from code point order only when a surrogate meets a unit at or above
    // U+E000; compare the decoded code points from the first difference on.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    const char32_t ca = QStringView(a).mid(i).toUcs4().value(0);
    const char32_t cb = QStringView(b).mid(i).toUcs4().value(0);
    return ca < cb ? -1 : 1;
}

std::int64_t startSortKey(const TimeEntry& e)
{
    return parseHM(e.start_time).value_or(std::numeric_limits<std::int64_t>::max());
}

bool entryReviewLess(const TimeEntry& a, const TimeEntry& b)
{
    if (const int c = compareCodePoints(a.date, b.date))
        return c < 0;
    const std::int64_t sa = startSortKey(a);
    const std::int64_t sb = startSortKey(b);
    if (sa != sb)
        return sa < sb;
    return a.id < b.id;
}

bool textOrderLess(const TimeEntry& a, const TimeEntry& b)
{
    if (const int c = compareCodePoints(a.date, b.date))
        return c < 0;
    if (const int c = compareCodePoints(a.start_time, b.start_time))
        return c < 0;
    return a.id < b.id;
}

void sortInTextOrder(std::vector<TimeEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), textOrderLess);
}

double minutesOf(const std::vector<TimeEntry>& entries)
{
    double sum = 0;
    for (const TimeEntry& e : entries)
        sum += e.duration_min.value_or(0);
    return sum;
}

QString joinKey(std::initializer_list<QString> parts)
{
    QString key;
    bool first = true;
    for (const QString& p : parts) {
        if (!first)
            key += kKeySeparator;
        key += p;
        first = false;
    }
    return key;
}

bool followsDirectly(const TimeEntry& a, const TimeEntry& b, int toleranceMinutes)
{
    if (a.date != b.date || !a.end_time)
        return false;
    const auto end = parseHM(*a.end_time);
    const auto start = parseHM(b.start_time);
    if (!end || !start)
        return false;
    const std::int64_t gap = *start - *end;
    return gap >= 0 && gap <= std::max(toleranceMinutes, 0);
}

// ---- office runs --------------------------------------------------------------------------------

namespace {

bool isOfficeSegment(const TimeEntry& e)
{
    if (!isTarnix(e))
        return false;
    const QString trimmed = e.activity.trimmed();
    if (isGenericOfficeActivity(trimmed))
        return true;
    static const QString prefixes[] = {QStringLiteral("microsoft word ·"), QStringLiteral("microsoft excel ·"),
                                       QStringLiteral("microsoft powerpoint ·")};
    const QString lower = trimmed.toLower();
    return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const QString& p) { return lower.startsWith(p); });
}

} // namespace

OfficeRuns::OfficeRuns(const std::vector<TimeEntry>& entries)
{
    for (const TimeEntry& e : entries)
        if (isOfficeSegment(e))
            m_byDate[e.date].push_back(&e);
    for (auto& list : m_byDate)
        std::stable_sort(list.begin(), list.end(), [](const TimeEntry* a, const TimeEntry* b) {
            const std::int64_t sa = startSortKey(*a);
            const std::int64_t sb = startSortKey(*b);
            if (sa != sb)
                return sa < sb;
            return a->id < b->id; // equal starts: the same walk whatever the input order
        });
}

template <class Value, class Update>
std::optional<Value> OfficeRuns::walk(const TimeEntry& entry, int gapToleranceMinutes, Update update) const
{
    const auto found = m_byDate.constFind(entry.date);
    if (found == m_byDate.cend())
        return std::nullopt;
    const std::optional<std::int64_t> entryStart = parseHM(entry.start_time);
    std::int64_t previousEnd = 0;
    bool first = true;
    std::optional<Value> value;
    for (const TimeEntry* e : *found) {
        const std::optional<std::int64_t> start = parseHM(e->start_time);
        if (!start)
            continue;
        if (first || *start - previousEnd > gapToleranceMinutes)
            value.reset();
        update(*e, value);
        if (e->id == entry.id)
            return start == entryStart ? value : std::nullopt;
        const std::optional<std::int64_t> end = e->end_time ? parseHM(*e->end_time) : std::nullopt;
        previousEnd = end.value_or(*start);
        first = false;
    }
    return std::nullopt;
}

std::optional<TimeCategory> OfficeRuns::category(const TimeEntry& entry, const TimeCategoryMap& categoryMap,
                                                 int gapToleranceMinutes) const
{
    if (isTarnix(entry) && containsCourseTitleSignal(entry.activity))
        if (auto study = TimePendingConfirmationRules::category(kStudyCategory, categoryMap))
            return study;
    if (!isTarnix(entry) || !isGenericOfficeActivity(entry.activity) || !parseHM(entry.start_time))
        return std::nullopt;
    const std::optional<TimeCategory> study = TimePendingConfirmationRules::category(kStudyCategory, categoryMap);
    return walk<TimeCategory>(entry, gapToleranceMinutes, [&](const TimeEntry& e, std::optional<TimeCategory>& value) {
        if (isTarnix(e) && containsCourseTitleSignal(e.activity) && study)
            value = study;
    });
}

std::optional<QString> OfficeRuns::activity(const TimeEntry& entry, int gapToleranceMinutes) const
{
    if (!isTarnix(entry) || !isGenericOfficeActivity(entry.activity) || !parseHM(entry.start_time))
        return std::nullopt;
    return walk<QString>(entry, gapToleranceMinutes, [](const TimeEntry& e, std::optional<QString>& value) {
        if (containsCourseTitleSignal(e.activity) && !isGenericOfficeActivity(e.activity))
            value = e.activity;
    });
}

std::optional<TimeCategory> reviewCategoryWith(const TimeEntry& entry, const OfficeRuns& runs,
                                               const TimeCategoryMap& categoryMap)
{
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry))
        return std::nullopt;
    if (auto contextual = runs.category(entry, categoryMap, 2))
        return contextual;
    return reviewSuggestedCategory(entry, categoryMap);
}

} // namespace kovalt::TimePendingConfirmationRules::detail
