// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePromptSingleCard.h"

#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <QPointer>

namespace kovalt {

// Builds the card for one pending segment and wires it to the sheet. Offscreen entries get the
// offscreen card, the rest the segment card. Confirming either one removes its entry from the
// sheet, and starting an action on it clears the sheet's batch notice. An edit request opens the
// entry editor, and the editor's callback makes the sheet emit handled.
QWidget* promptSheetSingleCard(TimeStore& store, TimePendingPromptSheetModel& sheet, TimeConfirmCardInput input,
                               QWidget* parent)
{
    // A copy, because `input` is moved into the segment card below and the confirmed connection
    // still needs the entry's id after that.
    const TimeEntry entry = input.entry;
    QPointer<TimePendingPromptSheetModel> owner(&sheet);
    // The notice of an earlier group action goes once this card acts.
    const auto newAction = [owner] {
        if (owner)
            owner->clearBatchNotice();
    };
    if (TimePendingConfirmationRules::isOffscreen(entry)) {
        // Its "其他…" opens the card's own label sheet, so no editor is asked for.
        auto* card = new TimeOffscreenConfirmCard(store, entry, reviewHint(entry), {}, parent);
        QObject::connect(card, &TimeOffscreenConfirmCard::confirmed, &sheet, [owner, id = entry.id] {
            if (owner)
                owner->remove(id);
        });
        QObject::connect(&card->model(), &TimeCardStateModel::started, &sheet, newAction);
        return card;
    }
    input.reviewHint = reviewHint(entry);
    auto* card = new TimeConfirmCard(store, std::move(input), parent);
    QObject::connect(card, &TimeConfirmCard::confirmed, &sheet, [owner, id = entry.id] {
        if (owner)
            owner->remove(id);
    });
    QObject::connect(&card->model(), &TimeCardStateModel::started, &sheet, newAction);
    QObject::connect(card, &TimeConfirmCard::editRequested, card, [&store, owner, card](const TimeEntry& edited) {
        // The editor's callback can run after the sheet is gone, so it goes through the guarded
        // pointer.
        TimeEntryEditor::present(store, TimeEditorMode::edit(edited), [owner] {
            if (owner)
                emit owner->handled();
        }, card->window());
    });
    return card;
}

} // namespace kovalt
