// SPDX-License-Identifier: MIT
// Small pieces several screens share: the shell's card surface, a clickable row, a symbol
// glyph and the placeholder page of an organ whose screens are not built yet.
#pragma once

#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QAction;
class QVBoxLayout;

namespace kovalt {

//! The shell cards' look: control background, radius 12, a hairline gray200 border inside.
void paintShellCard(QPainter& painter, const QRectF& rect, double borderWidth = 1.0);

//! A symbol name drawn as its glyph in one colour.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setColor(const DynamicColor& color);
    const QString& symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    int m_side;
    DynamicColor m_color;
};

//! A plain button whose whole rectangle is the hit area and whose look is its child widgets
//! over an optional rounded fill.
class PlainRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainRowButton(QWidget* parent = nullptr);
    //! The fill behind the row (none when null) and its corner radius (a capsule when negative).
    void setFill(std::optional<DynamicColor> fill, double radius);
    void setShellCard(bool card) { m_card = card; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DynamicColor> m_fill;
    double m_radius = 6;
    bool m_card = false;
};

//! The swipe's delete of a list row: an action named "deleteAction" in the row's context menu and
//! on its Delete key, which runs `remove` at once, without a question.
QAction* addSwipeDelete(QWidget* row, const QString& text, const QString& toolTip, std::function<void()> remove);

//! A horizontal one-pixel divider in a token colour that follows the appearance, with `margin`
//! pixels of space above and below. (A QFrame line is drawn in the text colour: bright white in
//! the dark appearance.)
class Hairline : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(QWidget* parent = nullptr, const DynamicColor& color = DSColor::gray200, int margin = 0);
    const DynamicColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_color;
    int m_margin;
};

//! The page of an organ that has no screens of its own yet.
class OrganPlaceholder : public QWidget {
    Q_OBJECT
public:
    OrganPlaceholder(const QString& icon, const QString& title, const QString& message, QWidget* parent = nullptr);
};

} // namespace kovalt
