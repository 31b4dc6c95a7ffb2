// SPDX-License-Identifier: MIT
// Daily, weekly and monthly reports: the history list and the reports opened so far. Its screens
// load it; the application state creates and resets it.
#pragma once

#include "core/client/ReportModels.h"
#include "core/state/StoreBase.h"

#include <QString>

#include <map>
#include <vector>

namespace kovalt {

class ReportsStore final : public StoreBase {
    Q_OBJECT
public:
    explicit ReportsStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Report HTML by "<period>/<key>".
    const std::map<QString, QString>& memCache() const { return m_memCache; }
    const std::vector<ReportListItem>& historyItems() const { return m_historyItems; }
    const LoadState& state() const { return m_state; }

private:
    void clearForUser() override;

    std::map<QString, QString> m_memCache;
    std::vector<ReportListItem> m_historyItems;
    LoadState m_state;
};

} // namespace kovalt
