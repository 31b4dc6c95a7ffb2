// SPDX-License-Identifier: MIT
// The review inbox's state and logic: the chat store's finance proposals and the finance store's
// review rows, the heading texts, the old values of an update proposal, the row actions (the edit
// sheet's among them, in PendingRowActions) and the settlement of reconciliation gaps.
#pragma once

#include "app/finance/inbox/PendingRowActions.h"
#include "core/client/PendingItem.h"
#include "core/finance/FinanceStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class KovaltChatStore;

class FinancePendingModel final : public QObject {
    Q_OBJECT
public:
    //! Where the card of one gap row stands.
    struct GapState {
        bool working = false;
        std::optional<std::int64_t> importCsvRedirect;
        std::optional<QString> errorMessage;
    };

    FinancePendingModel(FinanceStore& finance, KovaltChatStore& chat, QObject* parent = nullptr);

    // ---- pure rules --------------------------------------------------------------------------
    //! The items of the domain "finance" exactly, in their order.
    static std::vector<PendingItem> financeOnly(const std::vector<PendingItem>& items);
    //! "逐条核对自动入账的账" below one, else "5 笔待你确认".
    static QString subtitle(std::size_t total);
    //! "去左侧「账户」子屏 → 点账户 #12 → CSV 对账 tab，上传账单 CSV 查明细。"
    static QString redirectMessage(std::int64_t accountId);
    //! The description of a gap card: description_cn when present (also empty), else description.
    static std::optional<QString> gapDescription(const PendingImport& row);

    // ---- state -------------------------------------------------------------------------------
    FinanceStore& finance() const { return m_finance; }
    PendingRowActions& rows() const { return *m_rows; }
    std::vector<PendingItem> financePending() const;
    std::size_t total() const;
    //! Both lists empty, nothing loading and no error.
    bool showsEmptyState() const;
    GapState gapState(std::int64_t id) const;

    // ---- actions -----------------------------------------------------------------------------
    QCoro::Task<void> appear();
    QCoro::Task<void> refresh();
    QCoro::Task<void> retry();
    void confirmChat(const QString& id);
    void rejectChat(const QString& id);
    void applyEditedChat(const PendingItem& item);
    void confirmRow(const PendingImport& row);
    void skipRow(const PendingImport& row);
    //! One of "settle", "import_csv" or "ignore" on a gap row; ignored while one runs on it.
    QCoro::Task<void> act(PendingImport row, QString action);
    void dismissRedirect(std::int64_t id);
    //! The gap row whose redirect alert should show, and its account.
    std::optional<std::pair<std::int64_t, std::int64_t>> pendingRedirect() const;

signals:
    void changed();

private:
    FinanceStore& m_finance;
    // The page outlives its session's store when the account changes: it is deleted later.
    QPointer<KovaltChatStore> m_chat;
    PendingRowActions* m_rows;
    std::map<std::int64_t, GapState> m_gaps;
};

} // namespace kovalt
