// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionEditSheetModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/finance/FinanceStore.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QRegularExpression>

#include <cmath>

namespace kovalt {
// Construction only stores its arguments; the draft is first touched by syncInitial(), which gives
// it a date and fills the amount text, while loadItemsIfNeeded() fetches a stored transaction's
// line items. After that the edits go through setters that rewrite the draft and emit changed(),
// and save() hands the result out through saveRequested().
TransactionEditSheetModel::TransactionEditSheetModel(FinanceDraft draft, std::vector<FinanceCategory> categories,
                                                     std::optional<std::int64_t> transactionId, FinanceStore* finance,
                                                     QDate today, QObject* parent)
    : QObject(parent)
    , m_draft(std::move(draft))
    , m_categories(std::move(categories))
    , m_transactionId(transactionId)
    , m_finance(finance)
    , m_today(today)
    , m_dateValue(today)
{
}

std::optional<double> TransactionEditSheetModel::parseAmount(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

// Accepts only a real calendar day in the exact form "yyyy-MM-dd": "2024-2-3" fails the pattern,
// and "2024-02-30" matches it but is then rejected by QDate.
std::optional<QDate> TransactionEditSheetModel::parseDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// "2024-03-05" becomes "2024 年 3 月 5 日", without padding zeros; text that parseDate() rejects is
// returned unchanged.
QString TransactionEditSheetModel::prettyDate(const QString& text)
{
    const std::optional<QDate> day = parseDate(text);
    if (!day)
        return text;
    return QStringLiteral("%1 年 %2 月 %3 日").arg(day->year()).arg(day->month()).arg(day->day());
}

QString TransactionEditSheetModel::currencyLabel(const std::optional<QString>& currency)
{
    const QString code = currency.value_or(QStringLiteral("AUD"));
    if (code == u"CNY")
        return QStringLiteral("¥ CNY");
    if (code == u"USD")
        return QStringLiteral("$ USD");
    return QStringLiteral("A$ AUD");
}

// A negative amount passes, zero or a missing one does not, and a description made only of blanks
// counts as missing.
bool TransactionEditSheetModel::canSave(const FinanceDraft& draft)
{
    return draft.amount && *draft.amount != 0 && draft.description && !trimBlanks(*draft.description).isEmpty();
}

// Returns a value only when the items miss the amount by more than 0.01. For an amount of 100 the
// tolerance is 5: items adding up to 103 give {103, false}, and 106 gives {106, true}.
std::optional<ItemsTotal> TransactionEditSheetModel::itemsTotal(const std::optional<double>& amount,
                                                                const std::vector<DisplayItem>& items)
{
    if (!amount || items.empty())
        return std::nullopt;
    double sum = 0;
    for (const DisplayItem& item : items)
        sum += item.amount;
    const double difference = std::fabs(sum - *amount);
    if (!(difference > 0.01))
        return std::nullopt;
    // Below an amount of 1, five percent would be less than 0.05, so the fixed floor applies.
    const double tolerance = std::max(std::fabs(*amount) * 0.05, 0.05);
    return ItemsTotal{sum, difference > tolerance};
}

// A draft without a spender selects the default name, and a stored "公共" also lights the "split"
// choice.
bool TransactionEditSheetModel::spenderSelected(const std::optional<QString>& spender, const QString& name)
{
    const QString current = spender.value_or(QStringLiteral("Arvel"));
    return current == name || (name == u"split" && current == u"公共");
}

QString TransactionEditSheetModel::heroAmountString() const
{
    return DSFormat::amount(m_draft.amount.value_or(0), m_draft.currency);
}

std::optional<FinanceCategory> TransactionEditSheetModel::category(const std::optional<QString>& name) const
{
    if (!name)
        return std::nullopt;
    for (const FinanceCategory& c : m_categories)
        if (c.name == *name)
            return c;
    return std::nullopt;
}

// The draft's own items win; a missing or empty list falls back to those loaded from the store.
std::vector<DisplayItem> TransactionEditSheetModel::displayItems() const
{
    std::vector<DisplayItem> items;
    if (m_draft.items && !m_draft.items->empty()) {
        for (const CreateTransactionItem& i : *m_draft.items)
            items.push_back({i.name, i.amount});
        return items;
    }
    for (const TransactionItem& i : m_fetchedItems)
        items.push_back({i.name, i.amount});
    return items;
}

// Builds a fresh draft from the listed fields, applies the change and then signals it. Line items
// are not carried over, so displayItems() uses the fetched ones afterwards; a field added to the
// draft must be copied here to survive an edit.
template <class F>
void TransactionEditSheetModel::rewrite(F&& change)
{
    FinanceDraft next;
    next.amount = m_draft.amount;
    next.currency = m_draft.currency;
    next.category = m_draft.category;
    next.spender = m_draft.spender;
    next.date = m_draft.date;
    next.description = m_draft.description;
    next.confidence = m_draft.confidence;
    next.error = m_draft.error;
    std::forward<F>(change)(next);
    m_draft = std::move(next);
    emit changed();
}

// The text is kept even when it gives no number; the draft then holds its last amount, but
// changed() is still emitted.
void TransactionEditSheetModel::setAmountText(const QString& text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    if (const std::optional<double> value = parseAmount(text))
        rewrite([&](FinanceDraft& d) { d.amount = *value; });
    else
        emit changed();
}

void TransactionEditSheetModel::setDateValue(const QDate& day)
{
    if (!day.isValid() || day == m_dateValue)
        return;
    m_dateValue = day;
    rewrite([&](FinanceDraft& d) { d.date = day.toString(QStringLiteral("yyyy-MM-dd")); });
}

void TransactionEditSheetModel::setCurrency(const QString& code)
{
    rewrite([&](FinanceDraft& d) { d.currency = code; });
}

void TransactionEditSheetModel::setSpender(const QString& name)
{
    rewrite([&](FinanceDraft& d) { d.spender = name; });
}

void TransactionEditSheetModel::setCategory(const QString& name)
{
    rewrite([&](FinanceDraft& d) { d.category = name; });
}

void TransactionEditSheetModel::setDescription(const QString& text)
{
    rewrite([&](FinanceDraft& d) { d.description = text; });
}

void TransactionEditSheetModel::syncInitial()
{
    // The flag is set before the rewrite, so a listener of changed() that calls back in does not
    // repeat this step.
    if (!m_hasInitedDate) {
        m_hasInitedDate = true;
        // The picker then writes the day it was set to, as if the user had picked it: the draft
        // always leaves here with a "yyyy-MM-dd" date and without its line items.
        const QDate day = parseDate(m_draft.date).value_or(m_today);
        // Assigned directly because m_dateValue starts as today: setDateValue() would return early
        // for that day and leave the draft's date unwritten.
        m_dateValue = day;
        rewrite([&](FinanceDraft& d) { d.date = day.toString(QStringLiteral("yyyy-MM-dd")); });
    }
    // Going through setAmountText() also writes the parsed text back, so the draft takes on the
    // amount as shown with two decimals.
    if (m_amountText.isEmpty() && m_draft.amount)
        setAmountText(fixedDecimals(*m_draft.amount, 2));
}

void TransactionEditSheetModel::loadItemsIfNeeded()
{
    if (!m_transactionId)
        return;
    m_itemsLoading = true;
    m_itemsError.reset();
    // Signalled before the load starts, so that listeners can see the loading state and the
    // cleared error.
    emit changed();
    detach(loadItems(*m_transactionId), "[TransactionEditSheet] line items");
}

QCoro::Task<void> TransactionEditSheetModel::loadItems(std::int64_t id)
{
    // The model may be destroyed while the load is suspended; the guarded pointer is checked
    // before any member is used again.
    QPointer<TransactionEditSheetModel> self(this);
    if (!m_finance) {
        m_itemsLoading = false;
        emit changed();
        co_return;
    }
    auto loading = m_finance->transactionItems(id);
    StoreReply<std::vector<TransactionItem>> reply = co_await std::move(loading);
    if (!self)
        co_return;
    // On an error, items from an earlier load stay in place.
    if (reply.error)
        m_itemsError = QStringLiteral("无法加载细分项：") + *reply.error;
    else if (reply.value)
        m_fetchedItems = std::move(*reply.value);
    m_itemsLoading = false;
    emit changed();
}

void TransactionEditSheetModel::save()
{
    const std::optional<double> value = parseAmount(m_amountText);
    // Rewrites only if the text's number differs from the draft's, since a needless rewrite would
    // drop line items and emit changed() again.
    if (value && !(m_draft.amount && *m_draft.amount == *value))
        rewrite([&](FinanceDraft& d) { d.amount = *value; });
    emit saveRequested(m_draft);
}

} // namespace kovalt
