// SPDX-License-Identifier: MIT
#include "app/finance/accounts/TransferSheetModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "core/store/Detach.h"

#include <QPointer>

namespace kovalt {

// Holds the two chosen account ids and the texts as typed, and looks up accounts and parses
// numbers from them when needed. Choosing an account decides whether the currencies differ and, if
// so, starts a rate request. While they differ, a change to the amount, the rate or the arriving
// amount goes through setText() to a handler that can rewrite a dependent text. submit() hands the
// resulting request to the store and emits finished() on success; changed() also passes on the
// store's own changes.
TransferSheetModel::TransferSheetModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &FinanceStore::changed, this, &TransferSheetModel::changed);
}

// A comma counts as grouping and never as a decimal mark: "1,234.50" reads as 1234.5, and "12,5"
// as 125.
std::optional<double> TransferSheetModel::readNumber(const QString& text)
{
    QString digits = text;
    digits.remove(u',');
    return readCNumber(digits);
}

std::vector<Account> TransferSheetModel::availableAccounts() const
{
    std::vector<Account> list;
    for (const Account& a : m_store.accounts())
        if (!a.archived_at)
            list.push_back(a);
    return list;
}

// The lookup goes through the unarchived accounts each time, so a chosen account that is archived
// later reads as none although its id stays stored, and canSubmit() then turns false.
std::optional<Account> TransferSheetModel::account(const std::optional<std::int64_t>& id) const
{
    if (!id)
        return std::nullopt;
    for (const Account& a : availableAccounts())
        if (a.id == *id)
            return a;
    return std::nullopt;
}

std::vector<Account> TransferSheetModel::fromChoices() const
{
    std::vector<Account> list;
    const std::optional<Account> to = toAccount();
    for (const Account& a : availableAccounts())
        if (!to || a.id != to->id)
            list.push_back(a);
    return list;
}

std::vector<Account> TransferSheetModel::toChoices() const
{
    std::vector<Account> list;
    const std::optional<Account> from = fromAccount();
    for (const Account& a : availableAccounts())
        if (!from || a.id != from->id)
            list.push_back(a);
    return list;
}

QString TransferSheetModel::menuEntry(const Account& account)
{
    return account.icon + u' ' + account.name + QStringLiteral(" · ") + account.currency;
}

void TransferSheetModel::chooseFrom(std::int64_t id)
{
    m_fromID = id;
    triggerRateIfNeeded();
    emit changed();
}

void TransferSheetModel::chooseTo(std::int64_t id)
{
    m_toID = id;
    triggerRateIfNeeded();
    emit changed();
}

void TransferSheetModel::setText(QString& field, const QString& text, void (TransferSheetModel::*handler)())
{
    // A handler runs only for a real change, so the chain of writes ends once a text stays.
    if (field == text)
        return;
    // Stored before the handler runs, because handlers read the members and can come back to this
    // field through another setter. Amount 100 at rate "4.7" writes "470.00", which rewrites the
    // rate as "4.700000"; that gives "470.00" again, and the equal text ends the chain.
    field = text;
    (this->*handler)();
    emit changed();
}

void TransferSheetModel::setFromAmountText(const QString& text)
{
    setText(m_fromAmount, text, &TransferSheetModel::amountChanged);
}

void TransferSheetModel::setRateText(const QString& text)
{
    setText(m_rate, text, &TransferSheetModel::rateChanged);
}

void TransferSheetModel::setToAmountText(const QString& text)
{
    setText(m_toAmount, text, &TransferSheetModel::toAmountChanged);
}

void TransferSheetModel::setNote(const QString& text)
{
    m_note = text;
    emit changed();
}

void TransferSheetModel::amountChanged()
{
    if (!m_cross)
        return;
    const std::optional<double> rate = readNumber(m_rate);
    if (!rate || !(*rate > 0))
        return;
    // An empty or unreadable amount counts as 0 here; toAmountChanged() ignores a zero, so
    // clearing the amount leaves the rate alone.
    setToAmountText(fixedDecimals(readNumber(m_fromAmount).value_or(0) * *rate, 2));
}

void TransferSheetModel::rateChanged()
{
    if (!m_cross)
        return;
    const std::optional<double> rate = readNumber(m_rate);
    const std::optional<double> amount = readNumber(m_fromAmount);
    if (rate && *rate > 0 && amount && *amount > 0)
        setToAmountText(fixedDecimals(*rate * *amount, 2));
}

// The arriving amount is taken as given and the rate follows from it: 950 arriving for 200 sent
// gives "4.750000". Requiring a positive amount also rules out division by zero.
void TransferSheetModel::toAmountChanged()
{
    if (!m_cross)
        return;
    const double arriving = readNumber(m_toAmount).value_or(0);
    const std::optional<double> amount = readNumber(m_fromAmount);
    if (arriving > 0 && amount && *amount > 0)
        setRateText(fixedDecimals(arriving / *amount, 6));
}

QString TransferSheetModel::amountLabel() const
{
    return m_cross ? QStringLiteral("转出金额") : QStringLiteral("金额");
}

void TransferSheetModel::triggerRateIfNeeded()
{
    const std::optional<Account> from = fromAccount();
    const std::optional<Account> to = toAccount();
    if (!from || !to) {
        m_cross = false;
        return;
    }
    m_cross = from->currency != to->currency;
    if (!m_cross) {
        // Within one currency no rate applies, and the arriving amount takes over the sent text at
        // this point; request() then sends neither of the two.
        m_rate.clear();
        m_toAmount = m_fromAmount;
        return;
    }
    const std::pair<QString, QString> pair{from->currency, to->currency};
    // Moving to another account with the same currencies starts no second request, which leaves a
    // rate typed by hand in place.
    if (m_lastFetchedPair == pair)
        return;
    m_lastFetchedPair = pair;
    m_fetching = true;
    m_rateError.reset();
    detach(fetchRate(pair.first, pair.second), "[TransferSheet] rate");
}

// Both codes are taken by value because the coroutine can continue after triggerRateIfNeeded() has
// returned and its local pair is gone.
QCoro::Task<void> TransferSheetModel::fetchRate(QString from, QString to)
{
    auto fetching = m_rates.run(this, m_store.fetchFXRate(from, to));
    const std::optional<StoreReply<FXRateResponse>> answer = co_await std::move(fetching);
    // There are two levels of optional: an empty outer one ends the coroutine before it touches a
    // member again, an empty inner one means no rate came back and leads to the error text.
    if (!answer)
        co_return;
    const std::optional<FXRateResponse>& reply = answer->value;
    m_fetching = false;
    // An answer counts only while its pair is still the chosen one: a late rate for an earlier
    // pair would otherwise fill in the wrong conversion.
    const std::optional<Account> source = fromAccount();
    const std::optional<Account> target = toAccount();
    const bool stillChosen = m_cross && source && target && source->currency == from && target->currency == to;
    if (stillChosen) {
        if (reply) {
            const double rate = reply->rate;
            setRateText(fixedDecimals(rate, 6));
            // setRateText() does nothing if the same rate already stood there, so the arriving
            // amount is worked out here as well; an unchanged text makes this a no-op.
            const std::optional<double> amount = readNumber(m_fromAmount);
            if (amount && *amount > 0)
                setToAmountText(fixedDecimals(*amount * rate, 2));
        } else {
            m_rateError = QStringLiteral("汇率获取失败，请手动填写");
        }
    }
    emit changed();
}

bool TransferSheetModel::canSubmit() const
{
    const std::optional<Account> from = fromAccount();
    const std::optional<Account> to = toAccount();
    // The ids are compared because chooseFrom() and chooseTo() take any id, even the one chosen on
    // the other side.
    if (!from || !to || from->id == to->id)
        return false;
    const std::optional<double> amount = readNumber(m_fromAmount);
    if (!amount || !(*amount > 0))
        return false;
    // Across currencies the arriving amount must be positive too, but the rate may be blank:
    // request() then leaves it out.
    if (m_cross) {
        const std::optional<double> arriving = readNumber(m_toAmount);
        if (!arriving || !(*arriving > 0))
            return false;
    }
    return true;
}

std::optional<AccountTransferRequest> TransferSheetModel::request() const
{
    const std::optional<Account> from = fromAccount();
    const std::optional<Account> to = toAccount();
    if (!from || !to || !canSubmit())
        return std::nullopt;
    AccountTransferRequest r;
    r.from_account_id = from->id;
    r.to_account_id = to->id;
    r.from_amount = readNumber(m_fromAmount).value_or(0);
    if (m_cross) {
        r.to_amount = readNumber(m_toAmount).value_or(0);
        if (const std::optional<double> rate = readNumber(m_rate); rate && *rate > 0)
            r.rate = *rate;
    }
    if (!m_note.isEmpty())
        r.note = m_note;
    return r;
}

void TransferSheetModel::submit()
{
    // m_submitting stops a repeated call from a slot that reacts to changed() during the
    // submission; after a failure it is false again, so a retry is possible.
    if (m_submitted || m_submitting)
        return;
    const std::optional<AccountTransferRequest> body = request();
    if (!body)
        return;
    m_submitting = true;
    m_submitError.reset();
    emit changed();
    const QString name = fromAccount()->name + QStringLiteral(" → ") + toAccount()->name;
    const bool ok = m_store.submitTransfer(*body, UnsavedEntry{kUnsavedTransfer, name, draft()});
    m_submitting = false;
    if (ok) {
        // One transfer per opening of the sheet: a second click that arrives before the sheet has
        // closed must not book the money twice.
        m_submitted = true;
        emit changed();
        emit finished();
        return;
    }
    const std::optional<QString> message = m_store.accountState().errorMessage;
    m_submitError = message ? *message : QStringLiteral("转账失败，请稍后重试");
    emit changed();
}

void TransferSheetModel::restore(const TransferDraft& draft)
{
    // The fields are written directly, not through the setters, whose handlers would recompute
    // texts from a half-restored state.
    m_fromID = draft.fromID;
    m_toID = draft.toID;
    m_fromAmount = draft.fromAmount;
    m_rate = draft.rate;
    m_toAmount = draft.toAmount;
    m_note = draft.note;
    const std::optional<Account> from = fromAccount();
    const std::optional<Account> to = toAccount();
    m_cross = from && to && from->currency != to->currency;
    // The rate stays as it was typed or fetched: a fresh answer would overwrite it.
    if (m_cross)
        m_lastFetchedPair = std::pair{from->currency, to->currency};
    emit changed();
}

TransferDraft TransferSheetModel::draft() const
{
    return {m_fromID, m_toID, m_fromAmount, m_rate, m_toAmount, m_note};
}

} // namespace kovalt
