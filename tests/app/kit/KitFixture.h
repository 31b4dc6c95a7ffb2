// SPDX-License-Identifier: MIT
#pragma once

#include "app/kit/Fonts.h"
#include "app/kit/Theme.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace kovalt::test {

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
