// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailboxFilterBar.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/workbench/MailWorkbenchModel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kovalt {

namespace {

constexpr double kPillPadH = ds::spacing;
constexpr double kPillPadV = ds::spacingList;
constexpr double kPillDot = 6;
constexpr double kBadgePadH = 5;
constexpr double kBadgePadV = 1;
constexpr double kBadgeMinWidth = 16;
constexpr int kPillIcon = ds::fontCaption;

QFont pillFont(bool selected)
{
    return Fonts::ui(ds::fontSmall, selected ? QFont::DemiBold : QFont::Medium);
}

QFont badgeFont()
{
    return Fonts::figures(ds::fontCaption);
}

double leadWidth(mail::Mailbox box)
{
    return mail::mailboxPillIcon(box).isEmpty() ? kPillDot : kPillIcon;
}

QSizeF badgeSize(const QString& text)
{
    const QFontMetricsF metrics(badgeFont());
    return {std::max(kBadgeMinWidth, metrics.horizontalAdvance(text) + 2 * kBadgePadH),
            metrics.height() + 2 * kBadgePadV};
}

} // namespace

MailboxPill::MailboxPill(mail::Mailbox box, QWidget* parent)
    : QAbstractButton(parent), m_box(box), m_tint(new Ease(this, false))
{
    setObjectName(QStringLiteral("mailboxPill-") + mail::mailboxRawValue(box));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    followTheme(this);
    setState(false, 0);
}

void MailboxPill::setState(bool selected, std::int64_t unread)
{
    const bool resize = unread != m_unread || selected != isChecked();
    // A click checks the pill before the choice comes back here: the tint keeps its own state.
    m_tint->setOn(selected, MotionCurve::easeInOut(0.18));
    m_unread = unread;
    setChecked(selected);
    setText(mail::mailboxLabel(m_box));
    setAccessibleName(mail::pillAccessibleName(m_box, unread));
    if (resize)
        updateGeometry();
    update();
}

double MailboxPill::tint() const
{
    return m_tint->value();
}

QString MailboxPill::badgeText() const
{
    return m_unread >= 1 ? QString::number(m_unread) : QString();
}

QSize MailboxPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont(isChecked()));
    double width = 2 * kPillPadH + leadWidth(m_box) + ds::spacingCompact + metrics.horizontalAdvance(text());
    double height = metrics.height();
    if (const QString badge = badgeText(); !badge.isEmpty()) {
        const QSizeF b = badgeSize(badge);
        width += ds::spacingCompact + b.width();
        height = std::max(height, b.height());
    }
    return {int(std::ceil(width)), int(std::ceil(height + 2 * kPillPadV))};
}

void MailboxPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor tint = mail::toneColor(mail::mailboxTint(m_box))();
    const double chosen = m_tint->value();
    const QRectF r(rect());
    p.fillPath(capsulePath(r), mixed(DSColor::gray100(), withAlpha(tint, 0.14), chosen));
    if (chosen > 0)
        strokeInside(p, r, r.height() / 2, withAlpha(tint, 0.35 * chosen), 1);
    if (hasFocus() && showsFocusRing(this))
        strokeInside(p, r, r.height() / 2, DSColor::indigo(), 1);

    const QColor foreground = mixed(MailboxPalette::pillIdle()(), tint, chosen);
    double x = kPillPadH;
    if (const QString icon = mail::mailboxPillIcon(m_box); !icon.isEmpty()) {
        Symbols::paint(p, QRectF(x, 0, kPillIcon, r.height()), icon, kPillIcon, foreground);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(x, (r.height() - kPillDot) / 2, kPillDot, kPillDot));
    }
    x += leadWidth(m_box) + ds::spacingCompact;
    const QFont font = pillFont(selected);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(text());
    p.setFont(font);
    p.setPen(foreground);
    p.drawText(QRectF(x, 0, labelWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += labelWidth + ds::spacingCompact;
    if (const QString badge = badgeText(); !badge.isEmpty()) {
        const QSizeF size = badgeSize(badge);
        const QRectF b(x, (r.height() - size.height()) / 2, size.width(), size.height());
        p.fillPath(capsulePath(b), mixed(DSColor::gray400(), tint, chosen));
        p.setFont(badgeFont());
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, badge);
    }
}

MailboxFilterBar::MailboxFilterBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailboxFilterBar"));
    fillWithWindowBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingNone);

    m_strip = new QWidget;
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(ds::spacingLarge, ds::spacingSmall, ds::spacingLarge, ds::spacingSmall);
    row->setSpacing(ds::spacingSmall);
    for (const mail::Mailbox box : mail::kMailboxes) {
        auto* pill = new MailboxPill(box);
        connect(pill, &QAbstractButton::clicked, this, [this, box] { emit chosen(box); });
        row->addWidget(pill);
        m_pills.push_back(pill);
    }
    row->addStretch(1);

    // As tall as the pills with their badges, however many arrive; the wheel moves the row.
    m_scroll = sidewaysStrip(m_strip);
    m_scroll->setObjectName(QStringLiteral("mailboxPillScroll"));
    column->addWidget(m_scroll);
    column->addWidget(new Hairline(this));
}

void MailboxFilterBar::setState(mail::Mailbox selection, const std::vector<MailItem>& items)
{
    for (MailboxPill* pill : m_pills)
        pill->setState(pill->box() == selection, mail::unreadCount(items, pill->box()));
}

MailboxPill* MailboxFilterBar::pill(mail::Mailbox box) const
{
    for (MailboxPill* pill : m_pills)
        if (pill->box() == box)
            return pill;
    return nullptr;
}

} // namespace kovalt
