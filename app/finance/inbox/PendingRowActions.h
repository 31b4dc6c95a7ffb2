// SPDX-License-Identifier: MIT
// Confirm and skip of the finance store's review rows and the row whose edit sheet is open,
// shared by the bill import and the review inbox: one confirm per row at a time (a quick double
// click sends one request), and a failed confirm reported back with the store's message.
#pragma once

#include "core/finance/FinanceStore.h"

#include <QCoroTask>
#include <QObject>

#include <optional>
#include <set>

namespace kovalt {

class PendingRowActions final : public QObject {
    Q_OBJECT
public:
    explicit PendingRowActions(FinanceStore& store, QObject* parent = nullptr);

    FinanceStore& store() const { return m_store; }

    //! A confirm of this row is under way.
    bool isConfirming(std::int64_t id) const { return m_confirming.count(id) > 0; }
    //! The message of the last failed confirm, until the next confirm starts.
    const std::optional<QString>& confirmError() const { return m_confirmError; }
    void clearConfirmError();

    //! Confirms `row` with `edits`; refused (false at once) while a confirm of the row runs. True
    //! when the backend took the confirm; otherwise confirmError() says why.
    QCoro::Task<bool> confirm(PendingImport row, ConfirmPendingRequest edits);
    QCoro::Task<void> skip(PendingImport row);

    //! The row whose edit sheet is open.
    const std::optional<PendingImport>& editing() const { return m_editing; }
    void beginEdit(const PendingImport& row);
    void endEdit();
    //! The sheet's save: confirms with the draft's category and spender; the sheet closes, and the
    //! answer is true, once the row has left the queue.
    QCoro::Task<bool> saveEdit(PendingImport row, FinanceDraft draft);
    //! The sheet's delete: skips the row and closes the sheet.
    void deleteEdit(const PendingImport& row);

signals:
    void changed();
    //! A confirm of a row begins (a single one or the sheet's save).
    void confirmStarted();

private:
    FinanceStore& m_store;
    std::set<std::int64_t> m_confirming;
    std::optional<QString> m_confirmError;
    std::optional<PendingImport> m_editing;
};

} // namespace kovalt
