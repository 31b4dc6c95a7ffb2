// SPDX-License-Identifier: MIT
// The finance overview's state and texts: the viewed month, the reloads of the account model,
// the owner tiles and the attention and account lines. QtCore only.
#pragma once

#include "app/finance/FinanceViewModel.h"
#include "core/records/FinanceAccountModels.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;
class KovaltChatStore;

enum class OwnerBucket { arvel, selka, shared };
inline constexpr std::array kOwnerBuckets{OwnerBucket::arvel, OwnerBucket::selka, OwnerBucket::shared};

//! One of the three balance tiles.
struct OwnerTile {
    OwnerBucket bucket = OwnerBucket::arvel;
    QString label;
    int memberCount = 0;
    QString amountText; //!< "—" without members or without a rate for a foreign currency
    bool hasMembers = false;

    //! The tile of `bucket` over `accounts`; `fx` is AUD per CNY (0 without a net worth).
    static OwnerTile make(OwnerBucket bucket, const std::vector<Account>& accounts, double fx);
    //! The owner texts each bucket takes, exactly.
    static bool belongs(OwnerBucket bucket, const QString& owner);
};

class FinanceOverviewModel final : public QObject {
    Q_OBJECT
public:
    FinanceOverviewModel(AppState& app, FinanceScreenContext context = {}, QObject* parent = nullptr);

    FinanceStore& store() const;
    const QString& viewedMonth() const { return m_viewedMonth; }
    QString monthLabel() const { return ledger::monthDisplayLabel(m_viewedMonth); }
    //! Steps the month and reloads the account model of the new one.
    void shiftMonth(int delta);

    QString subtitle() const;
    std::array<OwnerTile, 3> tiles() const;
    //! "N 笔待确认的账 …" while pending imports wait.
    std::optional<QString> attentionText() const;
    //! The empty-state card shows: no accounts, not loading, no error.
    bool showsNoAccounts() const;
    QString accountsFooter() const;

    //! On screen: reloads only when the store holds no net worth yet, or the account model's last
    //! load failed.
    void appear();
    //! The banner's retry.
    void retry();

signals:
    void changed();

private:
    void reload();
    void onChatChanged();

    AppState& m_app;
    const Clock* m_clock;
    QPointer<KovaltChatStore> m_chat;
    std::int64_t m_seenFinanceActivity = 0;
    QString m_viewedMonth;
};

} // namespace kovalt
