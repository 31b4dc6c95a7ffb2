// SPDX-License-Identifier: MIT
// Every sheet of the application, each as it opens with the demo owner's data over a window with a
// top bar, for the tests that hold for all of them (where they open, how the keyboard meets them).
#pragma once

#include "tests/app/login/AccountScreenFixture.h"

#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>

class QDialog;

namespace kovalt {
class AppState;
}

namespace kovalt::test {

//! A window with a top bar the sheets open below.
struct SheetHost {
    static constexpr int kTopBar = 36; // the main window's toolbar

    explicit SheetHost(QSize size);
    //! The window's area below its top bar, on the screen.
    QRect below() const { return window.geometry().adjusted(0, kTopBar, 0, 0); }

    QWidget window;
    QWidget* bar;
};

struct SheetCase {
    const char* name;
    std::function<QDialog*(AppState& app, QWidget* host)> make;
    std::vector<const char*> actions; //!< the buttons that must stay in reach
    const char* firstField;           //!< where typing goes when it opens; none: the sheet holds the keys itself
    const char* lastStop;             //!< what Tab reaches after every field: the confirming button, or "关闭"
    //! Fills what the confirming button waits for beyond text in the first field, as a user would.
    std::function<void(QDialog& sheet)> ready = {};
};

inline void PrintTo(const SheetCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<SheetCase>& everySheet();

//! The widget of `sheet`'s Tab order that is shown and named `name` (its object name or its
//! accessible name), the first of them.
QWidget* sheetWidget(QDialog& sheet, const char* name);
//! Types `text` into the field of `sheet` named `name`, over what it held.
void typeInto(QDialog& sheet, const char* name, const QString& text);

//! Rejects `sheet` and deletes it with whatever its case built around it over `host` (the screen
//! or sheet it opened from).
void closeSheet(QWidget& host, QDialog* sheet);

//! Signed in as the demo owner, with the ledger's accounts and categories in.
class EverySheetTest : public StandinBackendTest {
protected:
    void SetUp() override;
};

} // namespace kovalt::test
