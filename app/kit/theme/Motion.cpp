// SPDX-License-Identifier: MIT
#include "app/kit/theme/Motion.h"

#include "platform/PortalSettings.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovalt {

namespace {

constexpr double kSettled = 0.001;
// Qt 6.4's Bézier easing keeps room for ten pieces and writes past it for more. Ten pieces
// placed closer together where the spring moves fastest keep within 0.1 % of it.
constexpr int kSpringPieces = 10;
constexpr double kSpringSpacing = 1.3;

//! A spring's step response and its speed at time t (seconds).
struct Spring {
    double omega;
    double zeta;

    double value(double t) const
    {
        if (zeta >= 1)
            return 1 - std::exp(-omega * t) * (1 + omega * t);
        const double decay = zeta * omega;
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
    }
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
        const double bound = zeta >= 1 ? 20 / omega : std::log(1 / (kSettled * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
        constexpr int steps = 4000;
        double last = 0;
        for (int i = 1; i <= steps; ++i) {
            const double t = bound * i / steps;
            if (std::abs(1 - value(t)) >= kSettled)
                last = t;
        }
        return last + bound / steps;
    }
};

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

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
    const Spring s{2 * std::numbers::pi / std::max(response, 0.001), std::clamp(dampingFraction, 0.01, 1.0)};
    const double length = s.settlingTime();
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Hermite pieces: each matches the response and its slope (in progress per unit of the
    // curve's time) at both ends; the last ends on the target itself.
    double tau0 = 0;
    double x0 = 0;
    double slope0 = 0;
    for (int i = 1; i <= kSpringPieces; ++i) {
        const double tau = i == kSpringPieces ? 1.0 : std::pow(double(i) / kSpringPieces, kSpringSpacing);
        const double h = tau - tau0;
        const double x1 = i == kSpringPieces ? 1.0 : s.value(tau * length);
        const double slope1 = s.speed(tau * length) * length;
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
    return m_override.value_or(m_desktop.value_or(true));
}

void Motion::install()
{
    if (m_installed)
        return;
    m_installed = true;
    auto* setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::valueChanged, this, [this](const QVariant& value) {
        setDesktop(value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt);
    });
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
    const bool before = this->enabled();
    m_desktop = enabled;
    if (before != this->enabled())
        emit changed();
}

void Motion::start(QVariantAnimation& animation, const MotionCurve& curve)
{
    animation.stop();
    animation.setEasingCurve(curve.curve);
    // A running animation of no length ends in start() itself, on its end value.
    animation.setDuration(shared().enabled() ? curve.durationMs : 0);
    animation.start();
}

// ---- entrance --------------------------------------------------------------------------------

Entrance::Entrance(QWidget* target) : QObject(target), m_target(target), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &Entrance::settle);
}

bool Entrance::shown() const
{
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
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!m_target->graphicsEffect())
        m_target->setGraphicsEffect(new QGraphicsOpacityEffect);
    if (shown && m_target->isHidden()) {
        apply(m_progress);
        m_target->show();
    }
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    Motion::start(*m_animation, curve);
}

void Entrance::apply(double progress)
{
    m_progress = progress;
    if (!m_target)
        return;
    arrange(progress, false);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_target->graphicsEffect()))
        effect->setOpacity(std::clamp(progress, 0.0, 1.0));
}

void Entrance::settle()
{
    if (!m_target)
        return;
    m_progress = m_shown ? 1 : 0;
    m_target->setVisible(m_shown);
    arrange(m_progress, true);
    m_target->setGraphicsEffect(nullptr);
    emit finished();
}

// ---- reveal ----------------------------------------------------------------------------------

Reveal::Reveal(QWidget* target) : Entrance(target)
{
}

void Reveal::foldAway(QWidget* widget, const MotionCurve& curve)
{
    if (!widget)
        return;
    widget->setEnabled(false);
    if (widget->isHidden()) {
        widget->deleteLater();
        return;
    }
    auto* reveal = widget->findChild<Reveal*>(QString(), Qt::FindDirectChildrenOnly);
    if (!reveal)
        reveal = new Reveal(widget);
    connect(reveal, &Reveal::finished, widget, &QObject::deleteLater);
    reveal->setShown(false, curve);
}

void Reveal::arrange(double progress, bool atRest)
{
    if (atRest) {
        m_target->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int full = m_target->hasHeightForWidth() ? m_target->heightForWidth(m_target->width())
                                                   : m_target->sizeHint().height();
    m_target->setMaximumHeight(int(std::lround(std::clamp(progress, 0.0, 1.0) * std::max(full, 0))));
}

// ---- slide -----------------------------------------------------------------------------------

Slide::Slide(QWidget* target, Qt::Edge edge, std::function<QRect()> place)
    : Entrance(target), m_edge(edge), m_place(std::move(place))
{
    if (QWidget* parent = target->parentWidget())
        parent->installEventFilter(this);
}

void Slide::place()
{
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
    case Qt::TopEdge: away = {0, area.top() - place.bottom() - 1}; break;
    case Qt::BottomEdge: away = {0, area.bottom() + 1 - place.top()}; break;
    case Qt::LeftEdge: away = {area.left() - place.right() - 1, 0}; break;
    case Qt::RightEdge: away = {area.right() + 1 - place.left(), 0}; break;
    }
    const double rest = 1 - progress;
    m_target->setGeometry(place.translated(int(std::lround(away.x() * rest)), int(std::lround(away.y() * rest))));
}

// ---- ease ------------------------------------------------------------------------------------

Ease::Ease(QWidget* owner, bool on)
    : QObject(owner), m_owner(owner), m_value(on ? 1 : 0), m_on(on), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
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
    m_animation->setDuration(std::max(pass.durationMs, 1) * (reversing ? 2 : 1));
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (!m_reversing)
            m_apply(m_curve.valueForProgress(t));
        else
            m_apply(m_curve.valueForProgress(t <= 0.5 ? 2 * t : 2 - 2 * t));
    });
    owner->installEventFilter(this);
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
    if (run && running())
        return;
    m_animation->stop();
    if (run || settle)
        m_apply(0);
    if (run)
        m_animation->start();
}

// ---- animated change ----------------------------------------------------------------------------

namespace {
const MotionCurve* g_currentChange = nullptr;
}

AnimatedChange::AnimatedChange(const MotionCurve& curve) : m_curve(curve), m_outer(g_currentChange)
{
    g_currentChange = &m_curve;
}

AnimatedChange::~AnimatedChange()
{
    g_currentChange = m_outer;
}

const MotionCurve* AnimatedChange::current()
{
    return g_currentChange;
}

} // namespace kovalt
