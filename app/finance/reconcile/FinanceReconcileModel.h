// SPDX-License-Identifier: MIT
// The bank reconcile screen's state and logic: the tab and spender, reading a statement off the
// GUI thread and matching it, the rules tab's loads, the sheets' store actions; and the pure rules
// of the screen and its sheets: which unmatched rows are shown, the texts of matched rows, what a
// row's footer shows for its action state, the fix-amount and create-from-bank inputs, and the
// add-rule sheet's texts. QtCore only.
#pragma once

#include "core/finance/RowActionState.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"
#include "core/store/StoreReply.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

class FinanceStore;
class ReconcileStore;

class FinanceReconcileModel final : public QObject {
    Q_OBJECT
public:
    enum class Tab { reconcile, rules };

    FinanceReconcileModel(ReconcileStore& store, FinanceStore& finance, QObject* parent = nullptr);

    //! The store the screen shows; its changes reach changed().
    ReconcileStore& store() const;
    //! The ledger's categories, for the create-from-bank sheet.
    std::vector<FinanceCategory> categories() const;

    Tab tab() const { return m_tab; }
    //! Showing the rules tab loads the rules when there are none yet.
    void setTab(Tab tab);
    const QString& spender() const { return m_spender; }
    void setSpender(const QString& spender);
    //! The screen is shown: on the rules tab, the rules load when there are none yet.
    void appear();

    //! A statement read from disk: its bytes and file name.
    struct Statement {
        QByteArray data;
        QString fileName;
    };
    //! Reads the statement at `path` when it is a regular file no larger than the store takes; the
    //! message to show instead when it cannot be read. Runs on a worker thread.
    static std::variant<Statement, QString> readStatement(const QString& path);
    //! Reads the statement off the GUI thread, then matches it with the spender chosen now.
    QCoro::Task<void> pickFile(QString path);
    //! The file dialog failed.
    void filePickFailed(const QString& description);
    //! The banner's button: the rules load again, or the reconcile tab's message goes.
    void retry();
    //! The sheets' actions: the store's answer, the state the row was left in or its message.
    QCoro::Task<StoreReply<RowActionState>> fixAmount(FuzzySuggestion suggestion, double amount);
    QCoro::Task<StoreReply<RowActionState>> createFromBank(ReconcileCreateFromBankRequest request);
    void addRule(const QString& pattern, const QString& matchType, const QString& reason);
    void deleteRule(std::int64_t id);
    //! "重新上传": the result goes, the next statement can be picked.
    void clearResult();

signals:
    void changed();

public:
    static QString tabLabel(Tab tab);
    //! The banner's button: "知道了" on the reconcile tab, "重试" on the rules tab.
    static QString retryLabel(Tab tab);

    //! `unmatched` without the rows whose bank_ref also has a near match, in order.
    static std::vector<UnmatchedRow> unmatchedExcludingFuzzy(const ReconcileMatchResponse& result);
    //! "对账结果 · 共 12 行".
    static QString summaryTitle(const ReconcileMatchResponse& result);
    //! "（本次调用了 2 次 LLM 辅助匹配）", or none below one call.
    static std::optional<QString> llmLine(const ReconcileMatchResponse& result);
    //! The spender picker's label of a value ("split" reads "拆分").
    static QString spenderLabel(const QString& value);

    //! "金额唯一匹配", "金额配对匹配", "LLM 辅助匹配", else `via` itself.
    static QString viaLabel(const QString& via);
    //! "↔ 语音：" and the description, or "#" and the id without one.
    static QString matchedVoiceLine(const MatchedRow& row);
    //! "语音：" and the description, or "#" and the id without one.
    static QString fuzzyVoiceLine(const FuzzySuggestion& suggestion);
    //! The date and "· reason" of an unmatched row, blank parts left out.
    static QString unmatchedDetail(const UnmatchedRow& row);
    //! The date and "· 命中规则「pattern」" of an auto-ignored row.
    static QString ignoredDetail(const AutoIgnoredRow& row);
    static ReconcileIgnoreItem ignoreItem(const UnmatchedRow& row);

    //! What a row's footer shows.
    struct Footer {
        enum class Kind { buttons, working, done, failed };
        Kind kind = Kind::buttons;
        QString text;   //!< "处理中…", the outcome or the failure message
        QString symbol; //!< the outcome's or failure's symbol
        bool muted = false; //!< grey information look ("已对账过") instead of success
        bool operator==(const Footer&) const = default;
    };
    static Footer footer(const RowActionState& state);

    // ---- fix-amount sheet --------------------------------------------------------------------
    //! A decimal number typed with blanks around it, above 0 and at most 1,000,000.
    static std::optional<double> parseFixAmount(const QString& text);
    //! The amount field's first text: the bank amount with two decimals.
    static QString fixAmountPrefill(double bankAmount);
    //! The hint shows for a non-empty text that is no amount.
    static bool fixAmountHint(const QString& text);

    // ---- create-from-bank sheet --------------------------------------------------------------
    //! "CNY" stays; every other code is booked as "AUD".
    static QString rowCurrency(const UnmatchedRow& row);
    static bool rowAmountValid(const UnmatchedRow& row);
    //! The category names in order, or "其他" alone without categories.
    static std::vector<QString> categoryNames(const std::vector<FinanceCategory>& categories);
    //! "其他" when offered, else the first name.
    static QString initialCategory(const std::vector<QString>& names);
    //! "这笔流水金额为 -23.50，不是有效消费金额，无法补录。"
    static QString invalidAmountText(const UnmatchedRow& row);
    static ReconcileCreateFromBankRequest createRequest(const UnmatchedRow& row, const QString& category,
                                                        const QString& spender, const QString& descriptionCN,
                                                        const QString& note);

    // ---- rules --------------------------------------------------------------------------------
    //! "前缀", "包含", else the value itself.
    static QString matchTypeBadge(const QString& matchType);
    static QString addRuleHint(const QString& matchType);

private:
    void loadRulesIfNeeded();

    QPointer<ReconcileStore> m_store;
    QPointer<FinanceStore> m_finance;
    Tab m_tab = Tab::reconcile;
    QString m_spender = QStringLiteral("Arvel");
};

} // namespace kovalt
