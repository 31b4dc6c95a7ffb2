// SPDX-License-Identifier: MIT
#include "app/time/review/queue/TimeQueueScopeButton.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace kovalt {

namespace {

// Paints a two-line choice whose colours follow one number, the look held by m_look, from 0 (grey)
// to 1 (indigo). setSelected sends that number toward its new end, and paintEvent reads it once
// per paint, so that fill, border and subtitle stay in step. sizeHint and paintEvent each work out
// the layout from the same fonts and paddings, so a change to one must be made in the other.
constexpr int kScopePaddingX = 12;
constexpr int kScopePaddingY = 8;

QFont scopeTitleFont()
{
    return Fonts::ui(ds::fontCallout, QFont::Medium);
}

QFont scopeSubtitleFont()
{
    return Fonts::ui(ds::fontSmall);
}

} // namespace

TimeQueueScopeButton::TimeQueueScopeButton(const QString& title, const QString& subtitle, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle), m_selected(selected), m_look(new Ease(this, selected))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // text() holds the title alone, so the name is set here to give assistive tools the subtitle
    // too.
    setAccessibleName(title + QLatin1Char(' ') + subtitle);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    trackKeyboardFocus(this);
    followTheme(this);
}

// isSelected() gives the new choice at once, while selectedLook() is still on its way there.
void TimeQueueScopeButton::setSelected(bool selected)
{
    m_selected = selected;
    m_look->setOn(selected, MotionCurve::easeOut(0.16));
}

double TimeQueueScopeButton::selectedLook() const
{
    return m_look->value();
}

QSize TimeQueueScopeButton::sizeHint() const
{
    const QFontMetrics title(scopeTitleFont());
    const QFontMetrics sub(scopeSubtitleFont());
    const int width = std::max(title.horizontalAdvance(text()), sub.horizontalAdvance(m_subtitle)) + 2 * kScopePaddingX;
    const int height = title.height() + ds::spacingHairline + sub.height() + 2 * kScopePaddingY;
    // With a title 60 wide and a subtitle 80 wide, 80 + 24 = 104 is raised to 112.
    return {std::max(width, kMinimumWidth), height};
}

void TimeQueueScopeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QColor indigo = DSColor::indigo();
    const double t = selectedLook();
    p.fillPath(roundedPath(r, ds::radiusField), mixed(DSColor::gray100(), withAlpha(indigo, 0.12), t));
    strokeInside(p, r, ds::radiusField, mixed(DSColor::gray200(), withAlpha(indigo, 0.36), t), 1);
    paintFocusRing(p, this, r, ds::radiusField);

    const QFontMetrics title(scopeTitleFont());
    const QFontMetrics sub(scopeSubtitleFont());
    const int textWidth = width() - 2 * kScopePaddingX;
    p.setFont(scopeTitleFont());
    // The title keeps this colour in both states; the blend by t is left to the subtitle.
    p.setPen(DSColor::gray900());
    p.drawText(QRect(kScopePaddingX, kScopePaddingY, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
    p.setFont(scopeSubtitleFont());
    p.setPen(mixed(DSColor::gray500(), indigo, t));
    p.drawText(QRect(kScopePaddingX, kScopePaddingY + title.height() + ds::spacingHairline, textWidth, sub.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
}

} // namespace kovalt
