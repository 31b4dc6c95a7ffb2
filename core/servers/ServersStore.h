// SPDX-License-Identifier: MIT
// The owner's servers: the last overview the backend reported, shown from the last available
// overview at once and then refreshed.
#pragma once

#include "core/records/ServersModels.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>

#include <optional>

namespace kovalt {

class ServersStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "servers-overview".
    struct Snapshot {
        ServerOverview overview; //!< "overview", required

        static auto jsonFields() { return json::fields(json::field("overview", &Snapshot::overview)); }
    };

    explicit ServersStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! The last overview received, available or not.
    const std::optional<ServerOverview>& overview() const { return m_overview; }
    //! Nothing probes yet: always false.
    bool isProbing() const { return m_isProbing; }
    const LoadState& state() const { return m_state; }

    //! Loads the overview (three attempts). Never fails: errors go to state(). Only an available
    //! overview replaces the snapshot.
    QCoro::Task<void> refresh();
    //! Changes nothing and sends nothing.
    QCoro::Task<void> probe();

    //! The overview for a screen that keeps it itself (three attempts): touches neither overview()
    //! nor state(), and a rejected token is only the message.
    QCoro::Task<StoreReply<ServerOverview>> askOverview();

    //! Counts every replacement of overview(), so a screen rebuilds its cards only for a new one.
    std::uint64_t overviewRevision() const { return m_overviewRevision; }

private:
    void clearForUser() override;
    void restoreSnapshot();
    void saveSnapshotInBackground() const;

    std::optional<ServerOverview> m_overview;
    std::uint64_t m_overviewRevision = 0;
    bool m_isProbing = false;
    LoadState m_state;
};

} // namespace kovalt
