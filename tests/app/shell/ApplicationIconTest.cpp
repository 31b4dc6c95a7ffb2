// SPDX-License-Identifier: MIT
// The window icon: the launcher's drawing, from the program itself, at the sizes a window manager
// and a task list ask for.
#include "app/shell/ApplicationIcon.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

TEST(ApplicationIcon, IsTheLauncherDrawingAtEverySizeAsked)
{
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        // The indigo tile with the white K, on a transparent corner.
        EXPECT_EQ(image.pixelColor(side * 20 / 128, side * 100 / 128).name(), QStringLiteral("#4f46e5"));
        EXPECT_EQ(image.pixelColor(side * 44 / 128, side * 60 / 128).name(), QStringLiteral("#ffffff"));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

} // namespace
} // namespace kovalt::test
