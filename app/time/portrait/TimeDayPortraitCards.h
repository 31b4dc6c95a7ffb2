// SPDX-License-Identifier: MIT
// The day portrait's cards, built afresh from the model whenever its analysis or the timeline's
// expansion changes: "今天高效了", "时间去哪了", "今日时间线" and "离屏时间".
#pragma once

#include "app/time/portrait/TimeDayPortraitModel.h"

#include <functional>

class QWidget;

namespace kovalt {

struct MotionCurve;

using PortraitEntryTap = std::function<void(const TimeEntry&)>;

//! The push block, "清醒时长" and "消遣"; below them "消遣质量" once leisure is rated.
QWidget* portraitHeroCard(const TimeAnalysis& analysis, const PortraitLeisure& leisure);
//! One bar segment and one legend chip per shown dimension.
QWidget* portraitDimCard(const std::vector<DimSlice>& dimensions);
//! The ring beside the rows; `onExpand` is the "展开 N 条" button's. With `unfold`, the rows past
//! the collapsed ones unfold on that curve, as the button's expansion does.
QWidget* portraitTimelineCard(TimeDayPortraitModel& model, PortraitEntryTap onTap, std::function<void()> onExpand,
                              const MotionCurve* unfold = nullptr);
//! None when the day has no offscreen segment.
QWidget* portraitOffscreenCard(const std::vector<TimeEntry>& entries, PortraitEntryTap onTap);

} // namespace kovalt
