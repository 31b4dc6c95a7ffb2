// SPDX-License-Identifier: MIT
// How often a widget is painted: what a change that should repaint once, or not at all, shows.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace kovalt::test {

//! Counts the paint events `widget` receives from now on.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace kovalt::test
