// SPDX-License-Identifier: MIT
// Small painting and labelling helpers shared by the kit's widgets.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainterPath>
#include <QRectF>

namespace kovalt {

//! A rounded rectangle path; radius is clamped to half the shorter side (so a capsule stays one).
QPainterPath roundedPath(const QRectF& rect, double radius);
//! A capsule (fully rounded ends).
QPainterPath capsulePath(const QRectF& rect);
//! Strokes `path` with a line of `width` drawn inside its outline (inset by half the width).
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width);
//! A horizontal line from `from`, `length` long, in the painter's pen, as drawLine draws it (to
//! within the rounding of one blend). An antialiased line, dashed or not, is blended pixel by
//! pixel; a chart draws the same few at every paint, so on a raster painter each is drawn once
//! onto transparency and then copied.
void drawHorizontalLine(QPainter& painter, const QPointF& from, double length);

//! Focus rings show only for focus that came from the keyboard (Tab, Backtab, shortcuts), not for
//! a click or a window that opens: call once per widget, then ask showsFocusRing while painting.
void trackKeyboardFocus(QWidget* widget);
bool showsFocusRing(const QWidget* widget);
//! The focus ring drawn inside `rect` at `radius` (a capsule at half its height), while
//! showsFocusRing(widget).
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius);

//! `text` as it fits `width`: whole, or its first whole words (split at blanks) and "…", leaving
//! out a separator such as "›" that would end the cut text. Where not even the first word fits,
//! the text is cut at the character before "…".
QString elideWords(const QFontMetrics& metrics, const QString& text, int width);

//! Repaints `widget` whenever the appearance changes.
void followTheme(QWidget* widget);

//! A plain-text label in a kit font and a token colour that follows the appearance. Its sizes
//! come from a cache all kit labels share, keyed by everything a label's size depends on (text,
//! font, wrapping, margins, limits): a page of many rows measures each text once, not at every
//! ask of its layouts.
class KitLabel : public QLabel {
    Q_OBJECT
public:
    KitLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent = nullptr);

    void setColor(const DynamicColor& color);
    const DynamicColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void applyColor();
    DynamicColor m_color;
};

//! A KitLabel in the interface font at `size` points.
KitLabel* uiLabel(const QString& text, int size, const DynamicColor& color, QWidget* parent,
                  QFont::Weight weight = QFont::Normal);

} // namespace kovalt
