// SPDX-License-Identifier: MIT
// Bank statement reconciliation: the last match run, the action on each bank row and the
// auto-ignore rules. Its screens load it; the application state creates and resets it.
#pragma once

#include "core/records/ReconcileModels.h"
#include "core/finance/RowActionState.h"
#include "core/state/StoreBase.h"

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class ReconcileStore final : public StoreBase {
    Q_OBJECT
public:
    explicit ReconcileStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::optional<ReconcileMatchResponse>& matchResult() const { return m_matchResult; }
    const std::optional<QString>& lastUploadedFileName() const { return m_lastUploadedFileName; }
    bool isMatching() const { return m_isMatching; }
    //! Keyed by the bank row's `bank_ref`.
    const std::map<QString, RowActionState>& rowActions() const { return m_rowActions; }
    const std::vector<ReconcileRule>& rules() const { return m_rules; }
    bool isLoadingRules() const { return m_isLoadingRules; }
    bool isMutatingRule() const { return m_isMutatingRule; }
    const LoadState& state() const { return m_state; }

private:
    void clearForUser() override;

    std::optional<ReconcileMatchResponse> m_matchResult;
    std::optional<QString> m_lastUploadedFileName;
    bool m_isMatching = false;
    std::map<QString, RowActionState> m_rowActions;
    std::vector<ReconcileRule> m_rules;
    bool m_isLoadingRules = false;
    bool m_isMutatingRule = false;
    LoadState m_state;
};

} // namespace kovalt
