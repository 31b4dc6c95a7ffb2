// SPDX-License-Identifier: MIT
#include "app/review/DecisionCard.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>

namespace kovalt {

// Supplies building blocks for cards: a mapping from tone to colour, a wrapping text label and a
// painted rounded surface. Colours are handed around as DynamicColor, not as fixed values, so that
// they can follow the theme.
const DynamicColor& toneColor(CardTone tone)
{
    switch (tone) {
    case CardTone::Expense:
        return DSColor::expense;
    case CardTone::Indigo:
        return DSColor::indigo;
    case CardTone::Intake: // the body screens' intake colour is the warning colour
    case CardTone::Warning:
        return DSColor::warning;
    case CardTone::Success:
        return DSColor::success;
    // Shares the return after the switch, which also catches a value outside the enumerators.
    case CardTone::Gray500:
        break;
    }
    return DSColor::gray500;
}

KitLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color,
                     QWidget* parent)
{
    auto* label = new KitLabel(text, Fonts::ui(pixelSize, weight), color, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// ---- box ----------------------------------------------------------------------------------------

RoundedBox::RoundedBox(const DynamicColor& fill, double opacity, int radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_opacity(opacity)
    , m_radius(radius)
{
    followTheme(this);
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Calling m_fill() at paint time gives the colour for the current theme; a colour resolved
    // earlier would go stale.
    p.fillPath(roundedPath(rect(), m_radius), withAlpha(m_fill(), m_opacity));
}

} // namespace kovalt
