// SPDX-License-Identifier: MIT
#include "app/mail/MailStates.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

constexpr int kSkeletonHeight = 14;
constexpr int kSkeletonRadius = 4;
constexpr int kEmptyDetailSymbol = 48;
constexpr int kErrorSymbol = 32;
constexpr int kBannerRadius = 8;

QVBoxLayout* mailStateColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

//! `color` at `opacity`, in either appearance.
DynamicColor faded(const DynamicColor& color, double opacity)
{
    return DynamicColor(withAlpha(color.light(), opacity), withAlpha(color.dark(), opacity));
}

} // namespace

MailEmptyDetail::MailEmptyDetail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailEmptyDetail"));
    fillWithWindowBackground(this);
    auto* column = mailStateColumn(this, ds::spacingColumn);
    column->addStretch(1);
    column->addWidget(new SymbolLabel(QStringLiteral("envelope.open"), kEmptyDetailSymbol, DSColor::gray300), 0,
                      Qt::AlignHCenter);
    auto* text = new KitLabel(QStringLiteral("选择邮件查看详情"), Fonts::ui(ds::fontCallout), DSColor::gray400);
    text->setObjectName(QStringLiteral("mailEmptyDetailText"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

SkeletonLine::SkeletonLine(double widthRatio, QWidget* parent) : QWidget(parent), m_ratio(widthRatio)
{
    setFixedHeight(kSkeletonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

QRectF SkeletonLine::barRect() const
{
    return {0, 0, m_ratio * width(), double(kSkeletonHeight)};
}

QSize SkeletonLine::sizeHint() const
{
    return {ds::spacingSection, kSkeletonHeight};
}

void SkeletonLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(barRect(), kSkeletonRadius), DSColor::gray200());
}

MailDetailSkeleton::MailDetailSkeleton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailDetailSkeleton"));
    auto* column = mailStateColumn(this, ds::spacingColumn);
    auto* bars = new Card(ds::spacingSection, ds::radiusCard);
    bars->contentLayout()->setSpacing(ds::spacing);
    for (const double ratio : {0.8, 0.5, 0.3})
        bars->contentLayout()->addWidget(new SkeletonLine(ratio));
    column->addWidget(bars);
    auto* loading = new Card(ds::spacingLarge, ds::radiusCard);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new Spinner(ds::fontCallout));
    row->addWidget(new KitLabel(QStringLiteral("正在加载邮件详情…"), Fonts::ui(ds::fontSmall), DSColor::gray500));
    row->addStretch(1);
    loading->contentLayout()->addLayout(row);
    column->addWidget(loading);
}

MailDetailError::MailDetailError(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mailDetailError"));
    auto* outer = mailStateColumn(this, 0);
    auto* card = new Card(ds::spacingSection, ds::radiusCard);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(ds::spacing);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), kErrorSymbol,
                                      faded(DSColor::expense, 0.7)),
                      0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(QStringLiteral("加载失败"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700),
                      0, Qt::AlignHCenter);
    m_message = new KitLabel(message, Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_message->setObjectName(QStringLiteral("mailDetailErrorMessage"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    auto* button = DSButton::primary(QStringLiteral("重试"), ControlSize::Small);
    button->setTint(DSColor::indigo);
    button->setAccessibleName(QStringLiteral("重试"));
    button->setObjectName(QStringLiteral("mailDetailRetry"));
    connect(button, &QAbstractButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    m_retry = button;
    column->addWidget(button, 0, Qt::AlignHCenter);
    outer->addWidget(card);
}

MailErrorBanner::MailErrorBanner(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mailErrorBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    followTheme(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ds::spacing, ds::spacingSmall, ds::spacing, ds::spacingSmall);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), ds::fontSmall, DSColor::expense));
    m_message = new KitLabel(message, Fonts::ui(ds::fontSmall), DSColor::gray700);
    m_message->setObjectName(QStringLiteral("mailErrorMessage"));
    m_message->setWordWrap(true);
    // Wrapped: as tall as its lines need at the width it is given.
    QSizePolicy wrapped(QSizePolicy::Expanding, QSizePolicy::Preferred);
    wrapped.setHeightForWidth(true);
    m_message->setSizePolicy(wrapped);
    row->addWidget(m_message, 1);
    auto* button = DSButton::ghost(QStringLiteral("重试"), DSColor::indigo);
    button->setObjectName(QStringLiteral("mailErrorRetry"));
    button->setAccessibleName(QStringLiteral("重试"));
    connect(button, &QAbstractButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    m_retry = button;
    row->addWidget(button);
}

void MailErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(roundedPath(r, kBannerRadius), withAlpha(DSColor::expense(), 0.07));
    strokeInside(p, r, kBannerRadius, withAlpha(DSColor::expense(), 0.2), 1);
}

} // namespace kovalt
