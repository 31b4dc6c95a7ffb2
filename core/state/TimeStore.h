// SPDX-License-Identifier: MIT
// The shared view of the user's time log: the running timer, the confirmed entries and the time
// categories, shown from the last snapshot at once and then refreshed.
#pragma once

#include "core/records/Models.h"
#include "core/state/StoreBase.h"
#include "core/state/TimeActivityEffect.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class OrvaneAPIClient;

class TimeStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "time-store".
    struct Snapshot {
        std::vector<TimeEntry> entries;       //!< "entries", required
        std::vector<TimeCategory> categories; //!< "categories", required
        std::optional<TimeCurrent> current;   //!< "current", optional

        static auto jsonFields()
        {
            return std::tuple{json::field("entries", &Snapshot::entries),
                              json::field("categories", &Snapshot::categories),
                              json::field("current", &Snapshot::current)};
        }
    };

    explicit TimeStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! The running timer as last known: from the server, an optimistic change or a chat effect.
    const std::optional<TimeCurrent>& current() const { return m_current; }
    //! The confirmed entries of the last full refresh or stop, one per id.
    const std::vector<TimeEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<TimeEntry> entries);
    const std::vector<TimeCategory>& categories() const { return m_categories; }
    void setCategories(std::vector<TimeCategory> categories);
    const LoadState& state() const { return m_state; }
    //! Raised after a change of entries made outside a refresh; time views reload on it.
    std::int64_t directTimeChangeVersion() const { return m_directTimeChangeVersion; }
    void raiseDirectTimeChangeVersion();
    //! Starts and stops whose server exchange has not ended. Not observed.
    std::int64_t currentMutationInFlight() const { return m_currentMutationInFlight; }
    //! The message of the last failed stop.
    const std::optional<QString>& stopErrorMessage() const { return m_stopErrorMessage; }

    //! Loads the timer, the confirmed entries and the categories together (three attempts each)
    //! and saves the snapshot. Never fails: errors go to state().
    QCoro::Task<void> refresh();
    //! Reloads the timer alone, unless a start or stop is under way. Failures are dropped.
    QCoro::Task<void> refreshCurrent();
    //! Shows the timer running at once; the server exchange follows in the background.
    void start(QString activity, std::optional<std::int64_t> categoryID);
    //! Shows the timer stopped at once; the server exchange follows in the background.
    void stop(std::optional<QString> note);
    //! What the chat agent did to the timer. Sends nothing.
    void applyChatEffect(const TimeActivityEffect& effect);

private:
    void clearForUser() override;
    void restoreSnapshot();
    QCoro::Task<void> sendStart(std::optional<TimeCurrent> previous, TimeStartRequest body, std::uint64_t generation);
    QCoro::Task<void> sendStop(std::optional<TimeCurrent> previous, TimeStopRequest body, std::uint64_t generation);
    //! After the server has taken a change but the reload that follows failed.
    void reloadLater(std::uint64_t generation);

    std::optional<TimeCurrent> m_current;
    std::vector<TimeEntry> m_entries;
    std::vector<TimeCategory> m_categories;
    LoadState m_state;
    std::int64_t m_directTimeChangeVersion = 0;
    std::int64_t m_currentMutationInFlight = 0;
    std::optional<QString> m_stopErrorMessage;
};

} // namespace kovalt
