// SPDX-License-Identifier: MIT
#pragma once

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovalt::test {

//! Types text, Chinese included (QTest::keyClicks takes ASCII only), as key presses with text.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

//! Kit widgets, which the test main gives the kit's fonts and the light appearance; the locale a
//! test pins is put back after it.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = QLocale();
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
    }

private:
    QLocale m_locale;
};

} // namespace kovalt::test
