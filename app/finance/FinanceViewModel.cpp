// SPDX-License-Identifier: MIT
#include "app/finance/FinanceViewModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/chat/KovaltChatStore.h"
#include "core/finance/CSVExport.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

#include <QLocale>

#include <algorithm>
#include <any>

namespace kovalt {

// Works out what the month ledger shows and carries out its edits. The ledger functions are plain
// calculations over transactions: they pick a month's rows, filter, sort and sum them, and word
// the texts. FinanceViewModel wraps them around the store, keeping the results for one month until
// the store's transaction revision, the month or another input changes. Store and chat signals
// lead to a changed signal, after which the view reads the getters again. Edits leave as sheet
// requests whose callbacks start coroutines, and these must cope with the view or the store
// disappearing while they wait.
QString label(TxSortMode mode)
{
    switch (mode) {
    case TxSortMode::dateDesc: return QStringLiteral("日期 ↓");
    case TxSortMode::dateAsc: return QStringLiteral("日期 ↑");
    case TxSortMode::amtDesc: return QStringLiteral("金额 ↓");
    case TxSortMode::amtAsc: return QStringLiteral("金额 ↑");
    }
    return {};
}

// The empty text at the end is reached only by a value outside the enum.
QString label(TxDateFilter filter)
{
    switch (filter) {
    case TxDateFilter::all: return QStringLiteral("全部时间");
    case TxDateFilter::today: return QStringLiteral("今天");
    case TxDateFilter::days3: return QStringLiteral("三天内");
    case TxDateFilter::week: return QStringLiteral("本周");
    case TxDateFilter::days14: return QStringLiteral("两周内");
    }
    return {};
}

// True as soon as something differs from the default of newest first with no restriction. A
// category or spender counts when it is set, even to an empty text.
bool TxFilters::hasAny() const
{
    return sort != TxSortMode::dateDesc || category || spender || date != TxDateFilter::all;
}

namespace ledger {
namespace {

// Treats a missing text and an empty one alike, so callers can fall back to the next description.
bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Balance adjustments and transfers stay out of the month's rows, and so out of its count,
// statistics and charts. A row without a category is kept.
bool leftOutOfMonth(const Transaction& tx)
{
    return tx.category == QStringLiteral("余额调整") || tx.category == QStringLiteral("转账");
}

} // namespace

// Returns places in the given list, in list order, not copies; they hold only while that list is
// unchanged. When asked for, days gets one date per returned place, so both can be walked with one
// index. It is cleared first and stays empty if the month cannot be read.
std::vector<std::size_t> monthRows(const std::vector<Transaction>& transactions, const QString& month,
                                   std::vector<QDate>* days)
{
    if (days)
        days->clear();
    std::vector<int> numbers;
    // Pieces that are not numbers are skipped, and exactly two numbers must remain: "2024-05"
    // gives 2024 and 5, while "2024" gives no rows.
    for (const QString& piece : month.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.toInt(&ok, 10);
        if (ok)
            numbers.push_back(n);
    }
    if (numbers.size() != 2)
        return {};
    // The month as a span of day numbers: a day's year and month cost more to work out.
    const QDate first(numbers[0], numbers[1], 1);
    if (!first.isValid())
        return {};
    // Both ends belong to the month. For February 2024 the length is 29, so the last day is the
    // first plus 28.
    const qint64 from = first.toJulianDay();
    const int length = first.daysInMonth();
    const qint64 to = from + length - 1;
    // A ledger of years holds mostly other months: a date in the ledger's own form whose "yyyy-MM-"
    // is not this month's lies outside it, which its first characters tell without reading it.
    const QString prefix = QStringLiteral("%1-%2-")
                               .arg(first.year(), 4, 10, QLatin1Char('0'))
                               .arg(first.month(), 2, 10, QLatin1Char('0'));
    // The length is checked before any character is read, which keeps the indexes in range. One
    // trailing newline is allowed, and since only the first ten characters are used later, it does
    // not change the day.
    const auto ledgerForm = [](QStringView date) {
        const auto digit = [&date](qsizetype i) { return date[i] >= u'0' && date[i] <= u'9'; };
        return (date.size() == 10 || (date.size() == 11 && date[10] == u'\n')) && date[4] == u'-' && date[7] == u'-' &&
               digit(0) && digit(1) && digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9);
    };
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        const Transaction& tx = transactions[i];
        const QStringView date = tx.date;
        const bool ownForm = ledgerForm(date);
        // The cheap prefix test comes first, so rows of other months are dropped without comparing
        // categories or reading dates. Dates in another form, such as "7/5/24", go on to the full
        // reader.
        if ((ownForm && !date.startsWith(prefix)) || leftOutOfMonth(tx))
            continue;
        std::optional<QDate> day;
        if (ownForm) {
            // This month's "yyyy-MM-" leaves only the day to read: its two digits, a day of the
            // month or none, as reading the whole date would find.
            const int d = (date[8].unicode() - u'0') * 10 + (date[9].unicode() - u'0');
            if (d >= 1 && d <= length)
                day = QDate::fromJulianDay(from + d - 1);
        } else {
            day = readFinanceDay(date);
        }
        // Needed for dates from the full reader, which may lie in any month. A day that does not
        // exist, such as "2024-02-30", has no value here and its row is left out.
        if (day && day->toJulianDay() >= from && day->toJulianDay() <= to) {
            out.push_back(i);
            if (days)
                days->push_back(*day);
        }
    }
    return out;
}

std::vector<Transaction> computeMonthTx(const std::vector<Transaction>& transactions, const QString& month)
{
    std::vector<Transaction> out;
    for (const std::size_t i : monthRows(transactions, month))
        out.push_back(transactions[i]);
    return out;
}

// Steps over year ends: one month back from January 2024 is December 2023. An unreadable month
// comes back unchanged, which the model takes as nothing to do.
QString shiftMonth(const QString& month, int delta)
{
    const std::optional<QDate> first = DSDate::parseYM(month);
    if (!first)
        return month;
    return DSDate::ym(first->addMonths(delta));
}

// The month is written without a leading zero, so "2024-05" becomes "2024 年 5 月". Text that cannot
// be read is shown as it is.
QString monthDisplayLabel(const QString& month)
{
    const std::optional<QDate> first = DSDate::parseYM(month);
    if (!first)
        return month;
    return QStringLiteral("%1 年 %2 月").arg(first->year()).arg(first->month());
}

QString currentMonth(const Clock& clock)
{
    return DSDate::ym(DSDate::localDay(clock.now()));
}

// Whole units only, rounded down: 3599 seconds read as 59 minutes and 100000 seconds as 1 day. A
// refresh time later than now gives a negative age and counts as just synced.
QString staleAgeText(const std::optional<QDateTime>& lastRefreshedAt, const QDateTime& now)
{
    if (!lastRefreshedAt)
        return QStringLiteral("未同步");
    const qint64 s = lastRefreshedAt->secsTo(now);
    if (s <= 59)
        return QStringLiteral("刚刚同步");
    if (s <= 3599)
        return QString::number(s / 60) + QStringLiteral(" 分钟前");
    if (s <= 86399)
        return QString::number(s / 3600) + QStringLiteral(" 小时前");
    return QString::number(s / 86400) + QStringLiteral(" 天前");
}

namespace {

// Both ends of the window count, and a day after today falls outside each window except the
// unlimited one. For the week, Monday is reached by going back dayOfWeek - 1 days: on a Wednesday
// that is two.
bool dayInRange(const std::optional<QDate>& day, TxDateFilter filter, const QDate& today)
{
    if (!day)
        return false;
    QDate from;
    switch (filter) {
    case TxDateFilter::all: return true;
    case TxDateFilter::today: from = today; break;
    // Today is one of the days counted, so three days go back two: on the 10th the window is the
    // 8th to the 10th. Fourteen days go back thirteen in the same way.
    case TxDateFilter::days3: from = today.addDays(-2); break;
    case TxDateFilter::days14: from = today.addDays(-13); break;
    // Monday-first whatever the locale says; the window ends today.
    case TxDateFilter::week: from = today.addDays(1 - today.dayOfWeek()); break;
    }
    // The start is invalid when today itself is; then no day matches.
    if (!from.isValid())
        return false;
    return from <= *day && *day <= today;
}

//! The places in `list` of applyTxFilterAndSort's rows, in its order; `dayOf(i)` gives the day
//! of `list[i]`. `Rows` is a vector of transactions or RowsAt.
template <class Rows, class DayOf>
std::vector<std::size_t> orderOf(const Rows& list, DayOf&& dayOf, const TxFilters& filters, const QDate& today)
{
    // The rows kept and their keys are found first, then ordered: a month can hold thousands, and
    // they are copied (when they are) once, in their places. Unreadable dates count as the distant past.
    const bool byDate = filters.sort == TxSortMode::dateDesc || filters.sort == TxSortMode::dateAsc;
    // Lies before any date a ledger would hold, so rows with unreadable dates come last when
    // newest is first, and first when oldest is first.
    const QDate distantPast(-4713, 1, 2);
    std::vector<std::pair<double, std::size_t>> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Transaction& tx = list[i];
        if (filters.category && tx.category != filters.category)
            continue;
        if (filters.spender) {
            const bool same = tx.spender == filters.spender;
            // Shared rows carry one of two tags. The filter "split" finds both, while a filter for
            // "公共" finds only rows with that very tag.
            const bool sharedAlias = *filters.spender == u"split" && tx.spender == QStringLiteral("公共");
            if (!same && !sharedAlias)
                continue;
        }
        if (filters.date != TxDateFilter::all && !dayInRange(dayOf(i), filters.date, today))
            continue;
        // One key type serves both orders, since a double holds a day number exactly. Amounts are
        // compared as entered, without converting currencies.
        keys.emplace_back(byDate ? double(dayOf(i).value_or(distantPast).toJulianDay()) : tx.amount, i);
    }
    const bool descending = filters.sort == TxSortMode::dateDesc || filters.sort == TxSortMode::amtDesc;
    std::vector<std::size_t> out;
    out.reserve(keys.size());
    // Days a month or so apart are counted into their places, in list order within a day, as the
    // stable sort would place them; amounts and wider spans are sorted.
    const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
    constexpr double kCountedSpan = 400;
    // The check for no rows must come before the two iterators are read, because they point at
    // nothing then. A single unreadable date widens the span far past the limit, and the rows go
    // to the ordinary sort instead.
    if (byDate && !keys.empty() && highest->first - lowest->first <= kCountedSpan) {
        const auto slot = [&, low = lowest->first, high = highest->first](double key) {
            return std::size_t(descending ? high - key : key - low);
        };
        // A counting sort: starts holds where each day's rows begin. Newest first with days 10,
        // 12, 10, the slots are 2, 0, 2 and the sums become 0, 1, 1, 3. The 12 goes to place 0,
        // and the two 10s to places 1 and 2 in their old order.
        std::vector<std::size_t> starts(std::size_t(highest->first - lowest->first) + 2, 0);
        for (const auto& [key, i] : keys)
            ++starts[slot(key) + 1];
        for (std::size_t k = 1; k < starts.size(); ++k)
            starts[k] += starts[k - 1];
        out.resize(keys.size());
        for (const auto& [key, i] : keys)
            out[starts[slot(key)]++] = i;
        return out;
    }
    // The comparison is strict in both directions, so rows with equal keys keep their list order
    // whichever way is chosen.
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    for (const auto& [key, i] : keys)
        out.push_back(i);
    return out;
}

// Sums the last days, today included, one bucket per day. Buckets are set up first with 0, so a
// day without transactions still gets its bar, and rows outside the window find no bucket and are
// ignored.
template <class Rows, class DayOf>
std::vector<DailyBucket> bucketsOf(const Rows& txs, DayOf&& dayOf, int days, const QDate& today)
{
    std::map<QDate, double> sums;
    for (int k = 0; k < days; ++k) {
        const QDate day = today.addDays(-k);
        // If today is invalid no bucket is made, and the result is empty.
        if (day.isValid())
            sums[day] = 0;
    }
    if (!sums.empty()) {
        for (std::size_t i = 0; i < txs.size(); ++i) {
            const std::optional<QDate> day = dayOf(i);
            if (!day)
                continue;
            if (auto it = sums.find(*day); it != sums.end())
                it->second += txs[i].audEquiv();
        }
    }
    std::vector<DailyBucket> out;
    // A bucket does not go below zero: a day that sums to -30 is reported as 0.
    for (const auto& [day, sum] : sums) // std::map: oldest first
        out.push_back({day, sum >= 0 ? sum : 0});
    return out;
}

// Both spellings of a shared row count as split, and each person gets half. A shared row of 40
// adds 40 to the total and to the shared sum, and 20 each to Arvel and Selka. A row with another
// spender, or none, counts only in the total and the number of rows.
template <class Rows>
StatRollup statsOf(const Rows& txs)
{
    // Counted apart and put in the map once: a month can hold thousands.
    const QString arvel = QStringLiteral("Arvel"), selka = QStringLiteral("Selka"), split = QStringLiteral("split");
    const QString shared = QStringLiteral("公共");
    int arvels = 0, selkas = 0, splits = 0;
    StatRollup r;
    for (std::size_t i = 0; i < txs.size(); ++i) {
        const Transaction& tx = txs[i];
        const double a = tx.audEquiv();
        r.total += a;
        if (tx.spender == arvel) {
            r.arvel += a;
            ++arvels;
        } else if (tx.spender == selka) {
            r.selka += a;
            ++selkas;
        } else if (tx.spender == split || tx.spender == shared) {
            r.shared += a;
            r.arvel += a * 0.5;
            r.selka += a * 0.5;
            ++splits;
        }
    }
    // A person with no rows gets no entry; StatRollup::detail reads a missing entry as 0.
    for (const auto& [person, count] : {std::pair{arvel, arvels}, std::pair{selka, selkas}, std::pair{split, splits}})
        if (count > 0)
            r.byPerson[person] = count;
    r.count = int(txs.size());
    return r;
}

// Sums by category name. The search through the names seen so far is linear, which is fine for the
// few categories of a month.
template <class Rows>
std::vector<CategorySlice> slicesOf(const Rows& txs, const std::vector<FinanceCategory>& categories)
{
    std::vector<std::pair<QString, double>> sums; // first-seen order, so ties stay put
    // Must live outside the loop, because the key below may refer to it instead of copying.
    const QString uncategorized = QStringLiteral("未分类");
    for (std::size_t i = 0; i < txs.size(); ++i) {
        const Transaction& tx = txs[i];
        // Not a copy: a month's thousands of rows would each touch their text's count.
        const QString& key = tx.category ? *tx.category : uncategorized;
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) { return p.first == key; });
        if (it == sums.end())
            sums.emplace_back(key, tx.audEquiv());
        else
            it->second += tx.audEquiv();
    }
    std::vector<CategorySlice> out;
    for (const auto& [name, sum] : sums) {
        // A category that sums to zero or less has no share to draw. With sums of 100 and -20 the
        // only slice is 100, although the month's total is 80.
        if (sum > 0)
            out.push_back({name, sum, categoryColorHex(categoryNamed(categories, name))});
    }
    // Largest first, with ties in first-seen order. The view's legend relies on this when it names
    // just the first five.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
    return out;
}

} // namespace

bool dateInRange(const Transaction& tx, TxDateFilter filter, const QDate& today)
{
    // Asked before the date is read, so a row with an unreadable date passes when there is no
    // restriction and fails each of the others.
    if (filter == TxDateFilter::all)
        return true;
    return dayInRange(readFinanceDay(tx.date), filter, today);
}

// Reads each date from its text as it is needed and copies the chosen rows once, in final order.
std::vector<Transaction> applyTxFilterAndSort(const std::vector<Transaction>& list, const TxFilters& filters,
                                              const QDate& today)
{
    std::vector<Transaction> out;
    for (const std::size_t i : orderOf(list, [&list](std::size_t i) { return readFinanceDay(list[i].date); }, filters, today))
        out.push_back(list[i]);
    return out;
}

// The dates must match the rows place by place, as monthRows fills them. The result holds places
// within these rows, not within the store's list.
std::vector<std::size_t> txFilterAndSortOrder(const RowsAt& rows, const std::vector<QDate>& days, const TxFilters& filters,
                                              const QDate& today)
{
    return orderOf(rows, [&days](std::size_t i) { return std::optional<QDate>(days[i]); }, filters, today);
}

// Gives a dash when the person has neither own nor split rows. With 3 own and 2 split it reads "3
// 笔 · 拆 2"; with split rows alone the own count is shown as 0.
QString StatRollup::detail(const QString& person) const
{
    const auto count = [this](const QString& key) {
        const auto it = byPerson.find(key);
        return it == byPerson.end() ? 0 : it->second;
    };
    const int own = count(person);
    const int split = count(QStringLiteral("split"));
    if (own == 0 && split == 0)
        return QStringLiteral("—");
    if (split == 0)
        return QString::number(own) + QStringLiteral(" 笔");
    return QString::number(own) + QStringLiteral(" 笔 · 拆 ") + QString::number(split);
}

StatRollup computeStats(const std::vector<Transaction>& txs)
{
    return statsOf(txs);
}

StatRollup computeStats(const RowsAt& rows)
{
    return statsOf(rows);
}

std::vector<DailyBucket> dailyBuckets(const std::vector<Transaction>& txs, int days, const QDate& today)
{
    return bucketsOf(txs, [&txs](std::size_t i) { return readFinanceDay(txs[i].date); }, days, today);
}

std::vector<DailyBucket> dailyBuckets(const RowsAt& txs, const std::vector<QDate>& txDays, int days, const QDate& today)
{
    return bucketsOf(txs, [&txDays](std::size_t i) { return std::optional<QDate>(txDays[i]); }, days, today);
}

// An empty colour counts as none, so callers need to handle just one missing case.
std::optional<QString> categoryColorHex(const std::optional<FinanceCategory>& category)
{
    if (category && category->color && !category->color->isEmpty())
        return category->color;
    return std::nullopt;
}

// The name must match exactly, and the first of several equal names wins.
std::optional<FinanceCategory> categoryNamed(const std::vector<FinanceCategory>& categories, const QString& name)
{
    for (const FinanceCategory& c : categories) {
        if (c.name == name)
            return c;
    }
    return std::nullopt;
}

std::vector<CategorySlice> categorySlices(const std::vector<Transaction>& txs, const std::vector<FinanceCategory>& categories)
{
    return slicesOf(txs, categories);
}

std::vector<CategorySlice> categorySlices(const RowsAt& rows, const std::vector<FinanceCategory>& categories)
{
    return slicesOf(rows, categories);
}

// Shows both numbers only when they differ, for example "12 / 40 笔". A filter that hides nothing
// therefore reads like no filter at all.
CountText countText(std::size_t filteredCount, std::size_t monthCount, const QString& monthLabel)
{
    if (filteredCount != monthCount)
        return {QStringLiteral("%1 / %2 笔").arg(filteredCount).arg(monthCount), true};
    return {monthLabel + QStringLiteral(" · ") + QString::number(monthCount) + QStringLiteral(" 笔"), false};
}

// Exactly kRowCap rows need no footer. The 200 in the text is written out and does not follow the
// constant, so change both together.
std::optional<QString> footerText(std::size_t filteredCount)
{
    if (filteredCount <= std::size_t(kRowCap))
        return std::nullopt;
    return QStringLiteral("仅显示前 200 条 · 共 %1 条 · 用搜索定位更多").arg(filteredCount);
}

// Tells an empty month from an empty ledger: the first suggests another month, the second how to
// enter something.
EmptyState emptyState(bool storeHasTransactions, const QString& monthLabel)
{
    if (storeHasTransactions)
        return {QStringLiteral("calendar"), monthLabel + QStringLiteral(" 暂无交易"),
                QStringLiteral("切换月份查看其他时期，或在底部输入框新增一笔")};
    return {QStringLiteral("tray"), QStringLiteral("还没有交易"),
            QStringLiteral("在底部输入框试一笔（例：今天午餐 50），或点右上「新建交易」")};
}

QString deleteMessage(const Transaction& tx)
{
    // The Chinese description comes first, then the plain one, then a dash. An empty text is
    // passed over like a missing one.
    const QString description = nonEmpty(tx.desc_cn) ? *tx.desc_cn : nonEmpty(tx.desc) ? *tx.desc : QStringLiteral("—");
    return description + QStringLiteral(" · ") + DSFormat::amount(tx.amount, tx.currency);
}

UnsavedEntry unsavedEntry(FinanceDraft draft, std::optional<Transaction> editing)
{
    UnsavedEntry entry;
    // The kind and the name are read before the draft and the transaction are moved into the entry
    // below; after the move they would no longer be there to read.
    entry.sheet = editing ? kUnsavedEdit : kUnsavedNew;
    entry.name = draft.description.value_or(QString());
    entry.draft = LedgerDraft{std::move(draft), std::move(editing)};
    return entry;
}

// Prefers the row as the ledger lists it now, so reopening starts from current data. If the row is
// no longer listed the kept copy is used, and a new entry has none.
std::optional<Transaction> editedNow(const LedgerDraft& kept, const std::vector<Transaction>& listed)
{
    if (!kept.editing)
        return std::nullopt;
    const std::int64_t id = kept.editing->id;
    const auto found = std::find_if(listed.begin(), listed.end(), [id](const Transaction& t) { return t.id == id; });
    return found == listed.end() ? kept.editing : *found;
}

// The amount stays unset, so the sheet's save refuses the draft until one is entered. The
// description is set, though blank, because the same check refuses a missing one.
FinanceDraft defaultDraft(const QDate& today)
{
    FinanceDraft d;
    d.currency = QStringLiteral("AUD");
    d.category = QStringLiteral("餐饮");
    d.spender = QStringLiteral("Arvel");
    d.date = DSDate::iso(today);
    d.description = QString();
    return d;
}

FinanceDraft draftFromTx(const Transaction& tx)
{
    FinanceDraft d;
    d.amount = tx.amount;
    d.currency = tx.currency;
    d.category = tx.category;
    d.spender = tx.spender;
    // The form works with "yyyy-MM-dd". A date that does not split into three at "/" is passed on
    // as it is, which covers one already in that form.
    d.date = financeYmdFromDmy(tx.date).value_or(tx.date);
    d.description = nonEmpty(tx.desc_cn) ? tx.desc_cn : tx.desc;
    return d;
}

// A single draft needs no queue heading.
std::optional<QString> draftQueueHeader(std::size_t count)
{
    if (count < 2)
        return std::nullopt;
    return QStringLiteral("CC 草稿队列 · ") + QString::number(count);
}

// Recognises the offer by its wording, the same as the toolbar menu's entry, so the texts have to
// change together.
bool offersRelayTokenSetup(const QString& message)
{
    return message.contains(QStringLiteral("配置 Brellin Token"));
}

} // namespace ledger

// ---- the model ----------------------------------------------------------------------------------

FinanceViewModel::FinanceViewModel(AppState& app, FinanceScreenContext context, QObject* parent)
    : QObject(parent),
      m_app(app),
      m_clock(context.clock ? context.clock : &Clock::system()),
      m_chat(context.chat),
      m_viewedMonth(ledger::currentMonth(*m_clock)),
      m_madeOn(today())
{
    // Takes the month now, so appearTask can later tell whether the first drawing is still up to
    // date.
    heldMonth();
    // A copy to compare with in onStoreChanged, since the store's signal does not say what
    // changed.
    m_seenCategories = store().categories();
    connect(&store(), &FinanceStore::changed, this, &FinanceViewModel::onStoreChanged);
    // The ledger's owner tags are told from the signed-in user, whose profile may come later.
    connect(&m_app, &AppState::currentUserChanged, this, &FinanceViewModel::changed);
    if (m_chat) {
        // Remembers the present state of finance activity, so only activity after this point
        // causes a reload.
        m_seenFinanceActivity = m_chat->financeActivityChanged();
        connect(m_chat, &KovaltChatStore::changed, this, &FinanceViewModel::onChatChanged);
    }
    // Single-shot, so each start gives at most one edit request.
    m_searchPick.setSingleShot(true);
    m_searchPick.setInterval(350);
    connect(&m_searchPick, &QTimer::timeout, this, [this] {
        // The pick is emptied before the request goes out, so it cannot be used twice.
        if (m_picked)
            requestEdit(*std::exchange(m_picked, std::nullopt));
    });
}

FinanceViewModel::~FinanceViewModel() = default;

FinanceStore& FinanceViewModel::store() const
{
    return m_app.finance();
}

QDate FinanceViewModel::today() const
{
    return DSDate::localDay(m_clock->now());
}

// A month that stays the same, because the step is zero or the text is unreadable, causes no
// signal and no redraw.
void FinanceViewModel::shiftMonth(int delta)
{
    const QString next = ledger::shiftMonth(m_viewedMonth, delta);
    if (next == m_viewedMonth)
        return;
    m_viewedMonth = next;
    recomputeMonth();
}

// One month's rows and the results drawn from them. Revision and month name say which ledger state
// it belongs to; each optional result is filled on first request and has its own extra inputs
// stored beside it.
struct FinanceViewModel::Month {
    std::uint64_t revision = 0; //!< the store's transactions' when taken
    QString month;
    // Places in the store's transaction list; the date at the same index in the next field belongs
    // to the same row.
    std::vector<std::size_t> rows;
    std::vector<QDate> days;
    //! What was worked out of the rows as last asked for, with what it depends on besides them.
    std::optional<std::vector<std::size_t>> filtered;
    TxFilters filteredBy;
    // Date filters count back from today, so an order made yesterday may be wrong today.
    QDate filteredOn;
    std::optional<ledger::StatRollup> stats;
    std::optional<std::vector<ledger::DailyBucket>> trend;
    QDate trendOn;
    std::optional<std::vector<ledger::CategorySlice>> slices;
    // The slices carry category colours, so a changed category list makes them outdated even when
    // the transactions are the same.
    std::vector<FinanceCategory> slicesCategories;
};

namespace {

//! The store's child that keeps the month for the next view: it dies with the store, so a later
//! store starting over at the same revision never sees it.
template <class Month>
class MonthKeeper final : public QObject {
public:
    // Being the store's child ties its lifetime to the store, and the name is how keptMonth finds
    // it again.
    explicit MonthKeeper(QObject* store) : QObject(store) { setObjectName(name()); }
    static QString name() { return QStringLiteral("ledgerKeptMonth"); }
    std::shared_ptr<Month> month;
};

} // namespace

// Returns the keeper's own pointer by reference, so heldMonth can put a new month in its place.
// The keeper is created on first use.
std::shared_ptr<FinanceViewModel::Month>& FinanceViewModel::keptMonth(FinanceStore& store)
{
    using Keeper = MonthKeeper<Month>;
    // A template class cannot carry Q_OBJECT, so the type is checked with dynamic_cast instead of
    // Qt's cast. When nothing is found the null pointer passes through it unchanged.
    auto* keeper = dynamic_cast<Keeper*>(store.findChild<QObject*>(Keeper::name(), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new Keeper(&store);
    return keeper->month;
}

// The entry point for all month data: the getters go through here, so none of them works on
// outdated places. The result is shared between views of the same store, and a reference to it
// should not be kept across a ledger change.
FinanceViewModel::Month& FinanceViewModel::heldMonth() const
{
    // The store moves its revision on before any change of its transactions: while it stays, the
    // places taken hold, and so does what was worked out of them.
    const std::uint64_t revision = store().transactionsRevision();
    // Also false for a missing month, so both pointers can be tested before anything has been
    // taken.
    const auto current = [&](const std::shared_ptr<Month>& month) {
        return month && month->revision == revision && month->month == m_viewedMonth;
    };
    if (current(m_month))
        return *m_month;
    // The ledger is opened again and again over the same transactions: a new view starts from
    // what the last one took.
    std::shared_ptr<Month>& kept = keptMonth(store());
    if (!current(kept)) {
        auto taken = std::make_shared<Month>();
        taken->revision = revision;
        taken->month = m_viewedMonth;
        taken->rows = ledger::monthRows(store().transactions(), m_viewedMonth, &taken->days);
        kept = std::move(taken);
    }
    // Shares ownership, so this view's month survives when another view of the store moves the
    // kept one to a different month.
    m_month = kept;
    return *m_month;
}

ledger::RowsAt FinanceViewModel::monthRowsAt() const
{
    return {store().transactions(), heldMonth().rows};
}

// Copies whole transactions. For the number alone, monthCount is enough.
std::vector<Transaction> FinanceViewModel::displayMonthTx() const
{
    const ledger::RowsAt month = monthRowsAt();
    std::vector<Transaction> out;
    out.reserve(month.size());
    for (std::size_t i = 0; i < month.size(); ++i)
        out.push_back(month[i]);
    return out;
}

std::size_t FinanceViewModel::monthCount() const
{
    return heldMonth().rows.size();
}

const std::vector<std::size_t>& FinanceViewModel::filteredOrder() const
{
    // Kept until the month's rows, the filters or the day change: every redraw reads it.
    Month& month = heldMonth();
    const QDate day = today();
    // Transactions and month are already checked by heldMonth; what remains are the filters and
    // the day.
    if (!month.filtered || month.filteredBy != m_filters || month.filteredOn != day) {
        month.filtered = ledger::txFilterAndSortOrder(monthRowsAt(), month.days, m_filters, day);
        month.filteredBy = m_filters;
        month.filteredOn = day;
    }
    return *month.filtered;
}

std::vector<Transaction> FinanceViewModel::filteredTx() const
{
    return filteredHead(filteredCount());
}

std::size_t FinanceViewModel::filteredCount() const
{
    return filteredOrder().size();
}

// Copies only as many rows as asked for, so a long month need not be copied in full. A count
// beyond the end gives all of them.
std::vector<Transaction> FinanceViewModel::filteredHead(std::size_t count) const
{
    // Places in the order refer to the month's rows, which in turn refer to the store's list,
    // hence the two steps of indexing below. The reference stays valid because nothing changes the
    // ledger in between.
    const std::vector<std::size_t>& order = filteredOrder();
    const ledger::RowsAt month = monthRowsAt();
    std::vector<Transaction> out;
    out.reserve(std::min(count, order.size()));
    for (std::size_t i = 0; i < order.size() && i < count; ++i)
        out.push_back(month[order[i]]);
    return out;
}

// Depends neither on filters nor on the day, so it is worked out once for each month taken.
const ledger::StatRollup& FinanceViewModel::monthStats() const
{
    Month& month = heldMonth();
    if (!month.stats)
        month.stats = ledger::computeStats(monthRowsAt());
    return *month.stats;
}

const std::vector<ledger::DailyBucket>& FinanceViewModel::weekTrend() const
{
    Month& month = heldMonth();
    const QDate day = today();
    // The seven days end today, so the buckets are made anew after midnight even if no transaction
    // changed.
    if (!month.trend || month.trendOn != day) {
        month.trend = ledger::dailyBuckets(monthRowsAt(), month.days, 7, day);
        month.trendOn = day;
    }
    return *month.trend;
}

const std::vector<ledger::CategorySlice>& FinanceViewModel::monthSlices() const
{
    Month& month = heldMonth();
    const std::vector<FinanceCategory>& categories = store().categories();
    // Categories are compared by value, so a store change that leaves them equal keeps the slices.
    if (!month.slices || month.slicesCategories != categories) {
        month.slices = ledger::categorySlices(monthRowsAt(), categories);
        month.slicesCategories = categories;
    }
    return *month.slices;
}

// The month stays as it is. filteredOrder notices the new filters when the view reads it after the
// signal.
void FinanceViewModel::setFilters(TxFilters filters)
{
    m_filters = std::move(filters);
    emit changed();
}

QString FinanceViewModel::subtitle() const
{
    // An error takes the place of the count and the age until the store clears it.
    if (store().state().errorMessage)
        return *store().state().errorMessage;
    return QStringLiteral("共 ") + QString::number(monthCount()) + QStringLiteral(" 笔交易 · 数据 ") +
           ledger::staleAgeText(store().state().lastRefreshedAt, m_clock->now());
}

// Like the other single-filter setters, changes one field in a copy and hands the whole over, so
// setFilters is the one place that stores and signals.
void FinanceViewModel::setSortMode(TxSortMode mode)
{
    TxFilters f = m_filters;
    f.sort = mode;
    setFilters(std::move(f));
}

void FinanceViewModel::setDateFilter(TxDateFilter filter)
{
    TxFilters f = m_filters;
    f.date = filter;
    setFilters(std::move(f));
}

void FinanceViewModel::setCategoryFilter(std::optional<QString> category)
{
    TxFilters f = m_filters;
    f.category = std::move(category);
    setFilters(std::move(f));
}

void FinanceViewModel::setSpenderFilter(std::optional<QString> spender)
{
    TxFilters f = m_filters;
    f.spender = std::move(spender);
    setFilters(std::move(f));
}

void FinanceViewModel::resetFilters()
{
    setFilters(TxFilters{});
}

// The caller is a show event, which cannot wait for a coroutine, so the task is started and left
// to run.
void FinanceViewModel::appear()
{
    detach(appearTask(), "[FinanceView] appear");
}

QCoro::Task<void> FinanceViewModel::appearTask()
{
    // The view may be closed while the load is under way, so this object is checked again after
    // the wait.
    QPointer<FinanceViewModel> self(this);
    // An empty store is loaded before the month is drawn again. Otherwise what is held stays on
    // screen, and a reload is started only after an earlier failure.
    if (store().transactions().empty() && store().categories().empty()) {
        FinanceStore* s = &store();
        co_await s->refreshAll();
        if (!self)
            co_return;
    } else {
        // The subtitle shows an earlier load's failure: coming on screen tries again, over what is held.
        if (store().state().errorMessage)
            refresh();
        // Holds when nothing changed since construction, when the view already drew itself once. A
        // new day counts as a change because the trend and the date filters depend on it.
        if (m_month && m_month->revision == store().transactionsRevision() && m_month->month == m_viewedMonth &&
            today() == m_madeOn) {
            // The screen was drawn from this very month today: drawing it again would only repeat the work.
            co_return;
        }
    }
    recomputeMonth();
}

// Starts the reload without waiting; the result arrives through onStoreChanged.
void FinanceViewModel::refresh()
{
    detach(store().refreshAll(), "[FinanceView] refresh");
}

void FinanceViewModel::recomputeMonth()
{
    // Brings the held month up to date before listeners start reading.
    heldMonth();
    emit changed();
}

// Runs on each store change, so the category comparison keeps the filter check to the times it
// matters.
void FinanceViewModel::onStoreChanged()
{
    heldMonth();
    if (store().categories() != m_seenCategories) {
        m_seenCategories = store().categories();
        // A category filter whose category is gone is cleared.
        if (m_filters.category &&
            std::none_of(m_seenCategories.begin(), m_seenCategories.end(),
                         [&](const FinanceCategory& c) { return c.name == *m_filters.category; })) {
            // Reset directly instead of through setFilters, so listeners get the one signal below
            // and not two.
            m_filters.category.reset();
        }
    }
    emit changed();
}

// The chat signals for other reasons too. The ledger is reloaded only when the finance activity
// value differs from the last one seen.
void FinanceViewModel::onChatChanged()
{
    if (!m_chat || m_chat->financeActivityChanged() == m_seenFinanceActivity)
        return;
    m_seenFinanceActivity = m_chat->financeActivityChanged();
    refresh();
}

// ---- sheets ---------------------------------------------------------------------------------------

TransactionEditSheetWrapper FinanceViewModel::newTransactionSheet()
{
    QPointer<FinanceViewModel> self(this);
    TransactionEditSheetWrapper sheet;
    sheet.draft = ledger::defaultDraft(today());
    sheet.categories = store().categories();
    sheet.title = QStringLiteral("新建交易");
    sheet.saveLabel = QStringLiteral("保存");
    sheet.onCancel = [] {};
    sheet.onSaveResult = [self](const FinanceDraft& d) {
        // With the model gone nothing can be saved, and answering true lets the sheet close.
        if (!self)
            return true;
        // An incomplete entry is ignored and the sheet stays open; a negative amount is fine.
        if (!d.amount || *d.amount == 0 || !d.currency || !d.category || !d.date || !d.description)
            return false;
        CreateTransactionRequest request;
        // The form's date goes back to the ledger's form: "2024-05-07" becomes "07/05/2024". Text
        // that does not split into three is sent unchanged.
        request.date = dmyFromYmd(*d.date).value_or(*d.date);
        request.amount = *d.amount;
        request.description = *d.description;
        // The form has one description field, so a new entry gets the same text in both.
        request.description_cn = *d.description;
        request.category = *d.category;
        request.spender = d.spender.value_or(QStringLiteral("Arvel"));
        request.note = QString();
        request.reviewed = 1;
        request.currency = *d.currency;
        // The draft travels along as an unsaved entry because the sheet closes right away; if the
        // store refuses the request, the input is not lost with the form.
        detach(self->createTransaction(std::move(request), ledger::unsavedEntry(d, std::nullopt)),
               "[FinanceView] create");
        return true;
    };
    return sheet;
}

QCoro::Task<void> FinanceViewModel::createTransaction(CreateTransactionRequest request, UnsavedEntry ifRefused)
{
    QPointer<FinanceViewModel> self(this);
    // Guarded separately from the model, so the reloads after a save still run when the view has
    // closed but the store lives on.
    QPointer<FinanceStore> finance(&store());
    const QString month = m_viewedMonth;
    auto creating = finance->createTransaction(std::move(request), std::move(ifRefused));
    const StoreReply<CreateTransactionResponse> created = co_await std::move(creating);
    // Without a reply value there is nothing new to load, so both reloads are skipped.
    if (!finance || !created.value)
        co_return;
    co_await finance->refreshTransactions();
    if (!finance)
        co_return;
    // The user may have switched months during the wait, so the month on view now is used. The one
    // remembered at the start serves if the view is gone.
    const QString reloadMonth = self ? self->m_viewedMonth : month;
    co_await finance->refreshAccountModel(reloadMonth, false);
}

TransactionEditSheetWrapper FinanceViewModel::transactionEditSheet(const Transaction& tx)
{
    QPointer<FinanceViewModel> self(this);
    TransactionEditSheetWrapper sheet;
    sheet.draft = ledger::draftFromTx(tx);
    sheet.categories = store().categories();
    sheet.title = QStringLiteral("编辑交易 · #") + QString::number(tx.id);
    sheet.saveLabel = QStringLiteral("保存");
    sheet.transactionId = tx.id;
    sheet.onCancel = [] {};
    // Only asks: requestDelete brings up the question, and nothing is deleted before
    // confirmDelete.
    sheet.onDelete = [self, tx] {
        if (self)
            self->requestDelete(tx);
    };
    // The sheet shows one text for two descriptions: it writes them only when the user changed it,
    // so an edit of the amount or the category keeps the merchant text as it was.
    sheet.onSaveResult = [self, tx, shown = sheet.draft.description](const FinanceDraft& d) {
        if (!self)
            return true;
        UpdateTransactionRequest request;
        request.category = d.category;
        request.spender = d.spender;
        // If the date is missing or cannot be split, the row keeps the date text it had.
        request.date = d.date ? dmyFromYmd(*d.date).value_or(tx.date) : tx.date;
        request.amount = d.amount;
        // Compares with the text first filled in. Changing just the amount of a row leaves both
        // description fields unset in the request.
        if (d.description != shown) {
            request.description = d.description;
            request.description_cn = d.description;
        }
        detach(self->updateAndReload(tx.id, std::move(request), ledger::unsavedEntry(d, tx)), "[FinanceView] update");
        return true;
    };
    return sheet;
}

QCoro::Task<void> FinanceViewModel::updateAndReload(std::int64_t id, UpdateTransactionRequest request,
                                                    UnsavedEntry ifRefused)
{
    QPointer<FinanceViewModel> self(this);
    QPointer<FinanceStore> finance(&store());
    const QString month = m_viewedMonth;
    // The account model is reloaded whatever the answer was, as the reply is not looked at. Only a
    // vanished store stops it.
    co_await finance->updateTransaction(id, request, std::move(ifRefused));
    if (!finance)
        co_return;
    const QString reloadMonth = self ? self->m_viewedMonth : month;
    co_await finance->refreshAccountModel(reloadMonth, false);
}

TransactionEditSheetWrapper FinanceViewModel::draftEditSheet(const QUuid& draftId)
{
    QPointer<FinanceViewModel> self(this);
    TransactionEditSheetWrapper sheet;
    // Stands when the draft is no longer in the queue or has no edits yet.
    sheet.draft = ledger::defaultDraft(today());
    for (const DraftQueueItem& item : store().drafts()) {
        if (item.id == draftId) {
            if (item.edits)
                sheet.draft = *item.edits;
            break;
        }
    }
    sheet.categories = store().categories();
    sheet.title = QStringLiteral("编辑草稿");
    sheet.saveLabel = QStringLiteral("确认入账");
    sheet.onCancel = [] {};
    sheet.onSaveResult = [self, draftId](const FinanceDraft& d) {
        if (!self)
            return true;
        // The edits are written into the draft first, because commitDraft is given just the id and
        // must find them there.
        self->store().updateDraftField(draftId, [d](FinanceDraft& edits) { edits = d; });
        self->commitDraft(draftId);
        return true;
    };
    return sheet;
}

void FinanceViewModel::requestEdit(const Transaction& tx)
{
    emit sheetRequested(transactionEditSheet(tx));
}

void FinanceViewModel::requestNewTransaction()
{
    emit sheetRequested(newTransactionSheet());
}

void FinanceViewModel::requestDraftEdit(const QUuid& draftId)
{
    emit sheetRequested(draftEditSheet(draftId));
}

// Answers false for an entry that holds something other than a ledger draft, so the caller knows
// that no sheet was asked for.
bool FinanceViewModel::requestUnsaved(const UnsavedEntry& entry)
{
    // The pointer form of any_cast gives null for another type, where the reference form would
    // throw.
    const auto* kept = std::any_cast<ledger::LedgerDraft>(&entry.draft);
    if (!kept)
        return false;
    const std::optional<Transaction> editing = ledger::editedNow(*kept, store().transactions());
    TransactionEditSheetWrapper sheet = editing ? transactionEditSheet(*editing) : newTransactionSheet();
    // Replaces the prefilled values after the sheet is built. The save callback still compares
    // with the ledger's description, so a text changed before the refusal still counts as changed.
    sheet.draft = kept->draft;
    emit sheetRequested(sheet);
    return true;
}

// Waits 350 milliseconds before the edit sheet is asked for. A second pick within that time
// replaces the first and restarts the wait.
void FinanceViewModel::searchPicked(const Transaction& tx)
{
    m_picked = tx;
    m_searchPick.start();
}

// Stores a copy, so the question can still name the transaction if the list changes meanwhile.
void FinanceViewModel::requestDelete(const Transaction& tx)
{
    m_deleting = tx;
    emit deletingChanged();
}

void FinanceViewModel::confirmDelete()
{
    if (!m_deleting)
        return;
    // The id is copied out before the pending deletion is cleared. Clearing it before the delete
    // starts closes the alert, and a second confirmation finds nothing to do.
    const std::int64_t id = m_deleting->id;
    m_deleting.reset();
    emit deletingChanged();
    detach(store().deleteTransaction(id), "[FinanceView] delete");
}

void FinanceViewModel::cancelDelete()
{
    // A cancel that arrives after a confirmation finds nothing pending and sends no signal.
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deletingChanged();
}

// Covers the store's whole list, including the transfers and adjustments that the month leaves
// out.
QString FinanceViewModel::exportCSV() const
{
    return CSVExport::transactionsToCSV(store().transactions());
}

void FinanceViewModel::commitDraft(const QUuid& id)
{
    detach(store().commitDraft(id), "[FinanceView] commit draft");
}

void FinanceViewModel::discardDraft(const QUuid& id)
{
    store().discardDraft(id);
}

void FinanceViewModel::discardAllDrafts()
{
    store().discardAllDrafts();
}

void FinanceViewModel::relayTokenSaved()
{
    store().removeFailedDrafts();
}

} // namespace kovalt
