// SPDX-License-Identifier: MIT
#include "app/finance/FinanceReviewCardsWiring.h"

#include "app/review/DraftCard.h"
#include "app/review/PendingCardView.h"
#include "app/review/PendingEditModel.h"

namespace kovalt {

// Returns two factories that turn card specs into widgets, so code using them needs only the specs
// and callbacks, not the card classes. Each factory builds its card under the given parent and
// then connects the callbacks. The chat card factory holds a reference to `app` and the raw
// `client` pointer, so both must outlive the returned object.
FinanceReviewCards financeReviewCards(AppState& app, OrvaneAPIClient* client)
{
    FinanceReviewCards cards;
    cards.draftCard = [](const DraftCardSpec& spec, QWidget* parent) -> QWidget* {
        DraftCardModel model;
        model.title = spec.title;
        model.amount = spec.amount;
        model.currency = spec.currency;
        model.category = spec.category;
        model.spender = spec.spender;
        model.date = spec.date;
        model.description = spec.description;
        model.confidence = spec.confidence;
        model.items = spec.items;
        model.confirmLabel = spec.confirmLabel;
        model.isCommitting = spec.isCommitting;
        auto* card = new DraftCard(std::move(model), parent);
        // Callbacks are optional, and an unset one leaves its signal unconnected. The card is also
        // the context object, so Qt drops the connection when the card is destroyed.
        if (spec.onEdit)
            QObject::connect(card, &DraftCard::editRequested, card, spec.onEdit);
        if (spec.onConfirm)
            QObject::connect(card, &DraftCard::confirmRequested, card, spec.onConfirm);
        if (spec.onSkip)
            QObject::connect(card, &DraftCard::skipRequested, card, spec.onSkip);
        return card;
    };
    cards.chatCard = [&app, client](const PendingItem& item, const ChatCardSpec& spec, QWidget* parent) -> QWidget* {
        // The edit context is made anew for each card, from `app` and `client` as they are when
        // the card is built.
        auto* card = new PendingCardView(item, spec.sourceText, spec.assistantText, spec.isWorking,
                                         PendingEditContext::of(app, client), spec.oldValues, parent);
        if (spec.onConfirm)
            QObject::connect(card, &PendingCardView::confirmRequested, card, spec.onConfirm);
        if (spec.onReject)
            QObject::connect(card, &PendingCardView::rejectRequested, card, spec.onReject);
        if (spec.onEdit)
            QObject::connect(card, &PendingCardView::edited, card, spec.onEdit);
        return card;
    };
    return cards;
}

} // namespace kovalt
