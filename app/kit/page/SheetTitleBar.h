// SPDX-License-Identifier: MIT
// The bar at the top of an editor sheet: "取消" leading, the title centred, the confirming
// button trailing. Both come after the sheet's fields in Tab order (see SheetKeyboard).
#pragma once

#include <QFont>
#include <QString>

class QHBoxLayout;
class QPushButton;

namespace kovalt {

class KitLabel;

//! The bar's parts; the sheet adds `layout` to its own, wires the buttons and says whether the
//! confirming one is the default (Return) or not. "取消" never takes Return.
struct SheetTitleBar {
    QHBoxLayout* layout;
    QPushButton* cancel;
    KitLabel* title;
    QPushButton* confirm;
};

//! `confirm` labels the trailing button, in the bar buttons' type at `confirmWeight`.
SheetTitleBar sheetTitleBar(const QString& title, const QString& confirm, QFont::Weight confirmWeight = QFont::DemiBold);

} // namespace kovalt
