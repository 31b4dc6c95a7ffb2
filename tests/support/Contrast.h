// SPDX-License-Identifier: MIT
// Readability checks on colours as painted.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kovalt::test {

//! The contrast ratio of two opaque colours (WCAG's relative luminance).
inline double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

//! `top`, with its alpha, painted over the opaque `below`.
inline QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

//! How far the ink of `image` stands out: the strongest contrast of any of its pixels with `ground`.
inline double inkContrast(const QImage& image, const QColor& ground)
{
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), ground));
    return strongest;
}

//! How far an icon button's symbol stands out from the button's fill, read inside its border and
//! rounded corners.
inline double symbolInk(QWidget& button)
{
    const QImage image = button.grab().toImage();
    const QColor fill = image.pixelColor(image.width() / 2, 3);
    return inkContrast(image.copy(image.rect().adjusted(6, 6, -6, -6)), fill);
}

//! How many pixels of `image` are `colour`, give or take a little antialiasing.
inline int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <= 24)
                ++count;
        }
    return count;
}

} // namespace kovalt::test
