// SPDX-License-Identifier: MIT
#include "app/body/diet/DietPendingPreviewCard.h"

#include "app/body/diet/DietTodayExecutionModel.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/BasicWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

// The title card takes the source badge at construction, and m_badge is then looked up among the
// children; the member initializer runs after the base is built, when this is the only source
// badge put in. The badge's source is fixed to the estimate, and only its confidence comes from
// the card. The texts and isWorking are read here once, so a later change of either doesn't reach
// the widgets by itself.
DietPendingPreviewCard::DietPendingPreviewCard(const DietPendingCard& card, bool isWorking, std::function<void()> onConfirm,
                                               std::function<void()> onClear, QWidget* parent)
    : TitledCard(QStringLiteral("Zuli 待确认卡"), new DietSourceBadge(DietNutritionSource::LlmEstimate, card.confidence), parent)
    , m_badge(findChild<DietSourceBadge*>())
{
    setObjectName(QStringLiteral("dietPendingPreviewCard"));
    auto* content = DietCards::column(ds::spacing);
    m_sentence = DietCards::textLine(DietToday::quotedSentence(card.raw_text), ds::fontCallout, DSColor::gray900, QFont::Medium);
    content->addWidget(m_sentence);

    for (const DietPendingLineItem& item : card.line_items) {
        auto* row = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(ds::marginCard);
        layout->setSpacing(ds::spacing);
        auto* names = DietCards::column(ds::spacingHairline);
        names->addWidget(DietCards::textLine(item.food_name, ds::fontCallout, DSColor::gray900));
        names->addWidget(DietCards::textLine(item.quantity_desc, ds::fontCaption, DSColor::gray400));
        layout->addLayout(names, 1);
        layout->addWidget(new DietMacroCapsule(item.nutrition), 0, Qt::AlignVCenter);
        content->addWidget(row);
        // Rows are appended in the order of line_items, so the row at index 1 shows the second
        // item.
        m_rows.push_back(row);
    }

    // The warning line exists only when missingFieldsLine() returns a text; otherwise m_missing
    // isn't assigned here, so check it before use.
    if (const std::optional<QString> missing = DietToday::missingFieldsLine(card.missing_fields)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(ds::spacingCompact);
        line->addWidget(new SymbolLabel(QStringLiteral("camera.viewfinder"), ds::fontSmall, DSColor::warning), 0, Qt::AlignTop);
        m_missing = DietCards::textLine(*missing, ds::fontSmall, DSColor::warning);
        line->addWidget(m_missing, 1);
        content->addLayout(line);
    }

    m_safety = DietCards::textLine(card.safety_note, ds::fontCaption, DSColor::gray500);
    content->addWidget(m_safety);

    // The confirm callback decides on the whole button row: without it there is no undo button
    // either, even when onClear is set. With onConfirm alone, the row holds just the confirm
    // button.
    if (onConfirm) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(ds::spacingSmall);
        // While working, the button has the busy state and the progress text instead of the
        // checkmark, and both buttons are disabled, so a second click can't confirm again or clear
        // the card during the write.
        m_confirm = DSButton::primary(isWorking ? QStringLiteral("写入中") : QStringLiteral("确认写入"), ControlSize::Small);
        m_confirm->setObjectName(QStringLiteral("dietPendingConfirm"));
        if (isWorking)
            m_confirm->setBusy(true);
        else
            m_confirm->setSymbol(QStringLiteral("checkmark"));
        m_confirm->setEnabled(!isWorking);
        // The callback is moved into the connection, so the parameter must not be tested or called
        // after this line. With this card as the context object, the connection ends when the card
        // is destroyed.
        connect(m_confirm, &QAbstractButton::clicked, this, [onConfirm = std::move(onConfirm)] { onConfirm(); });
        actions->addWidget(m_confirm);
        if (onClear) {
            m_clear = DSButton::secondary(QStringLiteral("撤销"), ControlSize::Small);
            m_clear->setObjectName(QStringLiteral("dietPendingClear"));
            m_clear->setSymbol(QStringLiteral("xmark"));
            m_clear->setEnabled(!isWorking);
            connect(m_clear, &QAbstractButton::clicked, this, [onClear = std::move(onClear)] { onClear(); });
            actions->addWidget(m_clear);
        }
        // The stretch takes the width left over and keeps the buttons together at the leading
        // edge.
        actions->addStretch(1);
        content->addLayout(actions);
    }
    contentLayout()->addLayout(content);
}

} // namespace kovalt
