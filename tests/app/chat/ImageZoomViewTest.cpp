// SPDX-License-Identifier: MIT
// The image zoom's double click on a spring: where the image is drawn on the way and at the end,
// a pinch or wheel that takes over mid-way, and reduced motion.
#include "app/chat/ImageZoomView.h"
#include "app/kit/theme/Motion.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Encodes a one-colour PNG in memory, so the tests need no image file. The buffer writes straight
// into `bytes` and is open before the image is saved to it.
QByteArray cyanPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void zoomByCtrlWheel(ImageZoomView& view)
{
    // An angle delta of 120 is one notch of an ordinary mouse wheel, and the Ctrl modifier makes
    // it a zoom.
    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {}, {0, 120}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
}

TEST(ImageZoomViewSpring, ADoubleClickEndsAtTheModelsMagnificationAboutTheCentre)
{
    ImageZoomView view(cyanPng(QSize(200, 100)));
    view.resize(440, 440);
    view.show();
    const QRectF fitted = view.imageRect();
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // The first double click goes from 1 to 2 and the second back to 1, so both directions
        // run, first animated and then reduced.
        for (const double scale : {2.0, 1.0}) {
            QTest::mouseDClick(&view, Qt::LeftButton, {}, view.rect().center());
            EXPECT_DOUBLE_EQ(view.model().scale(), scale);
            if (animated) {
                // Read straight after the click, before the event loop can carry the spring to its
                // end.
                EXPECT_NE(view.shownScale(), scale) << "on its way";
                WAIT_TRUE(view.shownScale() == scale, 3000);
            }
            EXPECT_DOUBLE_EQ(view.shownScale(), scale);
            EXPECT_NEAR(view.imageRect().width(), fitted.width() * scale, 0.5);
            EXPECT_EQ(view.imageRect().center(), fitted.center());
        }
    }
}

TEST(ImageZoomViewSpring, AWheelMidWayTakesOverFromTheSpring)
{
    Motion::shared().setOverride(true);
    ImageZoomView view(cyanPng(QSize(200, 100)));
    view.resize(440, 440);
    view.show();
    QTest::mouseDClick(&view, Qt::LeftButton, {}, view.rect().center());
    // If the spring had already arrived, the wheel would have nothing to take over from, so the
    // test stops here.
    ASSERT_NE(view.shownScale(), 2.0);
    zoomByCtrlWheel(view);
    // The wheel builds on the model's target and not on the scale shown mid-way: 2.0 × 1.1 = 2.2.
    EXPECT_NEAR(view.model().scale(), 2.2, 1e-9);
    EXPECT_DOUBLE_EQ(view.shownScale(), view.model().scale()) << "at once";
}

} // namespace
} // namespace kovalt::test
