// SPDX-License-Identifier: MIT
// Drives a section's card list as a user would: reads its rows, clicks a card's tick box or menu
// button where the card draws it, and finds the menu that popped up.
#pragma once

#include "app/deadlines/list/DDLItemCard.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace kovalt::test {

inline QStringList ddlTitles(const DDLCardList* list)
{
    QStringList out;
    for (int i = 0; i < list->rows()->rowCount(); ++i)
        out << list->rows()->row(i).item.title;
    return out;
}

//! The row of the deadline titled `title`, or -1.
inline int ddlRowTitled(const DDLCardList* list, const QString& title)
{
    for (int i = 0; i < list->rows()->rowCount(); ++i)
        if (list->rows()->row(i).item.title == title)
            return i;
    return -1;
}

//! Waits until the list is laid out and the card of `row` lies within it, then gives `part`
//! (tickRect, menuButtonRect, …) of that card; an empty rectangle when it never does.
inline QRect ddlCardPart(DDLCardList* list, int row, QRect (DDLCardList::*part)(int) const)
{
    const bool ready = waitUntil([&] {
        const QRect r = (list->*part)(row);
        return list->isVisible() && r.isValid() && list->viewport()->rect().contains(r);
    });
    return ready ? (list->*part)(row) : QRect();
}

//! Clicks the tick box of `row`'s card.
inline void ddlClickTick(DDLCardList* list, int row)
{
    const QRect tick = ddlCardPart(list, row, &DDLCardList::tickRect);
    ASSERT_TRUE(tick.isValid()) << "no tick box on row " << row;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tick.center());
}

//! The menu popped up now, if any.
inline QMenu* ddlPoppedMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

//! Clicks the menu button of `row`'s card and gives the menu that popped up.
inline QMenu* ddlClickMenuButton(DDLCardList* list, int row)
{
    const QRect button = ddlCardPart(list, row, &DDLCardList::menuButtonRect);
    if (!button.isValid())
        return nullptr;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    waitUntil([] { return ddlPoppedMenu() != nullptr; });
    return ddlPoppedMenu();
}

//! Chooses the action `text` of a popped-up menu, as a click on it does: the menu closes first.
inline void ddlChoose(QMenu* menu, const QString& text)
{
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == text)
            chosen = action;
    ASSERT_TRUE(chosen) << "no action " << text.toStdString();
    menu->close();
    chosen->trigger();
}

} // namespace kovalt::test
