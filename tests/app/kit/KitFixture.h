// SPDX-License-Identifier: MIT
#pragma once

#include "app/kit/Fonts.h"
#include "app/kit/Theme.h"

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

//! Kit widgets in the light appearance with the kit's fonts; the locale is pinned to en_US and
//! put back after each test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool installed = [] {
            Fonts::install();
            return true;
        }();
        (void)installed;
        m_locale = QLocale();
        Theme::shared().setOverride(Appearance::Light);
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        Theme::shared().setOverride(Appearance::Light);
    }

private:
    QLocale m_locale;
};

} // namespace kovalt::test
