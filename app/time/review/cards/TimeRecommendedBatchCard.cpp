// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeRecommendedBatchCard.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/TimePendingReviewCore.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Lays out a tinted row with a symbol, two text lines, a spinner and a button, and fills it from a
// batch on request. The card keeps no batch and no armed state: setBatch writes what it is given
// straight into the widgets, and a click only emits pressed. The owner therefore counts the clicks
// and calls setBatch again after each change.
constexpr double kRecommendedCardFill = 0.08;
constexpr double kRecommendedCardStroke = 0.24;

} // namespace

TimeRecommendedBatchCard::TimeRecommendedBatchCard(QWidget* parent) : TintedPanel(parent)
{
    setObjectName(QStringLiteral("recommendedBatchCard"));
    setLook({DSColor::indigo, kRecommendedCardFill, kRecommendedCardStroke});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ds::margins(ds::spacing));
    row->setSpacing(ds::spacing);
    // Widgets made without a parent here are adopted by the card through its layout, which also
    // means the card deletes them.
    row->addWidget(new SymbolLabel(QStringLiteral("sparkles"), ds::fontSymbol, DSColor::indigo));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    // Both lines and the button stay without text until setBatch runs, so call it before the card
    // is shown.
    m_title = new KitLabel(QString(), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900);
    m_title->setObjectName(QStringLiteral("recommendedBatchTitle"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_rest = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_rest->setObjectName(QStringLiteral("recommendedBatchRemaining"));
    m_rest->setWordWrap(true);
    texts->addWidget(m_rest);
    // The stretch gives spare width to the texts, which wrap, and keeps the button at the far
    // edge.
    row->addLayout(texts, 1);
    m_spinner = new Spinner;
    row->addWidget(m_spinner);
    m_button = DSButton::primary(QString(), ControlSize::Small);
    m_button->setObjectName(QStringLiteral("recommendedBatchButton"));
    connect(m_button, &QAbstractButton::clicked, this, &TimeRecommendedBatchCard::pressed);
    row->addWidget(m_button);
}

void TimeRecommendedBatchCard::setBatch(const TimeRecommendedBatch& batch, const QString& remainingTitle, bool armed,
                                        bool busy)
{
    m_title->setText(batch.summaryTitle());
    m_rest->setText(remainingTitle);
    m_button->setText(batch.buttonText(armed));
    m_button->setSymbol(armed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("sparkles"));
    m_button->setToolTip(batch.helpText(armed));
    m_button->setEnabled(!busy);
    // While busy, the spinner takes the button's place, so exactly one of the two is shown after
    // each call.
    m_button->setVisible(!busy);
    m_spinner->setVisible(busy);
}

} // namespace kovalt
