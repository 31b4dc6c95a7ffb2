// SPDX-License-Identifier: MIT
// How the keyboard meets a sheet, the same in every sheet: it opens with the focus in its first
// field, so that what is typed first lands there and a Space never presses "取消"; Tab runs
// through every field, a multi-line one too, to the confirming button and then to "取消"; and a
// click on the window a sheet blocks gives the keys back to the sheet.
#pragma once

#include <QObject>

class QAbstractButton;

namespace kovalt {

class SheetKeyboard final : public QObject {
    Q_OBJECT
public:
    //! What a button of a sheet's bar does.
    enum class Action { Confirm, Close };

    //! Keeps every sheet shown from now on to these rules, for as long as it lives.
    explicit SheetKeyboard(QObject* parent = nullptr);
    ~SheetKeyboard() override;

    //! Names `button` one of its sheet's actions: the actions come after every field in Tab order,
    //! the confirming ones first, and none holds the focus when the sheet opens. The sheet title
    //! bar names its own two buttons.
    static void setAction(QAbstractButton* button, Action action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kovalt
