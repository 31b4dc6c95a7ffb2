// SPDX-License-Identifier: MIT
// The finance settings screen's exchange-rate card: the rate in force and its source, manual or
// automatic, the manual-rate editor, and the account's snapshot that shows them at once. QtCore
// only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace kovalt {

//! The screen's last good load, widget-cache key "finance-settings-fx" of the signed-in account.
struct FxSettingsSnapshot {
    FxRateSetting setting; //!< "setting", required
    FxRateLatest latest;   //!< "latest", required

    static auto jsonFields()
    {
        return json::fields(json::field("setting", &FxSettingsSnapshot::setting),
                          json::field("latest", &FxSettingsSnapshot::latest));
    }
};

//! "手动设定", "缓存", "实时 API", "不可用" for "manual", "cache", "api", "none"; any other text unchanged.
QString fxSettingsSourceLabel(const QString& source);
//! The field's text after trimming spaces of every width and tabs, read as one C-locale number
//! ("." decimal point, optional sign and exponent); none when it does not read.
std::optional<double> readManualRate(const QString& text);
//! 0.01 to 10 inclusive; a value that is not finite is outside.
bool fxRateInRange(double rate);

//! What "保存" does with the field: a blank field restores the automatic rate, a number is sent
//! (the range check follows), anything else is refused and nothing is sent.
struct ManualRateChoice {
    enum class Kind { RestoreAutomatic, Send, Refuse };
    Kind kind;
    std::optional<double> rate;
};
ManualRateChoice manualRateChoice(const QString& text);

//! "1 CNY = A$0.2050", or "未知" without a rate.
QString fxCurrentRateText(const FxRateLatest& latest);
//! "1 CNY = A$0.2050" (manual with a rate), "已设定" (manual without) or "自动（市场汇率）".
QString fxModeText(const FxRateSetting& setting);
//! The editor's first text: the setting's rate with four decimals, manual or not; else empty.
QString fxEditorPrefill(const FxRateSetting& setting);

class FinanceSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kSnapshotKey = QStringLiteral("finance-settings-fx");
    static inline const QString kRangeMessage = QStringLiteral("汇率应在 0.01–10 之间（CNY→AUD 通常 0.18–0.25）");

    explicit FinanceSettingsModel(FinanceStore& store, QObject* parent = nullptr);

    const std::optional<FxRateSetting>& fxSetting() const { return m_setting; }
    const std::optional<FxRateLatest>& fxLatest() const { return m_latest; }
    bool isFxLoading() const { return m_loading; }
    //! A failed load or save, or a rate refused before sending.
    const std::optional<QString>& fxError() const { return m_submit.error(); }
    const std::optional<QString>& fxSuccess() const { return m_success; }
    const QString& manualRateText() const { return m_rateText; }
    bool isEditingRate() const { return m_editing; }
    bool isSavingFx() const { return m_submit.busy(); }

    //! The loading row shows only while nothing is known of the setting.
    bool showsLoadingRow() const { return m_loading && !m_setting; }
    bool canRefresh() const { return !m_loading; }
    //! "取消" while editing, else "修改".
    QString editButtonText() const;

    //! The screen came into view: the snapshot when nothing is shown yet, then a load.
    void appear();
    //! The refresh button.
    void refresh();
    //! Setting and latest rate together; both or nothing, the snapshot rewritten after both.
    QCoro::Task<void> loadFxSettings();

    //! "修改" opens the editor with the prefill; "取消" closes it, empties it and drops an error.
    void toggleEditing();
    void setManualRateText(const QString& text);
    //! "保存" with the field's text (see manualRateChoice).
    void save();
    //! "恢复自动".
    void restoreAutomatic();
    //! Sends a manual rate, or none for the automatic rate, after the range check.
    QCoro::Task<void> saveFxRate(std::optional<double> rate);

    void dismissError();
    void dismissSuccess();

signals:
    void changed();

private:
    //! The rate to the store, its failure worded for the banner. The saved setting shows at once;
    //! the save ends once the rate in force has been asked again.
    QCoro::Task<StoreReply<FxRateSetting>> sendFxRate(std::optional<double> rate);

    QPointer<FinanceStore> m_store;
    std::optional<FxRateSetting> m_setting;
    std::optional<FxRateLatest> m_latest;
    bool m_loading = false;
    std::optional<QString> m_success;
    QString m_rateText;
    bool m_editing = false;
    //! Only the newest load applies its answer and ends the loading state.
    LatestLoad m_loads;
    //! The saves; its error text is the loads' and the range check's too.
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
