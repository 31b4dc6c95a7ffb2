// SPDX-License-Identifier: MIT
#include "app/kit/theme/Motion.h"

#include "platform/PortalSettings.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovalt {

namespace {

// Builds easing curves from springs and cubic eases and runs widget transitions on them. Entrance,
// Crossfade and Ease start their animations through Motion::start, which gives them no length when
// motion is off, so they still reach their end state by the usual path; Loop stops instead and
// rests at 0. Reveal and Slide turn the progress Entrance drives into geometry, while Fade draws
// the target at the matching opacity. They share one Motion, where an override outranks the
// desktop setting.
constexpr double kSettled = 0.001;
// Qt 6.4's Bézier easing keeps room for ten pieces and writes past it for more. Ten pieces
// placed closer together where the spring moves fastest keep within 0.1 % of it.
constexpr int kSpringPieces = 10;
// An exponent above 1 shortens the early pieces: the first ends at 0.1^1.3, about 0.05 of the
// curve's time, while the last one starts at about 0.87.
constexpr double kSpringSpacing = 1.3;

//! A spring's step response and its speed at time t (seconds).
struct Spring {
    double omega;
    double zeta;

    double value(double t) const
    {
        // At critical damping wd below would be zero and the formula would divide by it, so this
        // case has its own closed form.
        if (zeta >= 1)
            return 1 - std::exp(-omega * t) * (1 + omega * t);
        const double decay = zeta * omega;
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
    }
    // The derivative of value(), per second. It is 0 at t = 0, which is why the first piece in
    // MotionCurve::spring starts with slope 0.
    double speed(double t) const
    {
        if (zeta >= 1)
            return omega * omega * t * std::exp(-omega * t);
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * t) * std::sin(wd * t) * omega * omega / wd;
    }
    //! The last moment the response is kSettled or more away from 1, found on a fine grid up to
    //! where the envelope alone keeps it closer.
    double settlingTime() const
    {
        // Below critical damping the swing stays within exp(-zeta * omega * t) / sqrt(1 - zeta²);
        // the bound is where that falls to kSettled. At critical damping 20 / omega is ample: 21 *
        // exp(-20) is about 4e-8.
        const double bound = zeta >= 1 ? 20 / omega : std::log(1 / (kSettled * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
        constexpr int steps = 4000;
        double last = 0;
        // The whole grid is walked, because a swinging response can enter the band around 1 and
        // leave it again.
        for (int i = 1; i <= steps; ++i) {
            const double t = bound * i / steps;
            if (std::abs(1 - value(t)) >= kSettled)
                last = t;
        }
        return last + bound / steps;
    }
};

// The spline starts at (0, 0) by itself and has to end at (1, 1) to be a valid easing curve.
QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

//! The old look of a crossfade, laid over the widget that changed.
class FadingPicture : public QWidget {
public:
    explicit FadingPicture(QWidget* parent) : QWidget(parent)
    {
        // The widget beneath keeps receiving the mouse while its old look fades above it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPicture(QPixmap picture)
    {
        m_picture = std::move(picture);
        // The picture widget is used again for later fades, and the last one may have left it at
        // 0.
        m_opacity = 1;
        update();
    }
    void setOpacity(double opacity)
    {
        m_opacity = std::clamp(opacity, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1;
};

} // namespace

QColor mixed(const QColor& from, const QColor& to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

MotionCurve MotionCurve::spring(double response, double dampingFraction)
{
    // The response is the undamped period in seconds: 0.5 gives omega of about 12.57. Both limits
    // matter, since settlingTime() divides by omega and zeta. With damping 1 that spring settles
    // after about 0.735 s, which becomes the duration.
    const Spring s{2 * std::numbers::pi / std::max(response, 0.001), std::clamp(dampingFraction, 0.01, 1.0)};
    const double length = s.settlingTime();
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Hermite pieces: each matches the response and its slope (in progress per unit of the
    // curve's time) at both ends; the last ends on the target itself.
    double tau0 = 0;
    double x0 = 0;
    double slope0 = 0;
    for (int i = 1; i <= kSpringPieces; ++i) {
        // The end is set to exactly 1 in time and progress; the response itself is still up to
        // kSettled away there.
        const double tau = i == kSpringPieces ? 1.0 : std::pow(double(i) / kSpringPieces, kSpringSpacing);
        const double h = tau - tau0;
        const double x1 = i == kSpringPieces ? 1.0 : s.value(tau * length);
        // speed() counts per second, but the curve's time runs from 0 to 1 over `length` seconds,
        // hence the factor.
        const double slope1 = s.speed(tau * length) * length;
        // Inner points a third of h from either end make time run evenly along the piece, so the
        // Bézier is exactly the cubic with these end values and slopes. Starting each piece with
        // the last one's slope keeps the joins smooth.
        curve.addCubicBezierSegment(QPointF(tau0 + h / 3, x0 + slope0 * h / 3), QPointF(tau - h / 3, x1 - slope1 * h / 3),
                                    QPointF(tau, x1));
        tau0 = tau;
        x0 = x1;
        slope0 = slope1;
    }
    return {curve, int(std::lround(length * 1000))};
}

MotionCurve MotionCurve::easeInOut(double seconds)
{
    return {bezier(QPointF(0.42, 0), QPointF(0.58, 1)), int(std::lround(seconds * 1000))};
}

MotionCurve MotionCurve::easeIn(double seconds)
{
    return {bezier(QPointF(0.42, 0), QPointF(1, 1)), int(std::lround(seconds * 1000))};
}

MotionCurve MotionCurve::easeOut(double seconds)
{
    return {bezier(QPointF(0, 0), QPointF(0.58, 1)), int(std::lround(seconds * 1000))};
}

MotionCurve MotionCurve::linear(double seconds)
{
    return {QEasingCurve(QEasingCurve::Linear), int(std::lround(seconds * 1000))};
}

Motion& Motion::shared()
{
    static Motion* motion = new Motion; // lives as long as the process, like the theme
    return *motion;
}

bool Motion::enabled() const
{
    // The override wins, then the desktop's value; with neither known, motion is on. Clearing the
    // override brings the desktop's value back.
    return m_override.value_or(m_desktop.value_or(true));
}

void Motion::install()
{
    if (m_installed)
        return;
    m_installed = true;
    auto* setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::valueChanged, this, [this](const QVariant& value) {
        // A value that is not a bool counts as unknown, not as off.
        setDesktop(value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt);
    });
    // Connected before this call, so a value reported during it is not missed.
    setting->follow();
}

void Motion::setOverride(std::optional<bool> enabled)
{
    const bool before = this->enabled();
    m_override = enabled;
    if (before != this->enabled())
        emit changed();
}

void Motion::setDesktop(std::optional<bool> enabled)
{
    // Listeners hear of a change in the effective answer alone: the desktop turning motion off
    // under an override of true emits nothing.
    const bool before = this->enabled();
    m_desktop = enabled;
    if (before != this->enabled())
        emit changed();
}

// Motion is checked once, here; an animation already under way keeps its length if the setting
// changes later. Since one of no length finishes inside this call, connections and start and end
// values must be in place before it.
void Motion::start(QVariantAnimation& animation, const MotionCurve& curve)
{
    animation.stop();
    animation.setEasingCurve(curve.curve);
    // A running animation of no length ends in start() itself, on its end value.
    animation.setDuration(shared().enabled() ? curve.durationMs : 0);
    animation.start();
}

// ---- fade ------------------------------------------------------------------------------------

Fade::Fade(QWidget* target) : m_target(target)
{
}

void Fade::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void Fade::draw(QPainter* painter)
{
    const double alpha = opacity();
    if (!m_target || alpha <= 0)
        return;
    // The widget and what it holds are drawn through this painter, or one of this effect's own:
    // a fade inside draws with it. (Qt's own way opens a second painter on the device for it.)
    const QRect area = m_target->rect();
    // At rest the widget is drawn directly, without the cost of a picture in between.
    if (alpha >= 1 && m_scale == 1) {
        m_target->render(painter, QPoint(), QRegion(area), QWidget::DrawChildren);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    // Sized in device pixels to stay sharp: at ratio 2 a widget of 100 by 40 gets a picture of 200
    // by 80.
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the widget may not paint all of its area.
    picture.fill(Qt::transparent);
    {
        QPainter inner(&picture);
        m_target->render(&inner, QPoint(), QRegion(area), QWidget::DrawChildren);
    }
    painter->save();
    // Multiplied, so fades inside one another add up: 0.5 within 0.5 draws at 0.25.
    painter->setOpacity(painter->opacity() * alpha);
    if (m_scale != 1) {
        const QPointF centre = QRectF(area).center();
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
    }
    painter->drawPixmap(0, 0, picture);
    painter->restore();
}

// ---- entrance --------------------------------------------------------------------------------

Entrance::Entrance(QWidget* target) : QObject(target), m_target(target), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &Entrance::settle);
}

bool Entrance::shown() const
{
    // While running, the state being headed for counts, since a widget on its way out is still
    // visible.
    return running() ? m_shown : m_target && !m_target->isHidden();
}

bool Entrance::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Entrance::setShown(bool shown, const MotionCurve& curve)
{
    if (!m_target)
        return;
    if (!running()) {
        // At rest the widget's own state counts: it may have been placed before the first change.
        m_shown = !m_target->isHidden();
        m_progress = m_shown ? 1 : 0;
    }
    // Asking again for the state already headed for lets the present run go on, with its own
    // curve.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!m_target->graphicsEffect())
        m_target->setGraphicsEffect(new Fade(m_target));
    if (shown && m_target->isHidden()) {
        // Set before show(), so the first frame is not painted at full size and opacity.
        apply(m_progress);
        m_target->show();
    }
    m_animation->stop();
    // Starts from where the widget stands: a reveal turned back at 0.4 goes from 0.4 to 0 without
    // a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    Motion::start(*m_animation, curve);
}

void Entrance::apply(double progress)
{
    m_progress = progress;
    if (!m_target)
        return;
    // arrange() gets the raw progress, which a spring may carry past 1: Slide follows it, Reveal
    // clamps it.
    arrange(progress, false);
    if (auto* fade = qobject_cast<Fade*>(m_target->graphicsEffect()))
        fade->setOpacity(std::clamp(progress, 0.0, 1.0));
}

void Entrance::settle()
{
    if (!m_target)
        return;
    m_progress = m_shown ? 1 : 0;
    // Hidden before arrange() lifts the height limit, or a folded widget would be given its full
    // height while still visible.
    m_target->setVisible(m_shown);
    arrange(m_progress, true);
    // Removed after arrange(), which still sets the scale on it. Setting null deletes the effect;
    // the next setShown() makes a new one.
    m_target->setGraphicsEffect(nullptr);
    emit finished();
}

// ---- reveal ----------------------------------------------------------------------------------

Reveal::Reveal(QWidget* target, double scale) : Entrance(target), m_scale(std::clamp(scale, 0.0, 1.0))
{
}

void Reveal::change(QWidget* widget, bool shown, const MotionCurve& curve)
{
    Reveal* reveal = widget->findChild<Reveal*>(QString(), Qt::FindDirectChildrenOnly);
    // The short way is for widgets without a Reveal. An existing one has to be told, because a run
    // under way would set the visibility to its own goal when it settles.
    if (!reveal && (curve.durationMs <= 0 || !Motion::shared().enabled())) {
        widget->setVisible(shown);
        return;
    }
    (reveal ? reveal : new Reveal(widget))->setShown(shown, curve);
}

void Reveal::foldAway(QWidget* widget, const MotionCurve& curve)
{
    if (!widget)
        return;
    // Takes no more input while it folds.
    widget->setEnabled(false);
    // For a hidden widget setShown(false) returns without a run, so finished() would not come to
    // delete it.
    if (widget->isHidden()) {
        widget->deleteLater();
        return;
    }
    auto* reveal = widget->findChild<Reveal*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reveal)
        reveal = new Reveal(widget);
    // Connected before setShown(), which emits finished() before returning when the animation has
    // no length. If the widget is already folding, the end of that run deletes it.
    connect(reveal, &Reveal::finished, widget, &QObject::deleteLater);
    reveal->setShown(false, curve);
}

double Reveal::scale() const
{
    const auto* fade = m_target ? qobject_cast<Fade*>(m_target->graphicsEffect()) : nullptr;
    return fade ? fade->scale() : 1;
}

void Reveal::arrange(double progress, bool atRest)
{
    // Grows from m_scale to 1: with 0.8, half way gives 0.9.
    if (auto* fade = qobject_cast<Fade*>(m_target->graphicsEffect()))
        fade->setScale(atRest ? 1 : m_scale + (1 - m_scale) * std::clamp(progress, 0.0, 1.0));
    if (atRest) {
        m_target->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Asked anew at each step, so a change of width or content during the run is followed. A full
    // height of 120 at progress 0.25 allows 30.
    const int full = m_target->hasHeightForWidth() ? m_target->heightForWidth(m_target->width())
                                                   : m_target->sizeHint().height();
    m_target->setMaximumHeight(int(std::lround(std::clamp(progress, 0.0, 1.0) * std::max(full, 0))));
}

// ---- slide -----------------------------------------------------------------------------------

Slide::Slide(QWidget* target, Qt::Edge edge, std::function<QRect()> place)
    : Entrance(target), m_edge(edge), m_place(std::move(place))
{
    // Follows the parent's size; a parent given later is not watched.
    if (QWidget* parent = target->parentWidget())
        parent->installEventFilter(this);
}

void Slide::place()
{
    // In mid-run the present progress is kept and measured against the new place.
    if (m_target)
        arrange(running() ? m_progress : 1, !running());
}

bool Slide::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_target && watched == m_target->parentWidget())
        place();
    return Entrance::eventFilter(watched, event);
}

void Slide::arrange(double progress, bool atRest)
{
    const QRect place = m_place();
    if (atRest || !m_target->parentWidget()) {
        m_target->setGeometry(place);
        return;
    }
    const QRect area = m_target->parentWidget()->rect();
    // At 0 the widget stands just beyond the parent's edge; a spring may carry it a little past
    // its place on the way in.
    QPoint away;
    switch (m_edge) {
    // QRect::bottom() is the last row inside, hence the 1: a place with rows 10 to 39 in a parent
    // starting at 0 moves by -40, to rows -30 to -1.
    case Qt::TopEdge: away = {0, area.top() - place.bottom() - 1}; break;
    case Qt::BottomEdge: away = {0, area.bottom() + 1 - place.top()}; break;
    case Qt::LeftEdge: away = {area.left() - place.right() - 1, 0}; break;
    case Qt::RightEdge: away = {area.right() + 1 - place.left(), 0}; break;
    }
    // Falls below 0 when a spring overshoots: progress 1.05 with a way of -40 puts the widget 2
    // pixels past its place.
    const double rest = 1 - progress;
    m_target->setGeometry(place.translated(int(std::lround(away.x() * rest)), int(std::lround(away.y() * rest))));
}

// ---- crossfade -------------------------------------------------------------------------------

Crossfade::Crossfade(QWidget* target) : QObject(target), m_target(target), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (auto* picture = static_cast<FadingPicture*>(m_picture.data()))
            picture->setOpacity(v.toDouble());
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &Crossfade::settle);
}

Crossfade::~Crossfade()
{
    // The picture is a child of the target's parent, not of this object, so it would otherwise
    // outlive it.
    delete m_picture.data();
}

bool Crossfade::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QWidget* Crossfade::picture() const
{
    return m_picture && m_picture->isVisible() ? m_picture.data() : nullptr;
}

void Crossfade::change(const std::function<void()>& change, const MotionCurve& curve)
{
    QWidget* host = m_target ? m_target->parentWidget() : nullptr;
    // The part really seen, in the target's coordinates; it is empty when the target is hidden or
    // scrolled out of view.
    const QRect shown = m_target && m_target->isVisible() ? m_target->visibleRegion().boundingRect() : QRect();
    if (!host || shown.isEmpty() || curve.durationMs <= 0 || !Motion::shared().enabled()) {
        m_animation->stop();
        // stop() in mid-run does not emit finished(), so the old picture is put away here before
        // the plain change.
        settle();
        change();
        return;
    }
    // What the window shows there now, a picture still fading over it included.
    QWidget* window = m_target->window();
    const QRect inHost = shown.translated(m_target->pos());
    // Taken before the change and before the running fade stops, so a second change starts from
    // the blend now on screen.
    QPixmap picture = window->grab(QRect(host->mapTo(window, inHost.topLeft()), inHost.size()));
    m_animation->stop();
    if (!m_picture)
        m_picture = new FadingPicture(host);
    auto* fading = static_cast<FadingPicture*>(m_picture.data());
    fading->setPicture(std::move(picture));
    fading->setGeometry(inHost);
    fading->show();
    fading->raise();
    // Runs under the opaque picture, so the new look comes through only as that fades.
    change();
    Motion::start(*m_animation, curve);
}

void Crossfade::settle()
{
    // With no picture up there is nothing to end, and finished() is not emitted.
    if (m_picture && m_picture->isVisible()) {
        m_picture->hide();
        emit finished();
    }
}

// ---- ease ------------------------------------------------------------------------------------

Ease::Ease(QWidget* owner, bool on)
    : QObject(owner), m_owner(owner), m_value(on ? 1 : 0), m_on(on), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The owner reads the value when it paints, so a step needs no more than a repaint.
        m_value = v.toDouble();
        m_owner->update();
    });
}

bool Ease::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Ease::setOn(bool on, const MotionCurve& curve)
{
    if (on == m_on)
        return;
    m_on = on;
    m_animation->stop();
    // From the present value, so turning back half way does not jump.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    // Off screen nobody sees the way: each of its steps would only repaint for nothing.
    Motion::start(*m_animation, m_owner->isVisible() ? curve : MotionCurve{});
}

// ---- loop ------------------------------------------------------------------------------------

Loop::Loop(QWidget* owner, const MotionCurve& pass, bool reversing, std::function<void(double)> apply)
    : QObject(owner)
    , m_owner(owner)
    , m_curve(pass.curve)
    , m_reversing(reversing)
    , m_apply(std::move(apply))
    , m_animation(new QVariantAnimation(this))
    , m_onScreen(owner->isVisible())
{
    // The animation runs evenly over one cycle; each pass of it follows the curve.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // At least 1 ms, as a cycle of no length cannot repeat. A reversing loop holds both ways in
    // one cycle: a pass of 800 ms makes 1600 ms.
    m_animation->setDuration(std::max(pass.durationMs, 1) * (reversing ? 2 : 1));
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // Reversing folds the cycle in two: t = 0.25 and t = 0.75 both read the curve at 0.5, on
        // the way out and on the way back.
        if (!m_reversing)
            m_apply(m_curve.valueForProgress(t));
        else
            m_apply(m_curve.valueForProgress(t <= 0.5 ? 2 * t : 2 - 2 * t));
    });
    owner->installEventFilter(this);
    // A loop is not shortened when motion goes off: it stops, and starts again once motion is
    // back.
    connect(&Motion::shared(), &Motion::changed, this, [this] { follow(true); });
}

void Loop::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    follow(true);
}

bool Loop::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

bool Loop::eventFilter(QObject* watched, QEvent* event)
{
    // Hide also comes when the window is minimised, while isVisible() stays true. A widget being
    // destroyed is hidden too: then its values are no longer there to be set.
    if (watched == m_owner && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        m_onScreen = event->type() == QEvent::Show;
        follow(m_onScreen);
    }
    return QObject::eventFilter(watched, event);
}

void Loop::follow(bool settle)
{
    const bool run = m_wanted && m_onScreen && Motion::shared().enabled();
    // A loop that is already running keeps its phase.
    if (run && running())
        return;
    m_animation->stop();
    // 0 is both the resting value and the start of a run, so a stopped loop does not stay frozen
    // half way.
    if (run || settle)
        m_apply(0);
    if (run)
        m_animation->start();
}

// ---- animated change ----------------------------------------------------------------------------

namespace {
const MotionCurve* g_currentChange = nullptr;
}

// Remembers the change around it, so scopes nest: inside B within A current() gives B's curve,
// after B it gives A's, and after A null. They must therefore end in reverse order.
AnimatedChange::AnimatedChange(const MotionCurve& curve) : m_curve(curve), m_outer(g_currentChange)
{
    g_currentChange = &m_curve;
}

AnimatedChange::~AnimatedChange()
{
    g_currentChange = m_outer;
}

// Points into the living AnimatedChange, so the pointer must not be kept beyond that scope.
const MotionCurve* AnimatedChange::current()
{
    return g_currentChange;
}

} // namespace kovalt
