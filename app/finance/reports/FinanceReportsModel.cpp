// SPDX-License-Identifier: MIT
#include "app/finance/reports/FinanceReportsModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/FixedDecimals.h"
#include "app/kit/text/ViewModifiers.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace kovalt {
namespace report {
namespace {

// Turns the store's transactions into the figures of a spending report for a chosen range.
// recompute runs at construction and whenever the store or the range changes: filteredTx cuts the
// rows down first, and the tiles, categories, daily sums and top rows are then all taken from that
// one list, so they agree with each other. changed is emitted only after all of them are set. The
// helpers keep no state between calls, and sums use audEquiv with its sign, so negative rows lower
// them.
bool reportIsBookkeeping(const std::optional<QString>& category)
{
    return category == QStringLiteral("余额调整") || category == QStringLiteral("转账");
}

//! The first day whose start (in `cutoff`'s zone) is not before `cutoff`: the cutoff's own day
//! only when the cutoff is that day's very start.
QDate reportFirstDayFrom(const QDateTime& cutoff)
{
    const QDate day = cutoff.date();
    // A cutoff of 8 March 14:30 lies after that day's start and gives 9 March; a cutoff at the
    // very start of 8 March gives 8 March. startOfDay also copes with zones where a clock change
    // skips midnight.
    return day.startOfDay(cutoff.timeZone()) >= cutoff ? day : day.addDays(1);
}

QString audWhole(double value)
{
    return QStringLiteral("A$") + fixedDecimals(value, 0);
}

} // namespace

QString rawValue(ReportRange range)
{
    switch (range) {
    case ReportRange::thisMonth:
        return QStringLiteral("本月");
    case ReportRange::lastMonth:
        return QStringLiteral("上月");
    case ReportRange::last7d:
        return QStringLiteral("近 7 天");
    case ReportRange::last30d:
        return QStringLiteral("近 30 天");
    case ReportRange::ytd:
        return QStringLiteral("今年");
    }
    return {};
}

std::vector<Transaction> filteredTx(const std::vector<Transaction>& all, ReportRange range, const QDateTime& now)
{
    if (!now.isValid())
        return {};
    // The day is read in the zone that now carries, so the caller chooses the zone by converting
    // the time beforehand.
    const QDate today = now.date();
    // Each range comes down to a test on the row's day, worked out once per call.
    QDate month;    // thisMonth, lastMonth: any day of the month admitted
    QDate firstDay; // last7d, last30d: the earliest day admitted
    switch (range) {
    case ReportRange::thisMonth:
        month = today;
        break;
    case ReportRange::lastMonth:
        month = today.addMonths(-1); // 31 March gives the last day of February
        if (!month.isValid())
            return {};
        break;
    case ReportRange::last7d:
        // At 14:30 on 15 March the cutoff is 14:30 on 8 March, so the first day is 9 March and
        // today is the seventh.
        firstDay = reportFirstDayFrom(now.addDays(-7));
        break;
    case ReportRange::last30d:
        firstDay = reportFirstDayFrom(now.addDays(-30));
        break;
    case ReportRange::ytd:
        break;
    }
    std::vector<Transaction> out;
    for (const Transaction& tx : all) {
        if (reportIsBookkeeping(tx.category))
            continue;
        const std::optional<QDate> day = readFinanceDay(tx.date);
        if (!day)
            continue;
        bool inRange = false;
        switch (range) {
        case ReportRange::thisMonth:
        case ReportRange::lastMonth:
            // The year has to match too: in January 2025 lastMonth stands for December 2024, not
            // December of any year.
            inRange = day->year() == month.year() && day->month() == month.month();
            break;
        case ReportRange::last7d:
        case ReportRange::last30d:
            // Only the lower end is tested, so a row dated after today is also in range.
            inRange = *day >= firstDay;
            break;
        case ReportRange::ytd:
            inRange = day->year() == today.year();
            break;
        }
        if (inRange)
            out.push_back(tx);
    }
    return out;
}

std::vector<CatAgg> aggregateByCategory(const std::vector<Transaction>& txs)
{
    std::vector<CatAgg> sums;
    // Maps a category to its index in sums. An index stays valid when push_back moves the
    // elements, which a pointer would not.
    QHash<QString, std::size_t> slot;
    for (const Transaction& tx : txs) {
        // Rows without a category are summed under one shared label; an empty category text
        // remains a group of its own.
        const QString key = tx.category.value_or(QStringLiteral("未分类"));
        const auto found = slot.constFind(key);
        if (found == slot.cend()) {
            // The index is stored before the push, while size() is still the position the new
            // element will take.
            slot.insert(key, sums.size());
            sums.push_back({key, tx.audEquiv()});
        } else {
            sums[*found].total += tx.audEquiv();
        }
    }
    // The negated test drops zero and negative totals and also NaN, which would break the ordering
    // the sort below relies on.
    std::erase_if(sums, [](const CatAgg& c) { return !(c.total > 0); });
    // Categories with equal totals stay in the order in which they first appeared.
    std::stable_sort(sums.begin(), sums.end(), [](const CatAgg& a, const CatAgg& b) { return a.total > b.total; });
    return sums;
}

std::vector<DailyAgg> aggregateDaily(const std::vector<Transaction>& txs)
{
    // The map keeps the days in ascending order. A day without readable rows has no entry, not a
    // zero.
    std::map<QDate, double> sums;
    for (const Transaction& tx : txs)
        if (const std::optional<QDate> day = readFinanceDay(tx.date))
            sums[*day] += tx.audEquiv();
    std::vector<DailyAgg> out;
    out.reserve(sums.size());
    // The floor applies to the day's sum, not to single rows: 30 and -20 give 10, while 5 and -20
    // give 0.
    for (const auto& [day, sum] : sums)
        out.push_back({day, sum < 0 ? 0.0 : sum});
    return out;
}

std::vector<Transaction> topFive(const std::vector<Transaction>& txs)
{
    // Pairs of amount and row index are sorted instead of whole transactions, so at most five rows
    // are copied.
    std::vector<std::pair<double, std::size_t>> keys;
    keys.reserve(txs.size());
    for (std::size_t i = 0; i < txs.size(); ++i)
        keys.emplace_back(txs[i].audEquiv(), i);
    const std::size_t count = std::min<std::size_t>(5, keys.size());
    // Highest first, with ties in their given order: amounts 5, 9, 9 give rows 1, 2, 0.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Transaction> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(txs[keys[i].second]);
    return out;
}

QString formatAmount(const Transaction& tx)
{
    // The sign follows the symbol ("A$-5.00"), unlike the ledger's amounts.
    return DSFormat::symbol(tx.currency) + fixedDecimals(tx.amount, 2);
}

std::vector<KpiTile> keyFigures(const std::vector<Transaction>& txs)
{
    double total = 0;
    std::size_t cny = 0;
    for (const Transaction& tx : txs) {
        total += tx.audEquiv();
        if (tx.currency == QStringLiteral("CNY"))
            ++cny;
    }
    // An empty list would divide by zero, so its average is 0. Three rows totalling 100 average
    // 33.33, shown as "A$33".
    const double average = txs.empty() ? 0.0 : total / double(txs.size());
    std::vector<KpiTile> tiles{{QStringLiteral("总支出 (A$)"), audWhole(total)},
                               {QStringLiteral("笔数"), QString::number(txs.size())},
                               {QStringLiteral("均价"), audWhole(average)}};
    // The fourth tile appears only when at least one row is in CNY, so the number of tiles varies.
    if (cny > 0)
        tiles.push_back({QStringLiteral("含 CNY"), QString::number(cny) + QStringLiteral(" 笔")});
    return tiles;
}

QString titleOf(const Transaction& tx)
{
    // An empty desc_cn counts as missing and falls through to desc. The dash stands in only when
    // desc is absent, not when it is empty.
    if (tx.desc_cn && !tx.desc_cn->isEmpty())
        return *tx.desc_cn;
    return tx.desc.value_or(QStringLiteral("—"));
}

std::optional<QString> categoryTag(const Transaction& tx)
{
    if (!tx.category)
        return std::nullopt;
    return QStringLiteral("· ") + *tx.category;
}

QString dayLabel(const QDate& day)
{
    // Without leading zeros: 5 March becomes "3/5".
    return day.toString(u"M/d");
}

} // namespace report

FinanceReportsModel::FinanceReportsModel(FinanceStore& store, const Clock& clock, const QTimeZone& zone, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_zone(zone)
{
    connect(&m_store, &FinanceStore::changed, this, &FinanceReportsModel::recompute);
    // Fills the results before anyone can read them. The signal it emits comes too early for
    // outside listeners, so an owner has to read the first state itself.
    recompute();
}

void FinanceReportsModel::setRange(ReportRange range)
{
    // Choosing the same range again neither recomputes nor signals.
    if (range == m_range)
        return;
    m_range = range;
    recompute();
}

void FinanceReportsModel::recompute()
{
    // The time is read afresh on each run, so a new day moves the ranges only at the next
    // recompute.
    m_filtered = report::filteredTx(m_store.transactions(), m_range, m_clock.now().toTimeZone(m_zone));
    m_tiles = report::keyFigures(m_filtered);
    m_categories = report::aggregateByCategory(m_filtered);
    m_days = report::aggregateDaily(m_filtered);
    m_top = report::topFive(m_filtered);
    emit changed();
}

} // namespace kovalt
