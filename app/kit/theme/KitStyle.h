// SPDX-License-Identifier: MIT
// The application's style: the platform's, except that the controls it paints from kept pieces
// find those pieces again on every page, and that its buttons show the kit's focus ring when the
// keyboard brings the focus to them.
#pragma once

#include <QPalette>
#include <QProxyStyle>

namespace kovalt {

class KitStyle final : public QProxyStyle {
    Q_OBJECT
public:
    //! Over `base`, which it then owns; over the platform's default style when null.
    explicit KitStyle(QStyle* base = nullptr) : QProxyStyle(base) {}

    //! Makes a KitStyle over the style in use the application's style; once, before any widget.
    static void install();

    //! A palette equal to `palette`, in its colour group, with one cache key for all palettes of the
    //! same colours.
    static QPalette keptPalette(const QPalette& palette);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

} // namespace kovalt
