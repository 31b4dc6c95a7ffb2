// SPDX-License-Identifier: MIT
#include "app/kit/buttons/RangePill.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QPainter>

namespace kovalt {

namespace {

// Draws a capsule button with a short text and an optional calendar symbol. setLit changes the lit
// state; paintEvent chooses fill, outline and text colour from it and from the Look given at
// construction. textFont serves both sizeHint and paintEvent, so measuring and drawing use the
// same font for the same state.
constexpr int kCalendarSide = 11;

} // namespace

RangePill::Look RangePill::Look::analysis()
{
    return {DSColor::indigoSoft, 1.0, QSize(ds::spacing, ds::spacingCompact), true};
}

RangePill::Look RangePill::Look::chip()
{
    return {DSColor::indigo, 0.15, QSize(ds::spacingMedium, 5), false};
}

RangePill::RangePill(const QString& text, bool calendar, Look look, QWidget* parent)
    : QAbstractButton(parent), m_calendar(calendar), m_look(std::move(look))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true); // lit reads as checked, also to accessibility
    followTheme(this);
    trackKeyboardFocus(this);
}

void RangePill::setLit(bool lit)
{
    // Painting reads m_lit, while the checked state carries the same fact to accessibility, so the
    // two are set together.
    m_lit = lit;
    setChecked(lit);
    update();
}

QFont RangePill::textFont() const
{
    // Semibold needs a lit pill, a look that asks for it and no calendar symbol; a calendar pill
    // keeps its weight, and so its width, when it lights up.
    return Fonts::ui(ds::fontSmall, m_lit && m_look.boldWhenLit && !m_calendar ? QFont::DemiBold : QFont::Normal);
}

QSize RangePill::sizeHint() const
{
    const QFontMetrics fm(textFont());
    const int icon = m_calendar ? kCalendarSide + ds::spacingTight : 0;
    // Must add up the same pieces that paintEvent lays out from the left. With the chip look the
    // vertical padding of 5 adds 10 to the text height.
    return {fm.horizontalAdvance(text()) + icon + 2 * m_look.padding.width() + 1, fm.height() + 2 * m_look.padding.height()};
}

void RangePill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(capsulePath(r), m_lit ? withAlpha(m_look.litFill(), m_look.litFillOpacity) : SystemColor::controlBackground());
    strokeInside(p, r, r.height() / 2, m_lit ? withAlpha(DSColor::indigo(), 0.4) : DSColor::gray200(), 1);
    if (showsFocusRing(this))
        strokeInside(p, r, r.height() / 2, DSColor::indigoRing(), 2);
    const QColor fg = m_lit ? DSColor::indigo() : DSColor::gray700();
    // x is the running left edge: it starts after the padding and moves past the symbol and its
    // gap, so without a calendar the text begins right at the padding.
    double x = m_look.padding.width();
    if (m_calendar) {
        Symbols::paint(p, QRectF(x, 0, kCalendarSide, r.height()), u"calendar", kCalendarSide, fg);
        x += kCalendarSide + ds::spacingTight;
    }
    p.setFont(textFont());
    p.setPen(fg);
    p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kovalt
