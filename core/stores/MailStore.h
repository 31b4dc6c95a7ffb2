// SPDX-License-Identifier: MIT
// Mail digests: the list, the advertising list and the details opened so far. Its screen loads
// it; the application state creates and resets it.
#pragma once

#include "core/records/MailDomainModels.h"
#include "core/state/StoreBase.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kovalt {

class MailStore final : public StoreBase {
    Q_OBJECT
public:
    explicit MailStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::vector<MailItem>& items() const { return m_items; }
    const std::vector<MailItem>& adItems() const { return m_adItems; }
    const std::map<std::int64_t, MailDetail>& detailCache() const { return m_detailCache; }
    const std::set<std::int64_t>& loadingDetailIds() const { return m_loadingDetailIds; }
    const std::map<std::int64_t, QString>& detailErrorById() const { return m_detailErrorById; }
    const LoadState& state() const { return m_state; }

private:
    void clearForUser() override;

    std::vector<MailItem> m_items;
    std::vector<MailItem> m_adItems;
    std::map<std::int64_t, MailDetail> m_detailCache;
    std::set<std::int64_t> m_loadingDetailIds;
    std::map<std::int64_t, QString> m_detailErrorById;
    LoadState m_state;
};

} // namespace kovalt
