// SPDX-License-Identifier: MIT
#include "app/kit/page/PageColumn.h"

#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace kovalt {

TimePageColumn timePageColumn(const QString& objectName, int maxWidth)
{
    auto* scroll = scrollingPage();
    scroll->setObjectName(objectName);
    fillWithWindowBackground(scroll);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    // The page and its column paint nothing of their own: when a load makes them taller or
    // shorter, only what moved or came into view is painted again, not the header above it.
    page->setAttribute(Qt::WA_StaticContents);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget;
    columnWidget->setAttribute(Qt::WA_StaticContents);
    columnWidget->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(ds::margins(ds::spacingColumn));
    column->setSpacing(ds::spacingColumn);
    centring->addStretch(1);
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    return {scroll, column};
}

} // namespace kovalt
