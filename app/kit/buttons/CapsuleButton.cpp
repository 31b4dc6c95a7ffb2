// SPDX-License-Identifier: MIT
#include "app/kit/buttons/CapsuleButton.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace kovalt {

namespace {

// Draws a capsule whose colours and symbol come from a callback, while font, padding and symbol
// placement are held in the metrics set at construction. Two of the constructors delegate to the
// general one and then narrow the size policy. sizeHint() and paintEvent() both go through
// symbolRoom() and gap(), which keeps the requested size and the painted layout in step. While
// busy, a timer turns the spinner by changing the angle and asking for a repaint.
constexpr int kSpinner = 12;
constexpr int kChipVerticalPadding = 5;
constexpr int kChipSlack = 1;
constexpr int kSymbolOnlyHorizontalPadding = 9;
constexpr int kLinkSymbolGap = 3;

QFont capsuleFont()
{
    return Fonts::ui(ds::fontCallout);
}

} // namespace

// The default metrics put the symbol before the text, in a room 2 px wider than its type size,
// with no slack. As the width policy is Expanding, the layout may give less than the hint, and
// paintEvent() then elides the text.
CapsuleButton::CapsuleButton(const QString& text, Face face, QSize padding, int symbolSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_face(std::move(face))
    , m_metrics{capsuleFont(), padding, symbolSize, symbolSize + 2, ds::spacingTight}
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

CapsuleButton::CapsuleButton(const QString& symbol, const QString& text, const DynamicColor& fill,
                             const DynamicColor& ink, QWidget* parent)
    : CapsuleButton(text, [symbol, fill, ink] { return CapsuleFace{fill(), ink(), std::nullopt, symbol}; },
                    QSize(14, 6), 11, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CapsuleButton::CapsuleButton(const QString& text, Look look, QWidget* parent)
    : CapsuleButton(text, std::move(look.face), look.metrics.padding, look.metrics.symbolSize, parent)
{
    // The delegated constructor took only the padding and symbol size; this brings in the font,
    // gap, symbol side and slack as well. Only look.face was moved from before, so the metrics are
    // still intact.
    m_metrics = std::move(look.metrics);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CapsuleButton::Look CapsuleButton::Look::step(bool forward)
{
    const QString symbol = forward ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left");
    // The metrics are filled by position: font, padding, symbol size, symbol room, gap, trailing
    // flag, slack. Passing `forward` as the trailing flag puts the "next" chevron after the text.
    return {[symbol] { return CapsuleFace{SystemColor::controlBackground(), DSColor::gray900(), DSColor::gray200(), symbol}; },
            {Fonts::ui(ds::fontSmall), QSize(ds::spacingMedium, kChipVerticalPadding), ds::fontSmall, ds::fontSmall,
             ds::spacingTight, forward, kChipSlack}};
}

CapsuleButton::Look CapsuleButton::Look::menu()
{
    return {[] {
                return CapsuleFace{withAlpha(DSColor::indigo(), 0.1), DSColor::indigo(), std::nullopt,
                                   QStringLiteral("chevron.down")};
            },
            {Fonts::ui(ds::fontCallout, QFont::Medium), QSize(ds::spacing, kChipVerticalPadding), ds::fontCaption2,
             ds::fontCaption2, ds::spacingTight, true, kChipSlack}};
}

CapsuleButton::Look CapsuleButton::Look::symbolOnly(const QString& symbol)
{
    return {[symbol] { return CapsuleFace{SystemColor::controlBackground(), DSColor::gray500(), DSColor::gray200(), symbol}; },
            {Fonts::ui(ds::fontFootnote, QFont::DemiBold), QSize(kSymbolOnlyHorizontalPadding, kChipVerticalPadding),
             ds::fontFootnote, ds::fontFootnote, 0, false, kChipSlack}};
}

CapsuleButton::Look CapsuleButton::Look::link(const QString& symbol)
{
    return {[symbol] { return CapsuleFace{DSColor::indigoSoft(), DSColor::indigo(), std::nullopt, symbol}; },
            {Fonts::ui(ds::fontCaption), QSize(ds::spacingSmall, ds::spacingTight), ds::fontCaption2, ds::fontCaption2,
             kLinkSymbolGap, false, kChipSlack}};
}

void CapsuleButton::setFace(Face face)
{
    // The callback must not be empty, as face() calls it unchecked, and whatever it captures has
    // to stay valid as long as the button uses it.
    m_face = std::move(face);
    updateGeometry();
    update();
}

void CapsuleButton::setFillOpacity(double opacity)
{
    m_fillOpacity = opacity;
    update();
}

void CapsuleButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (!m_spin) {
        m_spin = new QTimer(this);
        m_spin->setInterval(80);
        connect(m_spin, &QTimer::timeout, this, [this] {
            // At 30 degrees every 80 ms, a full turn takes 12 ticks, or 960 ms.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    // The spinner's room can differ from the symbol's, so the size hint may change.
    updateGeometry();
    update();
}

int CapsuleButton::symbolRoom() const
{
    // The spinner takes 14 px even when the face has no symbol.
    if (m_busy)
        return kSpinner + 2;
    return face().symbol.isEmpty() ? 0 : m_metrics.symbolWidth;
}

int CapsuleButton::gap(int symbolRoom) const
{
    return symbolRoom > 0 && !text().isEmpty() ? m_metrics.symbolGap : 0;
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetrics fm(m_metrics.font);
    const int room = symbolRoom();
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    // With an 11 px symbol, 14 × 6 padding, no slack and 40 px of text, the width is 13 + 40 + 28
    // = 81 plus the gap.
    return {room + gap(room) + textWidth + m_metrics.slack + 2 * m_metrics.padding.width(),
            std::max(fm.height(), m_metrics.symbolSize) + 2 * m_metrics.padding.height()};
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    // symbolRoom() asks the callback again when not busy, so the callback should give the same
    // symbol throughout one paint.
    const CapsuleFace look = face();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled() && !m_busy)
        p.setOpacity(0.5);
    const QRectF r = rect();
    const QColor fill = withAlpha(look.fill, m_fillOpacity);
    p.fillPath(capsulePath(r), isDown() ? fill.darker(110) : fill);
    if (look.outline)
        strokeInside(p, r, r.height() / 2, *look.outline, 1);
    if (showsFocusRing(this))
        strokeInside(p, r, r.height() / 2, DSColor::indigoRing(), 2);

    const QFontMetrics fm(m_metrics.font);
    const int room = symbolRoom();
    const int between = gap(room);
    // The padding is not subtracted, so a narrow cell uses up the inset before any text is cut.
    const int textWidth = std::min(fm.horizontalAdvance(text()), int(r.width()) - m_metrics.slack - room - between);
    double x = (r.width() - m_metrics.slack - textWidth - room - between) / 2;
    // At width 100 with 40 px of text, a room of 13, a gap of 4 and no slack, x is 21.5. A leading
    // symbol sits there with the text at 38.5; a trailing symbol sits at 65.5.
    const double symbolX = m_metrics.symbolTrails ? x + textWidth + between : x;
    if (m_busy) {
        const QRectF arc(symbolX + 1, (r.height() - kSpinner) / 2, kSpinner, kSpinner);
        p.setPen(QPen(withAlpha(look.text, 0.3), 2));
        p.drawEllipse(arc);
        p.setPen(QPen(look.text, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the negative start
        // makes the 100 degree arc run clockwise.
        p.drawArc(arc, -m_angle * 16, 100 * 16);
    } else if (room > 0) {
        Symbols::paint(p, QRectF(symbolX, 0, room, r.height()), look.symbol, m_metrics.symbolSize, look.text);
    }
    if (!m_metrics.symbolTrails)
        x += room + between;
    // The slack counts for both the rectangle and the eliding, so text that just fits is not
    // shortened.
    const int textRoom = textWidth + m_metrics.slack;
    p.setFont(m_metrics.font);
    p.setPen(look.text);
    p.drawText(QRectF(x, 0, textRoom, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textRoom));
}

} // namespace kovalt
