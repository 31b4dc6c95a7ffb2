// SPDX-License-Identifier: MIT
// The user's asset pages (markdown notes served under /assets), loaded at start-up and cached.
#pragma once

#include "core/records/Models.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>

#include <vector>

namespace kovalt {

class AssetsStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "assets-store".
    struct Snapshot {
        std::vector<AssetItem> items; //!< "items", required

        static auto jsonFields() { return json::fields(json::field("items", &Snapshot::items)); }
    };

    explicit AssetsStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! The pages of the last successful refresh, in the server's order.
    const std::vector<AssetItem>& items() const { return m_items; }
    const LoadState& state() const { return m_state; }

    //! Loads the list (three attempts) and saves the snapshot. Never fails: errors go to state().
    QCoro::Task<void> refresh();

private:
    void clearForUser() override;
    void restoreSnapshot();

    std::vector<AssetItem> m_items;
    LoadState m_state;
};

} // namespace kovalt
