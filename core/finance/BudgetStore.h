// SPDX-License-Identifier: MIT
// The budgets of one month: category name to AUD. Its screen loads and saves it; the application
// state creates it and empties it when the user changes.
#pragma once

#include "core/store/StoreBase.h"

#include <QCoroTask>
#include <QString>

#include <map>

namespace kovalt {

class BudgetStore final : public StoreBase {
    Q_OBJECT
public:
    explicit BudgetStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Amount per category name.
    const std::map<QString, double>& budgets() const { return m_budgets; }
    //! "yyyy-MM" of the budgets held; empty before the first load.
    const QString& loadedMonth() const { return m_loadedMonth; }
    const LoadState& state() const { return m_state; }
    bool isSaving() const { return m_isSaving; }
    //! The screens set and clear their own messages.
    void setErrorMessage(std::optional<QString> message);

    //! Loads `month` (three attempts) unless it is already held with at least one budget and
    //! `force` is false. Only the latest call applies its answer or failure: one for a month asked
    //! over (the month held included) changes nothing. An answer to a load that began before the latest successful save ended is dropped,
    //! so a slow load never undoes a save.
    QCoro::Task<void> load(QString month, bool force);
    //! No month is wanted now (its text does not read): loads still out change nothing when they
    //! answer, and the store stops showing a load.
    void dropLoads();
    //! Stores the whole map of `month` (sent once); the store shows it once the backend took it.
    //! The reply holds the map saved, or the failure's message (also in state()); neither when the
    //! save no longer counts (the user changed).
    QCoro::Task<StoreReply<std::map<QString, double>>> save(QString month, std::map<QString, double> budgets);

private:
    void clearForUser() override;

    std::map<QString, double> m_budgets;
    QString m_loadedMonth;
    LoadState m_state;
    bool m_isSaving = false;
    //! Counts the loads asked for; the answer of an older one is dropped.
    std::uint64_t m_loadsStarted = 0;
    //! Counts the saves the backend accepted.
    std::uint64_t m_savesEnded = 0;
};

} // namespace kovalt
