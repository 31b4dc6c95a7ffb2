// SPDX-License-Identifier: MIT
#include "app/finance/inbox/PendingRowActions.h"

#include "core/store/Detach.h"

#include <QPointer>

namespace kovalt {

// Runs confirm and skip against the store and remembers which row is being edited; changed tells
// the screens to read the state again. m_confirming holds a row's id for as long as its confirm is
// awaited. Code that touches members after an await first checks a QPointer, as the object may
// have been deleted meanwhile.
PendingRowActions::PendingRowActions(FinanceStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void PendingRowActions::clearConfirmError()
{
    if (!m_confirmError)
        return;
    m_confirmError.reset();
    emit changed();
}

QCoro::Task<bool> PendingRowActions::confirm(PendingImport row, ConfirmPendingRequest edits)
{
    if (isConfirming(row.id))
        co_return false;
    QPointer<PendingRowActions> self(this);
    // Entered before the await, so a second click already finds the id and is refused.
    m_confirming.insert(row.id);
    m_confirmError.reset();
    emit confirmStarted();
    emit changed();
    // Whether the backend took it, not whether the row is gone: a refresh meanwhile may have
    // dropped the row while the confirm failed.
    const StoreReply<GenericOK> reply = co_await m_store.confirmPending(row, edits);
    if (!self)
        co_return false;
    m_confirming.erase(row.id);
    const bool confirmed = reply.value.has_value();
    if (!confirmed)
        m_confirmError = reply.error.value_or(QStringLiteral("确认失败，请重试"));
    emit changed();
    co_return confirmed;
}

QCoro::Task<void> PendingRowActions::skip(PendingImport row)
{
    co_await m_store.skipPending(row);
}

void PendingRowActions::beginEdit(const PendingImport& row)
{
    m_editing = row;
    emit changed();
}

void PendingRowActions::endEdit()
{
    if (!m_editing)
        return;
    m_editing.reset();
    emit changed();
}

QCoro::Task<bool> PendingRowActions::saveEdit(PendingImport row, FinanceDraft draft)
{
    QPointer<PendingRowActions> self(this);
    ConfirmPendingRequest edits;
    edits.category = draft.category;
    edits.spender = draft.spender;
    auto confirming = confirm(std::move(row), std::move(edits));
    const bool confirmed = co_await std::move(confirming);
    // A failed confirm leaves m_editing set, which keeps the sheet open for another try.
    if (self && confirmed)
        endEdit();
    co_return confirmed;
}

void PendingRowActions::deleteEdit(const PendingImport& row)
{
    // Editing ends right away, without waiting for the answer to the skip.
    detach(skip(row), "review skip");
    endEdit();
}

} // namespace kovalt
