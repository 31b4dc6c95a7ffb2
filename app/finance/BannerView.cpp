// SPDX-License-Identifier: MIT
#include "app/finance/BannerView.h"

#include "app/kit/Buttons.h"
#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kovalt {

TintedPanel::TintedPanel(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    followTheme(this);
}

void TintedPanel::setLook(Look look)
{
    m_look = std::move(look);
    update();
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(roundedPath(r, m_look.radius), withAlpha(m_look.fill(), m_look.fillOpacity));
    if (m_look.strokeOpacity)
        strokeInside(painter, r, m_look.radius, withAlpha(m_look.fill(), *m_look.strokeOpacity), 1);
}

namespace {

const DynamicColor& bannerColor(BannerView::Style style)
{
    return style == BannerView::Style::Success ? DSColor::success : DSColor::expense;
}

} // namespace

BannerView::BannerView(const QString& message, Style style, QWidget* parent)
    : TintedPanel({bannerColor(style), 0.08, 0.30, 10}, parent), m_style(style)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new KitLabel(Symbols::glyph(style == Style::Success ? u"checkmark.circle" : u"exclamationmark.triangle"),
                              Fonts::icon(16), bannerColor(style), this);
    m_message = new KitLabel(message, Fonts::ui(ds::fontSmall), DSColor::gray700, this);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("bannerMessage"));
    auto* close = DSButton::ghost(QString(), DSColor::gray500, this);
    close->setSymbol(QStringLiteral("xmark"));
    close->setSymbolSize(11);
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("bannerClose"));
    connect(close, &QAbstractButton::clicked, this, &BannerView::dismissed);
    row->addWidget(icon);
    row->addWidget(m_message, 1);
    row->addWidget(close);
}

void BannerView::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString BannerView::message() const
{
    return m_message->text();
}

} // namespace kovalt
