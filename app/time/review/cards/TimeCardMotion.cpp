// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeCardMotion.h"

#include "app/kit/theme/Paint.h"

#include <QWidget>

namespace kovalt {

namespace {

// Chooses the curve for a card's changes and hands it to Reveal, which carries them out. The
// curves made here pass through whileShown, which swaps in a default MotionCurve when the card is
// not visible; in Qt that includes a card whose parent is hidden. moveLine() is the exception, as
// it takes its curve from the caller.
MotionCurve whileShown(const QWidget* card, const MotionCurve& curve)
{
    return card->isVisible() ? curve : MotionCurve{};
}

} // namespace

MotionCurve TimeCardMotion::quick(const QWidget* card)
{
    return whileShown(card, MotionCurve::easeOut(0.15));
}

MotionCurve TimeCardMotion::habit(const QWidget* card)
{
    return whileShown(card, MotionCurve::easeIn(0.2));
}

MotionCurve TimeCardMotion::restRow(const QWidget* card)
{
    return whileShown(card, MotionCurve::easeOut(0.2));
}

void TimeCardMotion::moveLine(KitLabel* line, const std::optional<QString>& text, const MotionCurve& curve)
{
    if (text)
        line->setText(*text);
    Reveal::change(line, text.has_value(), curve);
}

void TimeCardMotion::turnToRestRow(const QWidget* card, QWidget* actions, QWidget* row)
{
    // One curve is chosen before either widget changes, so folding and unfolding run in step.
    const MotionCurve curve = restRow(card);
    Reveal::change(actions, false, curve);
    Reveal::change(row, true, curve);
}

void TimeCardMotion::goBlank(QWidget* card)
{
    Reveal::change(card, false, whileShown(card, MotionCurve::easeOut(0.25)));
}

} // namespace kovalt
