// SPDX-License-Identifier: MIT
// The timing of the screens' animations (springs and eased curves, as Qt easing curves with a
// length), whether the desktop wants animations at all, and the moving pieces the screens share:
// the reveal that opens and folds a section, the ease between two looks of a widget, the slide
// of a widget laid over the window, the crossfade of a widget that shows something else, the
// loop of a busy indicator, and the animated change that tells the views following a store which
// curve the change just made moves on.
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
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
    //! The toolkit's ease-in over `seconds`: the cubic Bézier (0.42, 0) (1, 1).
    static MotionCurve easeIn(double seconds);
    //! The toolkit's ease-out over `seconds`: the cubic Bézier (0, 0) (0.58, 1).
    static MotionCurve easeOut(double seconds);
    //! An even pace over `seconds`.
    static MotionCurve linear(double seconds);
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

//! A widget drawn at an opacity, and at a scale about its centre, as one picture: how the moving
//! pieces fade a widget. Unlike Qt's own opacity effect it draws the widget through a painter of
//! its own, so a widget that fades may hold others that fade too (under Qt's, those inside draw
//! nothing).
class Fade : public QGraphicsOpacityEffect {
    Q_OBJECT
public:
    explicit Fade(QWidget* target);

    double scale() const { return m_scale; }
    void setScale(double scale);

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> m_target;
    double m_scale = 1;
};

//! A widget's way in (shown) and out (hidden) on a curve while it fades: what a reveal and a
//! slide share. When the animation ends the widget is as show() or hide() would leave it, with no
//! effect on it; the widget's own show and hide calls are for the motion alone.
class Entrance : public QObject {
    Q_OBJECT
public:
    //! The state the widget is in or on its way to.
    bool shown() const;
    bool running() const;
    //! Starts the change to `shown` from wherever the widget is now; nothing when it is there.
    void setShown(bool shown, const MotionCurve& curve);

signals:
    //! The widget reached its state (after a hide it is hidden).
    void finished();

protected:
    explicit Entrance(QWidget* target);
    //! Lays the widget out `progress` of its way in (0 out, 1 in); `atRest` when it arrived.
    virtual void arrange(double progress, bool atRest) = 0;

    QPointer<QWidget> m_target;
    double m_progress = 0;

private:
    void apply(double progress);
    void settle();

    QVariantAnimation* m_animation;
    bool m_shown = false;
};

//! Shows a widget by unfolding it down from its top edge while it fades in, and hides it the
//! reverse way; at rest it has no height limit. With a `scale` below 1 it also grows from that
//! share of its size, about its centre, on the way in, and shrinks to it on the way out.
class Reveal : public Entrance {
    Q_OBJECT
public:
    explicit Reveal(QWidget* target, double scale = 1);
    //! Shows or hides `widget` on `curve` through its reveal, made on first use; a change at
    //! once while none runs needs no reveal and makes none.
    static void change(QWidget* widget, bool shown, const MotionCurve& curve);
    //! Folds `widget` away on `curve` and deletes it then; it takes no input while it goes.
    static void foldAway(QWidget* widget, const MotionCurve& curve);
    //! The share of its size the widget is drawn at now: 1 at rest.
    double scale() const;

protected:
    void arrange(double progress, bool atRest) override;

private:
    double m_scale;
};

//! Brings a widget laid over its parent in from beyond one of the parent's edges while it fades
//! in, and takes it out the same way. The slide places the widget itself, at `place()` (in the
//! parent) or on its way there, also when the parent changes size.
class Slide : public Entrance {
    Q_OBJECT
public:
    Slide(QWidget* target, Qt::Edge edge, std::function<QRect()> place);
    //! Puts the widget at its place now, or where it is on its way to it.
    void place();

protected:
    void arrange(double progress, bool atRest) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edge m_edge;
    std::function<QRect()> m_place;
};

//! Changes what a widget shows, its old look fading out over the new one: a text that says
//! something else, a list of another scope. The old look is a picture of the window where the
//! widget shows, laid over the widget on its parent, so the fade passes evenly from the one screen
//! to the other. A change that comes while one runs starts from what shows then. With animations
//! off, or where nothing of the widget shows, the change is at once.
class Crossfade : public QObject {
    Q_OBJECT
public:
    explicit Crossfade(QWidget* target);
    ~Crossfade() override;

    //! Runs `change`, which makes the widget show its new look, and fades to it on `curve`.
    void change(const std::function<void()>& change, const MotionCurve& curve);
    bool running() const;
    //! The picture of the old look while it fades, else null.
    QWidget* picture() const;

signals:
    //! The old look is gone.
    void finished();

private:
    void settle();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_picture;
    QVariantAnimation* m_animation;
};

//! A value that moves between 0 (off) and 1 (on) on a curve: what a widget paints between two of
//! its looks (pressed, focused, picked). Each step repaints the widget. With animations off, or
//! while the widget is not on screen, the value takes its end at once.
class Ease : public QObject {
    Q_OBJECT
public:
    Ease(QWidget* owner, bool on);

    //! Where the value is now; a spring may take it a little past its end on the way.
    double value() const { return m_value; }
    //! The end it is at or on its way to.
    bool on() const { return m_on; }
    bool running() const;
    //! Moves to `on` from wherever the value is now; nothing when it is there or on its way there.
    void setOn(bool on, const MotionCurve& curve);

private:
    QWidget* m_owner;
    double m_value;
    bool m_on;
    QVariantAnimation* m_animation;
};

//! A motion that repeats: each pass takes a value from 0 to 1 on `pass` (and when reversing,
//! back to 0 on the next pass), again and again. It runs only while it is wanted, its widget is
//! on screen and animations are on, and starts from 0 each time all three come to hold; a loop
//! that went on unseen would keep waking the processor for nothing. Stopped, it leaves the value
//! at 0, but when its widget is hidden: that one stops where it is.
class Loop : public QObject {
    Q_OBJECT
public:
    Loop(QWidget* owner, const MotionCurve& pass, bool reversing, std::function<void(double)> apply);

    bool wanted() const { return m_wanted; }
    void setWanted(bool wanted);
    bool running() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! Starts or stops as the three conditions say; `settle` puts a stopped value back at 0.
    void follow(bool settle);

    QWidget* m_owner;
    QEasingCurve m_curve;
    bool m_reversing;
    std::function<void(double)> m_apply;
    QVariantAnimation* m_animation;
    bool m_wanted = false;
    bool m_onScreen = false;
};

//! While one lives, a change of state is animated with its curve, as the user's action that made
//! it asks: a view that follows a store's change signal reads current() and moves to the new state
//! on that curve, and shows a change made outside any (a refresh, another screen) at once.
class AnimatedChange {
public:
    explicit AnimatedChange(const MotionCurve& curve);
    ~AnimatedChange();
    AnimatedChange(const AnimatedChange&) = delete;
    AnimatedChange& operator=(const AnimatedChange&) = delete;

    //! The curve of the change being made now, if it is an animated one.
    static const MotionCurve* current();

private:
    MotionCurve m_curve;
    const MotionCurve* m_outer;
};

} // namespace kovalt
