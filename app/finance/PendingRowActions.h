// SPDX-License-Identifier: MIT
// Confirm and skip of the finance store's review rows, shared by the bill import and the review
// inbox: one confirm per row at a time (a quick double click sends one request), and a failed
// confirm reported back with the store's message.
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

    //! A confirm of this row is under way.
    bool isConfirming(std::int64_t id) const { return m_confirming.count(id) > 0; }
    //! The message of the last failed confirm, until the next confirm starts.
    const std::optional<QString>& confirmError() const { return m_confirmError; }
    void clearConfirmError();

    //! Confirms `row` with `edits`; refused (false at once) while a confirm of the row runs. True
    //! when the backend took the confirm; otherwise confirmError() says why.
    QCoro::Task<bool> confirm(PendingImport row, ConfirmPendingRequest edits);
    QCoro::Task<void> skip(PendingImport row);

signals:
    void changed();

private:
    FinanceStore& m_store;
    std::set<std::int64_t> m_confirming;
    std::optional<QString> m_confirmError;
};

} // namespace kovalt
