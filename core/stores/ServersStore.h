// SPDX-License-Identifier: MIT
// The owner's servers: the last overview the backend reported.
#pragma once

#include "core/records/ServersModels.h"
#include "core/state/StoreBase.h"

#include <QCoroTask>

#include <optional>

namespace kovalt {

class ServersStore final : public StoreBase {
    Q_OBJECT
public:
    explicit ServersStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::optional<ServerOverview>& overview() const { return m_overview; }
    bool isProbing() const { return m_isProbing; }
    const LoadState& state() const { return m_state; }

    //! Loads the overview (three attempts). Never fails: errors go to state().
    QCoro::Task<void> refresh();

private:
    void clearForUser() override;

    std::optional<ServerOverview> m_overview;
    bool m_isProbing = false;
    LoadState m_state;
};

} // namespace kovalt
