// SPDX-License-Identifier: MIT
#include "app/time/day/TimeDayPendingCard.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"
#include "app/time/day/TimeDayViewModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Shows a warning card for unconfirmed time, or hides itself when the model has none. The
// constructor builds every label once, and refresh() then only swaps texts and visibility from the
// model. The card connects to no signal of the model, so its owner has to call refresh() after
// each change. The model is held by reference and must outlive the card, since the button calls it
// too.
constexpr int kPendingIconSide = 28;
constexpr double kPendingOutlineOpacity = 0.22;
constexpr double kPendingIconFillOpacity = 0.12;

//! The clock symbol on a faint warning-coloured disc.
class TimeDayPendingIcon : public QWidget {
public:
    TimeDayPendingIcon()
    {
        setFixedSize(kPendingIconSide, kPendingIconSide);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.clock"), ds::fontSymbol, DSColor::warning),
                          0, Qt::AlignCenter);
    }

protected:
    // The colour is asked for on each paint, so a repaint after a theme change draws the disc in
    // the new shade. Child widgets paint afterwards, which puts the symbol on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(DSColor::warning(), kPendingIconFillOpacity));
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// Widgets are created without a parent here; they get one when their layout joins the card's
// content layout near the end. A layout that was never added would leave them ownerless.
TimeDayPendingCard::TimeDayPendingCard(TimeDayViewModel& model, QWidget* parent)
    : Card(ds::spacingLarge, ds::radiusCard, parent), m_model(model)
{
    setObjectName(QStringLiteral("pendingPreviewCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    row->addWidget(new TimeDayPendingIcon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingTight);
    m_title = new KitLabel(QString(), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900);
    m_title->setObjectName(QStringLiteral("pendingTitle"));
    texts->addWidget(m_title);
    m_summary = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_summary->setObjectName(QStringLiteral("pendingSummary"));
    m_summary->setWordWrap(true);
    texts->addWidget(m_summary);
    // Symbol and text share one container so that refresh() can hide both, and the space they
    // take, with a single call.
    m_recommendation = new QWidget;
    m_recommendation->setObjectName(QStringLiteral("pendingRecommendation"));
    m_recommendation->setToolTip(plainToolTip(QStringLiteral("点处理后，待确认队列顶部会显示推荐按钮；仍需你二次点击确认。")));
    auto* recommendation = new QHBoxLayout(m_recommendation);
    recommendation->setContentsMargins(0, 0, 0, 0);
    recommendation->setSpacing(ds::spacingTight);
    recommendation->addWidget(new SymbolLabel(QStringLiteral("sparkles"), ds::fontCaption2, DSColor::gray700));
    m_recommendationText = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::indigo);
    m_recommendationText->setObjectName(QStringLiteral("pendingRecommendationText"));
    recommendation->addWidget(m_recommendationText, 1);
    texts->addWidget(m_recommendation);
    row->addLayout(texts, 1);
    row->addSpacing(ds::spacingSmall);

    DSButton* handle = DSButton::secondary(QStringLiteral("处理"), ControlSize::Small);
    handle->setObjectName(QStringLiteral("pendingHandleButton"));
    handle->setSymbol(QStringLiteral("checkmark.circle"));
    connect(handle, &QAbstractButton::clicked, this, [this] { m_model.openConfirmQueue(); });
    row->addWidget(handle, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    // Must stay last, because refresh() writes to labels created above.
    refresh();
}

// Hides the card and returns early when nothing is pending; the old texts remain in the hidden
// labels and are replaced before the card is seen again.
void TimeDayPendingCard::refresh()
{
    const bool shown = !m_model.pendingDayEntries().empty();
    setVisible(shown);
    if (!shown)
        return;
    m_title->setText(m_model.pendingTitle());
    m_summary->setText(m_model.pendingSummary());
    const std::optional<QString> recommended = m_model.pendingDayRecommendedActionTitle();
    m_recommendation->setVisible(recommended.has_value());
    // Runs without a recommendation too; the container is hidden then, so the bare prefix does not
    // show.
    m_recommendationText->setText(QStringLiteral("推荐：") + recommended.value_or(QString()));
}

// The base class paints the surface first; the outline drawn before it would be covered.
void TimeDayPendingCard::paintEvent(QPaintEvent* event)
{
    Card::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(DSColor::warning(), kPendingOutlineOpacity), 1));
    p.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so half a pixel of inset keeps the whole stroke
    // inside the surface: an edge at 0 moves to 0.5 and the line covers 0 to 1.
    p.drawRoundedRect(surfaceRect().adjusted(0.5, 0.5, -0.5, -0.5), radius(), radius());
}

} // namespace kovalt
