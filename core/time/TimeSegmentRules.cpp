// SPDX-License-Identifier: MIT
// What kind of segment one captured entry is, and what to suggest for it.
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeRuleSupport.h"
#include "core/time/TimeSegmentTable.h"

#include <algorithm>

namespace kovalt::TimePendingConfirmationRules {

using namespace detail;

namespace {

// Sorts a time entry into kinds by matching its source and activity text against fixed name
// tables, then uses the kind to decide whether a category, an activity or a value dimension is
// suggested. The text tests ignore the source, and their entry-level counterparts add the tarnix
// check. The suggestions put exclusions first, then draw on office runs built from the surrounding
// entries, the entry's own category, and keywords. ReviewContext builds the tables for a list of
// entries once and answers questions about single entries from them; the free review functions
// build a context for one call.
const QString kSeparator = QStringLiteral(" \u00B7 ");

// Texts equal ignoring case have the same length: case folding maps each code unit to one unit.
// Checking the length first skips the folding for nearly every name of a table.
bool sameIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Matches whole names, not parts of them. The result points into the table, so it outlives `text`
// and carries the table's spelling; null means no match.
template <std::size_t N>
const QString* findIgnoringCase(const QString (&table)[N], QStringView text)
{
    for (const QString& name : table)
        if (sameIgnoringCase(name, text))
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
// Entries must be lower case: they are searched for, case-sensitively, in text that has already
// been lower-cased. The same holds for the two keyword tables below.
const QString kCourseSignals[] = {QStringLiteral("mgmt"),    QStringLiteral("mgmthr"),  QStringLiteral("zevazad"),
                                  QStringLiteral("apa7"),    QStringLiteral("lecture"), QStringLiteral("墨大")};
const QString kWorkKeywords[] = {QStringLiteral("xcode"),    QStringLiteral("codex"),  QStringLiteral("claude"),
                                 QStringLiteral("chatgpt"),  QStringLiteral("github"), QStringLiteral("terminal"),
                                 QStringLiteral("cursor"),   QStringLiteral("vscode"), QStringLiteral("obsidian"),
                                 QStringLiteral("coding"),   QStringLiteral("work"),   QStringLiteral("学")};
const QString kLeisureKeywords[] = {QStringLiteral("抖音"),    QStringLiteral("游戏"),     QStringLiteral("视频"),
                                    QStringLiteral("youtube"), QStringLiteral("bilibili"), QStringLiteral("哔哩"),
                                    QStringLiteral("netflix")};

// No blank after the dot: trimming turns "Microsoft Word · " into "Microsoft Word ·", which must
// still match.
const QString kOfficeDocumentPrefixes[] = {QStringLiteral("microsoft word ·"), QStringLiteral("microsoft excel ·"),
                                         QStringLiteral("microsoft powerpoint ·")};

//! The messaging application a trimmed activity names alone, or twice around one " · ".
const QString* messagingAppOf(QStringView trimmed)
{
    if (const QString* name = findIgnoringCase(kMessagingNames, trimmed))
        return name;
    // For "WeChat · wechat" the separator is found at 6 and the second piece starts at 9; both
    // pieces match, so the table's "WeChat" is returned. "WeChat · Telegram" names two
    // applications and gives null.
    const qsizetype at = trimmed.indexOf(kSeparator);
    if (at < 0 || trimmed.indexOf(kSeparator, at + kSeparator.size()) >= 0)
        return nullptr; // not exactly two pieces
    // Each piece is trimmed again because extra blanks around the separator stay attached to it.
    const QString* name = findIgnoringCase(kMessagingNames, trimmed.first(at).trimmed());
    if (!name || !sameIgnoringCase(*name, trimmed.sliced(at + kSeparator.size()).trimmed()))
        return nullptr;
    return name;
}

// A case-sensitive substring search, so callers lower-case the text first. A key also matches
// inside a longer word: "work" is found in "homework".
template <std::size_t N>
bool containsAny(const QString& text, const QString (&table)[N])
{
    return std::any_of(std::begin(table), std::end(table), [&](const QString& k) { return text.contains(k); });
}

} // namespace

// ---- kinds --------------------------------------------------------------------------------------
//
// The kinds are asked of every segment many times over, so they read the activity through views
// and allocate nothing; the activity-level tests leave the source to the caller.

namespace detail {

// An empty or blank activity counts as away too. Only blanks and tabs are trimmed here, so an
// activity holding just a line break is not away.
bool isAwayLabel(const QString& activity)
{
    const QStringView label = blankTrimmedView(activity);
    return label.isEmpty() || isAwayText(label);
}

// The whole trimmed text must be one of the names: "kovalt" matches, "Kovalt · Settings" does not.
bool isSelfCaptureName(const QString& activity)
{
    return findIgnoringCase(kSelfCaptureNames, trimmedView(activity));
}

bool isLoginWindowName(const QString& activity)
{
    return sameIgnoringCase(trimmedView(activity), u"loginwindow");
}

// "Safari" alone matches; "Safari · News" does not, since the title makes the text differ from
// every name in the table.
bool isBrowserWithoutTitle(const QString& activity)
{
    const QStringView trimmed = trimmedView(activity);
    return findIgnoringCase(kBrowserNames, trimmed) && !trimmed.contains(kSeparator);
}

bool isAmbiguousMessagingText(const QString& activity)
{
    const QStringView trimmed = trimmedView(activity);
    // The name test is the cheap one and usually fails: the course test lower-cases the text.
    return !trimmed.isEmpty() && messagingAppOf(trimmed) && !containsCourseTitleSignal(trimmed.toString());
}

bool isOfficeDocument(const QString& activity)
{
    const QString trimmed = activity.trimmed();
    if (isGenericOfficeActivity(trimmed))
        return true;
    // Lower-casing once lets the prefixes be compared case-sensitively: "Microsoft Word · Essay"
    // becomes "microsoft word · essay" and matches the first one.
    const QString lower = trimmed.toLower();
    return std::any_of(std::begin(kOfficeDocumentPrefixes), std::end(kOfficeDocumentPrefixes),
                       [&](const QString& p) { return lower.startsWith(p); });
}

} // namespace detail

bool isOffscreen(const TimeEntry& entry)
{
    return isTarnix(entry) && isAwayLabel(entry.activity);
}

bool isSelfCapture(const TimeEntry& entry)
{
    return isTarnix(entry) && isSelfCaptureName(entry.activity);
}

bool isSystemForegroundArtifact(const TimeEntry& entry)
{
    return isTarnix(entry) && !isAwayLabel(entry.activity) && isLoginWindowName(entry.activity);
}

bool isGenericBrowserWithoutTitle(const TimeEntry& entry)
{
    return isTarnix(entry) && isBrowserWithoutTitle(entry.activity);
}

// Does not look at a source, so it works on any text. The name comes back in the table's spelling:
// "wechat" gives "WeChat".
std::optional<QString> genericMessagingAppName(const QString& text)
{
    if (const QString* name = messagingAppOf(trimmedView(text)))
        return *name;
    return std::nullopt;
}

bool isAmbiguousMessagingActivity(const TimeEntry& entry)
{
    return isTarnix(entry) && isAmbiguousMessagingText(entry.activity);
}

// Finds a signal anywhere in the text, in any letter case: "MGMT101 notes" matches through "mgmt".
bool containsCourseTitleSignal(const QString& text)
{
    return containsAny(text.toLower(), kCourseSignals);
}

// True only for the bare application name; a window with a document title is left to
// isOfficeDocument.
bool isGenericOfficeActivity(const QString& text)
{
    return findIgnoringCase(kOfficeNames, trimmedView(text)) != nullptr;
}

// ---- durations ----------------------------------------------------------------------------------

bool isVeryLongOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes)
{
    // The threshold itself counts as very long. An entry without a duration is never an artifact
    // by length, here or in the short test below.
    return isOffscreen(entry) && entry.duration_min && *entry.duration_min >= thresholdMinutes;
}

bool isShortOffscreenArtifact(const TimeEntry& entry, double thresholdMinutes)
{
    // Zero and negative durations are excluded, while the threshold itself is included.
    return isOffscreen(entry) && entry.duration_min && *entry.duration_min > 0 &&
           *entry.duration_min <= thresholdMinutes;
}

bool isSystemSkippableArtifact(const TimeEntry& entry)
{
    // Self captures and the login window are skippable at any length, off-screen time only from
    // 240 minutes: 240 is skipped, 239 is not.
    return isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isVeryLongOffscreenArtifact(entry, 240.0);
}

bool isShortStandaloneReviewCandidate(const TimeEntry& entry, double maximumStandaloneMinutes)
{
    // The upper limit is exclusive here, unlike in isShortOffscreenArtifact: with a maximum of 5,
    // an entry of 4.9 minutes qualifies and one of 5 does not.
    return isTarnix(entry) && !isOffscreen(entry) && entry.duration_min && *entry.duration_min > 0 &&
           *entry.duration_min < maximumStandaloneMinutes;
}

// ---- categories ---------------------------------------------------------------------------------

std::optional<TimeCategory> suggestedCategory(const TimeEntry& entry, const TimeCategoryMap& categoryMap)
{
    if (!entry.category_id || categoryMap.empty())
        return std::nullopt;
    // An id that the map does not hold gives no suggestion, the same as an entry without a
    // category.
    const auto found = categoryMap.find(*entry.category_id);
    if (found == categoryMap.end())
        return std::nullopt;
    return found->second;
}

std::optional<TimeCategory> category(const QString& name, const TimeCategoryMap& categoryMap)
{
    const TimeCategory* best = nullptr;
    // Names are compared exactly. When several categories share a name, the smallest id wins, so
    // the result does not depend on the map's iteration order: of ids 7 and 3, 3 is returned.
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
    // A course signal takes precedence over the entry's own category. If the map has no category
    // named 学习, control falls through to the checks below instead of returning nothing.
    if (isTarnix(entry) && containsCourseTitleSignal(entry.activity))
        if (auto study = category(kStudyCategory, categoryMap))
            return study;
    if (isAmbiguousMessagingActivity(entry))
        return std::nullopt;
    return suggestedCategory(entry, categoryMap);
}

std::optional<TimeCategory> contextualOfficeCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                     const TimeCategoryMap& categoryMap, int gapToleranceMinutes)
{
    const SegmentTable table(entries);
    const SegmentProbe probe(table, entry);
    // The temporary runs and lookup live until the end of this full expression, so they are still
    // there while optionalCategory converts the result.
    return optionalCategory(OfficeRuns(table.all(), gapToleranceMinutes).category(probe.row(), CategoryLookup(categoryMap)));
}

std::optional<QString> contextualOfficeActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                int gapToleranceMinutes)
{
    const SegmentTable table(entries);
    const SegmentProbe probe(table, entry);
    return OfficeRuns(table.all(), gapToleranceMinutes).activity(probe.row());
}

// ---- suggestions in context ---------------------------------------------------------------------

namespace {

// The office runs of the review suggestions join segments at most this many minutes apart.
constexpr int kReviewGapMinutes = 2;

} // namespace

// Owns copies of the entries and categories, so a context does not depend on the caller's
// containers staying alive. Members are initialised in declaration order, and table, runs and
// lookup are each built from members above them; reordering the declarations would make an
// initialiser read a member not yet constructed.
struct ReviewContext::Tables {
    Tables(const std::vector<TimeEntry>& list, const TimeCategoryMap& categoryMap)
        : entries(list), categories(categoryMap), table(entries), runs(table.all(), kReviewGapMinutes), lookup(categories)
    {
    }
    std::vector<TimeEntry> entries;
    TimeCategoryMap categories;
    SegmentTable table;
    OfficeRuns runs;
    CategoryLookup lookup;
};

ReviewContext::ReviewContext(const std::vector<TimeEntry>& entries, const TimeCategoryMap& categoryMap)
    : m(std::make_unique<Tables>(entries, categoryMap))
{
}

// Defaulted here, where Tables is complete, because destroying the tables needs the full type.
ReviewContext::~ReviewContext() = default;

std::optional<TimeCategory> ReviewContext::suggestedCategory(const TimeEntry& entry) const
{
    const SegmentProbe probe(m->table, entry);
    return optionalCategory(reviewCategory(probe.row(), m->runs, m->lookup));
}

std::optional<QString> ReviewContext::suggestedActivity(const TimeEntry& entry) const
{
    // These kinds get no activity, even when the entry lies among office segments, so they are
    // ruled out before the runs are consulted.
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry))
        return std::nullopt;
    const SegmentProbe probe(m->table, entry);
    return m->runs.activity(probe.row());
}

// Gives no value for the excluded kinds; any other entry gets one, because the last step is an
// unconditional default.
std::optional<QString> ReviewContext::guessedValueDim(const TimeEntry& entry) const
{
    if (isSelfCapture(entry) || isSystemForegroundArtifact(entry) || isGenericBrowserWithoutTitle(entry) ||
        isAmbiguousMessagingActivity(entry))
        return std::nullopt;
    const SegmentProbe probe(m->table, entry);
    // The category of the office run comes first; the entry's own review category is consulted
    // only when the run gives none.
    std::optional<TimeCategory> suggested = optionalCategory(m->runs.category(probe.row(), m->lookup));
    if (!suggested)
        suggested = reviewSuggestedCategory(entry, m->lookup.map);
    // A suggested category without a value dimension, or with an empty one, leads straight to the
    // keywords; no other category is tried.
    if (suggested && suggested->value_dim && !suggested->value_dim->isEmpty())
        return suggested->value_dim;
    const QString lower = entry.activity.toLower();
    // Work keywords are tested before leisure ones, so an activity with both, such as "YouTube
    // coding", gives 推进.
    if (containsAny(lower, kWorkKeywords))
        return QStringLiteral("推进");
    if (containsAny(lower, kLeisureKeywords))
        return QStringLiteral("消遣");
    return QStringLiteral("应付");
}

std::optional<TimeCategory> reviewSuggestedCategory(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                                    const TimeCategoryMap& categoryMap)
{
    // Copies the list and builds all tables for this one entry. To ask about many entries of the
    // same list, keep one ReviewContext and call it repeatedly.
    return ReviewContext(entries, categoryMap).suggestedCategory(entry);
}

std::optional<QString> reviewSuggestedActivity(const TimeEntry& entry, const std::vector<TimeEntry>& entries)
{
    // An empty category map is enough: suggestedActivity reads the office runs, which are built
    // from the entries alone, and not the category lookup.
    return ReviewContext(entries, {}).suggestedActivity(entry);
}

std::optional<QString> reviewGuessedValueDim(const TimeEntry& entry, const std::vector<TimeEntry>& entries,
                                             const TimeCategoryMap& categoryMap)
{
    return ReviewContext(entries, categoryMap).guessedValueDim(entry);
}

} // namespace kovalt::TimePendingConfirmationRules
