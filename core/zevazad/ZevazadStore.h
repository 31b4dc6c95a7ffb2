// SPDX-License-Identifier: MIT
// The university section's store: it holds only its load state, and its refresh does nothing.
#pragma once

#include "core/store/StoreBase.h"

#include <QCoroTask>

namespace kovalt {

class ZevazadStore final : public StoreBase {
    Q_OBJECT
public:
    explicit ZevazadStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const LoadState& state() const { return m_state; }

    //! Sends nothing and changes nothing.
    QCoro::Task<void> refresh();

private:
    void clearForUser() override {}

    LoadState m_state;
};

} // namespace kovalt
