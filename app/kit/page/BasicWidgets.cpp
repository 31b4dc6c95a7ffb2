// SPDX-License-Identifier: MIT
#include "app/kit/page/BasicWidgets.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Symbols.h"

#include <QAction>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

// Provides the basic pieces of a page: a card painter, a delete action for rows, a hairline, a
// symbol, a clickable row and an empty-page placeholder. The painted widgets hold DynamicColor
// values and call them in paintEvent, while their setters store the new value and ask for a
// repaint. PlainRowButton draws its card through paintShellCard, and OrganPlaceholder is put
// together from SymbolLabel and KitLabel children.
void paintShellCard(QPainter& painter, const QRectF& rect, double borderWidth)
{
    // Stays switched on in the caller's painter after the return.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(rect, 12), SystemColor::controlBackground());
    strokeInside(painter, rect, 12, DSColor::gray200(), borderWidth);
}

QAction* addSwipeDelete(QWidget* row, const QString& text, const QString& toolTip, std::function<void()> remove)
{
    auto* action = new QAction(text, row);
    action->setObjectName(QStringLiteral("deleteAction"));
    action->setToolTip(toolTip);
    action->setShortcut(QKeySequence::Delete);
    // Delete acts only while the row itself has the focus, so many rows can carry the same
    // shortcut without clashing.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, action, std::move(remove));
    // Both the shortcut and the context menu work through the row's own action list, so the action
    // must be added and not just parented.
    row->addAction(action);
    row->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

Hairline::Hairline(QWidget* parent, const DynamicColor& color, int margin)
    : QWidget(parent), m_color(color), m_margin(margin)
{
    setObjectName(QStringLiteral("hairline"));
    // The margin is part of the widget's height: a margin of 4 gives 9 px, with the line at y 4.
    setFixedHeight(1 + 2 * margin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, m_margin, width(), 1), m_color());
}

SymbolLabel::SymbolLabel(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_pixelSize(pixelSize), m_side(pixelSize + 4), m_color(color)
{
    setFixedSize(m_side, m_side);
    // Clicks pass through to the widget beneath, so a symbol inside a button does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(this);
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolLabel::setColor(const DynamicColor& color)
{
    m_color = color;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, rect(), m_symbol, m_pixelSize, m_color());
}

PlainRowButton::PlainRowButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

// No fill removes the background. A negative radius means a capsule, and the radius shapes the
// focus ring even when there is no fill.
void PlainRowButton::setFill(std::optional<DynamicColor> fill, double radius)
{
    m_fill = std::move(fill);
    m_radius = radius;
    update();
}

QSize PlainRowButton::sizeHint() const
{
    // The fixed sizes serve a button that has no layout yet.
    return layout() ? layout()->sizeHint() : QSize(40, 24);
}

QSize PlainRowButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(20, 20);
}

void PlainRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so a 1 px line centred on this edge covers whole pixels: a 100
    // × 30 button gives 0.5 to 99.5 across.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_card)
        paintShellCard(painter, r);
    if (m_fill)
        painter.fillPath(m_radius < 0 ? capsulePath(r) : roundedPath(r, m_radius), (*m_fill)());
    if (showsFocusRing(this)) {
        painter.setPen(QPen(DSColor::indigoRing(), 1.5));
        // The ring follows the capsule first, then the card's corner of 12, which must match
        // paintShellCard, then the fill's radius.
        painter.drawPath(m_radius < 0 ? capsulePath(r) : roundedPath(r, m_card ? 12 : m_radius));
    }
}

OrganPlaceholder::OrganPlaceholder(const QString& icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("organPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the group
    // centred vertically.
    layout->addStretch(1);
    auto* symbol = new SymbolLabel(icon, 42, DSColor::gray300, this);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* heading = new KitLabel(title, Fonts::ui(22, QFont::Bold), DSColor::gray700, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* body = new KitLabel(message, Fonts::ui(13), DSColor::gray400, this);
    body->setObjectName(QStringLiteral("placeholderMessage"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
}

} // namespace kovalt
