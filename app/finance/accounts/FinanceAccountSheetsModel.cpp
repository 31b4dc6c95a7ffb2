// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountSheetsModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/ColorText.h"
#include "core/records/TrimBlanks.h"

#include <QPointer>

#include <cmath>

namespace kovalt {

namespace {

//! The store's reply; a failure it gave no message for says "保存失败，请重试".
QCoro::Task<StoreReply<CreatedResponse>> withSaveMessage(QCoro::Task<StoreReply<CreatedResponse>> request)
{
    StoreReply<CreatedResponse> reply = co_await std::move(request);
    // A reply without a value is a failure. Only a missing or empty message is replaced; one the
    // store did give goes on unchanged.
    if (!reply.value && (!reply.error || reply.error->isEmpty()))
        reply.error = QStringLiteral("保存失败，请重试");
    co_return reply;
}

} // namespace

AccountEditModel::AccountEditModel(FinanceStore& store, Mode mode, QObject* parent)
    : QObject(parent), m_store(store), m_mode(std::move(mode))
{
    // Editing starts from the account's own values. A new account's name and icon stay empty, so
    // canSave() is false until a name is typed.
    if (m_mode) {
        name = m_mode->name;
        kind = m_mode->kind;
        currency = m_mode->currency;
        owner = m_mode->owner;
        icon = m_mode->icon;
        // An account stored without a colour opens on the default one, since an empty colour would
        // fail isValidHex() and keep canSave() false.
        color = m_mode->color.isEmpty() ? QStringLiteral("#6366F1") : m_mode->color;
        captureHint = m_mode->capture_hint;
    } else {
        kind = QStringLiteral("wallet");
        currency = QStringLiteral("CNY");
        owner = QStringLiteral("Arvel");
        color = QStringLiteral("#6366F1");
        captureHint = QStringLiteral("manual");
    }
}

QString AccountEditModel::title() const
{
    return isEdit() ? QStringLiteral("编辑账户") : QStringLiteral("加账户");
}

QString AccountEditModel::confirmLabel() const
{
    return isEdit() ? QStringLiteral("保存") : QStringLiteral("添加");
}

const std::vector<PickerOption>& AccountEditModel::kindOptions()
{
    static const std::vector<PickerOption> options{{QStringLiteral("wallet"), QStringLiteral("钱包")},
                                                   {QStringLiteral("bank"), QStringLiteral("银行卡")},
                                                   {QStringLiteral("credit"), QStringLiteral("信用卡")},
                                                   {QStringLiteral("cash"), QStringLiteral("现金")}};
    return options;
}

const std::vector<PickerOption>& AccountEditModel::currencyOptions()
{
    static const std::vector<PickerOption> options{{QStringLiteral("CNY"), QStringLiteral("CNY")},
                                                   {QStringLiteral("AUD"), QStringLiteral("AUD")}};
    return options;
}

const std::vector<PickerOption>& AccountEditModel::captureOptions()
{
    static const std::vector<PickerOption> options{{QStringLiteral("manual"), QStringLiteral("手动记账")},
                                                   {QStringLiteral("sms"), QStringLiteral("交易短信自动入账")},
                                                   {QStringLiteral("screenshot"), QStringLiteral("截图入账")}};
    return options;
}

std::vector<PickerOption> AccountEditModel::ownerOptions() const
{
    // Returned by value, unlike the fixed lists, because the current owner decides the length:
    // four entries while it is "公共", three once another owner is set.
    std::vector<PickerOption> options{{QStringLiteral("Arvel"), QStringLiteral("Arvel")},
                                      {QStringLiteral("Selka"), QStringLiteral("Selka")},
                                      {QStringLiteral("split"), QStringLiteral("共有")}};
    if (owner == u"公共")
        options.push_back({QStringLiteral("公共"), QStringLiteral("共有（历史）")});
    return options;
}

bool AccountEditModel::canSave() const
{
    return !trimBlanks(name).isEmpty() && isValidHex(color) && !m_submit.busy();
}

bool AccountEditModel::showsColorWarning() const
{
    return !isValidHex(color);
}

CreateAccountRequest AccountEditModel::createRequest() const
{
    // The values are positional and have to follow the field order of CreateAccountRequest. Only
    // the name is trimmed; the rest go out as they stand.
    return CreateAccountRequest{trimBlanks(name), kind, currency, owner, icon, color, captureHint};
}

UpdateAccountRequest AccountEditModel::updateRequest() const
{
    UpdateAccountRequest r;
    r.name = trimBlanks(name);
    r.kind = kind;
    r.currency = currency;
    r.owner = owner;
    r.icon = icon;
    r.color = color;
    r.capture_hint = captureHint;
    return r;
}

Account AccountEditModel::typedAccount() const
{
    // Starting from the edited account keeps its id and the other fields the sheet does not offer.
    // The name stays untrimmed here, unlike in the requests, so a reopened sheet shows the text
    // exactly as typed.
    Account typed = m_mode.value_or(Account{});
    typed.name = name;
    typed.kind = kind;
    typed.currency = currency;
    typed.owner = owner;
    typed.icon = icon;
    typed.color = color;
    typed.capture_hint = captureHint;
    return typed;
}

QCoro::Task<void> AccountEditModel::save()
{
    // Only a running create is checked here. The name and colour rules are in canSave(), which has
    // to hold before this is called.
    if (m_submit.busy())
        co_return;
    if (m_mode) {
        // The store takes an update at once and shows its outcome itself.
        m_store.updateAccount(m_mode->id, updateRequest(),
                              UnsavedEntry{kUnsavedAccount, trimBlanks(name), typedAccount()});
        // Emitted without waiting for the update's outcome. This path does not go through
        // m_submit, so saving() and errorText() stay as they were; the UnsavedEntry carries the
        // typed fields in case the update fails.
        emit saved();
        co_return;
    }
    auto saving = m_submit.run(this, [this] { return withSaveMessage(m_store.createAccount(createRequest())); });
    const std::optional<StoreReply<CreatedResponse>> reply = co_await std::move(saving);
    // There may be no reply at all, or a reply without a value. In either case nothing is emitted
    // and the sheet stays open.
    if (reply && reply->value)
        emit saved();
}

// The model keeps its own copy of the account, so save() compares against the system balance the
// account had when the model was made.
ReportBalanceModel::ReportBalanceModel(FinanceStore& store, Account account, QDate asOfDate, QObject* parent)
    : QObject(parent), asOfDate(asOfDate), m_store(store), m_account(std::move(account))
{
}

std::optional<double> ReportBalanceModel::parseBalance(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

std::optional<QString> ReportBalanceModel::gapAlertMessage(double system, double reported, const QString& currency,
                                                           bool hadBaseline, const std::optional<NetWorth>& netWorth)
{
    // Positive when the books show more than was reported. The check and the alert's last figure
    // drop the sign, so a gap in either direction counts.
    const double difference = system - reported;
    // Every currency but AUD is taken as yuan; the sheet offers no other.
    const double rate = currency == u"AUD" ? 1.0 : (netWorth ? netWorth->fx_cny_aud : 0.21);
    // The gap is compared in AUD. At the fallback rate of 0.21 a gap of 300 CNY is 63 and alerts,
    // 200 CNY is 42 and does not; exactly 50 does not either. The negated "greater than" also
    // makes a NaN gap return none.
    if (!hadBaseline || !(std::fabs(difference * rate) > 50.0))
        return std::nullopt;
    const auto a = [&](double v) { return DSFormat::amountGrouped(v, currency); };
    return QStringLiteral("你的记录显示 ") + a(system) + QStringLiteral("，实际报的是 ") + a(reported) + QStringLiteral("——差 ") +
           a(std::fabs(difference)) + QStringLiteral("。可能有消费忘记录了，去「待审核」导账单查明细。");
}

ReportBalanceRequest ReportBalanceModel::request(double balance) const
{
    return ReportBalanceRequest{balance, asOfDate.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("manual"),
                                trimBlanks(note)};
}

QCoro::Task<void> ReportBalanceModel::save()
{
    const std::optional<double> reported = parsedBalance();
    if (!reported || m_submit.busy())
        co_return;
    // The figures as they are now: a reload while the report travels must not change the check.
    const double system = m_account.system_balance;
    const QString currency = m_account.currency;
    const bool hadBaseline = m_account.has_baseline;
    const ReportBalanceRequest body = request(*reported);
    // The store may be destroyed during the wait, which the m_store reference could not show. This
    // pointer turns null then, and the alert check falls back to the fixed rate.
    QPointer<FinanceStore> store(&m_store);
    auto saving = m_submit.run(this, [this, body] { return withSaveMessage(m_store.reportBalance(m_account.id, body)); });
    const std::optional<StoreReply<CreatedResponse>> reply = co_await std::move(saving);
    if (!reply || !reply->value)
        co_return;
    // The net worth is read only now, so the rate is the one known after the reply, while the
    // balances are those taken before it. A success without an alert still emits done(), with
    // none.
    emit done(gapAlertMessage(system, *reported, currency, hadBaseline, store ? store->netWorth() : std::nullopt));
}

} // namespace kovalt
