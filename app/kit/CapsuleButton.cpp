// SPDX-License-Identifier: MIT
#include "app/kit/CapsuleButton.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace kovalt {

namespace {

// Paints a capsule-shaped button whose look comes from a callback, m_face, asked again at each
// paint. leadWidth() works out the room for the spinner or the symbol, and both sizeHint() and
// paintEvent() build on it and on capsuleFont(), so the measured and the painted label agree.
// setBusy() swaps the symbol for the spinner and runs the timer that turns it.
constexpr int kSpinner = 12;

QFont capsuleFont()
{
    return Fonts::ui(ds::fontCallout);
}

} // namespace

CapsuleButton::CapsuleButton(const QString& text, Face face, QSize padding, int symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_face(std::move(face)), m_padding(padding), m_symbolSize(symbolSize)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

// The lambda keeps its own copies of both DynamicColor objects and evaluates them at each call, so
// the caller's references need not outlive the constructor.
CapsuleButton::CapsuleButton(const QString& symbol, const QString& text, const DynamicColor& fill,
                             const DynamicColor& ink, QWidget* parent)
    : CapsuleButton(text, [symbol, fill, ink] { return CapsuleFace{fill(), ink(), std::nullopt, symbol}; },
                    QSize(14, 6), 11, parent)
{
    // Replaces the expanding width policy that the delegated constructor has just set.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
    // m_busy starts false and an unchanged value returns above, so the timer is first made when
    // the button first turns busy.
    if (!m_spin) {
        m_spin = new QTimer(this);
        m_spin->setInterval(80);
        connect(m_spin, &QTimer::timeout, this, [this] {
            // Twelve ticks of 30 degrees at 80 ms make one turn in 960 ms.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    // The spinner and the symbol can differ in width, and a face without a symbol has no lead at
    // all, so the layout must read sizeHint() again.
    updateGeometry();
    update();
}

int CapsuleButton::leadWidth() const
{
    if (m_busy)
        return kSpinner + 2 + ds::spacingTight;
    return face().symbol.isEmpty() ? 0 : m_symbolSize + 2 + ds::spacingTight;
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetrics fm(capsuleFont());
    return {fm.horizontalAdvance(text()) + leadWidth() + 2 * m_padding.width(), fm.height() + 2 * m_padding.height()};
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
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

    const QFont font = capsuleFont();
    const QFontMetrics fm(font);
    const int lead = leadWidth();
    // The padding is not held back here: at width 100 with a lead of 20, a text of 90 is cut to 80
    // and starts right after the lead, while a text of 40 leaves 20 free on each side.
    const int textWidth = std::min(fm.horizontalAdvance(text()), int(r.width()) - lead);
    double x = (r.width() - textWidth - lead) / 2;
    if (m_busy) {
        const QRectF arc(x + 1, (r.height() - kSpinner) / 2, kSpinner, kSpinner);
        p.setPen(QPen(withAlpha(look.text, 0.3), 2));
        p.drawEllipse(arc);
        p.setPen(QPen(look.text, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise; the minus sign makes
        // the 100-degree arc turn clockwise.
        p.drawArc(arc, -m_angle * 16, 100 * 16);
    } else if (lead > 0) {
        Symbols::paint(p, QRectF(x, 0, m_symbolSize + 2, r.height()), look.symbol, m_symbolSize, look.text);
    }
    x += lead;
    p.setFont(font);
    p.setPen(look.text);
    p.drawText(QRectF(x, 0, textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textWidth));
}

} // namespace kovalt
