// SPDX-License-Identifier: MIT
// Whether a web view shows a colour yet, for the benchmarks that time a document until painted,
// and when its load finished, for the figures of a document whole.
// Rendering a web view costs tens of milliseconds, and part of the engine's work (the answers to
// the page's requests, its frames) runs on this thread's event loop: a wait that renders back to
// back leaves it no time and measures mostly itself. So a look is taken only after the view's
// surface was repainted (a new frame arrived), or every quarter second at the latest.
#pragma once

#include "app/kit/html/HtmlView.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt::bench {

class WebPaintWatch : public QObject {
public:
    explicit WebPaintWatch(HtmlView& view) : m_view(view) { m_sinceLook.start(); }

    //! Whether `color` shows at `at` in the view, when it may have changed since the last look.
    bool shows(const QColor& color, QPoint at)
    {
        watchSurface();
        // Between two looks the answer stays that of the last one (for the same colour and place).
        if (!std::exchange(m_repainted, false) && m_sinceLook.elapsed() < 250)
            return m_shown && color == m_color && at == m_at;
        m_sinceLook.restart();
        QImage image(QSize(1, 1), QImage::Format_RGB32);
        image.fill(Qt::black);
        m_rendering = true;
        m_view.render(&image, QPoint(), QRegion(at.x(), at.y(), 1, 1));
        m_rendering = false;
        const QColor seen = image.pixelColor(0, 0);
        m_color = color;
        m_at = at;
        m_shown = std::abs(seen.red() - color.red()) + std::abs(seen.green() - color.green()) +
                      std::abs(seen.blue() - color.blue()) < 12;
        return m_shown;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_rendering)
            m_repainted = true;
        return false;
    }

private:
    //! The engine's surface is the focus proxy of the web view, made when the view is first shown.
    void watchSurface()
    {
        QWidget* surface = m_view.webView() ? m_view.webView()->focusProxy() : nullptr;
        if (surface && surface != m_surface) {
            m_surface = surface;
            surface->installEventFilter(this);
            m_repainted = true;
        }
    }

    HtmlView& m_view;
    QPointer<QWidget> m_surface;
    QElapsedTimer m_sinceLook;
    bool m_repainted = true;
    bool m_rendering = false;
    QColor m_color;
    QPoint m_at;
    bool m_shown = false;
};

//! The loads of a view that ended, and when the last one that ended with its document did, in
//! milliseconds since restart(). The page can say it no longer loads before its signal that the
//! load finished has come: a wait for a load's end counts the signals.
class LoadClock : public QObject {
public:
    explicit LoadClock(const HtmlView& view)
    {
        m_clock.start();
        connect(&view, &HtmlView::loadFinished, this, [this](bool ok) {
            ++m_ended;
            if (ok)
                m_finished = double(m_clock.nsecsElapsed()) / 1e6;
        });
    }
    void restart()
    {
        m_clock.restart();
        m_finished.reset();
    }
    int ended() const { return m_ended; }
    const std::optional<double>& finished() const { return m_finished; }

private:
    QElapsedTimer m_clock;
    int m_ended = 0;
    std::optional<double> m_finished;
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace kovalt::bench
