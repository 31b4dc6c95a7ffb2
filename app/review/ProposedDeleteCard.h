// SPDX-License-Identifier: MIT
// The chat's picture of a deletion the agent proposes: red frame, "提议删除 · 财务 #42", the
// agent's preview, the warning, and — while pending or deleting — confirm and cancel. The card
// keeps no state: the host sets the status the chat store holds and wires the two signals to
// confirmProposedDelete / cancelProposedDelete.
#pragma once

#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/review/ProposedDeleteCardModel.h"

#include <QUuid>

class QHBoxLayout;

namespace kovalt {

class ProposedDeleteCard : public ConfirmationCardFrame {
    Q_OBJECT
public:
    ProposedDeleteCard(QUuid eventId, QString domain, std::int64_t targetId, QString preview,
                       ProposedDeleteStatus status, QWidget* parent = nullptr);

    const QUuid& eventId() const { return m_eventId; }
    const ProposedDeleteCardModel& model() const { return m_model; }
    void setStatus(ProposedDeleteStatus status);

    //! Present while the status is pending or deleting.
    CapsuleButton* confirmButton() const { return m_confirm; }
    //! Present only while pending.
    CapsuleButton* cancelButton() const { return m_cancel; }

signals:
    void confirmRequested();
    void cancelRequested();

private:
    void refresh();

    QUuid m_eventId;
    ProposedDeleteCardModel m_model;
    QWidget* m_buttonLine = nullptr;
    CapsuleButton* m_confirm = nullptr;
    CapsuleButton* m_cancel = nullptr;
};

} // namespace kovalt
