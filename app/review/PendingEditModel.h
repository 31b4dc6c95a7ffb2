// SPDX-License-Identifier: MIT
// The pending edit sheet's state and rules: every payload key as an editable text, the split rows,
// the editors' adapters (fallbacks shown, never written), the split sum check, the duration
// recompute, and the save: validation, the payload rebuilt from the received one with only the
// keys the user changed replaced (each keeping its JSON type), sent through the item's chat store.
// QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/Clock.h"
#include "core/client/PendingItem.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

class AppState;
class FinanceStore;
class KovaltChatStore;
class TimeStore;

//! One split row of the sheet.
struct SplitItemDraft {
    QUuid id;
    QString spender;
    QString amount;
    QString label;
    bool operator==(const SplitItemDraft&) const = default;
};

//! Where the sheet reads its choices and sends its save. The lists are read each time they are
//! asked for, so they follow the stores; `notifiers` are the stores whose changed() re-reads them.
struct PendingEditContext {
    QPointer<KovaltChatStore> chat; //!< the store the item belongs to: the save goes through it
    const Clock* clock = nullptr;   //!< Clock::system() when null
    std::function<std::vector<Account>()> accounts;
    std::function<std::vector<FinanceCategory>()> financeCategories;
    std::function<std::vector<TimeCategory>()> timeCategories;
    std::vector<QPointer<QObject>> notifiers;

    static PendingEditContext of(FinanceStore* finance, TimeStore* time, KovaltChatStore* chat);
    static PendingEditContext of(AppState& app, KovaltChatStore* chat);
};

class PendingEditModel final : public QObject {
    Q_OBJECT
public:
    static const QStringList currencies;
    static const QStringList spenders;
    static const QStringList itemSpenders;
    static const QString kNoAccount;     //!< "（暂无账户）"
    static const QString kUncategorised; //!< "（未分类）"
    static const QString kAccountMessage;
    static const QString kSplitMessage;

    PendingEditModel(PendingItem item, bool offersSaveAndConfirm, PendingEditContext context, QObject* parent = nullptr);

    const PendingItem& item() const { return m_item; }
    bool isTime() const { return m_item.domain == u"time"; }
    bool offersSaveAndConfirm() const { return m_offersSaveAndConfirm; }
    const std::map<QString, QString>& fields() const { return m_fields; }
    const std::vector<SplitItemDraft>& items() const { return m_items; }
    bool saving() const { return m_submit.busy(); }
    const std::optional<QString>& errorMessage() const { return m_submit.error(); }

    //! Fills the texts and split rows from the payload (the sheet does it when it comes on screen);
    //! without an account, the open one the card's account chip stands for.
    void populate();
    static QString stringValue(const AnyCodableValue& value);
    //! (spender, label) of a split row's name.
    static std::pair<QString, QString> parseItemName(const QString& name);

    // ---- header --------------------------------------------------------------------------------
    QString title() const;
    std::optional<QString> quotedSource() const;

    // ---- choices -------------------------------------------------------------------------------
    QStringList financeCategories() const;
    QStringList accountOptions() const;
    //! The store holds no account at all (archived ones included).
    bool showsAccountHint() const;
    QStringList timeCategoryOptions() const;
    bool showsTimeCategoryHint() const;

    // ---- adapters ------------------------------------------------------------------------------
    QString string(const QString& key) const;
    void setString(const QString& key, const QString& text);
    //! The stored account when it is one of the options, else nothing ("（暂无账户）" when that is
    //! the only option).
    QString accountSelection() const;
    void setAccount(const QString& name);
    QString spenderSelection() const;
    void setSpender(const QString& value);
    QString timeCategorySelection() const;
    void setTimeCategory(const QString& name);
    //! The key holds a readable "HH:mm" time (else the time is automatic).
    bool hasTime(const QString& key) const;
    QTime hhmm(const QString& key) const;
    void setHHMM(const QString& key, const QTime& time);
    void setTimeAutomatic(const QString& key);
    void setTimeToNow(const QString& key);
    QDate ymd(const QString& key) const;
    void setYMD(const QString& key, const QDate& date);

    // ---- splits --------------------------------------------------------------------------------
    bool isSplit() const;
    double parentAmount() const;
    double itemsSum() const;
    std::optional<QString> splitSumWarning() const;
    //! The warning shows in the expense colour (else gray).
    bool splitWarningIsAlarming() const;
    static QString spenderLabel(const QString& value);
    void addSplitRow();
    void removeSplitRow(const QUuid& id);
    enum class RowField { Spender, Amount, Label };
    void setRowField(const QUuid& id, RowField field, const QString& text);
    void recomputeDurationFromTimes();

    //! A number typed into a field: blanks and tabs trimmed, C locale, the whole text; else 0.
    static double readNumber(const QString& text);

    // ---- save ----------------------------------------------------------------------------------
    //! The payload a save would send, or the message that refuses it.
    std::variant<AnyDict, QString> buildPayload() const;
    //! Validates, sends and reports through saved(); a refusal or failure sets errorMessage.
    QCoro::Task<void> save(bool thenConfirm);

signals:
    void changed();
    //! The server stored the payload; `thenConfirm` tells save-and-confirm from a plain save.
    void saved(const kovalt::PendingItem& item, bool thenConfirm);
    //! A save ended in any way.
    void saveEnded();

private:
    QString field(const QString& key) const;
    //! The open account that a proposal naming none is booked to, as its card shows it.
    std::optional<QString> cardAccount() const;
    void touch();
    //! The payload through the item's chat store; a refusal or a closed session is the error.
    QCoro::Task<StoreReply<PendingItem>> send();

    PendingItem m_item;
    bool m_offersSaveAndConfirm;
    PendingEditContext m_context;
    const Clock* m_clock;
    std::map<QString, QString> m_fields;
    std::vector<SplitItemDraft> m_items;
    //! The texts and rows as populated: a key whose text still equals its populated text is sent
    //! back exactly as it arrived.
    std::map<QString, QString> m_populatedFields;
    std::vector<SplitItemDraft> m_populatedItems;
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
