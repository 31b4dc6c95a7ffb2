// SPDX-License-Identifier: MIT
#include "app/kit/theme/Motion.h"

#include "platform/PortalSettings.h"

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

Reveal::Reveal(QWidget* target) : QObject(target), m_target(target), m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &Reveal::settle);
}

bool Reveal::shown() const
{
    return running() ? m_shown : m_target && !m_target->isHidden();
}

bool Reveal::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void Reveal::setShown(bool shown, const MotionCurve& curve)
{
    if (!m_target)
        return;
    if (!running()) {
        // At rest the widget's own state counts: it may have been placed before the first reveal.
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

void Reveal::apply(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (!m_target)
        return;
    const int full = m_target->hasHeightForWidth() ? m_target->heightForWidth(m_target->width())
                                                   : m_target->sizeHint().height();
    m_target->setMaximumHeight(int(std::lround(m_progress * std::max(full, 0))));
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_target->graphicsEffect()))
        effect->setOpacity(m_progress);
}

void Reveal::settle()
{
    if (!m_target)
        return;
    m_progress = m_shown ? 1 : 0;
    m_target->setVisible(m_shown);
    m_target->setMaximumHeight(QWIDGETSIZE_MAX);
    m_target->setGraphicsEffect(nullptr);
    emit finished();
}

} // namespace kovalt
