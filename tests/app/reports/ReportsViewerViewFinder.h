// SPDX-License-Identifier: MIT
// What the report viewer tests look for: the report on screen (its title once the page is
// loaded, its text once painted) and the header's controls.
#pragma once

#include "app/kit/buttons/Buttons.h"
#include "app/kit/html/HtmlView.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Paint.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "tests/support/Async.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWebEnginePage>

#include <chrono>

namespace kovalt::test {

//! The title of the report page shown, once the page has it; empty otherwise.
inline QString shownTitle(const ReportsViewerView& view)
{
    const QWebEnginePage* page = view.htmlView()->page();
    return view.content() == view.htmlView() && page ? page->title() : QString();
}

//! Whether the web view has painted dark text yet.
inline bool paintedText(QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget->render(&image);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (qGray(image.pixel(x, y)) < 80)
                return true;
        }
    }
    return false;
}

//! Waits until the web view has painted dark text; false when it did not within `limit`. Looks
//! only every 100 ms: rendering the view back to back would leave the engine, whose work runs
//! partly on this thread, too little time to lay out and paint (see waitPainted).
inline bool waitPaintedText(QWidget* widget, std::chrono::milliseconds limit)
{
    return waitUntil([widget] { return paintedText(widget); }, limit, std::chrono::milliseconds(100));
}

//! Clicks the period picker's segment of `period` ("日", "周", "月" or "自定义" by index 0–3).
inline void clickPeriod(ReportsViewerView& view, int index)
{
    SegmentedPill* picker = view.periodPicker();
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
    QApplication::processEvents();
}

} // namespace kovalt::test
