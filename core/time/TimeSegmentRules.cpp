// SPDX-License-Identifier: MIT
// What kind of segment one captured entry is, and what to suggest for it.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"

#include <algorithm>

namespace kovalt::TimePendingConfirmationRules {

using namespace detail;

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

template <std::size_t N>
const QString* findIgnoringCase(const QString (&table)[N], const QString& text)
{
    for (const QString& name : table)
        if (equalsIgnoringCase(name, text))
            return &name;
    return nullptr;
}

const QString kSelfCaptureNames[] = {QStringLiteral("Kovalt"), QStringLiteral("Kovalt Dev"), QStringLiteral("chronel")};
const QString kBrowserNames[] = {QStringLiteral("Google Chrome"), QStringLiteral("Safari"),
                                 QStringLiteral("Microsoft Edge"), QStringLiteral("Arc"),
                                 QStringLiteral("Firefox"),       QStringLiteral("Brave Browser"),
                                 QStringLiteral("Dia")};
const QString kMessagingNames[] = {QStringLiteral("企业微信"), QStringLiteral("WeCom"),    QStringLiteral("微信"),
                                   QStringLiteral("WeChat"),   QStringLiteral("Telegram"), QStringLiteral("Messages"),
                                   QStringLiteral("Discord")};
const QString kOfficeNames[] = {QStringLiteral("Microsoft Word"), QStringLiteral("Microsoft Excel"),
                                QStringLiteral("Microsoft PowerPoint"), QStringLiteral("Microsoft Powerpoint")};
const QString kCourseSignals[] = {QStringLiteral("mgmt"),    QStringLiteral("mgmthr"),  QStringLiteral("zevazad"),
                                  QStringLiteral("apa7"),    QStringLiteral("lecture"), QStringLiteral("墨大")};
const QString kWorkKeywords[] = {QStringLiteral("xcode"),    QStringLiteral("codex"),  QStringLiteral("claude"),
                                 QStringLiteral("chatgpt"),  QStringLiteral("github"), QStringLiteral("terminal"),
                                 QStringLiteral("cursor"),   QStringLiteral("vscode"), QStringLiteral("obsidian"),
                                 QStringLiteral("coding"),   QStringLiteral("work"),   QStringLiteral("学")};
const QString kLeisureKeywords[] = {QStringLiteral("抖音"),    QStringLiteral("游戏"),     QStringLiteral("视频"),
                                    QStringLiteral("youtube"), QStringLiteral("bilibili"), QStringLiteral("哔哩"),
                                    QStringLiteral("netflix")};

template <std::size_t N>
bool containsAny(const QString& text, const QString (&table)[N])
{
    return std::any_of(std::begin(table), std::end(table), [&](const QString& k) { return text.contains(k); });
}

} // namespace

// ---- kinds --------------------------------------------------------------------------------------

bool isOffscreen(const TimeEntry& entry)
{
    if (!isTarnix(entry))
        return false;
    const QString label = blankTrimmed(entry.activity);
    return label.isEmpty() || label == kAway;
}

bool isSelfCapture(const TimeEntry& entry)
{
    return isTarnix(entry) && findIgnoringCase(kSelfCaptureNames, entry.activity.trimmed());
}

bool isSystemForegroundArtifact(const TimeEntry& entry)
{
    return isTarnix(entry) && !isOffscreen(entry) &&
           equalsIgnoringCase(entry.activity.trimmed(), QStringLiteral("loginwindow"));
}

bool isGenericBrowserWithoutTitle(const TimeEntry& entry)
{
    if (!isTarnix(entry))
        return false;
    const QString trimmed = entry.activity.trimmed();
    return !trimmed.contains(kSeparator) && findIgnoringCase(kBrowserNames, trimmed);
}

std::optional<QString> genericMessagingAppName(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const QString* name = findIgnoringCase(kMessagingNames, trimmed))
        return *name;
    const QStringList parts = trimmed.split(kSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    const QString* name = findIgnoringCase(kMessagingNames, parts[0].trimmed());
    if (!name || !equalsIgnoringCase(*name, parts[1].trimmed()))
        return std::nullopt;
    return *name;
}

bool isAmbiguousMessagingActivity(const TimeEntry& entry)
{
    if (!isTarnix(entry))
        return false;
    const QString trimmed = entry.activity.trimmed();
    return !trimmed.isEmpty() && !containsCourseTitleSignal(trimmed) && genericMessagingAppName(trimmed).has_value();
}

bool containsCourseTitleSignal(const QString& text)
{
    return containsAny(text.toLower(), kCourseSignals);
}

bool isGenericOfficeActivity(const QString& text)
{
    return findIgnoringCase(kOfficeNames, text.trimmed()) != nullptr;
}

// ---- durations ----------------------------------------------------------------------------------

bool isVeryLongOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes)
{
    return isOffscreen(entry) && entry.duration_min && *entry.duration_min >= thresholdMinutes;
}

bool isShortOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes)
{
    return isOffscreen(entry) && entry.duration_min && *entry.duration_min > 0 &&
           *entry.duration_min <= thresholdMinutes;
}

bool isSystemSkippableArtifact(const TimeEntry& entry)
{
    return isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isVeryLongOffscreenArtifact(entry, 240.0);
}

bool isShortStandaloneReviewCandidate(const TimeEntry& entry, double maximumStandaloneMinutes)
{
    return isTarnix(entry) && !isOffscreen(entry) && entry.duration_min && *entry.duration_min > 0 &&
           *entry.duration_min < maximumStandaloneMinutes;
}

// ---- categories ---------------------------------------------------------------------------------

std::optional<TimeCategory> suggestedCategory(const TimeEntry& entry, const TimeCategoryMap& categoryMap)
{
    if (!entry.category_id || categoryMap.empty())
        return std::nullopt;
    const auto found = categoryMap.find(*entry.category_id);
    if (found == categoryMap.end())
        return std::nullopt;
    return found->second;
}

std::optional<TimeCategory> category(const QString& name, const TimeCategoryMap& categoryMap)
{
    const TimeCategory* best = nullptr;
    for (const auto& [id, c] : categoryMap)
        if (c.name == name && (!best || c.id < best->id))
            best = &c;
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<TimeCategory> reviewSuggestedCategory(const TimeEntry& entry, const TimeCategoryMap& categoryMap)
{
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry))
        return std::nullopt;
    if (isTarnix(entry) && containsCourseTitleSignal(entry.activity))
        if (auto study = category(kStudyCategory, categoryMap))
            return study;
    if (isAmbiguousMessagingActivity(entry))
        return std::nullopt;
    return suggestedCategory(entry, categoryMap);
}

std::optional<TimeCategory> reviewSuggestedCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap)
{
    return reviewCategoryWith(entry, OfficeRuns(entries), categoryMap);
}

std::optional<TimeCategory> contextualOfficeCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                     const TimeCategoryMap& categoryMap, int gapToleranceMinutes)
{
    return OfficeRuns(entries).category(entry, categoryMap, gapToleranceMinutes);
}

std::optional<QString> contextualOfficeActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                int gapToleranceMinutes)
{
    return OfficeRuns(entries).activity(entry, gapToleranceMinutes);
}

std::optional<QString> reviewSuggestedActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries)
{
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry))
        return std::nullopt;
    return contextualOfficeActivity(entry, entries, 2);
}

std::optional<QString> reviewGuessedValueDim(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                             const TimeCategoryMap& categoryMap)
{
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry) ||
        isAmbiguousMessagingActivity(entry))
        return std::nullopt;
    std::optional<TimeCategory> suggested = contextualOfficeCategory(entry, entries, categoryMap, 2);
    if (!suggested)
        suggested = reviewSuggestedCategory(entry, categoryMap);
    if (suggested && suggested->value_dim && !suggested->value_dim->isEmpty())
        return suggested->value_dim;
    const QString lower = entry.activity.toLower();
    if (containsAny(lower, kWorkKeywords))
        return QStringLiteral("推进");
    if (containsAny(lower, kLeisureKeywords))
        return QStringLiteral("消遣");
    return QStringLiteral("应付");
}

} // namespace kovalt::TimePendingConfirmationRules
