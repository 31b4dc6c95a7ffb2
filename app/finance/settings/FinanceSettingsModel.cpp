// SPDX-License-Identifier: MIT
#include "app/finance/settings/FinanceSettingsModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/finance/dashboard/FXRateCardModel.h"
#include "app/kit/text/FixedDecimals.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"

#include <cmath>

namespace kovalt {

// Turns the exchange-rate setting and the latest rate into the card's texts, and runs the loads
// and saves behind them. A load asks the store for both values, applies them as a pair and writes
// the account's snapshot. A save goes from the typed text through manualRateChoice() and the range
// check to sendFxRate(), which puts the stored setting in place and then asks for the rate in
// force. Loads, saves and the range check share the one error text held in m_submit, and changed()
// tells the view to read the state again.
QString fxSettingsSourceLabel(const QString& source)
{
    if (source == QLatin1String("api"))
        return QStringLiteral("实时 API");
    if (source == QLatin1String("none"))
        return QStringLiteral("不可用");
    // The names the rate card knows ("market", "ecb", "cache", "manual") read as they do there.
    return fxCardSourceLabel(source).value_or(source);
}

std::optional<double> readManualRate(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

bool fxRateInRange(double rate)
{
    return std::isfinite(rate) && rate >= 0.01 && rate <= 10;
}

// Sorts the text without judging its size: "  " restores the automatic rate, "0.205" is sent as
// 0.205 and "abc" is refused. "50" also comes out as Send; the range check in saveFxRate() is what
// stops it.
ManualRateChoice manualRateChoice(const QString& text)
{
    if (trimBlanks(text).isEmpty())
        return {ManualRateChoice::Kind::RestoreAutomatic, std::nullopt};
    // A mistyped rate is refused: sent as "no rate" it would switch the backend to the market rate.
    const std::optional<double> rate = readManualRate(text);
    if (!rate)
        return {ManualRateChoice::Kind::Refuse, std::nullopt};
    return {ManualRateChoice::Kind::Send, rate};
}

QString fxCurrentRateText(const FxRateLatest& latest)
{
    return latest.rate ? QStringLiteral("1 CNY = A$") + fixedDecimals(*latest.rate, 4) : QStringLiteral("未知");
}

QString fxModeText(const FxRateSetting& setting)
{
    if (!setting.manual)
        return QStringLiteral("自动（市场汇率）");
    return setting.rate ? QStringLiteral("1 CNY = A$") + fixedDecimals(*setting.rate, 4) : QStringLiteral("已设定");
}

QString fxEditorPrefill(const FxRateSetting& setting)
{
    return setting.rate ? fixedDecimals(*setting.rate, 4) : QString();
}

FinanceSettingsModel::FinanceSettingsModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(&store) {}

QString FinanceSettingsModel::editButtonText() const
{
    return m_editing ? QStringLiteral("取消") : QStringLiteral("修改");
}

void FinanceSettingsModel::appear()
{
    // The snapshot is read only while both values are empty, so coming back to the screen does not
    // put cached figures over loaded ones. The load below runs either way.
    if (m_store && !m_setting && !m_latest) {
        const auto snapshot = WidgetCache::loadSync<FxSettingsSnapshot>(m_store->user().account, kSnapshotKey);
        if (snapshot) {
            m_setting = snapshot->setting;
            m_latest = snapshot->latest;
            emit changed();
        }
    }
    refresh();
}

void FinanceSettingsModel::refresh()
{
    detach(loadFxSettings(), "finance settings load");
}

QCoro::Task<void> FinanceSettingsModel::loadFxSettings()
{
    if (!m_store)
        co_return;
    const LatestLoad::Ticket mine = m_loads.begin(this);
    // Set before the error is cleared, so the signal that follows already shows the loading state.
    m_loading = true;
    m_submit.setError(std::nullopt); // tells changed()
    // Both requests leave at once; the answers are applied only when both are in.
    auto settingTask = m_store->fxRateSetting();
    auto latestTask = m_store->latestFxRate(OnAuthFailure::ShowOnly);
    const StoreReply<FxRateSetting> setting = co_await std::move(settingTask);
    const StoreReply<FxRateLatest> latest = co_await std::move(latestTask);
    // Tested before a member is touched: a load that has been overtaken must not end the loading
    // state of the newer one.
    if (!mine)
        co_return;
    // Cleared ahead of both outcomes, so the signal of a success and that of a failure each find
    // the load finished.
    m_loading = false;
    if (setting.value && latest.value) {
        m_setting = *setting.value;
        m_latest = *latest.value;
        // The store may have been destroyed during the waits, and the QPointer is then null; the
        // loaded values still show, without a snapshot.
        if (m_store)
            WidgetCache::saveSync(m_store->user().account, kSnapshotKey, FxSettingsSnapshot{*m_setting, *m_latest});
    } else if (const std::optional<QString>& failure = setting.error ? setting.error : latest.error) {
        // When both requests fail, the setting's error is the one shown. The earlier figures stay
        // in place.
        m_submit.setError(QStringLiteral("加载失败：") + *failure); // tells changed()
        co_return;
    }
    emit changed();
}

void FinanceSettingsModel::toggleEditing()
{
    if (m_editing) {
        m_editing = false;
        m_rateText.clear();
        // Clearing the error already signals the change, so returning here avoids a second signal
        // for one click.
        if (m_submit.error()) {
            m_submit.setError(std::nullopt); // tells changed()
            return;
        }
    } else {
        m_rateText = m_setting ? fxEditorPrefill(*m_setting) : QString();
        m_editing = true;
    }
    emit changed();
}

void FinanceSettingsModel::setManualRateText(const QString& text)
{
    if (text == m_rateText)
        return;
    m_rateText = text;
    emit changed();
}

void FinanceSettingsModel::save()
{
    const ManualRateChoice choice = manualRateChoice(m_rateText);
    // The editor stays open with its text, so the rate can be corrected.
    if (choice.kind == ManualRateChoice::Kind::Refuse) {
        m_submit.setError(kRangeMessage);
        return;
    }
    detach(saveFxRate(choice.rate), "finance rate save");
}

void FinanceSettingsModel::restoreAutomatic()
{
    detach(saveFxRate(std::nullopt), "finance rate save");
}

QCoro::Task<void> FinanceSettingsModel::saveFxRate(std::optional<double> rate)
{
    if (!m_store)
        co_return;
    // Checked here rather than in save(), so a rate handed in directly meets the same limits. No
    // rate means automatic and skips the check.
    if (rate && !fxRateInRange(*rate)) {
        m_submit.setError(kRangeMessage);
        co_return;
    }
    if (m_submit.busy())
        co_return;
    m_success.reset();
    auto saving = m_submit.run(this, [this, rate] { return sendFxRate(rate); });
    co_await std::move(saving);
}

QCoro::Task<StoreReply<FxRateSetting>> FinanceSettingsModel::sendFxRate(std::optional<double> rate)
{
    // Local guarded pointers: after a wait the model itself may be gone, and then m_store could
    // not be read either.
    QPointer<FinanceSettingsModel> self(this);
    QPointer<FinanceStore> store = m_store;
    auto sending = store->setFxRate(rate);
    StoreReply<FxRateSetting> saved = co_await std::move(sending);
    if (saved.error)
        saved.error = QStringLiteral("保存失败：") + *saved.error;
    // A failed save leaves the setting, the open editor and its text as they were, ready for
    // another try.
    if (!self || !saved.value)
        co_return saved;
    m_setting = *saved.value;
    // The setting comes from the reply, but this message shows the rate as sent, with four
    // decimals: 0.205 reads "0.2050".
    m_success = rate ? QStringLiteral("已设为手动汇率 1 CNY = A$") + fixedDecimals(*rate, 4)
                     : QStringLiteral("已恢复自动市场汇率");
    m_editing = false;
    m_rateText.clear();
    emit changed();
    if (!store)
        co_return saved;
    // A failure here is silent: the saved setting is what counts.
    auto asking = store->latestFxRate(OnAuthFailure::ShowOnly);
    const StoreReply<FxRateLatest> latest = co_await std::move(asking);
    // The model is tested again because it may have gone during this second wait. If the question
    // fails, the earlier latest rate stays.
    if (self && latest.value)
        m_latest = *latest.value;
    co_return saved;
}

void FinanceSettingsModel::dismissError()
{
    if (m_submit.error())
        m_submit.setError(std::nullopt);
}

void FinanceSettingsModel::dismissSuccess()
{
    if (!m_success)
        return;
    m_success.reset();
    emit changed();
}

} // namespace kovalt
