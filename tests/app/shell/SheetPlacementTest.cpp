// SPDX-License-Identifier: MIT
// Where sheets open and how they fit: a sheet over a window drops from under the window's top bar
// and never reaches past the window; every sheet of the application, opened over a window of the
// smallest size (962 × 600) with the demo owner's data, keeps its actions in reach, with light and
// dark grabs of each.
#include "app/kit/page/SheetPlacement.h"
#include "app/kit/theme/Theme.h"
#include "app/shell/MainWindow.h"
#include "tests/app/Screenshots.h"
#include "tests/app/shell/EverySheet.h"
#include "tests/support/Wait.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <algorithm>

namespace kovalt::test {
namespace {

//! True when nothing between `widget` and `sheet` is the viewport of a scroll area.
bool staysInPlace(const QWidget* widget, const QWidget* sheet)
{
    for (const QWidget* w = widget->parentWidget(); w && w != sheet; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w)
            return false;
    }
    return true;
}

TEST(SheetPlacement, ASheetDropsFromUnderTheTopBarAndGivesWayToTheWindow)
{
    const SheetPlacement placement;
    struct Case {
        const char* name;
        QSize window;
        QSize asked;
        QSize least;
        bool fits; //!< the sheet keeps the size it asked for
    };
    const Case cases[] = {
        {"taller than the window's room", {962, 600}, {620, 680}, {620, 560}, false},
        {"fits as it is", {1100, 720}, {620, 560}, {620, 560}, true},
        {"wider and taller than a small window", {500, 400}, {620, 500}, {620, 460}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetHost host(c.window);
        QDialog sheet(&host.window);
        sheet.setMinimumSize(c.least);
        sheet.resize(c.asked);
        sheet.open();
        WAIT_TRUE(sheet.isVisible(), 5000);
        const QRect frame = sheet.frameGeometry();
        EXPECT_EQ(frame.top(), host.below().top()) << "just below the top bar";
        EXPECT_NEAR(frame.center().x(), host.window.geometry().center().x(), 1) << "centred";
        EXPECT_TRUE(host.window.geometry().contains(frame));
        if (c.fits) {
            EXPECT_EQ(sheet.size(), c.asked);
        } else {
            // Down to the room: the window below its bar, less a margin at the sides and the foot.
            EXPECT_EQ(frame.bottom(), host.window.geometry().bottom() - ds::spacing);
            EXPECT_EQ(frame.width(), std::min(c.asked.width() + frame.width() - sheet.width(), c.window.width() - 2 * ds::spacing));
        }
        sheet.reject();
    }
}

class SheetPlacementAtTheSmallestWindow : public EverySheetTest {
protected:
    SheetPlacement placement;
};

TEST_F(SheetPlacementAtTheSmallestWindow, EverySheetKeepsItsActionsInReach)
{
    SheetHost host(MainWindow::kMinimumSize);
    for (const SheetCase& c : everySheet()) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> sheet = c.make(*app, &host.window);
        sheet->open();
        WAIT_TRUE(sheet->isVisible(), 5000);
        QApplication::processEvents();
        const QRect frame = sheet->frameGeometry();
        EXPECT_GE(frame.top(), host.below().top()) << "the window's top bar stays clear";
        EXPECT_TRUE(host.window.geometry().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
        for (const char* name : c.actions) {
            const QWidget* action = sheet->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(action) << name;
            EXPECT_TRUE(action->isVisibleTo(sheet)) << name;
            EXPECT_TRUE(sheet->rect().contains(QRect(action->mapTo(sheet.data(), QPoint(0, 0)), action->size()))) << name;
            EXPECT_TRUE(staysInPlace(action, sheet)) << name << " scrolls away with the content";
        }
        for (const bool dark : {false, true})
            screenshot(sheet, QStringLiteral("sheets"),
                       QString::fromLatin1(c.name) + QStringLiteral("-962x600-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")),
                       {dark, 1.0, sheet->size()});
        Theme::shared().setOverride(Appearance::Light);
        closeSheet(host.window, sheet);
    }
}

} // namespace
} // namespace kovalt::test
