// SPDX-License-Identifier: MIT
#include "app/kit/ScrollingPage.h"

#include <QScrollArea>
#include <QScrollBar>

namespace kovalt {

QScrollArea* scrollingPage(QWidget* parent, Qt::ScrollBarPolicy vertical)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(vertical);
    scroll->viewport()->setAutoFillBackground(false);
    // A widget whose minimum is wider than the area is cut at the right edge: with the bar off, a
    // sideways range would still let the wheel or a focus change shift the page.
    QScrollBar* sideways = scroll->horizontalScrollBar();
    QObject::connect(sideways, &QScrollBar::rangeChanged, sideways, [sideways](int min, int max) {
        if (min != 0 || max != 0)
            sideways->setRange(0, 0);
    });
    return scroll;
}

} // namespace kovalt
