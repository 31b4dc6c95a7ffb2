// SPDX-License-Identifier: MIT
// The frame every confirmation card shares: a 3 px accent bar beside the content, a rounded
// background with its outline, the header ("待确认 · …" and the "📋 未确认" badge), dimming while
// a request runs, and a tap on any part that is not a control.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <utility>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace kovalt {

class KitLabel;

//! The frame's colours, asked for at every paint.
struct TimeCardLook {
    QColor bar;
    QColor fill;
    QColor outline;
    QColor title;
    QColor badgeFill;
    QColor badgeText;
};

class TimeCardFrame : public QWidget {
    Q_OBJECT
public:
    using Look = std::function<TimeCardLook()>;

    TimeCardFrame(const QString& title, Look look, QWidget* parent = nullptr);

    //! The column under the header (spacing 8).
    QVBoxLayout* content() const { return m_content; }
    //! Opacity 0.6 while a request runs.
    void setDimmed(bool dimmed);
    //! Colours changed (an accent): repaint the frame and its header.
    void refreshLook();

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look m_look;
    KitLabel* m_title;
    QVBoxLayout* m_content;
    QGraphicsOpacityEffect* m_dim;
    bool m_pressed = false;
};

} // namespace kovalt
