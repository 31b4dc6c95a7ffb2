// SPDX-License-Identifier: MIT
#include "app/review/DecisionCard.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kovalt {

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

// ---- chip and box -------------------------------------------------------------------------------

ChipLabel::ChipLabel(const QString& text, Look look, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    followTheme(this);
}

double ChipLabel::symbolWidth() const
{
    return m_look.symbol.isEmpty() ? 0 : m_look.symbolSize + 2 + 4;
}

QSize ChipLabel::sizeHint() const
{
    const QFontMetricsF fm(m_look.font);
    return QSize(int(std::ceil(symbolWidth() + fm.horizontalAdvance(m_text) + 2 * m_look.padH)),
                 int(std::ceil(fm.height() + 2 * m_look.padV)));
}

void ChipLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(capsulePath(r), withAlpha(m_look.fill(), m_look.fill().alphaF() * m_look.fillOpacity));
    if (m_look.outline) {
        p.setPen(QPen(withAlpha((*m_look.outline)(), m_look.outlineOpacity), 1));
        p.drawPath(capsulePath(r));
    }
    double x = m_look.padH;
    if (!m_look.symbol.isEmpty()) {
        Symbols::paint(p, QRectF(x, 0, m_look.symbolSize + 2, height()), m_look.symbol, m_look.symbolSize,
                       withAlpha(m_look.symbolInk(), m_look.symbolOpacity));
        x += symbolWidth();
    }
    p.setFont(m_look.font);
    p.setPen(m_look.ink());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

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
    p.fillPath(roundedPath(rect(), m_radius), withAlpha(m_fill(), m_opacity));
}

} // namespace kovalt
