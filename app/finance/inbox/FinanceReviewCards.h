// SPDX-License-Identifier: MIT
// The cards and the edit sheet that the bill import and the review inbox borrow from other
// screens: the draft card of a review row, the pending card of a chat proposal and the
// transaction edit sheet. The host that places these screens passes the real widgets in.
#pragma once

#include "app/review/DraftCardModel.h"
#include "core/client/PendingItem.h"
#include "core/records/Models.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace kovalt {

//! What a draft card shows and does (the card of one review row).
struct DraftCardSpec : DraftCardModel {
    std::function<void()> onEdit;
    std::function<void()> onConfirm;
    std::function<void()> onSkip;
};
//! The card of one review row: "待确认 · LLM 归类", the row's figures, its Chinese description
//! when there is one, and "确认"; the host says what the buttons do.
DraftCardSpec reviewRowDraftCard(const PendingImport& row, bool isCommitting);

//! What the pending card of a chat proposal is given.
struct ChatCardSpec {
    QString sourceText;
    QString assistantText;
    bool isWorking = false;
    std::function<void()> onConfirm;
    std::function<void()> onReject;
    //! The card saved an edit on the server and hands the changed item back.
    std::function<void(const PendingItem&)> onEdit;
    std::optional<std::map<QString, QString>> oldValues;
};

//! The transaction edit sheet opened for one review row; the sheet builds its draft from the row.
struct DraftEditSpec {
    PendingImport row;
    std::vector<FinanceCategory> categories;
    QString title;
    QString saveLabel;
    std::function<void(const FinanceDraft&)> onSave;
    std::function<void()> onDelete;
    std::function<void()> onCancel;
};

//! An open edit sheet: the dialog, and where a failed save shows its message.
struct DraftEditSheet {
    QDialog* dialog = nullptr;
    std::function<void(const QString&)> showError;
};

struct FinanceReviewCards {
    std::function<QWidget*(const DraftCardSpec&, QWidget* parent)> draftCard;
    std::function<QWidget*(const PendingItem&, const ChatCardSpec&, QWidget* parent)> chatCard;
    std::function<DraftEditSheet(const DraftEditSpec&, QWidget* parent)> editSheet;
};

} // namespace kovalt
