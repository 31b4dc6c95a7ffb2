// SPDX-License-Identifier: MIT
#include "app/kit/layout/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace kovalt {

// Takes items from just behind the kept leading ones until only the kept ones remain, emptying
// nested layouts by recursion.
void clearLayout(QLayout* layout, LayoutClearing how)
{
    while (layout->count() > how.keepFirst + how.keepLast) {
        QLayoutItem* item = layout->takeAt(how.keepFirst);
        if (QWidget* widget = item->widget()) {
            if (how.widgets == WidgetDeletion::Now) {
                delete widget;
            } else {
                widget->hide();
                widget->setObjectName(QString());
                widget->deleteLater();
            }
        } else if (QLayout* nested = item->layout()) {
            clearLayout(nested, {how.widgets, 0, 0});
        }
        // A nested layout is its own item, so it goes here; a widget's item does not own its
        // widget.
        delete item;
    }
}

} // namespace kovalt
