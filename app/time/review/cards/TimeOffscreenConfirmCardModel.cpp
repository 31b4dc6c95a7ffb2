// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeOffscreenConfirmCardModel.h"

#include <QHash>

namespace kovalt {

namespace {

// Turns a captured segment into the card's text lines and feeds the chosen label into the shared
// card state model. Preset and typed labels both end in confirmWith, which asks the base class for
// permission to begin before it starts the confirmation. The rest activity's name is kept in one
// constant because both the test for the follow-up question and the follow-up itself depend on it.
const QString kRestActivity = QStringLiteral("休息");

} // namespace

QString offscreenDurationHeadline(const TimeEntry& entry)
{
    return QStringLiteral("离屏 · ") + timeHM(entry.duration_min.value_or(0));
}

QString offscreenTimeRangeText(const TimeEntry& entry)
{
    return entry.start_time + QStringLiteral(" – ") + entry.end_time.value_or(QStringLiteral("?"));
}

std::optional<QString> offscreenPlaceLine(const std::optional<QString>& place)
{
    // The table is static, so it is built on the first call and reused afterwards.
    static const QHash<QString, QString> names{
        {QStringLiteral("home"), QStringLiteral("在家")},       {QStringLiteral("supermarket"), QStringLiteral("超市")},
        {QStringLiteral("restaurant"), QStringLiteral("餐厅")}, {QStringLiteral("gym"), QStringLiteral("健身房")},
        {QStringLiteral("school"), QStringLiteral("学校")},     {QStringLiteral("office"), QStringLiteral("办公室")},
    };
    // An empty place counts as none; otherwise the line would end right after its colon.
    if (!place || place->isEmpty())
        return std::nullopt;
    return QStringLiteral("系统定位：") + names.value(*place, *place);
}

// The base class reads entry.id before m_entry takes the entry, as bases are initialised before
// members.
TimeOffscreenConfirmCardModel::TimeOffscreenConfirmCardModel(TimeStore& store, TimeEntry entry,
                                                             std::optional<QString> reviewHint, QObject* parent)
    : TimeCardStateModel(store, entry.id, parent), m_entry(std::move(entry)), m_reviewHint(std::move(reviewHint))
{
}

std::optional<QString> TimeOffscreenConfirmCardModel::armedNotice() const
{
    if (!isDeleteArmed() || isWaitingRestQuality())
        return std::nullopt;
    return QStringLiteral("再点一次「确认删除」才会删除这条离屏记录；点卡片可取消。");
}

void TimeOffscreenConfirmCardModel::confirmLabel(const TimeOffscreenQuickLabel& label)
{
    confirmWith(label.activity, label.categoryId);
}

void TimeOffscreenConfirmCardModel::confirmCustom(const QString& activity)
{
    confirmWith(activity, TimeOffscreenQuickLabel::categoryIdFor(activity));
}

void TimeOffscreenConfirmCardModel::confirmWith(const QString& activity, std::optional<std::int64_t> categoryId)
{
    // When begin refuses, the click has no effect. The last argument is true only for "休息",
    // whether it came from the button or was typed.
    if (begin(true))
        startConfirmation(categoryId, activity, activity == kRestActivity);
}

TimeCardStateModel::RestQualityFollowUp TimeOffscreenConfirmCardModel::restQualityFollowUp() const
{
    return {kRestActivity, std::nullopt};
}

} // namespace kovalt
