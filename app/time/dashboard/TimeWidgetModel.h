// SPDX-License-Identifier: MIT
// The dashboard time card's state: today's confirmed entries, the categories, today's pending
// segments and the capture agent's reading, shown from the signed-in account's snapshot at once and
// reloaded every 30 s while the card is shown; the prompt state line, the card's own prompt sheet
// and its snooze. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "app/time/TimeBannersModel.h"
#include "app/time/dashboard/TimeWidgetModels.h"
#include "core/records/Json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

namespace kovalt {

class AppState;
class Clock;
class TimePendingPromptSheetPageModel;

struct TimeWidgetOptions {
    const Clock* clock = nullptr; //!< Clock::system() when null
    QString healthFile;                //!< TimeCaptureHealth::filePath() when empty
    //! A reload that finds new candidates opens the card's sheet; the dashboard keeps it off.
    bool autoPromptEnabled = false;
    //! Whether the application's prompt is on screen; the shared presentation gate when empty.
    std::function<bool()> promptPresenting;
    //! Brings the stand-alone prompt window to the front; nothing (false) when empty.
    std::function<bool()> focusPromptWindow;
    //! The restart of the capture agent and the pause after it (the banner model's defaults when empty).
    TimeCaptureHealthBannerModel::Restart restart;
    TimeCaptureHealthBannerModel::Pause pause;
};

class TimeWidgetModel final : public QObject {
    Q_OBJECT
public:
    //! The snapshot under "time-today-v3".
    struct Cache {
        std::optional<QString> date; //!< the Melbourne day that wrote it
        std::vector<TimeEntry> todayEntries;
        std::vector<TimeCategory> categories;
        std::optional<QString> fallbackLatestDate;
        static auto jsonFields()
        {
            using T = Cache;
            return json::fields(json::field("date", &T::date), json::field("todayEntries", &T::todayEntries),
                              json::field("categories", &T::categories),
                              json::field("fallbackLatestDate", &T::fallbackLatestDate));
        }
        bool operator==(const Cache&) const = default;
    };
    static inline const QString kCacheKey = QStringLiteral("time-today-v3");
    static constexpr int kIntervalMs = 30'000;
    //! The confirmed entries read per reload, newest first.
    static constexpr std::int64_t kConfirmedLimit = 1000;

    //! Shows the signed-in account's snapshot of today at once; sends nothing.
    explicit TimeWidgetModel(AppState& app, TimeWidgetOptions options = {}, QObject* parent = nullptr);
    ~TimeWidgetModel() override;

    QDateTime now() const;
    const TimeWidgetData& data() const { return m_data; }
    //! The derived values at the clock's now.
    TimeWidgetFigures figures() const { return TimeWidgetFigures(m_data, now()); }
    bool loading() const { return m_inFlight > 0; }
    const std::optional<QDateTime>& lastFetched() const { return m_lastFetched; }
    const std::optional<QString>& fallbackLatestDate() const { return m_fallbackLatestDate; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& pendingPromptStatus() const { return m_pendingPromptStatus; }
    bool showingPendingPrompt() const { return m_showingPrompt; }
    const TimeEntryIDSet& pendingPromptIDsToMark() const { return m_idsToMark; }
    TimeCaptureHealthBannerModel& restart() const { return *m_restart; }

    //! Today in Melbourne, "yyyy-MM-dd".
    static QString melbourneTodayString(const QDateTime& now);

    // ---- reloads -------------------------------------------------------------------------------
    //! The loop runs only while the card is shown: a reload now, then 30 s after each one ends.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    //! The dashboard's counter; a change reloads once.
    void setRefreshTrigger(std::int64_t trigger);
    //! One reload; only the newest one still running is applied.
    void refresh(bool presentPendingPrompt = true);
    QCoro::Task<void> reload(bool presentPendingPrompt);

    // ---- prompt ----------------------------------------------------------------------------------
    //! "处理": the stand-alone prompt window when it can be brought forward, else the card's sheet.
    void openPendingPrompt();
    //! The sheet closed.
    void setShowingPendingPrompt(bool showing);
    //! Marks the ids collected when the sheet opened, else every pending id, as prompted.
    void snoozePendingPrompt();
    //! The sheet's model, bound to the pending list: its removals write the list back and its
    //! changes reload without opening it again. Owned here until released after its dialog.
    TimePendingPromptSheetPageModel* makePromptSheet();

signals:
    void changed();
    //! The card's sheet is to be presented.
    void pendingPromptRequested();

private:
    void loadSnapshot();
    void followUser();
    void scheduleNext();
    bool promptOpen() const;
    //! The prompt line again for the candidates of the last reload, as the sheet and the memory are now.
    void updatePromptStatus();

    AppState& m_app;
    const Clock* m_clock;
    QString m_healthFile;
    bool m_autoPrompt;
    std::function<bool()> m_promptPresenting;
    std::function<bool()> m_focusPromptWindow;
    TimeCaptureHealthBannerModel* m_restart;

    TimeWidgetData m_data;
    std::optional<QDateTime> m_lastFetched;
    std::optional<QString> m_fallbackLatestDate;
    std::optional<QString> m_error;
    std::optional<QString> m_pendingPromptStatus;
    //! The reload's candidates for the prompt line (replays left out).
    TimeEntryIDSet m_promptCandidates;
    bool m_showingPrompt = false;
    TimeEntryIDSet m_idsToMark;

    std::optional<QString> m_account;
    bool m_active = false;
    std::int64_t m_trigger = 0;
    int m_inFlight = 0;
    //! An answer applies only to the newest reload; a new account or an edit of the sheet drops
    //! the reloads under way as well.
    LatestLoad m_reloads;
    QTimer m_next;
};

} // namespace kovalt
