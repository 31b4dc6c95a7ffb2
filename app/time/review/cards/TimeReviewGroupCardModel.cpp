// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeReviewGroupCardModel.h"

#include "app/time/capture/TimeCaptureHealth.h"
#include "core/records/TimeDomainModels.h"

namespace kovalt {

namespace {

// Turns review groups into the texts, keys, choices and button descriptions that the cards
// display, without touching a widget. Most functions depend on their arguments alone; the
// exceptions read the host's current away state and health, so their results can differ from one
// refresh to the next. For a leisure group the likely mistakes are worked out first, and their
// number then decides both the hint and the delete button. This dimension marks leisure choices
// and is also what disqualifies an activity suggestion.
const QString kGroupLeisureDim = QStringLiteral("消遣");

// `middle` is UTF-8 and brings its own spaces on both sides; the off-screen title has no middle
// word and passes a single space.
QString countedTitle(const QString& name, const char* middle, std::size_t count)
{
    return name + QString::fromUtf8(middle) + QString::number(count) + QStringLiteral(" 段");
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it. The same holds for the two tables below.
const std::vector<TimeReviewGroupChoice>& TimeReviewGroupChoice::messaging()
{
    static const std::vector<TimeReviewGroupChoice> choices{
        {QStringLiteral("工作"), 1, QStringLiteral("推进"), std::nullopt},
        {QStringLiteral("学习"), 2, QStringLiteral("推进"), std::nullopt},
        {QStringLiteral("学校"), 14, QStringLiteral("应付"), std::nullopt},
        {QStringLiteral("家庭"), 28, QStringLiteral("应付"), std::nullopt},
        {QStringLiteral("杂务"), 29, QStringLiteral("应付"), std::nullopt},
        {QStringLiteral("社交"), 5, QStringLiteral("维持"), std::nullopt},
    };
    return choices;
}

// The last two choices share category 7 and the leisure dimension; only the rest quality, "active"
// or "lost", tells them apart.
const std::vector<TimeReviewGroupChoice>& TimeReviewGroupChoice::activity()
{
    static const std::vector<TimeReviewGroupChoice> choices{
        {QStringLiteral("工作"), 1, QStringLiteral("推进"), std::nullopt},
        {QStringLiteral("学习"), 2, QStringLiteral("推进"), std::nullopt},
        {QStringLiteral("学校"), 14, QStringLiteral("应付"), std::nullopt},
        {QStringLiteral("杂务"), 29, QStringLiteral("应付"), std::nullopt},
        {QStringLiteral("社交"), 5, QStringLiteral("维持"), std::nullopt},
        {QStringLiteral("主动休息"), 7, kGroupLeisureDim, QStringLiteral("active")},
        {QStringLiteral("没忍住"), 7, kGroupLeisureDim, QStringLiteral("lost")},
    };
    return choices;
}

// No choice here sets a category. The third has no rest quality either, so it carries nothing
// beyond the confirmation itself.
const std::vector<TimeReviewGroupChoice>& TimeReviewGroupChoice::leisure()
{
    static const std::vector<TimeReviewGroupChoice> choices{
        {QStringLiteral("没忍住"), std::nullopt, kGroupLeisureDim, QStringLiteral("lost")},
        {QStringLiteral("主动休息"), std::nullopt, kGroupLeisureDim, QStringLiteral("active")},
        {QStringLiteral("只确认"), std::nullopt, kGroupLeisureDim, std::nullopt},
    };
    return choices;
}

// Expects the entries in time order, since the date and start come from the first and the end from
// the last. If the last entry starts at 12:30 and has no end, the line ends at 12:30. An empty
// list with the date gives "? · ? – ? · " followed by the total.
QString reviewGroupTimeLine(const std::vector<TimeEntry>& entries, bool showsDate)
{
    const QString unknown = QStringLiteral("?");
    QString line;
    if (showsDate)
        line = (entries.empty() ? unknown : entries.front().date) + QStringLiteral(" · ");
    const QString start = entries.empty() ? unknown : entries.front().start_time;
    const QString end = entries.empty() ? unknown : entries.back().end_time.value_or(entries.back().start_time);
    return line + start + QStringLiteral(" – ") + end + QStringLiteral(" · ") + timeHM(totalMinutes(entries));
}

QString offscreenGroupTitle(const std::vector<TimeEntry>& entries)
{
    return countedTitle(QStringLiteral("相邻离屏"), " ", entries.size());
}

QString messagingGroupTitle(const TimeAmbiguousMessagingGroup& group)
{
    return countedTitle(group.displayName, " 待判断 ", group.entries.size());
}

QString activityGroupTitle(const TimeActivityReviewGroup& group)
{
    return countedTitle(group.displayName, " 连续活动 ", group.entries.size());
}

QString leisureGroupTitle(const TimeLeisureReviewGroup& group)
{
    return countedTitle(group.displayName, " 消遣待判断 ", group.entries.size());
}

QString shortGroupTitle(const TimeShortReviewGroup& group)
{
    return countedTitle(group.displayName, " 零碎记录 ", group.entries.size());
}

// An off-screen group is a bare list of entries without an id, so its note key is built from the
// entries, while the other kinds use their group's id. The prefix differs from the delete key's,
// which is built from the same entries.
QString offscreenNoteKey(const std::vector<TimeEntry>& entries)
{
    return batchSkipKey(QStringLiteral("offscreen-note"), entries);
}

QString offscreenDeleteKey(const std::vector<TimeEntry>& entries)
{
    return batchSkipKey(QStringLiteral("offscreen-group"), entries);
}

QString messagingDeleteKey(const TimeAmbiguousMessagingGroup& group)
{
    return batchSkipKey(QStringLiteral("ambiguous-messaging"), group.entries);
}

QString activityDeleteKey(const TimeActivityReviewGroup& group)
{
    return batchSkipKey(QStringLiteral("activity-review"), group.entries);
}

// A category without a dimension is kept, because an empty optional never equals the leisure text.
// Only a missing category or an explicit leisure dimension yields nothing.
std::optional<TimeCategory> activitySuggestion(const TimeActivityReviewGroup& group)
{
    if (!group.category || group.category->value_dim == kGroupLeisureDim)
        return std::nullopt;
    return group.category;
}

// The fallback serves the display only; the category itself is left unchanged.
QString activitySuggestionDim(const TimeCategory& category)
{
    return category.value_dim.value_or(QStringLiteral("应付"));
}

QString shortExplanation(const TimeShortReviewGroup& group)
{
    QString suggestion = QStringLiteral("只合并，不改分类");
    // A missing dimension is spelled out as 待确认 here, unlike activitySuggestionDim(), which falls
    // back to 应付 for the colour.
    if (group.category)
        suggestion = group.category->name + QStringLiteral(" · ") +
                     group.category->value_dim.value_or(QStringLiteral("待确认"));
    return QStringLiteral("每段小于 5 分钟，合并成一项处理。") + suggestion;
}

// Tests the same condition by which the short card offers its second button, so the main button's
// wording and the choice beside it change together.
QString shortMainTitle(const TimeShortReviewGroup& group)
{
    return group.category ? QStringLiteral("确认建议") : QStringLiteral("确认合并");
}

// The helper takes a list of groups, so the single group is wrapped in one. The away context is
// read at the time of the call, so the result is not worth keeping across refreshes.
std::vector<TimeEntry> leisureMistakeEntries(const TimeReviewHost& host, const TimeLeisureReviewGroup& group)
{
    return likelyLeisureMistakes({group}, host.currentOffscreenLeisureContext());
}

// Works on plain numbers so that it does not need a host. Zero mistakes gives no hint, whatever
// the away time.
std::optional<QString> leisureMistakeHint(TimeReviewHost::Kind kind, std::size_t mistakes, std::size_t entries,
                                          std::optional<std::int64_t> idleSec)
{
    if (mistakes == 0)
        return std::nullopt;
    const QString count = QString::number(mistakes);
    if (!idleSec && kind == TimeReviewHost::Kind::Sheet)
        return count + QStringLiteral(" 段是同一短视频/消遣 app 的误采候选。");
    // timeHM takes minutes, so 2700 seconds become 45.0; dividing by 60.0 instead of 60 keeps part
    // minutes, as in 90 seconds giving 1.5.
    const QString away = QStringLiteral("当前已离屏 ") + timeHM(double(idleSec.value_or(0)) / 60.0);
    // With 2 mistakes among 5 entries the hint gives the number, since only part of the group is
    // in doubt.
    if (mistakes < entries)
        return away + QStringLiteral("；") + count + QStringLiteral(" 段是同一短视频/消遣 app 的误采候选。");
    return away + QStringLiteral("；若这些都是误采，点「删误采 ") + count + QStringLiteral("」删除。");
}

// The idle time is passed on only while an away context exists and the health is known. Otherwise
// the overload above gets none and applies its rule for the sheet or the queue.
std::optional<QString> leisureMistakeHint(const TimeReviewHost& host, const TimeLeisureReviewGroup& group)
{
    const std::optional<TimeCaptureHealth>& health = host.agentHealth();
    const bool away = host.currentOffscreenLeisureContext().has_value();
    return leisureMistakeHint(host.hostKind(), leisureMistakeEntries(host, group).size(), group.entries.size(),
                              away && health ? health->idleSec : std::nullopt);
}

// Chooses by counts, with `mistakes` expected to be a subset of the group. For 5 entries, 2
// mistakes offer just those 2, 5 mistakes offer the whole group, and 0 mistakes offer no button. A
// single entry can be deleted even when it is not a likely mistake.
std::optional<TimeLeisureDeleteButton> leisureDeleteButton(const TimeLeisureReviewGroup& group,
                                                           const std::vector<TimeEntry>& mistakes)
{
    const std::size_t n = group.entries.size();
    // The key is built from the mistakes under its own prefix, so arming this deletion does not
    // arm the one for the whole group.
    if (!mistakes.empty() && mistakes.size() < n)
        return TimeLeisureDeleteButton{QStringLiteral("删误采 ") + QString::number(mistakes.size()),
                                       batchSkipKey(QStringLiteral("leisure-current-offscreen"), mistakes),
                                       QStringLiteral("只准备删除同一短视频/消遣 app 的误采候选"),
                                       QStringLiteral("再次点击只会删除这些误采段"), mistakes};
    if (n == 1 || mistakes.size() == n)
        return TimeLeisureDeleteButton{QStringLiteral("误记整组"), batchSkipKey(QStringLiteral("leisure-review"), group.entries),
                                       QStringLiteral("准备删除这一组误记的消遣段"),
                                       QStringLiteral("再次点击会删除这些误记的消遣段"), group.entries};
    return std::nullopt;
}

} // namespace kovalt
