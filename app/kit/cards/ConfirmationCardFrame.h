// SPDX-License-Identifier: MIT
// The frame of every card that waits for the user's decision (the agent's proposals, the time
// confirmations): a 3 px accent bar along the leading edge, a 10 px rounded background with its
// outline, the header (title upper-cased with 0.5 px tracking, then a status badge on a capsule),
// and the card's lines below it, inset 12 and 8 apart. Its colours are asked for at every paint,
// so an accent or appearance change shows at once. Dimming while a request runs and a tap on the
// card are options.
#pragma once

#include "app/kit/theme/Motion.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QVBoxLayout;

namespace kovalt {

class CapsuleLabel;

struct CardFrameLook {
    QColor bar;
    QColor fill;
    QColor outline;
    QColor title;
    QColor badgeFill;
    QColor badgeText;
};

//! Bar and title in the accent, the accent at 8 % behind and 35 % around; the badge text in its
//! tint on the tint at 18 %.
CardFrameLook accentCardLook(const QColor& accent, const QColor& badgeTint);

class ConfirmationCardFrame : public QWidget {
    Q_OBJECT
public:
    using Look = std::function<CardFrameLook()>;

    //! How the bar meets the rounded corners: square, drawn over them (the card is not clipped),
    //! or cut by them.
    enum class Bar { Square, Clipped };

    ConfirmationCardFrame(Look look, Bar bar, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setBadge(const QString& text);

    //! The title as given; it shows upper-cased.
    QLabel* titleLabel() const { return m_title; }
    CapsuleLabel* badge() const { return m_badge; }
    //! The card's lines, below the header.
    QVBoxLayout* contentLayout() const { return m_content; }

    //! The whole card at opacity 0.6 (while a request runs), reached on `curve` while it shows.
    void setDimmed(bool dimmed, const MotionCurve& curve = {});
    //! Dimmed or on its way there.
    bool isDimmed() const { return m_dimmed; }
    //! A click released on the card, on no control of its own, emits tapped(); off at first.
    void setTappable(bool tappable) { m_tappable = tappable; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look m_look;
    Bar m_bar;
    QLabel* m_title;
    CapsuleLabel* m_badge;
    QVBoxLayout* m_content;
    QGraphicsOpacityEffect* m_dim = nullptr;
    QVariantAnimation* m_dimming = nullptr;
    bool m_dimmed = false;
    bool m_tappable = false;
    bool m_pressed = false;
};

} // namespace kovalt
