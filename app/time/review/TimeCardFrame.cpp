// SPDX-License-Identifier: MIT
#include "app/time/review/TimeCardFrame.h"

#include "app/kit/CapsuleLabel.h"
#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace kovalt {

namespace {

// Used for both the painted bar and the left margin; the content clears the bar only while the two
// agree.
constexpr int kAccentBarWidth = 3;
constexpr int kCardRadius = 10;
constexpr double kWorkingOpacity = 0.6;

} // namespace

TimeCardFrame::TimeCardFrame(const QString& title, Look look, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_dim(new QGraphicsOpacityEffect(this))
{
    m_dim->setOpacity(kWorkingOpacity);
    // The effect is installed once at its final opacity and left disabled, so dimming is only a
    // switch and no effect is created or destroyed per request.
    m_dim->setEnabled(false);
    setGraphicsEffect(m_dim);

    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(kAccentBarWidth + ds::spacing, ds::spacing, ds::spacing, ds::spacing);
    m_content->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingSmall);
    QFont titleFont = Fonts::ui(ds::fontFootnote, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    titleFont.setCapitalization(QFont::AllUppercase);
    // The label receives the colour as it is now, not the callback, which is why `refreshLook` has
    // to set it again. The badge below asks `m_look` itself.
    m_title = new KitLabel(title, titleFont, DynamicColor(m_look().title), this);
    m_title->setObjectName(QStringLiteral("timeCardTitleLabel"));
    header->addWidget(m_title);
    header->addStretch(1);
    auto* badge = new CapsuleLabel(QStringLiteral("📋 未确认"), Fonts::ui(ds::fontFootnote, QFont::Medium),
                                   QSize(ds::spacingSmall, ds::spacingHairline), [this] {
                                       const TimeCardLook l = m_look();
                                       return std::pair{l.badgeFill, l.badgeText};
                                   });
    badge->setObjectName(QStringLiteral("timeCardBadge"));
    header->addWidget(badge);
    // Nesting the header in the frame's own layout also makes the frame the badge's parent, as it
    // was created without one.
    m_content->addLayout(header);
    connect(&Theme::shared(), &Theme::changed, this, &TimeCardFrame::refreshLook);
}

void TimeCardFrame::setDimmed(bool dimmed)
{
    m_dim->setEnabled(dimmed);
}

// Call this when `m_look` would answer differently; the theme signal does so for appearance
// changes.
void TimeCardFrame::refreshLook()
{
    m_title->setColor(DynamicColor(m_look().title));
    update();
}

void TimeCardFrame::paintEvent(QPaintEvent*)
{
    const TimeCardLook look = m_look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = roundedPath(r, kCardRadius);
    p.fillPath(shape, look.fill);
    p.save();
    // The clip rounds the bar's left corners to the card's shape. It is lifted before the outline,
    // which is drawn last so that it runs over the bar.
    p.setClipPath(shape);
    p.fillRect(QRectF(r.left(), r.top(), kAccentBarWidth, r.height()), look.bar);
    p.restore();
    strokeInside(p, r, kCardRadius, look.outline, 1);
}

void TimeCardFrame::mousePressEvent(QMouseEvent* event)
{
    // Any other button clears the flag. Accepting the press keeps it from a parent and makes this
    // widget receive the release.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TimeCardFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press and a left release inside the frame; pressing, dragging out and
    // letting go does nothing.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Emitted last, so a slot finds the press state already reset.
    if (tap)
        emit tapped();
}

} // namespace kovalt
