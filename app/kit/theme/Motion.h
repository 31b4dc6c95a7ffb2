// SPDX-License-Identifier: MIT
// The timing of the screens' animations (springs and eased curves, as Qt easing curves with a
// length), whether the desktop wants animations at all, and the reveal that several screens
// open and fold their sections with.
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace kovalt {

//! The colour `t` of the way (0..1) from `from` to `to`, opacity included: a colour on its way.
QColor mixed(const QColor& from, const QColor& to, double t);

//! The curve and the length of one animation.
struct MotionCurve {
    QEasingCurve curve;
    int durationMs = 0;

    //! A spring that starts at rest: `response` is the period in seconds of its undamped swing,
    //! `dampingFraction` the share of critical damping (1 settles without overshoot, below 1
    //! overshoots and swings back; values above 1 count as 1). The curve is the spring's own step
    //! response, x(t) = 1 - e^(-ζωt)(cos ω_d t + ζω/ω_d sin ω_d t) with ω = 2π/response and
    //! ω_d = ω√(1-ζ²) (x(t) = 1 - e^(-ωt)(1 + ωt) at ζ = 1), sampled into ten cubic Bézier
    //! pieces that match its value and speed at each joint; the length is the settling time,
    //! after which the spring stays within 0.1 % of its target.
    static MotionCurve spring(double response, double dampingFraction);
    //! The toolkit's ease-in-out over `seconds`: the cubic Bézier (0.42, 0) (0.58, 1).
    static MotionCurve easeInOut(double seconds);
    //! The toolkit's ease-out over `seconds`: the cubic Bézier (0, 0) (0.58, 1).
    static MotionCurve easeOut(double seconds);
};

//! Whether the screens animate. The desktop decides through GNOME's "enable-animations" setting
//! (org.gnome.desktop.interface, read over the desktop portal and followed while it changes); where
//! no portal answers, animations run. Qt 6.4 names no such preference of its own: its UI effects
//! read "off" on every desktop that does not set them, so they cannot tell a wish for less motion.
//! Tests pin it with setOverride.
class Motion : public QObject {
    Q_OBJECT
public:
    static Motion& shared();

    bool enabled() const;
    //! Starts following the desktop (call once, after the application object exists).
    void install();
    //! Pins animations on or off (none follows the desktop again).
    void setOverride(std::optional<bool> enabled);

    //! Runs `animation` with `curve`; with animations off it ends at once, its last value and
    //! finished() delivered before this returns.
    static void start(QVariantAnimation& animation, const MotionCurve& curve);

signals:
    void changed();

private:
    Motion() = default;
    void setDesktop(std::optional<bool> enabled);

    std::optional<bool> m_desktop;
    std::optional<bool> m_override;
    bool m_installed = false;
};

//! Shows a widget by unfolding it down from its top edge while it fades in, and hides it the
//! reverse way; when the animation ends the widget is as show() or hide() would leave it (no
//! height limit, no effect). The widget's own show and hide calls are for the reveal alone.
class Reveal : public QObject {
    Q_OBJECT
public:
    explicit Reveal(QWidget* target);

    //! The state the widget is in or on its way to.
    bool shown() const;
    bool running() const;
    //! Starts the change to `shown` from wherever the widget is now; nothing when it is there.
    void setShown(bool shown, const MotionCurve& curve);

signals:
    //! The widget reached its state (after a hide it is hidden).
    void finished();

private:
    void apply(double progress);
    void settle();

    QPointer<QWidget> m_target;
    QVariantAnimation* m_animation;
    double m_progress = 0;
    bool m_shown = false;
};

} // namespace kovalt
