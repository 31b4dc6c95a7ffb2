// SPDX-License-Identifier: MIT
// The spending report sheet: its five ranges, the period filter over the ledger the finance
// store holds, the key figures, the split by category, the daily totals and the five largest
// rows. QtCore only. Sums are in AUD (`Transaction::audEquiv`); only a top row shows its own
// amount. The filtered list and everything drawn from it are worked out once per change of the
// range or of the store.
#pragma once

#include "core/Clock.h"
#include "core/finance/FinanceStore.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

enum class ReportRange { thisMonth, lastMonth, last7d, last30d, ytd };
//! The ranges in the order of the picker's segments.
inline constexpr std::array kReportRanges{ReportRange::thisMonth, ReportRange::lastMonth, ReportRange::last7d,
                                          ReportRange::last30d, ReportRange::ytd};

namespace report {

//! "本月", "上月", "近 7 天", "近 30 天", "今年": the segment's label.
QString rawValue(ReportRange range);

//! One category's AUD total (always above 0).
struct CatAgg {
    QString category;
    double total = 0;
    bool operator==(const CatAgg&) const = default;
};

//! One day's AUD total; a negative net sum is drawn as 0.
struct DailyAgg {
    QDate day;
    double total = 0;
    bool operator==(const DailyAgg&) const = default;
};

//! One key-figure tile.
struct KpiTile {
    QString label;
    QString value;
    bool operator==(const KpiTile&) const = default;
};

//! The rows of `all` in the range, in input order: bookkeeping ("余额调整", "转账") and days the
//! ledger's reader cannot read are left out; no range has an upper bound. `now` carries the
//! device's zone, in which each day starts.
std::vector<Transaction> filteredTx(const std::vector<Transaction>& all, ReportRange range, const QDateTime& now);
//! Totals per category ("未分类" for none; the empty text is a key of its own), sums not above 0
//! dropped, largest first (equal totals in order of first appearance).
std::vector<CatAgg> aggregateByCategory(const std::vector<Transaction>& txs);
//! Totals per day, earliest first; only days with rows.
std::vector<DailyAgg> aggregateDaily(const std::vector<Transaction>& txs);
//! The five largest by AUD value; equal values keep the store's order.
std::vector<Transaction> topFive(const std::vector<Transaction>& txs);
//! The row's own amount with its currency's prefix: "¥128.00", "EUR 12.30", "A$-5.00".
QString formatAmount(const Transaction& tx);
//! "总支出 (A$)", "笔数", "均价", and "含 CNY" only when a row's currency is exactly "CNY".
std::vector<KpiTile> keyFigures(const std::vector<Transaction>& txs);
//! A top row's title: a non-empty `desc_cn`, else `desc` (even empty), else "—".
QString titleOf(const Transaction& tx);
//! "· <category>" after the date of a top row, when the row has a category.
std::optional<QString> categoryTag(const Transaction& tx);
//! A bar's label: "M/d".
QString dayLabel(const QDate& day);

} // namespace report

class FinanceReportsModel final : public QObject {
    Q_OBJECT
public:
    //! Starts at "本月". `zone` is the device's: days start and months turn in it.
    FinanceReportsModel(FinanceStore& store, const Clock& clock, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                        QObject* parent = nullptr);

    ReportRange range() const { return m_range; }
    void setRange(ReportRange range);

    const std::vector<Transaction>& filtered() const { return m_filtered; }
    const std::vector<report::KpiTile>& keyFigures() const { return m_tiles; }
    const std::vector<report::CatAgg>& categories() const { return m_categories; }
    const std::vector<report::DailyAgg>& days() const { return m_days; }
    const std::vector<Transaction>& top() const { return m_top; }

signals:
    //! The range or the store's rows changed; every list above is new.
    void changed();

private:
    void recompute();

    FinanceStore& m_store;
    const Clock& m_clock;
    QTimeZone m_zone;
    ReportRange m_range = ReportRange::thisMonth;
    std::vector<Transaction> m_filtered;
    std::vector<report::KpiTile> m_tiles;
    std::vector<report::CatAgg> m_categories;
    std::vector<report::DailyAgg> m_days;
    std::vector<Transaction> m_top;
};

} // namespace kovalt
