// SPDX-License-Identifier: MIT
// The card of one captured segment away from the screen: its time and place lines, the eight
// quick labels, a custom label from the label sheet, the two-click deletion and, after "休息", the
// rest-quality row. QtCore only.
#pragma once

#include "app/time/review/cards/TimeCardStateModel.h"
#include "core/records/Models.h"
#include "core/time/TimeOffscreenQuickLabels.h"

#include <optional>

namespace kovalt {

//! "离屏 · 1h15m"; a missing duration counts 0.
QString offscreenDurationHeadline(const TimeEntry& entry);
//! "14:05 – 14:50", or "14:05 – ?" without an end.
QString offscreenTimeRangeText(const TimeEntry& entry);
//! "系统定位：健身房" from the fixed place names, an unknown code as it is; none without a place.
std::optional<QString> offscreenPlaceLine(const std::optional<QString>& place);

class TimeOffscreenConfirmCardModel final : public TimeCardStateModel {
    Q_OBJECT
public:
    TimeOffscreenConfirmCardModel(TimeStore& store, TimeEntry entry, std::optional<QString> reviewHint,
                                  QObject* parent = nullptr);

    const TimeEntry& entry() const { return m_entry; }
    QString headline() const { return offscreenDurationHeadline(m_entry); }
    QString timeRangeText() const { return offscreenTimeRangeText(m_entry); }
    std::optional<QString> placeLine() const { return offscreenPlaceLine(m_entry.place); }
    //! The caller's warning as given, also when empty.
    const std::optional<QString>& reviewHint() const { return m_reviewHint; }
    //! "再点一次「确认删除」…" while armed and the rest-quality row is not shown.
    std::optional<QString> armedNotice() const;

    //! Confirms with the preset's activity and category.
    void confirmLabel(const TimeOffscreenQuickLabel& label);
    //! Confirms with a label typed into the sheet: a preset's category when the text is exactly
    //! one, else none; "休息" asks for the rest quality like its button.
    void confirmCustom(const QString& activity);

private:
    void confirmWith(const QString& activity, std::optional<std::int64_t> categoryId);
    RestQualityFollowUp restQualityFollowUp() const override;

    TimeEntry m_entry;
    std::optional<QString> m_reviewHint;
};

} // namespace kovalt
