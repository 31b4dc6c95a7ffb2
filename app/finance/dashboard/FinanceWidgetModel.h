// SPDX-License-Identifier: MIT
// The dashboard's finance card: today's spending of the signed-in member, refreshed from the
// ledger every 30 s while shown, with its last figures kept per account. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/Clock.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;

class FinanceWidgetModel final : public QObject {
    Q_OBJECT
public:
    struct CategoryRow {
        QString name;
        double amount = 0;
        static auto jsonFields()
        {
            return json::fields(json::field("name", &CategoryRow::name), json::field("amount", &CategoryRow::amount));
        }
        bool operator==(const CategoryRow&) const = default;
    };
    struct TrendPoint {
        QString label;
        double value = 0;
        static auto jsonFields()
        {
            return json::fields(json::field("label", &TrendPoint::label), json::field("value", &TrendPoint::value));
        }
        bool operator==(const TrendPoint&) const = default;
    };
    //! The figures, and the snapshot under "finance-daily-brief".
    struct Cache {
        double todayExpense = 0;
        double todayIncome = 0;
        std::int64_t txCount = 0;
        std::vector<CategoryRow> topCategories;
        std::vector<TrendPoint> weekBars;
        static auto jsonFields()
        {
            using T = Cache;
            return json::fields(json::field("todayExpense", &T::todayExpense), json::field("todayIncome", &T::todayIncome),
                              json::field("txCount", &T::txCount), json::field("topCategories", &T::topCategories),
                              json::field("weekBars", &T::weekBars));
        }
        bool operator==(const Cache&) const = default;
    };
    static constexpr int kIntervalMs = 30'000;
    static inline const QString kCacheKey = QStringLiteral("finance-daily-brief");

    //! Shows the signed-in account's snapshot at once; sends nothing.
    explicit FinanceWidgetModel(AppState& app, const Clock* clock = nullptr, QObject* parent = nullptr);

    const Cache& figures() const { return m_figures; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    //! Nothing spent, counted or categorised today.
    bool isEmpty() const;

    //! The loop runs only while the card is shown: a refresh now, then 30 s after each one ends.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    //! The dashboard's refresh signal; a change refreshes once.
    void setRefreshTrigger(int trigger);
    //! One refresh; only the newest one still running is applied.
    void refresh();

    //! The member the card counts for: the user name (or "arvel") as "Arvel".
    QString myOwner() const;
    //! Today as "yyyy-MM-dd" in Sydney.
    QString todayDateISO() const;
    //! Today as "M月d日" on the device.
    QString todayDateString() const;

    //! The figures of `transactions` for `owner`, today being `todayKey` (the Sydney day) and the
    //! bars ending on `deviceToday`.
    static Cache compute(const std::vector<Transaction>& transactions, const QString& owner, const QString& todayKey,
                         const QDate& deviceToday);
    //! The member's share of a transaction; none when it is someone else's or 0.001 AUD or less.
    static std::optional<double> share(const Transaction& tx, const QString& owner);
    //! "A$" and the amount with two decimals, grouped by the device's locale.
    static QString formattedAUD(double amount);

signals:
    void changed();

private:
    QCoro::Task<void> runRefresh();
    void loadSnapshot();
    void scheduleNext();

    AppState& m_app;
    const Clock* m_clock;
    Cache m_figures;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_active = false;
    int m_trigger = 0;
    //! Tags every refresh; an answer is applied only while its tag is the newest.
    LatestLoad m_refreshes;
    QTimer m_next;
    std::optional<QString> m_account;
};

} // namespace kovalt
