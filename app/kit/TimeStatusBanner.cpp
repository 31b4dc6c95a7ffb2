// SPDX-License-Identifier: MIT
#include "app/kit/TimeStatusBanner.h"

#include "app/kit/Buttons.h"
#include "app/kit/Cards.h"
#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/SectionStatus.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

// ---- frame ----------------------------------------------------------------------------------------

TimeBannerFrame::TimeBannerFrame(QWidget* parent) : QWidget(parent)
{
    followTheme(this);
}

// Only stores the surface; the update() below schedules a repaint, and paintEvent then reads the
// three values together.
void TimeBannerFrame::setSurface(const DynamicColor& fill, double fillOpacity, double borderOpacity)
{
    m_fill = fill;
    m_fillOpacity = fillOpacity;
    m_borderOpacity = borderOpacity;
    update();
}

void TimeBannerFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // The fill is kept as a DynamicColor and resolved here, so each paint uses the value of the
    // current appearance.
    painter.fillPath(roundedPath(r, ds::radiusField), withAlpha(m_fill(), m_fillOpacity));
    if (m_borderOpacity > 0)
        strokeInside(painter, r, ds::radiusField, withAlpha(m_fill(), m_borderOpacity), 1);
}

// ---- load status ----------------------------------------------------------------------------------

TimeStatusBanner::TimeStatusBanner(QWidget* parent)
    : TimeBannerFrame(parent),
      m_icon(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ds::fontSmall, DSColor::warning, this)),
      m_spinner(new Spinner(14, this)),
      m_text(uiLabel(QString(), ds::fontSmall, DSColor::gray700, this)),
      m_retry(DSButton::secondary(QStringLiteral("重试"), ControlSize::Small, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ds::marginCard);
    row->setSpacing(ds::spacingMedium);
    m_text->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("timeStatusRetryButton"));
    m_retry->setAccessibleName(QStringLiteral("重试"));
    // Icon and button stay at the top so that they line up with the first line when a long error
    // wraps; the text alone has a stretch and takes the remaining width.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    row->addWidget(m_retry, 0, Qt::AlignTop);
    // The click is only passed on. The banner neither reloads nor changes its own state; the owner
    // does that through setState.
    connect(m_retry, &QAbstractButton::clicked, this, &TimeStatusBanner::retry);
    // Runs last because setState touches all four children. With no load and no error the row
    // starts hidden.
    setState(false, std::nullopt);
}

// Derives the form once and sets every child from it, so icon, button, spinner, text and surface
// can't disagree.
void TimeStatusBanner::setState(bool isLoading, const std::optional<QString>& error)
{
    m_form = timeStatusForm(isLoading, error);
    const bool isError = m_form == TimeStatusForm::Error;
    m_icon->setVisible(isError);
    m_retry->setVisible(isError);
    m_spinner->setVisible(m_form == TimeStatusForm::Loading);
    // Dereferencing `error` relies on timeStatusForm giving Error only when an error is present.
    // The loading text is also set for None, where the hidden row doesn't show it.
    m_text->setText(isError ? *error : QStringLiteral("加载中…"));
    m_text->setColor(isError ? DSColor::gray700 : DSColor::gray400);
    setSurface(isError ? DSColor::warning : DSColor::gray100, isError ? 0.12 : 1.0, 0);
    setVisible(m_form != TimeStatusForm::None);
}

// The box is returned without a parent, so the caller must place it in a layout or delete it. The
// labels become its children when they are added to its layout.
TimeBannerFrame* timeEmptyBox(const QString& title, const QString& line, const char* objectName)
{
    auto* box = new TimeBannerFrame;
    box->setObjectName(QString::fromLatin1(objectName));
    box->setSurface(DSColor::gray100, 1, 0);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(ds::marginCard);
    stack->setSpacing(ds::spacingTight);
    stack->addWidget(new KitLabel(title, Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700));
    auto* detail = new KitLabel(line, Fonts::ui(ds::fontSmall), DSColor::gray400);
    detail->setWordWrap(true);
    stack->addWidget(detail);
    return box;
}

} // namespace kovalt
