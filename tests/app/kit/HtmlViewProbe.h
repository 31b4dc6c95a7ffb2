// SPDX-License-Identifier: MIT
// What the tests of the HTML views look at: whether a colour was painted, and a one-colour PNG
// for a server to hand out.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace kovalt::test {

inline QImage rendered(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

//! Whether `color` shows anywhere (every other pixel of every other line is looked at).
inline bool paints(const QImage& image, QRgb color)
{
    for (int y = 0; y < image.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            if (line[x] == color)
                return true;
        }
    }
    return false;
}

inline QByteArray pngOf(QRgb color, int side = 60)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace kovalt::test
