// SPDX-License-Identifier: MIT
// Where a sheet opens: over its window, just below the window's top bar, centred, and never
// larger than the room there. A sheet that asks for more gives way: its content scrolls while its
// title bar and buttons stay, so its actions stay in reach however small the window is.
#pragma once

#include <QObject>
#include <QRect>

class QDialog;
class QWidget;

namespace kovalt {

class SheetPlacement final : public QObject {
    Q_OBJECT
public:
    //! Places every dialog shown over a window from now on, for as long as it lives.
    explicit SheetPlacement(QObject* parent = nullptr);
    ~SheetPlacement() override;

    //! Sheets over `bar`'s window open below `bar`, as a sheet drops from under a title bar.
    static void openBelow(QWidget* bar);
    //! The room a sheet over `host` may take: the window below its top bar, with a margin.
    static QRect room(const QWidget* host);
    //! Fits `sheet` into room(host) and places it there: its minimum gives way where it asks for
    //! more than the room, it keeps its size where it fits, and it is centred under the top bar.
    static void place(QDialog* sheet, const QWidget* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kovalt
