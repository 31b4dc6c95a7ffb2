// SPDX-License-Identifier: MIT
#include "app/kit/ScrollingPage.h"

#include <QScrollArea>

namespace kovalt {

QScrollArea* scrollingPage(QWidget* parent, Qt::ScrollBarPolicy vertical)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(vertical);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace kovalt
