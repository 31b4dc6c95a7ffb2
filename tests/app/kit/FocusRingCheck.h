// SPDX-License-Identifier: MIT
// Whether a control shows the kit's focus ring when Tab brings the focus to it, and none when a
// click does, in both appearances, with light and dark grabs of it focused.
#pragma once

#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/support/Contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kovalt::test {

struct RingCase {
    const char* name;
    std::function<QWidget*()> make;
    //! The object name of the control inside what `make` builds; none: that is the control.
    const char* control = nullptr;
};

inline void PrintTo(const RingCase& c, std::ostream* out)
{
    *out << c.name;
}

//! How many pixels of `image` are the focus ring's colour.
inline int ringPixels(const QImage& image)
{
    return pixelsOf(image, DSColor::indigoRing());
}

//! Tabs from the field before `control` until `control` has the focus.
inline void tabTo(QLineEdit* before, QWidget* control)
{
    before->setFocus(Qt::MouseFocusReason);
    for (int presses = 0; presses < 20 && !control->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

//! Screenshots go to `folder` as FocusRing-<case>-<appearance>.
inline void expectFocusRingForTabOnly(const RingCase& c, const QString& folder = QStringLiteral("kit"))
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* before = new QLineEdit;
    row->addWidget(before);
    QWidget* made = c.make();
    row->addWidget(made);
    QWidget* control = c.control ? made->findChild<QWidget*>(QString::fromLatin1(c.control)) : made;
    ASSERT_TRUE(control) << c.control;
    page.show();
    QApplication::setActiveWindow(&page);
    tabTo(before, control);
    ASSERT_TRUE(control->hasFocus()) << "Tab does not reach it";
    for (const bool dark : {false, true}) {
        Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
        const int tabbed = ringPixels(control->grab().toImage());
        // As a click gives it (a tool button takes no focus from a click at all).
        control->clearFocus();
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const int clicked = ringPixels(control->grab().toImage());
        EXPECT_GE(tabbed - clicked, control->height()) << (dark ? "dark" : "light") << ": no ring for Tab";
        tabTo(before, control);
        ASSERT_TRUE(control->hasFocus());
        screenshot(&page, folder, QStringLiteral("FocusRing-%1-%2").arg(QString::fromLatin1(c.name), dark ? u"dark" : u"light"),
                   {dark, 2.0, {}});
        ASSERT_TRUE(control->hasFocus());
    }
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace kovalt::test
