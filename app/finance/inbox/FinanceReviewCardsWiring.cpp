// SPDX-License-Identifier: MIT
#include "app/finance/inbox/FinanceReviewCardsWiring.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/review/DraftCard.h"
#include "app/review/PendingCardView.h"
#include "app/review/PendingEditModel.h"
#include "core/chat/KovaltChatStore.h"

#include <QPointer>

namespace kovalt {

// Supplies the builders that turn the specs of FinanceReviewCards into real widgets. Each one
// creates its widget under the given parent and connects just the callbacks that are set, with the
// widget as context, so the connections end with it. The builders outlive this call and keep a
// reference to `app`, which therefore has to outlive them.
FinanceReviewCards financeReviewCards(AppState& app, KovaltChatStore* chat)
{
    FinanceReviewCards cards;
    cards.draftCard = [](const DraftCardSpec& spec, QWidget* parent) -> QWidget* {
        // The card gets only the model part of the spec; the callbacks are connected one by one
        // below.
        auto* card = new DraftCard(static_cast<const DraftCardModel&>(spec), parent);
        if (spec.onEdit)
            QObject::connect(card, &DraftCard::editRequested, card, spec.onEdit);
        if (spec.onConfirm)
            QObject::connect(card, &DraftCard::confirmRequested, card, spec.onConfirm);
        if (spec.onSkip)
            QObject::connect(card, &DraftCard::skipRequested, card, spec.onSkip);
        return card;
    };
    // The chat store may go before the builders do, so they hold a pointer that turns null with
    // it.
    QPointer<KovaltChatStore> session(chat);
    cards.chatCard = [&app, session](const PendingItem& item, const ChatCardSpec& spec, QWidget* parent) -> QWidget* {
        auto* card = new PendingCardView(item, spec.sourceText, spec.assistantText, spec.isWorking,
                                         PendingEditContext::of(app, session), spec.oldValues, parent);
        if (spec.onConfirm)
            QObject::connect(card, &PendingCardView::confirmRequested, card, spec.onConfirm);
        if (spec.onReject)
            QObject::connect(card, &PendingCardView::rejectRequested, card, spec.onReject);
        if (spec.onEdit)
            QObject::connect(card, &PendingCardView::edited, card, spec.onEdit);
        return card;
    };
    cards.editSheet = [](const DraftEditSpec& spec, QWidget* parent) {
        // A review row is no stored transaction yet: no line items to load.
        const TransactionEditSheet::Options options{spec.title, spec.saveLabel, static_cast<bool>(spec.onDelete),
                                                    std::nullopt};
        auto* sheet = new TransactionEditSheet(draftFromPending(spec.row), spec.categories, options, nullptr, parent);
        // The sheet deletes itself once closed, so nobody may keep a plain pointer to it beyond
        // that.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        if (spec.onSave)
            QObject::connect(sheet, &TransactionEditSheet::saved, sheet, spec.onSave);
        if (spec.onCancel)
            QObject::connect(sheet, &TransactionEditSheet::cancelled, sheet, spec.onCancel);
        if (spec.onDelete)
            QObject::connect(sheet, &TransactionEditSheet::deleteRequested, sheet, spec.onDelete);
        // A failed save can report after the sheet has closed. The guard then drops the message
        // instead of calling a deleted dialog.
        QPointer<TransactionEditSheet> guard(sheet);
        return DraftEditSheet{sheet, [guard](const QString& message) {
                                  if (guard)
                                      guard->showError(message);
                              }};
    };
    return cards;
}

} // namespace kovalt
