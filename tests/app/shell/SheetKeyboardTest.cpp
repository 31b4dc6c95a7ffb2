// SPDX-License-Identifier: MIT
// Every sheet of the application by the keyboard alone, as it opens with the demo owner's data:
// what is typed first lands in its first field and a Space closes nothing, Tab runs through every
// field to the confirming button before "取消" (with light and dark grabs of its focus ring there),
// and a window manager's click on the window behind leaves the keys with the sheet.
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/page/SheetPlacement.h"
#include "app/kit/theme/Theme.h"
#include "app/shell/MainWindow.h"
#include "tests/app/Screenshots.h"
#include "tests/app/shell/EverySheet.h"
#include "tests/support/Contrast.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWindow>
#include <QTest>

#include <memory>
#include <set>

namespace kovalt::test {
namespace {

QString textOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->toPlainText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    return {};
}

//! The fields of `sheet` that take typed text and can be reached by Tab now.
std::vector<QWidget*> textFields(QDialog* sheet)
{
    std::vector<QWidget*> fields;
    for (QWidget* w = sheet->nextInFocusChain(); w != sheet; w = w->nextInFocusChain()) {
        if (!w->isVisibleTo(sheet) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const auto* line = qobject_cast<const QLineEdit*>(w);
        const bool inner = line && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()));
        if ((line && !inner && !line->isReadOnly()) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            fields.push_back(w);
    }
    return fields;
}

//! A button the keyboard reached, which must show it: the check boxes keep the platform's mark.
bool isButton(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QCheckBox*>(widget) &&
           !qobject_cast<const QRadioButton*>(widget);
}

int ringPixels(QWidget* widget)
{
    return pixelsOf(widget->grab().toImage(), DSColor::indigoRing());
}

//! Types `keys` where the keyboard's keys go now; false when they go nowhere.
bool type(const QString& keys)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        return false;
    QTest::keyClicks(target, keys);
    return true;
}

bool press(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        return false;
    QTest::keyClick(target, key);
    return true;
}

class SheetKeyboardEverySheet : public EverySheetTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    void TearDown() override
    {
        if (host)
            closeSheet(host->window, sheet);
        host.reset();
        EverySheetTest::TearDown();
    }

    //! Opens the case's sheet over a window of the smallest size and waits until it is active.
    void open()
    {
        host = std::make_unique<SheetHost>(MainWindow::kMinimumSize);
        sheet = GetParam().make(*app, &host->window);
        sheet->open();
        // The platform's word that the window is active comes before the application's.
        WAIT_TRUE(QApplication::activeWindow() == sheet, 5000);
    }

    SheetPlacement placement;
    SheetKeyboard keyboard;
    std::unique_ptr<SheetHost> host;
    QPointer<QDialog> sheet;
};

TEST_P(SheetKeyboardEverySheet, WhatIsTypedFirstLandsInTheFirstField)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SheetCase& c = GetParam();
    QWidget* first = c.firstField ? sheetWidget(*sheet, c.firstField) : sheet.data();
    ASSERT_TRUE(first) << c.firstField;
    EXPECT_EQ(QApplication::focusWidget(), first);
    ASSERT_TRUE(type(QStringLiteral("a b")));
    ASSERT_TRUE(sheet->isVisible()) << "the Space closed the sheet";
    if (c.firstField) {
        EXPECT_TRUE(textOf(first).contains(QStringLiteral("a b"))) << textOf(first).toStdString();
    }
}

TEST_P(SheetKeyboardEverySheet, TabRunsThroughEveryFieldToTheConfirmingButton)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const SheetCase& c = GetParam();
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(type(QStringLiteral("a b")));
    ASSERT_TRUE(sheet->isVisible()) << "the Space closed the sheet";
    if (c.ready) {
        ASSERT_NO_FATAL_FAILURE(c.ready(*sheet));
        first->setFocus(Qt::OtherFocusReason);
    }
    QWidget* stop = sheetWidget(*sheet, c.lastStop);
    ASSERT_TRUE(stop) << c.lastStop;
    const std::vector<QWidget*> fields = textFields(sheet);
    std::set<QWidget*> passed;
    // A button Tab reached shows the ring until Tab goes on.
    const auto tabOn = [&] {
        QWidget* focused = QApplication::focusWidget();
        const int tabbed = isButton(focused) ? ringPixels(focused) : 0;
        ASSERT_TRUE(press(Qt::Key_Tab)) << "the keys went nowhere";
        ASSERT_TRUE(sheet->isVisible());
        // The one control of a sheet keeps the focus.
        if (isButton(focused) && focused != first && QApplication::focusWidget() != focused) {
            EXPECT_GE(tabbed - ringPixels(focused), focused->height())
                << "no focus ring on " << focused->objectName().toStdString() << " " << focused->accessibleName().toStdString();
        }
    };
    for (int presses = 0; presses < 200 && QApplication::focusWidget() != stop; ++presses) {
        passed.insert(QApplication::focusWidget());
        ASSERT_NO_FATAL_FAILURE(tabOn());
    }
    ASSERT_EQ(QApplication::focusWidget(), stop) << "Tab never reached " << c.lastStop;
    ASSERT_NO_FATAL_FAILURE(tabOn());
    ASSERT_TRUE(press(Qt::Key_Backtab));
    ASSERT_EQ(QApplication::focusWidget(), stop);
    for (QWidget* field : fields)
        EXPECT_TRUE(passed.count(field)) << field->objectName().toStdString() << " " << field->accessibleName().toStdString()
                                         << " was passed over";
    for (QWidget* w : passed) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        EXPECT_FALSE(button && (button->text() == u"取消" || button->accessibleName() == u"关闭"))
            << "Tab reached " << button->text().toStdString() << button->accessibleName().toStdString() << " before "
            << c.lastStop;
    }
    for (const bool dark : {false, true})
        screenshot(sheet, QStringLiteral("sheets"),
                   QString::fromLatin1(c.name) + QStringLiteral("-tabbed-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")),
                   {dark, 1.0, sheet->size()});
    Theme::shared().setOverride(Appearance::Light);
    EXPECT_EQ(QApplication::focusWidget(), stop);
}

TEST_P(SheetKeyboardEverySheet, AClickOnTheWindowBehindLeavesTheKeysWithTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(open());
    QWidget* focused = QApplication::focusWidget();
    QSignalSpy windows(qApp, &QGuiApplication::focusWindowChanged);
    // What a window manager does with a click on the blocked window.
    host->window.activateWindow();
    WAIT_TRUE(windows.size() >= 2, 5000);
    EXPECT_EQ(windows.first().first().value<QWindow*>(), host->window.windowHandle());
    EXPECT_EQ(windows.last().first().value<QWindow*>(), sheet->windowHandle());
    WAIT_TRUE(QApplication::activeWindow() == sheet, 5000);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    ASSERT_TRUE(press(Qt::Key_Escape)) << "the keys went nowhere";
    EXPECT_FALSE(sheet->isVisible()) << "Escape went nowhere";
}

INSTANTIATE_TEST_SUITE_P(EverySheet, SheetKeyboardEverySheet, ::testing::ValuesIn(everySheet()),
                         [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
