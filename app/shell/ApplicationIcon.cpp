// SPDX-License-Identifier: MIT
#include "app/shell/ApplicationIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kovalt {

QIcon applicationIcon()
{
    // Drawn at each size rather than left to the SVG icon plugin: an X11 window carries the
    // pixmaps it is given, and the icon then needs no plugin and no file beside the program.
    QSvgRenderer svg(QStringLiteral(":/icons/org.kovalt.Kovalt.svg"));
    QIcon icon;
    if (!svg.isValid())
        return icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kovalt
