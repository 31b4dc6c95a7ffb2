// SPDX-License-Identifier: MIT
// The finance ledger shared by the owner and a bound member: categories, transactions, pending
// imports and the account model of one month.
#pragma once

#include "core/client/CancelToken.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"
#include "core/finance/DraftQueueItem.h"
#include "core/state/StoreBase.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class FinanceStore final : public StoreBase {
    Q_OBJECT
public:
    explicit FinanceStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::vector<FinanceCategory>& categories() const { return m_categories; }
    //! Larger ids first.
    const std::vector<Transaction>& transactions() const { return m_transactions; }
    const std::vector<PendingImport>& pendingImports() const { return m_pendingImports; }
    const LoadState& state() const { return m_state; }
    const std::map<QString, AnyCodableValue>& summary() const { return m_summary; }
    const std::map<QString, AnyCodableValue>& trend() const { return m_trend; }
    const std::vector<QString>& availableMonths() const { return m_availableMonths; }
    //! The month the finance screens show, "yyyy-MM"; at first the device's current month.
    const QString& currentMonth() const { return m_currentMonth; }
    const std::vector<Account>& accounts() const { return m_accounts; }
    const std::vector<PhysicalAsset>& physicalAssets() const { return m_physicalAssets; }
    const std::optional<FinancialAssets>& financialAssets() const { return m_financialAssets; }
    const std::optional<NetWorth>& netWorth() const { return m_netWorth; }
    const std::optional<CashFlow>& cashFlow() const { return m_cashFlow; }
    //! The load state of the account model.
    const LoadState& accountState() const { return m_accountState; }
    const std::vector<DraftQueueItem>& drafts() const { return m_drafts; }
    const std::optional<bool>& relayHealthy() const { return m_relayHealthy; }
    const std::optional<QDateTime>& relayLastChecked() const { return m_relayLastChecked; }

    //! Reloads categories, all transactions, pending imports and accounts together (three
    //! attempts each), calling off the previous full refresh. Returns when this one has ended.
    QCoro::Task<void> refreshAll();
    //! Reloads the accounts, physical assets, financial assets, net worth and the cash flow of
    //! `month` together; all or nothing. `quiet` changes nothing.
    QCoro::Task<void> refreshAccountModel(QString month, bool quiet);

private:
    void clearForUser() override;
    QCoro::Task<void> performRefreshAll(CancelToken cancel);

    std::vector<FinanceCategory> m_categories;
    std::vector<Transaction> m_transactions;
    std::vector<PendingImport> m_pendingImports;
    LoadState m_state;
    std::map<QString, AnyCodableValue> m_summary;
    std::map<QString, AnyCodableValue> m_trend;
    std::vector<QString> m_availableMonths;
    QString m_currentMonth;
    std::vector<Account> m_accounts;
    std::vector<PhysicalAsset> m_physicalAssets;
    std::optional<FinancialAssets> m_financialAssets;
    std::optional<NetWorth> m_netWorth;
    std::optional<CashFlow> m_cashFlow;
    LoadState m_accountState;
    std::vector<DraftQueueItem> m_drafts;
    std::optional<bool> m_relayHealthy;
    std::optional<QDateTime> m_relayLastChecked;
    //! Calls off the latest full refresh.
    std::optional<CancelSource> m_refreshTask;
    //! Only the newest account-model refresh is applied.
    std::uint64_t m_accountModelRequest = 0;
};

} // namespace kovalt
