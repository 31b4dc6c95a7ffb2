// SPDX-License-Identifier: MIT
#include "app/kit/theme/KitStyle.h"

#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace kovalt {

namespace {

// Far more than the palettes a window paints with (a few per appearance); past it they start again.
constexpr std::size_t kPalettesKept = 32;

//! Draws `control` with a copy of `option` whose palette is the kept one; false when `option` is
//! not an `Option`.
template <class Option>
bool drawWithKeptPalette(const QProxyStyle& style, QStyle::ComplexControl control, const QStyleOptionComplex* option,
                         QPainter* painter, const QWidget* widget)
{
    const auto* typed = qstyleoption_cast<const Option*>(option);
    if (!typed)
        return false;
    Option kept(*typed);
    kept.palette = KitStyle::keptPalette(typed->palette);
    style.QProxyStyle::drawComplexControl(control, &kept, painter, widget);
    return true;
}

//! The corners of the ring around a button the base style paints, close to its own.
constexpr double kRingRadius = ds::radiusSmall / 2.0;

//! The style's buttons: the ones it paints whole, under the kit's ring.
bool paintedButton(const QWidget* widget)
{
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

void paintRingOver(QPainter* painter, const QWidget* widget, const QRect& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintFocusRing(*painter, widget, QRectF(rect), kRingRadius);
    painter->restore();
}

} // namespace

void KitStyle::install()
{
    if (!qobject_cast<KitStyle*>(QApplication::style()))
        QApplication::setStyle(new KitStyle(QStyleFactory::create(QApplication::style()->name())));
}

QPalette KitStyle::keptPalette(const QPalette& palette)
{
    // Painted on the GUI thread only.
    static std::vector<QPalette> kept;
    auto found = std::find(kept.begin(), kept.end(), palette);
    if (found == kept.end()) {
        if (kept.size() >= kPalettesKept)
            kept.clear();
        kept.push_back(palette);
        found = kept.end() - 1;
    }
    QPalette shared = *found;
    shared.setCurrentColorGroup(palette.currentColorGroup());
    return shared;
}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (paintedButton(widget))
        trackKeyboardFocus(widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // The base style's own mark of focus is a faint outline in the palette's highlight; a flat or
    // borderless button shows none at all.
    if (element == CE_PushButton && widget && paintedButton(widget))
        paintRingOver(painter, widget, option->rect);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // The base style keeps the pieces of these controls keyed by, among others, the palette's cache
    // key, and every widget under a page that sets its palette has a palette of its own: each page
    // opened again painted them anew and kept them beside the last ones, unused, until the pixmap
    // cache was full. Painted with the one palette of their colours, they are found again.
    bool drawn = false;
    switch (control) {
    case CC_ScrollBar:
        drawn = drawWithKeptPalette<QStyleOptionSlider>(*this, control, option, painter, widget);
        break;
    case CC_ComboBox:
        drawn = drawWithKeptPalette<QStyleOptionComboBox>(*this, control, option, painter, widget);
        break;
    case CC_SpinBox:
        drawn = drawWithKeptPalette<QStyleOptionSpinBox>(*this, control, option, painter, widget);
        break;
    default:
        break;
    }
    if (!drawn)
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && widget && paintedButton(widget))
        paintRingOver(painter, widget, option->rect);
}

} // namespace kovalt
