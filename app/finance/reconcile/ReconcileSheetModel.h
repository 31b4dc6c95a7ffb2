// SPDX-License-Identifier: MIT
// The action of a reconcile sheet: one at a time, busy while the screen settles the row; then the
// sheet closes, or the row's message shows and the sheet stays for another try. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/RowActionState.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace kovalt {

class ReconcileSheetModel : public QObject {
    Q_OBJECT
public:
    //! What the screen does with the row: the state it left the row in, or the row's message.
    using Action = std::function<QCoro::Task<StoreReply<RowActionState>>()>;

    explicit ReconcileSheetModel(QObject* parent = nullptr);

    bool isSubmitting() const { return m_submit.busy(); }
    //! The failed row's message, or a refusal before anything was sent.
    const std::optional<QString>& error() const { return m_submit.error(); }
    void refuse(const QString& message) { m_submit.setError(message); }

    //! Runs `action` unless one runs; settled() when it answered with the row's state. Without an
    //! answer (the result or the user changed meanwhile) the sheet stays, with no message.
    QCoro::Task<void> submit(Action action);

signals:
    void changed();
    void settled();

private:
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
