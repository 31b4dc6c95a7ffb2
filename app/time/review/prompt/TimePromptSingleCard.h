// SPDX-License-Identifier: MIT
// The prompt sheet's card of one segment: the offscreen card for time away from the screen, else
// the segment card, each with the review hint. A finished card leaves the sheet; an edit opens the
// entry editor, whose save or delete the sheet's presenter hears of.
#pragma once

#include "app/time/review/cards/TimeConfirmCardModel.h"

class QWidget;

namespace kovalt {

class TimePendingPromptSheetModel;

//! `input` without its review hint: the card takes the sheet's.
QWidget* promptSheetSingleCard(TimeStore& store, TimePendingPromptSheetModel& sheet, TimeConfirmCardInput input,
                               QWidget* parent = nullptr);

} // namespace kovalt
