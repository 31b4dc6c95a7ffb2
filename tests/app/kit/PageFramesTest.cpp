// SPDX-License-Identifier: MIT
// The kit's page frames: the scrolling page and the dashboard card base.
#include "app/kit/cards/DashboardCard.h"
#include "app/kit/page/PageColumn.h"
#include "app/kit/page/ScrollingPage.h"

#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kovalt::test {
namespace {

// Both policies go through the same checks, because hiding the indicator must not take the
// scrolling away: the range of the bar, maximum(), is tested apart from its visibility.
TEST(ScrollingPage, ScrollsDownOnlyAndGivesItsWidgetTheWholeWidth)
{
    const struct {
        const char* name;
        Qt::ScrollBarPolicy vertical;
        bool barShown;
    } cases[] = {
        {"a page", Qt::ScrollBarAsNeeded, true},
        {"a strip without an indicator", Qt::ScrollBarAlwaysOff, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QScrollArea> scroll(scrollingPage(nullptr, c.vertical));
        auto* content = new QWidget;
        // The minimum width of 600 is twice the 300 the area gets. In an ordinary QScrollArea that
        // would give the horizontal bar a range, so the zero maximum checked at the end says
        // something.
        content->setMinimumSize(600, 900); // wider and taller than the area
        scroll->setWidget(content);
        scroll->resize(300, 200);
        scroll->show();
        // isVisible() of a scroll bar is false as long as its window is hidden, so the checks on
        // the bars mean something only after this wait.
        WAIT_TRUE(scroll->isVisible(), 2000);
        EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
        EXPECT_FALSE(scroll->viewport()->autoFillBackground()) << "the holder's background shows through";
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.barShown);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column scrolls down either way";
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "never sideways";
    }
}

TEST(TimePageColumn, ContentChangingBelowRepaintsOnlyWhatChanged)
{
    // A page's column grows and shrinks with what a load brings; what stays put above it (a
    // header, a switcher) is not painted again for it, and what the window shows is still the page.
    const TimePageColumn page = timePageColumn(QStringLiteral("page"), 760);
    std::unique_ptr<QScrollArea> scroll(page.scroll);
    // Each block fills itself with a colour of its own, so a strip left over from an earlier
    // layout would differ from the page in the final image comparison. The fixed height leaves the
    // column no say in how tall a block is.
    const auto filled = [](QColor colour, int height) {
        auto* block = new QWidget;
        block->setAutoFillBackground(true);
        QPalette palette = block->palette();
        palette.setColor(QPalette::Window, colour);
        block->setPalette(palette);
        block->setFixedHeight(height);
        return block;
    };
    QWidget* above = filled(Qt::darkGreen, 60);
    QWidget* below = filled(Qt::darkBlue, 1000); // taller than the view: the bar stays shown
    QWidget* last = filled(Qt::darkRed, 40);
    page.column->addWidget(above);
    page.column->addWidget(below);
    page.column->addWidget(last);
    page.column->addStretch(1);
    const PaintCount firstPaint(above);
    scroll->resize(900, 700);
    scroll->show();
    WAIT_TRUE(firstPaint.count() > 0, 2000);
    // Handles what showing the window has left in the queue, so that the counters made next do not
    // count paints that belong to the start.
    QCoreApplication::processEvents();

    const PaintCount abovePaints(above);
    const PaintCount belowPaints(below);
    // Grows, shrinks and grows again with the page still taller than the 700 high view: at 900 the
    // blocks alone come to 60 + 900 + 40 = 1000. At 300 they come to 400, and the page ends inside
    // the view.
    for (const int height : {1200, 900, 1500, 300}) {
        SCOPED_TRACE(height);
        below->setFixedHeight(height);
        WAIT_TRUE(below->height() == height, 2000);
        QCoreApplication::processEvents();
        // Leaves before the zero check: once the page fits, the bar is no longer needed and the
        // column can become wider, which is a fair reason to paint the upper block again.
        if (height == 300) // the page now ends inside the view: the window colour shows below it
            break;
        EXPECT_EQ(abovePaints.count(), 0);
    }
    // Shows that the counters do count, without which the zeros above would prove nothing.
    EXPECT_GT(belowPaints.count(), 0) << "what changed is painted";
    // grabWindow() reads what the window shows, while grab() has the widgets paint themselves
    // afresh. Stale pixels can therefore be in the first image only. Both get the same format
    // because QImage's comparison takes the format into account.
    const QImage onScreen = scroll->screen()->grabWindow(scroll->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage rendered = scroll->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen, rendered) << "nothing of the taller page is left on screen";
}

TEST(SidewaysStrip, ScrollsSidewaysAsTallAsItsContentOverTheHoldersBackground)
{
    QWidget holder;
    holder.setAutoFillBackground(true);
    QPalette palette = holder.palette();
    palette.setColor(QPalette::Window, Qt::white);
    holder.setPalette(palette);
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* wide = new QWidget;
    wide->setFixedSize(600, 30);
    row->addWidget(wide);
    QScrollArea* strip = sidewaysStrip(content, &holder);
    layout->addWidget(strip);
    // Takes the rest of the 200 high holder, so the strip gets just the height it asks for: the 30
    // of its row, with no room added for a scroll bar.
    layout->addStretch(1);
    holder.resize(300, 200);
    holder.show();
    WAIT_TRUE(strip->isVisible(), 2000);
    EXPECT_EQ(strip->height(), 30);
    EXPECT_GT(strip->horizontalScrollBar()->maximum(), 0) << "the rest of the row scrolls in";
    EXPECT_FALSE(strip->horizontalScrollBar()->isVisible());

    // What the window's palette would fill is the holder's white, not the window colour's band.
    palette.setColor(QPalette::Window, Qt::darkGray);
    // Strip and content now have a window colour that differs from the holder's. If either filled
    // its own background, dark grey would cover the white.
    strip->setPalette(palette);
    content->setPalette(palette);
    const QImage shot = holder.grab().toImage();
    // The middle of the 300 by 30 strip, where the row's widget lies too; that one has no fill of
    // its own.
    EXPECT_EQ(shot.pixelColor(150, 15), QColor(Qt::white));
}

TEST(DashboardCard, ItsModelWorksOnlyWhileTheCardIsShown)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new DashboardCard;
    layout->addWidget(card);
    std::vector<bool> calls;
    card->setActivation([&](bool active) { calls.push_back(active); });
    EXPECT_TRUE(calls.empty()) << "not shown yet";
    window.show();
    WAIT_TRUE(card->isVisible(), 2000);
    card->hide();
    card->show();
    // Hides the card through its window, without a call on the card itself. The four entries come
    // from the window's show, the card's hide and show, and this hide.
    window.hide();
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, false}));

    window.show();
    WAIT_TRUE(card->isVisible(), 2000);
    std::vector<bool> later;
    // Replaces the first callback while the card is visible. The new one is told the present state
    // during this call, which is why `later` is checked without a wait.
    card->setActivation([&](bool active) { later.push_back(active); });
    EXPECT_EQ(later, std::vector<bool>{true}) << "a card already on screen starts its model at once";
    window.hide();
    EXPECT_EQ(later, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace kovalt::test
