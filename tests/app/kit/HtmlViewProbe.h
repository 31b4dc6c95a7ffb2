// SPDX-License-Identifier: MIT
// What the tests of the HTML views look at: whether a colour was painted (and a wait for it that
// leaves the web engine its time), and a one-colour PNG for a server to hand out.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>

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

//! Waits until `color` shows in `widget`; false when it did not within `limit`. A web view takes
//! tens of milliseconds to render, and part of the engine's own work (the answers to the page's
//! requests, its frames) runs on this thread's event loop: rendering back to back would leave it
//! no time, and a page waiting on a style sheet or image would never finish. So the loop runs
//! `pause` between two looks.
inline bool waitPainted(QWidget* widget, QRgb color, std::chrono::milliseconds limit,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(100))
{
    QElapsedTimer clock;
    clock.start();
    while (!paints(rendered(widget), color)) {
        if (clock.elapsed() >= limit.count())
            return false;
        QEventLoop loop;
        QTimer::singleShot(pause, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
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
