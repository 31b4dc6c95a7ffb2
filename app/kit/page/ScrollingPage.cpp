// SPDX-License-Identifier: MIT
#include "app/kit/page/ScrollingPage.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace kovalt {

namespace {

class SidewaysStrip final : public QScrollArea {
public:
    explicit SidewaysStrip(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), widgetHeight()}; }
    QSize minimumSizeHint() const override { return {0, widgetHeight()}; }

protected:
    bool event(QEvent* event) override
    {
        // The widget asked for another size (a badge came, a label grew): the strip follows its height.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::event(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // A mouse wheel turns up and down: here that moves the row sideways, three steps a notch as
        // Qt's own sliders do.
        const QPoint delta = event->angleDelta();
        const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar* bar = horizontalScrollBar();
        if (step == 0 || bar->maximum() == 0) {
            event->ignore();
            return;
        }
        bar->setValue(bar->value() - step * bar->singleStep() / 40);
        event->accept();
    }

private:
    int widgetHeight() const { return widget() ? widget()->sizeHint().height() : 0; }
};

} // namespace

QScrollArea* sidewaysStrip(QWidget* content, QWidget* parent)
{
    auto* strip = new SidewaysStrip(parent);
    strip->setWidget(content);
    // setWidget() makes the content fill itself with the window's colour: a grey band on a card.
    content->setAutoFillBackground(false);
    return strip;
}

QScrollArea* scrollingPage(QWidget* parent, Qt::ScrollBarPolicy vertical)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(vertical);
    scroll->viewport()->setAutoFillBackground(false);
    // A widget whose minimum is wider than the area is cut at the right edge: with the bar off, a
    // sideways range would still let the wheel or a focus change shift the page.
    QScrollBar* sideways = scroll->horizontalScrollBar();
    QObject::connect(sideways, &QScrollBar::rangeChanged, sideways, [sideways](int min, int max) {
        if (min != 0 || max != 0)
            sideways->setRange(0, 0);
    });
    return scroll;
}

} // namespace kovalt
