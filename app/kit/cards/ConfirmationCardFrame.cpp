// SPDX-License-Identifier: MIT
#include "app/kit/cards/ConfirmationCardFrame.h"

#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Draws a tinted card with a bar on its left edge, a header of title and badge, and a layout for
// the caller's lines. One look callback, m_look, supplies the colours to paintEvent and to the
// closures given to the title and the badge. setDimmed runs an animation on an opacity effect that
// it creates on first use. The two mouse handlers turn a left press and release into tapped() when
// the card is tappable.
constexpr int kBarWidth = 3;
constexpr int kRadius = 10;
constexpr double kFillOpacity = 0.08;
constexpr double kOutlineOpacity = 0.35;
constexpr double kBadgeOpacity = 0.18;
constexpr double kDimmedOpacity = 0.6;
constexpr double kTitleTracking = 0.5;

//! The title, drawn as a plain label would be but in the colour the frame's look gives at the
//! time of the paint.
class CardTitle : public QLabel {
public:
    CardTitle(std::function<QColor()> color, QWidget* parent) : QLabel(parent), m_color(std::move(color))
    {
        // paintEvent passes text() straight to drawItemText, which does not interpret markup, so
        // the label must measure its text as plain too.
        setTextFormat(Qt::PlainText);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPalette palette = this->palette();
        // The colour goes into a local copy; setting the widget's own palette while painting would
        // cause a palette change and a further repaint.
        palette.setColor(QPalette::WindowText, m_color());
        // drawItemText is not told the widget's layout direction, so left and right are mirrored
        // here for right-to-left layouts and the text direction is forced by a flag.
        const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
        const int direction = layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
        style()->drawItemText(&painter, contentsRect(), align | direction, palette, isEnabled(), text(),
                              QPalette::WindowText);
    }

private:
    std::function<QColor()> m_color;
};

} // namespace

CardFrameLook accentCardLook(const QColor& accent, const QColor& badgeTint)
{
    // The values follow the field order of CardFrameLook: bar, fill, outline, title, badge fill,
    // badge text. All are QColor, so a reordered struct would still compile with the colours
    // swapped.
    return {accent,
            withAlpha(accent, kFillOpacity),
            withAlpha(accent, kOutlineOpacity),
            accent,
            withAlpha(badgeTint, kBadgeOpacity),
            badgeTint};
}

ConfirmationCardFrame::ConfirmationCardFrame(Look look, Bar bar, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_bar(bar)
{
    followTheme(this);
    auto* outer = new QVBoxLayout(this);
    // The left margin includes the bar, so the inset is measured from the bar's edge: 3 + 12 = 15
    // against 12 on the other sides.
    outer->setContentsMargins(kBarWidth + ds::spacing, ds::spacing, ds::spacing, ds::spacing);
    outer->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingSmall);
    QFont titleFont = Fonts::ui(ds::fontFootnote, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleTracking);
    // Upper-casing is left to the font, so text() and the accessible name keep the caller's
    // spelling.
    titleFont.setCapitalization(QFont::AllUppercase);
    m_title = new CardTitle([this] { return m_look().title; }, this);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    header->addWidget(m_title);
    header->addStretch(1);
    m_badge = new CapsuleLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium),
                               QSize(ds::spacingSmall, ds::spacingHairline), [this] {
                                   const CardFrameLook look = m_look();
                                   return std::pair{look.badgeFill, look.badgeText};
                               }, this);
    m_badge->setObjectName(QStringLiteral("cardBadge"));
    header->addWidget(m_badge);
    outer->addLayout(header);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(ds::spacingSmall);
    outer->addLayout(m_content);
}

void ConfirmationCardFrame::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

void ConfirmationCardFrame::setBadge(const QString& text)
{
    m_badge->setText(text);
}

void ConfirmationCardFrame::setDimmed(bool dimmed, const MotionCurve& curve)
{
    // A repeated call leaves a running animation alone instead of starting it over.
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    // Made on first use: a card that is never dimmed renders without an effect, and one that is
    // back at full strength with it off.
    if (!m_dim) {
        m_dim = new Fade(this);
        m_dim->setEnabled(false);
        setGraphicsEffect(m_dim);
        m_dimming = new QVariantAnimation(this);
        connect(m_dimming, &QVariantAnimation::valueChanged, m_dim, [this](const QVariant& v) { m_dim->setOpacity(v.toDouble()); });
        // m_dimmed is read when the run ends, not when it is connected: after dimming the effect
        // stays on, after returning to full strength it goes off.
        connect(m_dimming, &QAbstractAnimation::finished, m_dim, [this] { m_dim->setEnabled(m_dimmed); });
    }
    // An effect that is off does not alter the card, whatever opacity it still holds, so the run
    // then starts from 1.0. If dimming is reversed at 0.8, the new run goes from 0.8 to 1.0
    // without a jump.
    const double from = m_dim->isEnabled() ? m_dim->opacity() : 1.0;
    m_dimming->stop();
    // The opacity is set before the effect is switched on, so it does not come on with a value
    // left from an earlier run.
    m_dim->setOpacity(from);
    m_dim->setEnabled(true);
    m_dimming->setStartValue(from);
    m_dimming->setEndValue(dimmed ? kDimmedOpacity : 1.0);
    Motion::start(*m_dimming, isVisible() ? curve : MotionCurve{});
}

void ConfirmationCardFrame::paintEvent(QPaintEvent*)
{
    // The look is asked for once per paint, so fill, bar and outline come from the same answer.
    const CardFrameLook look = m_look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = roundedPath(r, kRadius);
    p.fillPath(shape, look.fill);
    const QRectF bar(r.left(), r.top(), kBarWidth, r.height());
    if (m_bar == Bar::Clipped) {
        // The clip is undone before the outline is stroked, so it applies to the bar alone.
        p.save();
        p.setClipPath(shape);
        p.fillRect(bar, look.bar);
        p.restore();
    } else {
        p.fillRect(bar, look.bar);
    }
    strokeInside(p, r, kRadius, look.outline, 1);
}

void ConfirmationCardFrame::mousePressEvent(QMouseEvent* event)
{
    // The default handler ignores the press, which lets it travel on to the parent widget.
    if (!m_tappable) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only the left button arms a tap, and pressing another one while it is held disarms it again.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ConfirmationCardFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tappable) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Releasing outside the card cancels the tap, so a press can be taken back by dragging away.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The signal goes out last, after the flag is cleared and the event accepted, so no member is
    // touched once a connected slot has run.
    if (tap)
        emit tapped();
}

} // namespace kovalt
