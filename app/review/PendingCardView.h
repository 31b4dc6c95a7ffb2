// SPDX-License-Identifier: MIT
// The card of one pending item: header and badge, the source quotation, the headline with its tag
// and account chip, the detail rows, the split list, the agent's text and, while the item is
// pending, confirm / reject / edit. It sends nothing itself: confirming and rejecting go to the
// host through signals, and the edit sheet it opens saves the payload and hands the stored item
// back through edited().
#pragma once

#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/review/PendingCardModel.h"
#include "app/review/PendingEditModel.h"
#include "app/review/PendingEditSheet.h"

#include <QPointer>

class QVBoxLayout;

namespace kovalt {

class Spinner;

class PendingCardView : public ConfirmationCardFrame {
    Q_OBJECT
public:
    PendingCardView(PendingItem item, QString sourceText, QString assistantText, bool isWorking,
                    PendingEditContext editContext, std::optional<PendingCardModel::OldValues> oldValues = std::nullopt,
                    QWidget* parent = nullptr);

    const PendingCardModel& model() const { return m_model; }
    //! Shows another state of the item (the saved one after an edit, the committed one after a confirm).
    void setItem(PendingItem item);
    void setWorking(bool working);
    bool isWorking() const { return m_working; }

    //! Present while the item is pending.
    CapsuleButton* confirmButton() const { return m_confirm; }
    CapsuleButton* rejectButton() const { return m_reject; }
    //! Present for a pending creation outside the diet domain.
    CapsuleButton* editButton() const { return m_edit; }
    //! The open edit sheet, if any.
    PendingEditSheet* editSheet() const { return m_sheet; }
    //! Opens the edit sheet (the edit button's action).
    void openEditSheet();

signals:
    void confirmRequested();
    void rejectRequested();
    //! The edit sheet stored this item on the backend.
    void edited(const kovalt::PendingItem& item);

private:
    void rebuild();
    void onSaved(const PendingItem& item, bool thenConfirm);

    PendingCardModel m_model;
    QString m_sourceText;
    QString m_assistantText;
    bool m_working;
    PendingEditContext m_editContext;
    QWidget* m_body = nullptr;
    CapsuleButton* m_confirm = nullptr;
    CapsuleButton* m_reject = nullptr;
    CapsuleButton* m_edit = nullptr;
    Spinner* m_spinner = nullptr;
    QPointer<PendingEditSheet> m_sheet;
};

} // namespace kovalt
