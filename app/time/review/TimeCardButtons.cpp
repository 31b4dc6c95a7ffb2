// SPDX-License-Identifier: MIT
#include "app/time/review/TimeCardButtons.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"

#include <QPainter>

#include <algorithm>

namespace kovalt {

namespace {

// Both measuring and painting take the font from here; with two different fonts the label would no
// longer fit the size asked for.
QFont capsuleFont()
{
    return Fonts::ui(ds::fontCallout);
}

} // namespace

TimeCapsuleButton::TimeCapsuleButton(const QString& text, Face face, QSize padding, QWidget* parent)
    : QAbstractButton(parent), m_face(std::move(face)), m_padding(padding)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Grid cells give it their width; a row lays it at its own.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

// Text width plus, for a face with a symbol, a square of one line height and a gap, then the
// padding on both sides. A 48 px text, a 16 px line and padding 10 by 4 without a symbol give 68
// by 24. The face is evaluated here too, so its callbacks must already work when the layout asks
// for a size.
QSize TimeCapsuleButton::sizeHint() const
{
    const QFontMetrics fm(capsuleFont());
    int width = fm.horizontalAdvance(text());
    if (!face().symbol.isEmpty())
        width += fm.height() + ds::spacingTight;
    return {width + 2 * m_padding.width(), fm.height() + 2 * m_padding.height()};
}

// The same as the hint, so a layout does not squeeze the capsule below its full label.
QSize TimeCapsuleButton::minimumSizeHint() const
{
    return sizeHint();
}

void TimeCapsuleButton::paintEvent(QPaintEvent*)
{
    // Taken once, so fill, outline, symbol and text of one paint come from the same state.
    const TimeCapsuleFace look = face();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so it fades the fill, outline, symbol and text alike.
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF r = rect();
    p.fillPath(capsulePath(r), isDown() ? look.fill.darker(110) : look.fill);
    if (look.outline)
        strokeInside(p, r, r.height() / 2, *look.outline, 1);
    // Drawn after the outline and wider than it, so the ring covers it.
    if (showsFocusRing(this))
        strokeInside(p, r, r.height() / 2, DSColor::indigoRing(), 2);

    const QFont font = capsuleFont();
    const QFontMetrics fm(font);
    const int symbolWidth = look.symbol.isEmpty() ? 0 : fm.height() + ds::spacingTight;
    // The text gives way, never the symbol. In a 100 px capsule with 20 px for the symbol, a 60 px
    // text starts the pair at x = 10 and the text at 30; a 90 px text is cut to 80 and the pair
    // starts at 0.
    const int textWidth = std::min(fm.horizontalAdvance(text()), int(r.width()) - symbolWidth);
    double x = (r.width() - textWidth - symbolWidth) / 2;
    if (!look.symbol.isEmpty()) {
        Symbols::paint(p, QRectF(x, 0, fm.height(), r.height()), look.symbol, font.pixelSize(), look.text);
        x += symbolWidth;
    }
    p.setFont(font);
    p.setPen(look.text);
    p.drawText(QRectF(x, 0, textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textWidth));
}

TimeCapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding, QWidget* parent)
{
    // The colour is copied in, so this face stays the same for the button's lifetime, unlike those
    // that ask for their colours at each call.
    auto face = [color, opacity] { return TimeCapsuleFace{withAlpha(color, opacity), Qt::white, std::nullopt, {}}; };
    return new TimeCapsuleButton(text, face, padding, parent);
}

TimeCapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent)
{
    auto face = [] { return TimeCapsuleFace{DSColor::gray100(), DSColor::gray700(), DSColor::gray200(), {}}; };
    return new TimeCapsuleButton(text, face, padding, parent);
}

TimeCapsuleButton* deleteCapsule(std::function<bool()> armed, double armedFillOpacity, QString symbol, QSize padding,
                                 QWidget* parent)
{
    // `armed` is asked at each evaluation, but nothing here notices a change: the owner has to
    // trigger a repaint. Whatever `armed` refers to must outlive the button. The symbol is the
    // same in both states, so arming does not change its share of the width.
    auto face = [armed, armedFillOpacity, symbol] {
        if (armed())
            return TimeCapsuleFace{withAlpha(DSColor::expense(), armedFillOpacity), DSColor::expense(),
                                   withAlpha(DSColor::expense(), 0.28), symbol};
        return TimeCapsuleFace{DSColor::gray100(), DSColor::gray500(), DSColor::gray200(), symbol};
    };
    return new TimeCapsuleButton(QStringLiteral("删除记录"), face, padding, parent);
}

TimeCapsuleButton* groupDeleteCapsule(const QString& text, std::function<bool()> armed, QSize padding, QWidget* parent)
{
    auto face = [armed] {
        // Read once so that fill and outline cannot come from different states.
        const bool on = armed();
        return TimeCapsuleFace{withAlpha(DSColor::expense(), on ? 0.16 : 0.10), DSColor::expense(),
                               withAlpha(DSColor::expense(), on ? 0.36 : 0.24), QStringLiteral("trash")};
    };
    return new TimeCapsuleButton(text, face, padding, parent);
}

TimeCapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent)
{
    auto face = [color, symbol] {
        // One call supplies the fill, text and outline, which keeps them shades of a single colour
        // even if the callback's answer changes.
        const QColor c = color();
        return TimeCapsuleFace{withAlpha(c, 0.12), c, withAlpha(c, 0.24), symbol};
    };
    return new TimeCapsuleButton(text, face, padding, parent);
}

} // namespace kovalt
