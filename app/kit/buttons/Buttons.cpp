// SPDX-License-Identifier: MIT
#include "app/kit/buttons/Buttons.h"

#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

namespace kovalt {
namespace {

// One widget draws all four styles: the named constructors pick a style and its defaults, the
// setters store state, and paintEvent() turns that state into colours and positions. sizeHint()
// and paintEvent() each measure the label from the same font, text, symbol and busy flag, so a
// change to one calculation has to be made in the other. Setters that can change the size call
// updateGeometry() so that layouts ask again.
constexpr int kSymbolGap = 6;

} // namespace

// The parent owns the returned button; without a parent, ownership falls to the caller until a
// layout or widget adopts it.
DSButton* DSButton::primary(const QString& text, ControlSize size, QWidget* parent)
{
    auto* b = new DSButton(Style::Primary, text, parent);
    b->setControlSize(size);
    return b;
}

DSButton* DSButton::secondary(const QString& text, ControlSize size, QWidget* parent)
{
    auto* b = new DSButton(Style::Secondary, text, parent);
    b->setControlSize(size);
    return b;
}

DSButton* DSButton::ghost(const QString& text, const DynamicColor& tint, QWidget* parent)
{
    auto* b = new DSButton(Style::Ghost, text, parent);
    b->setTint(tint);
    return b;
}

DSButton* DSButton::icon(const QString& symbol, int side, QWidget* parent)
{
    auto* b = new DSButton(Style::Icon, QString(), parent);
    b->setSymbol(symbol);
    b->setSide(side);
    return b;
}

DSButton::DSButton(Style style, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_dimmedWhenDisabled(style != Style::Icon)
{
    setText(text);
    // An icon button has no text, so its accessible name is empty here and the caller has to set
    // one.
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
    trackKeyboardFocus(this);
    // Only these two styles get an Ease. For ghost and icon buttons m_press stays null,
    // pressProgress() is 0 and the pressed colours switch at once through isDown().
    if (style == Style::Primary || style == Style::Secondary) {
        // The fill fades to the pressed colour and back.
        m_press = new Ease(this, false);
        connect(this, &QAbstractButton::pressed, this, [this] { m_press->setOn(true, MotionCurve::easeOut(0.12)); });
        connect(this, &QAbstractButton::released, this, [this] { m_press->setOn(false, MotionCurve::easeOut(0.12)); });
    }
}

double DSButton::pressProgress() const
{
    return m_press ? m_press->value() : 0;
}

void DSButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void DSButton::setControlSize(ControlSize size)
{
    m_size = size;
    updateGeometry();
    update();
}

void DSButton::setTint(const DynamicColor& tint)
{
    m_tint = tint;
    update();
}

void DSButton::setSide(int side)
{
    m_side = side;
    updateGeometry();
}

void DSButton::setSymbolSize(int pixelSize)
{
    // A repaint is enough, because only icon buttons read this value and their size comes from
    // m_side.
    m_symbolSize = pixelSize;
    update();
}

void DSButton::setDimmedWhenDisabled(bool dimmed)
{
    m_dimmedWhenDisabled = dimmed;
    update();
}

void DSButton::setArmed(bool armed)
{
    if (m_armed == armed)
        return;
    m_armed = armed;
    update();
}

QFont DSButton::labelFont() const
{
    switch (m_style) {
    case Style::Primary:
        return Fonts::ui(buttonMetrics(m_size).fontSize, QFont::DemiBold);
    case Style::Secondary:
        return Fonts::ui(buttonMetrics(m_size).fontSize, QFont::Medium);
    case Style::Ghost:
        return Fonts::ui(13, QFont::Medium);
    case Style::Icon:
        break;
    }
    return Fonts::ui(14);
}

// Busy changes only the look and size; the button still takes clicks unless the caller disables it
// too.
void DSButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Since m_busy starts false, the first call to get past the check above has busy set. The
    // spinner therefore exists whenever m_busy is true, and paintEvent() relies on that.
    if (busy && !m_spinner) {
        m_spinner = new Spinner(labelFont().pixelSize(), this);
        if (m_style == Style::Primary)
            m_spinner->setTint(DynamicColor(QColor(Qt::white)));
    }
    // A child added to a widget already on screen stays hidden until it is shown explicitly.
    if (m_spinner)
        m_spinner->setVisible(busy);
    updateGeometry();
    update();
}

QSize DSButton::sizeHint() const
{
    if (m_style == Style::Icon)
        return {m_side, m_side};
    const QFontMetrics fm(labelFont());
    int w = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    int h = fm.height();
    const int iconSize = labelFont().pixelSize();
    if (!m_symbol.isEmpty() || m_busy) {
        // The spinner and the symbol share one slot, so a button that has a symbol keeps its width
        // when it turns busy.
        w += iconSize + (text().isEmpty() ? 0 : kSymbolGap);
        h = std::max(h, iconSize);
    }
    // Ghost buttons ignore the control size, as they do in labelFont(). With regular metrics, a 14
    // px font, a symbol and 40 px of text, the width is 40 + 14 + 6 + 2 * 16 = 92.
    const ButtonMetrics m = m_style == Style::Ghost ? ButtonMetrics{10, 6, 13} : buttonMetrics(m_size);
    return {w + 2 * m.horizontalPadding, h + 2 * m.verticalPadding};
}

void DSButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void DSButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const bool down = isDown();
    QColor fill;
    QColor fg;
    double radius = ds::radiusSmall;
    switch (m_style) {
    case Style::Primary:
        fill = mixed(DSColor::indigo(), DSColor::indigoDeep(), pressProgress());
        fg = Qt::white;
        radius = ds::radiusButton;
        break;
    case Style::Secondary:
        fill = mixed(DSColor::gray100(), DSColor::gray200(), pressProgress());
        fg = DSColor::gray700();
        radius = ds::radiusButton;
        break;
    case Style::Ghost:
        fill = down ? DSColor::gray100() : QColor(Qt::transparent);
        fg = down ? DSColor::indigo() : (m_tint ? (*m_tint)() : DSColor::gray500());
        break;
    case Style::Icon:
        fill = down ? DSColor::gray100() : SystemColor::controlBackground();
        fg = DSColor::gray500();
        break;
    }
    // This comes after the switch so that the armed colours replace those of any style.
    if (m_armed) {
        fill = withAlpha(DSColor::expense(), down ? 0.2 : 0.1);
        fg = DSColor::expense();
    }
    // Set before anything is drawn, so fill, border, symbol and text all fade. The spinner is a
    // child widget with its own painter and is not affected.
    if (m_dimmedWhenDisabled && !isEnabled())
        p.setOpacity(0.5);
    p.fillPath(roundedPath(r, radius), fill);
    if (m_style == Style::Icon)
        strokeInside(p, r, radius, DSColor::gray200(), 1);
    if (showsFocusRing(this))
        strokeInside(p, r, radius, DSColor::indigoRing(), 2);

    const QFont font = labelFont();
    const int iconSize = m_style == Style::Icon ? m_symbolSize : font.pixelSize();
    const QFontMetrics fm(font);
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    const bool symbolSlot = !m_symbol.isEmpty() || m_busy;
    const int symbolWidth = symbolSlot ? iconSize + (text().isEmpty() ? 0 : kSymbolGap) : 0;
    // Symbol and text are centred as one block: in a width of 92 with 40 px of text and a 20 px
    // symbol slot, x is 16, the regular padding.
    double x = (r.width() - textWidth - symbolWidth) / 2;
    if (m_busy) {
        const QPoint at(qRound(x), (height() - m_spinner->height()) / 2);
        // Moving a child during painting can bring on another paint, so it is moved only when its
        // place has really changed.
        if (m_spinner->pos() != at)
            m_spinner->move(at);
        x += symbolWidth;
    } else if (!m_symbol.isEmpty()) {
        Symbols::paint(p, QRectF(x, 0, iconSize, r.height()), m_symbol, iconSize, fg);
        x += symbolWidth;
    }
    if (!text().isEmpty()) {
        p.setFont(font);
        p.setPen(fg);
        // The extra pixel leaves room for a last glyph that reaches past its advance, since
        // drawText() clips to the rectangle.
        p.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace kovalt
