// SPDX-License-Identifier: MIT
// Small painted pieces of the body widgets: a one-line text that shrinks before it is cut, and a
// tinted circle or rounded square with an optional symbol (icon badges and coloured dots).
#pragma once

#include "app/kit/theme/Theme.h"

#include <QFont>
#include <QWidget>

#include <optional>

namespace kovalt {

//! One line of text at `pixelSize`, shrinking down to `minimumScale` of it when the width is too
//! small, then cut with an ellipsis. Shown verbatim (plain text).
class FittedText : public QWidget {
    Q_OBJECT
public:
    FittedText(const QString& text, double pixelSize, QFont::Weight weight, bool figures, const DynamicColor& color,
               double minimumScale = 1.0, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(const DynamicColor& color);
    const QString& text() const { return m_text; }
    const DynamicColor& color() const { return m_color; }
    void setAlignment(Qt::Alignment alignment);
    //! The pixel size the text is drawn at when `width` pixels wide.
    int pixelSizeAt(int width) const;
    //! The font at full size.
    QFont baseFont() const { return fontAt(qRound(m_pixelSize)); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fontAt(int pixelSize) const;

    QString m_text;
    double m_pixelSize;
    QFont::Weight m_weight;
    bool m_figures;
    DynamicColor m_color;
    double m_minimumScale;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

//! A shape filled with `color` at `opacity`, with `symbol` centred on it in the full colour.
class TintBadge : public QWidget {
    Q_OBJECT
public:
    //! `radius` < 0 makes a circle.
    TintBadge(int side, double radius, const DynamicColor& color, double opacity, const QString& symbol = QString(),
              int symbolSize = 0, QWidget* parent = nullptr);
    const DynamicColor& color() const { return m_color; }
    const QString& symbol() const { return m_symbol; }
    //! The symbol in a colour of its own instead of the fill's (greyed badges).
    void setSymbolColor(const DynamicColor& color);
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    double m_radius;
    DynamicColor m_color;
    double m_opacity;
    QString m_symbol;
    int m_symbolSize;
    std::optional<DynamicColor> m_symbolColor;
};

} // namespace kovalt
