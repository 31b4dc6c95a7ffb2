// SPDX-License-Identifier: MIT
#include "app/kit/page/AccountWidgets.h"

#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace kovalt::login {

// Builds the labels, dividers and buttons of the sign-in forms, and paints the custom ones by
// hand. The widgets keep what they show in fields, and colours given by the caller stay
// DynamicColor values that are called inside paintEvent, so each paint reads the current colour.
// Pressed, hover and busy states are read at paint time too. Sizes come from font metrics, a
// layout or a fixed side. FilledButton shares one spinner-and-text formula between resizeEvent and
// paintEvent, and the two must stay in step.
KitLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color, QWidget* parent)
{
    auto* label = new KitLabel(text, Fonts::ui(pixelSize, weight), color, parent);
    // Markup in the text is shown as typed instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Looks the symbol's name up to get the text that the icon font draws as a picture, so glyph and
// font must come from the same Symbols and Fonts pair.
KitLabel* symbolLabel(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent)
{
    auto* label = new KitLabel(Symbols::glyph(symbol), Fonts::icon(pixelSize), color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

namespace {

// A one-pixel line that stretches with its parent. The colour is fetched in paintEvent, not
// stored.
class Divider : public QWidget {
public:
    Divider(int inset, QWidget* parent) : QWidget(parent), m_inset(inset)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The inset shortens the line on the left only: at width 300 with inset 16 it covers x 16
        // to 299.
        p.fillRect(QRect(m_inset, 0, width() - m_inset, 1), DSColor::gray200());
    }

private:
    int m_inset;
};

} // namespace

QWidget* divider(int leadingInset, QWidget* parent)
{
    return new Divider(leadingInset, parent);
}

void pressOnReturn(QLineEdit* field, QAbstractButton* button)
{
    // The button is the connection's context object, so the connection ends with either widget and
    // the captured pointer is not used after the button is gone. A field with a validator or input
    // mask emits returnPressed only for acceptable input.
    QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}

FilledButton::FilledButton(const QString& text, int radius, QWidget* parent)
    : QAbstractButton(parent), m_radius(radius), m_spinner(new Spinner(12, this))
{
    setText(text);
    setFont(Fonts::ui(14, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    m_spinner->hide();
    followTheme(this);
}

void FilledButton::setBusy(bool busy)
{
    // Setting the same state again causes no new layout pass or repaint.
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_spinner->setVisible(busy);
    // The size hint grows with the spinner, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

void FilledButton::setPadding(int horizontal, int vertical)
{
    m_horizontal = horizontal;
    m_vertical = vertical;
    updateGeometry();
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int label = metrics.horizontalAdvance(text());
    if (m_busy)
        label += m_spinner->width() + 6;
    // The minimum is applied after the spinner is counted, so a large enough one keeps the width
    // steady when busy changes. With a 12 px spinner, an 80 px text and a minimum of 120, the
    // label is 80 idle and 98 busy, and both give 120 + 2 × 16 = 152.
    label = std::max(label, m_minimumLabelWidth);
    return {label + 2 * m_horizontal, metrics.height() + 2 * m_vertical};
}

// Places the spinner for the busy layout even while it is hidden, so setBusy only has to show it.
void FilledButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QFontMetrics metrics(font());
    const int content = metrics.horizontalAdvance(text()) + m_spinner->width() + 6;
    // Spinner, 6 px gap and text are centred as one group. At width 200 with a 100 px text and a
    // 12 px spinner the group is 118 wide, and the spinner starts at x 41.
    m_spinner->move((width() - content) / 2, (height() - m_spinner->height()) / 2);
}

void FilledButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    QColor fill = DSColor::indigo();
    if (isDown())
        fill = fill.darker(115);
    p.fillPath(roundedPath(QRectF(rect()), m_radius), fill);
    paintFocusRing(p, this, QRectF(rect()), m_radius);
    p.setPen(Qt::white);
    p.setFont(font());
    QRect textRect = rect();
    if (m_busy) {
        const QFontMetrics metrics(font());
        const int content = metrics.horizontalAdvance(text()) + m_spinner->width() + 6;
        // Continues the sum from resizeEvent: in the same example the text starts at 41 + 12 + 6 =
        // 59, just after the gap.
        const int left = (width() - content) / 2 + m_spinner->width() + 6;
        textRect = QRect(left, 0, width() - left, height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    p.drawText(textRect, Qt::AlignCenter, text());
}

RowButton::RowButton(QWidget* parent) : QAbstractButton(parent), m_layout(new QHBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    // With a fixed vertical policy the row is exactly as tall as sizeHint says, which is what the
    // contents of rowLayout() ask for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes Qt repaint when the pointer enters or leaves; paintEvent relies on that for its hover
    // tint.
    setAttribute(Qt::WA_Hover);
    trackKeyboardFocus(this);
    followTheme(this);
}

QSize RowButton::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize RowButton::minimumSizeHint() const
{
    return m_layout->minimumSize();
}

void RowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Pressed is tested first because the pointer is usually still over the row then. The row's
    // child widgets paint themselves on top of this background.
    if (isDown())
        p.fillRect(rect(), withAlpha(DSColor::gray100(), 1.0));
    else if (underMouse())
        p.fillRect(rect(), withAlpha(DSColor::gray100(), 0.6));
    p.setRenderHint(QPainter::Antialiasing);
    paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
}

NameChip::NameChip(const QString& name, QWidget* parent) : QAbstractButton(parent)
{
    setText(name);
    setFont(Fonts::ui(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    trackKeyboardFocus(this);
    followTheme(this);
}

QSize NameChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 12 px on each side and 6 px above and below: a 40 px name gives a chip 64 wide.
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 12};
}

void NameChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Holding the chip down doubles the tint. The ring below uses half the height as its radius to
    // follow the capsule.
    p.fillPath(capsulePath(QRectF(rect())), withAlpha(DSColor::indigo(), isDown() ? 0.16 : 0.08));
    p.setPen(DSColor::indigo());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    paintFocusRing(p, this, QRectF(rect()), height() / 2.0);
}

TintedBlock::TintedBlock(const DynamicColor& fill, double opacity, std::optional<DynamicColor> border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_opacity(opacity), m_border(std::move(border))
{
    followTheme(this);
}

void TintedBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity affects the fill alone; the border is drawn over it in its own colour.
    p.fillPath(roundedPath(QRectF(rect()), ds::radiusField), withAlpha(m_fill(), m_opacity));
    if (m_border)
        strokeInside(p, QRectF(rect()), ds::radiusField, (*m_border)(), 1);
}

SymbolButton::SymbolButton(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pixelSize(pixelSize), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // sizeHint reads m_pixelSize, which the initializer list has already set: 16 gives a 22 px
    // square.
    setFixedSize(sizeHint());
    trackKeyboardFocus(this);
    followTheme(this);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color();
    if (isDown())
        color = color.darker(130);
    Symbols::paint(p, QRectF(rect()), m_symbol, m_pixelSize, color);
    paintFocusRing(p, this, QRectF(rect()), height() / 2.0);
}

Avatar::Avatar(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    followTheme(this);
}

void Avatar::set(const QString& letter, const DynamicColor& fill, double fillOpacity, const DynamicColor& text,
                 int pixelSize)
{
    m_letter = letter;
    m_fill = fill;
    m_fillOpacity = fillOpacity;
    m_text = text;
    m_pixelSize = pixelSize;
    // A repaint is enough, as the side is fixed in the constructor; pixelSize has to suit that
    // side, since the letter is not scaled to fit.
    update();
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the disc would get an outline; the pen is set again for the letter, which does
    // not take the fill's opacity.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_fill(), m_fillOpacity));
    p.drawEllipse(QRectF(rect()));
    p.setPen(m_text());
    p.setFont(Fonts::ui(m_pixelSize, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}

} // namespace kovalt::login
