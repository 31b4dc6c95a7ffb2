// SPDX-License-Identifier: MIT
// The user's deadlines, open and done.
#pragma once

#include "core/client/CancelToken.h"
#include "core/records/DDLDomainModels.h"
#include "core/state/StoreBase.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class DDLStore final : public StoreBase {
    Q_OBJECT
public:
    //! The offer to undo marking an item done.
    struct DDLUndo {
        QString id;    //!< the item marked done
        QString title; //!< its title at that moment
        std::int64_t token = 0;
        bool operator==(const DDLUndo&) const = default;
    };

    explicit DDLStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::vector<DDLItem>& items() const { return m_items; }
    const LoadState& state() const { return m_state; }
    const std::optional<DDLUndo>& pendingUndo() const { return m_pendingUndo; }
    std::int64_t undoToken() const { return m_undoToken; }

    //! Loads the list (three attempts). Never fails: errors go to state().
    QCoro::Task<void> refresh();

private:
    void clearForUser() override;

    std::vector<DDLItem> m_items;
    LoadState m_state;
    std::optional<DDLUndo> m_pendingUndo;
    std::int64_t m_undoToken = 0;
    //! The latest status write of each item id, to be called off by a newer one.
    std::map<QString, CancelSource> m_statusWrites;
};

} // namespace kovalt
