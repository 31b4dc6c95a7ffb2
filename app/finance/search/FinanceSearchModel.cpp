// SPDX-License-Identifier: MIT
#include "app/finance/search/FinanceSearchModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/records/TrimBlanks.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

namespace kovalt {
namespace search {
namespace {

// Holds the search's fields and turns them into an ordered list of matching transactions. A filter
// or sort setter that gets a new value stores it and calls recompute(), which gathers the fields
// into a Criteria, lets results() filter and sort the store's transactions, loads the list model
// and then emits changed(). The store's own changed signal takes the same path, so the results
// follow the ledger. The functions in the search namespace know nothing of the model and work only
// on what they are passed.
QString searchCurrencyLabel(const QString& code)
{
    if (code == u"CNY")
        return QStringLiteral("¥ CNY");
    if (code == u"AUD")
        return QStringLiteral("A$ AUD");
    if (code == u"USD")
        return QStringLiteral("$ USD");
    return code;
}

// A missing category equals neither name, so an uncategorised transaction stays searchable.
bool isBookkeeping(const std::optional<QString>& category)
{
    return category == QStringLiteral("余额调整") || category == QStringLiteral("转账");
}

//! The texts the query looks in, present ones only (an empty one keeps its place), one blank apart.
QString searchedText(const Transaction& tx)
{
    QString text;
    bool first = true;
    for (const std::optional<QString>* field : {&tx.desc, &tx.desc_cn, &tx.category, &tx.spender, &tx.note}) {
        if (!*field)
            continue;
        // The blank goes before each present field but the first: desc "Taxi", no desc_cn and
        // category "Travel" give "taxi travel". A query can therefore match across the border of
        // two fields.
        if (!first)
            text += QLatin1Char(' ');
        text += **field;
        first = false;
    }
    return text.toLower();
}

} // namespace

std::vector<Choice> categoryChoices(const std::vector<FinanceCategory>& categories)
{
    std::vector<Choice> out{{std::nullopt, QStringLiteral("全部")}};
    for (const FinanceCategory& c : categories)
        out.push_back({c.name, c.name});
    return out;
}

std::vector<Choice> spenderChoices()
{
    return {{std::nullopt, QStringLiteral("全部")},
            {QStringLiteral("Arvel"), QStringLiteral("Arvel")},
            {QStringLiteral("Selka"), QStringLiteral("Selka")},
            {QStringLiteral("split"), QStringLiteral("拆分")}};
}

std::vector<Choice> currencyChoices(const std::vector<Transaction>& transactions)
{
    std::set<QString> codes; // QString's order is the codes' plain text order
    for (const Transaction& tx : transactions)
        if (tx.currency)
            codes.insert(*tx.currency);
    std::vector<Choice> out{{std::nullopt, QStringLiteral("全部")}};
    for (const QString& code : codes)
        out.push_back({code, searchCurrencyLabel(code)});
    return out;
}

QString needleOf(const QString& query)
{
    // A query of blanks alone becomes the empty needle, which matches() takes as no query.
    return trimBlanks(query).toLower();
}

bool matches(const Transaction& tx, const Criteria& c)
{
    if (isBookkeeping(tx.category))
        return false;
    // Both sides are optionals, so a transaction without a category fails as soon as one is
    // picked.
    if (c.category && tx.category != c.category)
        return false;
    if (c.spender) {
        // The alias works one way: picking "split" keeps "split" and "公共", while any other choice
        // needs the exact spender.
        const bool sharedAlias = *c.spender == u"split" && tx.spender == QStringLiteral("公共");
        if (tx.spender != c.spender && !sharedAlias)
            return false;
    }
    if (c.currency && tx.currency != c.currency)
        return false;
    // The sign is dropped for the bounds, so with 50 to 100 set both -80 and 80 pass. The bounds
    // themselves are included: 50 passes a minimum of 50.
    const double magnitude = std::fabs(tx.amount);
    if (c.minimum && magnitude < *c.minimum)
        return false;
    if (c.maximum && magnitude > *c.maximum)
        return false;
    if (c.days) {
        // An unreadable date fails here, but only while the range is on; with it off the same
        // transaction can still match.
        const std::optional<QDate> day = readFinanceDay(tx.date);
        if (!day || *day < c.days->first || *day > c.days->second)
            return false;
    }
    // The empty needle is tested first so that the joined text is not built for each transaction
    // when there is no query.
    return c.needle.isEmpty() || searchedText(tx).contains(c.needle);
}

std::vector<Transaction> results(const std::vector<Transaction>& all, const Criteria& criteria, TxSortMode mode)
{
    // Keys are read once per match, then the positions are sorted and each match copied once.
    const bool byDate = mode == TxSortMode::dateDesc || mode == TxSortMode::dateAsc;
    std::vector<std::pair<double, std::size_t>> keys;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Transaction& tx = all[i];
        if (!matches(tx, criteria))
            continue;
        // Amounts sort with their sign, unlike the bounds: amtDesc puts 80, 20, -50 in that order.
        // An unreadable date gets a day in the year -4713, so it lands last under dateDesc and
        // first under dateAsc.
        keys.emplace_back(byDate ? double(readFinanceDay(tx.date).value_or(QDate(-4713, 1, 2)).toJulianDay()) : tx.amount, i);
    }
    const bool descending = mode == TxSortMode::dateDesc || mode == TxSortMode::amtDesc;
    // Both comparisons are strict. With >= or <= equal keys would each come before the other,
    // which std::stable_sort does not allow; sorting ascending and then reversing would turn round
    // the ledger's order among equal keys.
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    std::vector<Transaction> out;
    out.reserve(keys.size());
    for (const auto& [key, i] : keys)
        out.push_back(all[i]);
    return out;
}

QString countText(std::size_t count)
{
    return count == 0 ? QStringLiteral("无匹配结果") : QStringLiteral("%1 条结果").arg(count);
}

bool isAmountTyping(QStringView text)
{
    // Every part is optional so that half-typed numbers pass: "", "-", "12." and "1e" match, while
    // "1,000" and " 50" do not.
    static const QRegularExpression typing(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d*)?([eE][+-]?\\d*)?$"));
    // An exponent follows digits: "e5" alone is no number on its way.
    static const QRegularExpression bareExponent(QStringLiteral("^[+-]?\\.?[eE]"));
    // The first pattern alone would accept "e5" or "-.e", since its digits may be absent; the
    // second one takes those out.
    return typing.match(text).hasMatch() && !bareExponent.match(text).hasMatch();
}

} // namespace search

FinanceSearchModel::FinanceSearchModel(FinanceStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_rows(new TransactionListModel(this))
{
    // The clock is read once and not kept, so the preset range stays put when the sheet is open
    // past midnight. The end is set first because the start is counted back from it.
    m_endDate = DSDate::localDay(clock.now());
    m_startDate = m_endDate.addMonths(-3); // the last day of a shorter month when the day is missing
    connect(&m_store, &FinanceStore::changed, this, &FinanceSearchModel::recompute);
    // This changed() goes out before anyone can connect, so the owner has to read the first state
    // itself.
    recompute();
}

void FinanceSearchModel::setQuery(const QString& query)
{
    // An unchanged value ends here, so a control that writes its text back while handling
    // changed() starts no further round. The other setters do the same.
    if (query == m_query)
        return;
    m_query = query;
    recompute();
}

void FinanceSearchModel::setPickedCategory(const std::optional<QString>& value)
{
    if (value == m_category)
        return;
    m_category = value;
    recompute();
}

void FinanceSearchModel::setPickedSpender(const std::optional<QString>& value)
{
    if (value == m_spender)
        return;
    m_spender = value;
    recompute();
}

void FinanceSearchModel::setPickedCurrency(const std::optional<QString>& value)
{
    if (value == m_currency)
        return;
    m_currency = value;
    recompute();
}

void FinanceSearchModel::setMinAmount(const QString& text)
{
    if (text == m_minAmount)
        return;
    m_minAmount = text;
    recompute();
}

void FinanceSearchModel::setMaxAmount(const QString& text)
{
    if (text == m_maxAmount)
        return;
    m_maxAmount = text;
    recompute();
}

void FinanceSearchModel::setStartDate(const QDate& day)
{
    // An invalid day is dropped and the earlier one stays.
    if (!day.isValid() || day == m_startDate)
        return;
    m_startDate = day;
    recompute();
}

void FinanceSearchModel::setEndDate(const QDate& day)
{
    if (!day.isValid() || day == m_endDate)
        return;
    m_endDate = day;
    recompute();
}

void FinanceSearchModel::setDateRangeEnabled(bool enabled)
{
    if (enabled == m_dateRangeEnabled)
        return;
    m_dateRangeEnabled = enabled;
    recompute();
}

void FinanceSearchModel::setSortMode(TxSortMode mode)
{
    if (mode == m_sortMode)
        return;
    m_sortMode = mode;
    recompute();
}

void FinanceSearchModel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The layout has no part in matching or order, so the view is told without working the results
    // out again.
    emit changed();
}

int FinanceSearchModel::filterPanelMaxHeight() const
{
    if (m_compact)
        return m_dateRangeEnabled ? 320 : 240;
    return m_dateRangeEnabled ? 220 : 160;
}

bool FinanceSearchModel::hasAnyFilter() const
{
    // The query counts only after trimming, but an amount field counts by its raw text, whether or
    // not that text gives a bound.
    return !trimBlanks(m_query).isEmpty() || m_category || m_spender || m_currency || !m_minAmount.isEmpty() ||
           !m_maxAmount.isEmpty() || m_dateRangeEnabled;
}

void FinanceSearchModel::clearAll()
{
    // The fields are cleared directly, not through their setters, so seven resets cost one
    // recompute and one changed().
    m_query.clear();
    m_category.reset();
    m_spender.reset();
    m_currency.reset();
    m_minAmount.clear();
    m_maxAmount.clear();
    m_dateRangeEnabled = false;
    recompute();
}

std::vector<search::Choice> FinanceSearchModel::categoryChoices() const
{
    return search::categoryChoices(m_store.categories());
}

std::vector<search::Choice> FinanceSearchModel::currencyChoices() const
{
    return search::currencyChoices(m_store.transactions());
}

search::Criteria FinanceSearchModel::criteria() const
{
    search::Criteria c;
    c.needle = search::needleOf(m_query);
    c.category = m_category;
    c.spender = m_spender;
    c.currency = m_currency;
    // The amount texts are read whole and untrimmed: " 50" or "1,000" set no bound.
    c.minimum = readCNumber(m_minAmount);
    c.maximum = readCNumber(m_maxAmount);
    // With the range off, days stays empty and matches() skips the date test; the two dates remain
    // in their fields for when the switch goes on again.
    if (m_dateRangeEnabled)
        c.days = std::pair{m_startDate, m_endDate};
    return c;
}

void FinanceSearchModel::recompute()
{
    // The order matters: listeners of changed() read the count from m_results and the rows from
    // m_rows, so both must be replaced before the signal goes out.
    m_results = search::results(m_store.transactions(), criteria(), m_sortMode);
    m_rows->setResultRows(m_results, m_store.categories());
    emit changed();
}

} // namespace kovalt
