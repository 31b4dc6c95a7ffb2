// SPDX-License-Identifier: MIT
// A parsed diet sentence waiting to be written: the sentence, its foods with their estimated
// macros, what is still missing and the safety note, with "确认写入" and "撤销" when the caller
// gives those actions (a card without them is read-only). Stateless; any screen may show it.
#pragma once

#include "app/kit/cards/Cards.h"
#include "core/records/DietPendingModels.h"

#include <functional>

namespace kovalt {

class DSButton;
class DietSourceBadge;
class KitLabel;

class DietPendingPreviewCard : public TitledCard {
    Q_OBJECT
public:
    //! `isWorking`: a commit is in flight. Without `onConfirm` there is no action row; without
    //! `onClear` only the confirm button.
    DietPendingPreviewCard(const DietPendingCard& card, bool isWorking, std::function<void()> onConfirm = {},
                           std::function<void()> onClear = {}, QWidget* parent = nullptr);

    DietSourceBadge* badge() const { return m_badge; }
    KitLabel* sentenceLabel() const { return m_sentence; }
    //! The line items' rows, in order.
    const std::vector<QWidget*>& itemRows() const { return m_rows; }
    //! The missing-fields line; null when nothing is missing.
    KitLabel* missingLabel() const { return m_missing; }
    KitLabel* safetyLabel() const { return m_safety; }
    DSButton* confirmButton() const { return m_confirm; }
    DSButton* clearButton() const { return m_clear; }

private:
    DietSourceBadge* m_badge;
    KitLabel* m_sentence = nullptr;
    std::vector<QWidget*> m_rows;
    KitLabel* m_missing = nullptr;
    KitLabel* m_safety = nullptr;
    DSButton* m_confirm = nullptr;
    DSButton* m_clear = nullptr;
};

} // namespace kovalt
