// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/ReconcileSheetModel.h"

namespace kovalt {

namespace {

//! The action is held here until its answer, since the task it made may live in it.
QCoro::Task<StoreReply<RowActionState>> settleRow(ReconcileSheetModel::Action action)
{
    auto acting = action();
    co_return co_await std::move(acting);
}

} // namespace

ReconcileSheetModel::ReconcileSheetModel(QObject* parent) : QObject(parent) {}

QCoro::Task<void> ReconcileSheetModel::submit(Action action)
{
    auto submitting = m_submit.run(this, [action = std::move(action)]() mutable { return settleRow(std::move(action)); });
    const std::optional<StoreReply<RowActionState>> reply = co_await std::move(submitting);
    if (reply && reply->value)
        emit settled();
}

} // namespace kovalt
