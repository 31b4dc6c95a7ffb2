// SPDX-License-Identifier: MIT
// Emptying a layout that a view rebuilds: its items go, and the widgets and layouts they hold.
#pragma once

class QLayout;

namespace kovalt {

enum class WidgetDeletion {
    //! Hidden and unnamed now, deleted on the next turn: the widget may be the sender of the
    //! signal that led to the rebuild, and neither a paint nor a lookup finds it meanwhile.
    Later,
    //! Deleted at once.
    Now,
};

struct LayoutClearing {
    WidgetDeletion widgets = WidgetDeletion::Later;
    int keepFirst = 0; //!< leading items left in place (a title)
    int keepLast = 0;  //!< trailing items left in place (a stretch)
};

//! Takes the items out of `layout` (but the kept ones) and deletes them; a nested layout is
//! emptied the same way and deleted with its item.
void clearLayout(QLayout* layout, LayoutClearing how = {});

} // namespace kovalt
