// SPDX-License-Identifier: MIT
// Bank statement reconciliation: the last match run, the action on each bank row and the
// auto-ignore rules. Its screens drive it; the application state creates it and empties it when
// the user changes.
#pragma once

#include "core/records/ReconcileModels.h"
#include "core/finance/RowActionState.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class ReconcileStore final : public StoreBase {
    Q_OBJECT
public:
    //! The largest statement accepted; a bigger one is refused before it is sent.
    static constexpr qsizetype kMaxStatementBytes = 20 * 1024 * 1024;

    //! The server's own counts of the last run; all zero without one.
    struct Counts {
        std::int64_t matched = 0;
        std::int64_t unmatched = 0;
        std::int64_t autoIgnored = 0;
        std::int64_t fuzzy = 0;
        bool operator==(const Counts&) const = default;
    };

    explicit ReconcileStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::optional<ReconcileMatchResponse>& matchResult() const { return m_matchResult; }
    const std::optional<QString>& lastUploadedFileName() const { return m_lastUploadedFileName; }
    bool isMatching() const { return m_matchingCount > 0; }
    //! Keyed by the bank row's `bank_ref`.
    const std::map<QString, RowActionState>& rowActions() const { return m_rowActions; }
    const std::vector<ReconcileRule>& rules() const { return m_rules; }
    bool isLoadingRules() const { return m_loadingRulesCount > 0; }
    //! True while any rule is being added (with its reload) or deleted.
    bool isMutatingRule() const { return m_mutatingRuleCount > 0; }
    const LoadState& state() const { return m_state; }
    //! The screen sets its own file-picking messages and clears the message on retry.
    void setErrorMessage(std::optional<QString> message);

    Counts counts() const;
    //! Idle for a row without an entry.
    RowActionState actionState(const QString& bankRef) const;
    //! Resolved in any way, or taken out of the ignore list.
    bool isRowResolved(const QString& bankRef) const;

    //! Sends the statement once; on success the answer replaces the result and every row state.
    QCoro::Task<void> uploadAndMatch(QByteArray fileData, QString fileName, QString spender);
    //! Forgets the result and the row states; the rules stay.
    void clearResult();

    // Row actions: a row that is working, resolved or unignored is left alone. Each answers with
    // the state it left the row in, or the message it shows under the row (a rejected token also
    // signs out). A row already settled answers with its state; none for a row whose action is
    // still under way, or when a new run or another user replaced the row meanwhile.
    QCoro::Task<StoreReply<RowActionState>> createFromBank(ReconcileCreateFromBankRequest request);
    QCoro::Task<StoreReply<RowActionState>> fixAmount(std::int64_t txId, QString bankRef, double newAmount);
    QCoro::Task<StoreReply<RowActionState>> ignore(ReconcileIgnoreItem item, QString reason);
    QCoro::Task<StoreReply<RowActionState>> unignore(QString bankRef);
    //! Back to idle, except while the row's action is still under way.
    void resetRow(const QString& bankRef);

    //! Loads the rules (three attempts).
    QCoro::Task<void> refreshRules();
    //! Adds a rule for the trimmed pattern, then reloads the list once (a failed reload shows only
    //! in state()). A failure's message is in state() as well.
    QCoro::Task<StoreReply<GenericOK>> addRule(QString pattern, QString matchType, QString reason);
    //! Removes the rule at once; a failure puts back only that rule, its message also in state().
    QCoro::Task<StoreReply<GenericOK>> deleteRule(std::int64_t id);

private:
    void clearForUser() override;
    //! Marks the row working, unless an action on it is under way or done; false then.
    bool beginRow(const QString& bankRef);
    //! The answer of an action on a row beginRow() refused.
    StoreReply<RowActionState> refusedRow(const QString& bankRef) const;
    void setRow(const QString& bankRef, RowActionState state);
    //! Runs one row action and settles the row with the state `request` gives, or its failure.
    QCoro::Task<StoreReply<RowActionState>> runRow(QString bankRef, QCoro::Task<RowActionState> request);

    std::optional<ReconcileMatchResponse> m_matchResult;
    std::optional<QString> m_lastUploadedFileName;
    int m_matchingCount = 0;
    std::map<QString, RowActionState> m_rowActions;
    std::vector<ReconcileRule> m_rules;
    int m_loadingRulesCount = 0;
    int m_mutatingRuleCount = 0;
    LoadState m_state;
    //! Changes with every new result, so row answers of an earlier run are dropped.
    std::uint64_t m_resultGeneration = 0;
};

} // namespace kovalt
