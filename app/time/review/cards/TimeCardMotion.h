// SPDX-License-Identifier: MIT
// How a segment card's changes move, each on the curve of the action that made it: arming and a
// request starting or ending on a quick ease-out, the learned-habit line on an ease-in, the
// rest-quality row taking the place of the actions, and the card going blank once it is done.
// A card that does not show makes each change at once.
#pragma once

#include "app/kit/theme/Motion.h"

#include <optional>

class QString;
class QWidget;

namespace kovalt {

class KitLabel;

struct TimeCardMotion {
    //! Arming or disarming the delete, a request starting or ending: 0.15 s, ease-out.
    static MotionCurve quick(const QWidget* card);
    //! The learned-habit line coming: 0.2 s, ease-in.
    static MotionCurve habit(const QWidget* card);
    //! The rest-quality row coming: 0.2 s, ease-out.
    static MotionCurve restRow(const QWidget* card);

    //! Shows `line` with `text`, or folds it away with the text it had.
    static void moveLine(KitLabel* line, const std::optional<QString>& text, const MotionCurve& curve);
    //! The card's rest-quality `row` (hidden, in the card's column) unfolds while its `actions`
    //! fold away.
    static void turnToRestRow(const QWidget* card, QWidget* actions, QWidget* row);
    //! The card fades and folds to nothing (0.25 s, ease-out), hidden then.
    static void goBlank(QWidget* card);
};

} // namespace kovalt
