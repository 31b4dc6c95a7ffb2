// SPDX-License-Identifier: MIT
#include "app/reports/viewer/ReportsNavChip.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"

#include <QPainter>

namespace kovalt {

namespace {

// Draws a capsule button from a Look, which holds the font, the sizes and the colours of one kind
// of chip. sizeHint() and paintEvent() measure the text with the same font and add up the same gap
// and padding, so a change to one has to be made in the other too. The colours are kept as
// functions and called at each paint, so a repaint picks up the current theme.
constexpr int kChipVerticalPadding = 5;
constexpr int kJumpHorizontalPadding = 9;
constexpr int kDetailSymbolGap = 3;

} // namespace

ReportsNavChip::Look ReportsNavChip::Look::step(bool symbolLeads)
{
    return {Fonts::ui(ds::fontSmall), ds::fontSmall, symbolLeads, ds::spacingTight,
            QSize(ds::spacingMedium, kChipVerticalPadding), SystemColor::controlBackground, 1.0, DSColor::gray200,
            DSColor::gray900};
}

ReportsNavChip::Look ReportsNavChip::Look::menu()
{
    return {Fonts::ui(ds::fontCallout, QFont::Medium), ds::fontCaption2, false, ds::spacingTight,
            QSize(ds::spacing, kChipVerticalPadding), DSColor::indigo, 0.1, std::nullopt, DSColor::indigo};
}

ReportsNavChip::Look ReportsNavChip::Look::jump()
{
    return {Fonts::ui(ds::fontFootnote, QFont::DemiBold), ds::fontFootnote, true, 0,
            QSize(kJumpHorizontalPadding, kChipVerticalPadding), SystemColor::controlBackground, 1.0,
            DSColor::gray200, DSColor::gray500};
}

ReportsNavChip::Look ReportsNavChip::Look::detail()
{
    return {Fonts::ui(ds::fontCaption), ds::fontCaption2, true, kDetailSymbolGap,
            QSize(ds::spacingSmall, ds::spacingTight), DSColor::indigoSoft, 1.0, std::nullopt, DSColor::indigo};
}

ReportsNavChip::ReportsNavChip(const QString& symbol, const QString& text, Look look, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_look(std::move(look))
{
    setChipText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed both ways, so that a layout neither squeezes the text nor stretches the capsule beyond
    // sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
    trackKeyboardFocus(this);
}

void ReportsNavChip::setChipText(const QString& text)
{
    setText(text);
    // An empty text leaves the accessible name alone, so a chip with just a symbol keeps the name
    // its owner gave it.
    if (!text.isEmpty())
        setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ReportsNavChip::sizeHint() const
{
    const QFontMetrics fm(m_look.font);
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + m_look.symbolGap;
    const int content = m_look.symbolSize + textWidth;
    const int height = std::max(fm.height(), m_look.symbolSize);
    // With a symbol of 10, a gap of 3, a text of 30 and a padding of 8, the width is 43 + 16 + 1 =
    // 60. The extra pixel matches the one paintEvent() adds to the text's rectangle.
    return {content + 2 * m_look.padding.width() + 1, height + 2 * m_look.padding.height()};
}

void ReportsNavChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = r.height() / 2;
    QColor fill = withAlpha(m_look.fill(), m_look.fillOpacity);
    if (isDown())
        fill = fill.darker(110);
    p.fillPath(capsulePath(r), fill);
    if (m_look.outline)
        strokeInside(p, r, radius, (*m_look.outline)(), 1);
    // Painted after the outline and inside the edge, so the ring covers the outline and the chip
    // needs no extra room for it.
    if (showsFocusRing(this))
        strokeInside(p, r, radius, DSColor::indigoRing(), 2);

    const QColor fg = m_look.foreground();
    const QFontMetrics fm(m_look.font);
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    // x runs from left to right. With the numbers of sizeHint(), a leading symbol stands at 8 and
    // its text at 21; a trailing symbol stands at 8 + 30 + 3 = 41.
    double x = m_look.padding.width();
    auto symbolAt = [&](double left) {
        Symbols::paint(p, QRectF(left, 0, m_look.symbolSize, r.height()), m_symbol, m_look.symbolSize, fg);
    };
    if (m_look.symbolLeads) {
        symbolAt(x);
        x += m_look.symbolSize + m_look.symbolGap;
    }
    if (textWidth > 0) {
        p.setFont(m_look.font);
        p.setPen(fg);
        p.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + m_look.symbolGap;
    }
    // Without a text x has not moved, so the symbol stands at the left padding.
    if (!m_look.symbolLeads)
        symbolAt(x);
}

} // namespace kovalt
