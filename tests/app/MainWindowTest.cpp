// SPDX-License-Identifier: MIT
#include "app/shell/MainWindow.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(MainWindow, OpensAtItsDefaultSizeWithTheProductName)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.size(), QSize(1100, 720));
    auto* label = window.findChild<QLabel*>("productNameLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Kovalt");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    const QString shots = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots)) {
        EXPECT_TRUE(window.grab().save(shots + "/MainWindow.png"));
    }
    window.close();
}

} // namespace
} // namespace kovalt
