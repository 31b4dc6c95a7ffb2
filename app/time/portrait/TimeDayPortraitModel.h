// SPDX-License-Identifier: MIT
// The day portrait's state: the day shown (a day of the given zone), the backend's analysis of it,
// the load status, the timeline's one-way expansion, and what the cards derive from the analysis
// (leisure figures, the value dimensions in their fixed order, the timeline and offscreen lists,
// the ring's colours). QtCore only.
#pragma once

#include "app/time/TimeViewModel.h"
#include "core/client/CancelToken.h"
#include "core/records/AnalysisModels.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;
class Clock;
class TimeStore;

//! The value dimensions the portrait shows, in this order.
inline const QStringList kPortraitDimOrder{QStringLiteral("推进"), QStringLiteral("应付"), QStringLiteral("维持"),
                                           QStringLiteral("消遣")};
//! Entries the timeline lists before it is expanded.
inline constexpr std::size_t kPortraitCollapsedRows = 6;

//! The leisure figures of one analysis, in minutes.
struct PortraitLeisure {
    std::int64_t leisure = 0; //!< the first "消遣" slice, 0 without one
    std::int64_t rated = 0;   //!< actively rested plus lost
    std::int64_t unrated = 0; //!< leisure not rated, never below 0
    //! The quality block shows from one rated minute on.
    bool showsQuality() const { return rated >= 1; }
    bool operator==(const PortraitLeisure&) const = default;
};
PortraitLeisure portraitLeisure(const TimeAnalysis& analysis);

//! The first slice of each name of kPortraitDimOrder, in that order; other names and repeats dropped.
std::vector<DimSlice> portraitDimensions(const std::vector<DimSlice>& slices);

//! Every entry as a time entry, stably sorted by its start on `ymd` ("00:00" for an entry of
//! another day, or one without a start), compared as text.
std::vector<TimeEntry> portraitTimeline(const TimeAnalysis& analysis, const QString& ymd);

//! The capture agent's offscreen segments ("tarnix", activity blank or "离屏" once spaces and
//! tabs are trimmed), stably sorted by start as text (no start first), as time entries.
std::vector<TimeEntry> portraitOffscreen(const TimeAnalysis& analysis);

//! "展开 N 条" while collapsed over more entries than it shows; none otherwise.
std::optional<QString> portraitExpandLabel(std::size_t entryCount, bool expanded);

//! What a ring arc is painted in: the value dimension of the first entry of the day with the
//! arc's category, else the store's category (none for no category) in its own colour.
struct PortraitRingColour {
    std::optional<QString> dim;
    std::optional<TimeCategory> category;
    bool operator==(const PortraitRingColour&) const = default;
};

class TimeDayPortraitModel : public QObject {
    Q_OBJECT
public:
    //! Starts on today in `context.zone`; loads nothing until start().
    TimeDayPortraitModel(AppState& app, TimeScreenContext context, QObject* parent = nullptr);
    ~TimeDayPortraitModel() override;

    TimeStore& store() const;
    const Clock& clock() const { return *m_clock; }

    // ---- the day -------------------------------------------------------------------------------
    QDate anchor() const { return m_anchor; }
    QDate today() const;
    bool isToday() const { return m_anchor == today(); }
    //! The anchor as "yyyy-MM-dd": the day the analysis is asked for.
    QString ymd() const;
    //! "3月5日 周三".
    QString dayText() const;
    //! Moves by whole days, without limit either way.
    void shiftDay(int delta);
    void goToToday();

    // ---- what the page shows -------------------------------------------------------------------
    //! The last analysis received; kept through later loads, failures and day changes.
    const std::optional<TimeAnalysis>& data() const { return m_data; }
    bool isLoading() const { return m_inFlight > 0; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    //! The status row's loading indication: only while nothing is shown yet.
    bool showsLoadingRow() const { return isLoading() && !m_data; }
    //! The empty state: no analysis yet and nothing loading.
    bool showsEmptyState() const { return !m_data && !isLoading(); }
    //! Raised whenever the data or the expansion changes: the cards are rebuilt then.
    std::uint64_t cardsRevision() const { return m_cardsRevision; }

    PortraitLeisure leisure() const;
    std::vector<DimSlice> dimensions() const;
    std::vector<TimeEntry> timeline() const;
    //! The timeline rows shown: the first six until expanded.
    std::vector<TimeEntry> visibleTimeline() const;
    std::vector<TimeEntry> offscreen() const;
    std::optional<QString> expandLabel() const;
    PortraitRingColour ringColour(std::optional<std::int64_t> categoryID) const;

    bool expandedEntries() const { return m_expandedEntries; }
    //! Shows every entry, for as long as the page lives (day changes included).
    void expandEntries();

    // ---- loading --------------------------------------------------------------------------------
    //! The first keyed load and the watching of the store's change counter.
    void start();
    //! Asks for the anchor day's analysis. An answer applies only while that day is still shown;
    //! a failure does not outlive a newer success.
    QCoro::Task<void> load();
    //! An independent load (change counter, the shell's mutation, "重试", the editor).
    void startLoad();

signals:
    void changed();

private:
    QCoro::Task<void> loadWith(CancelToken cancel);
    //! The load that follows the anchor; a new anchor calls the previous one off.
    void startKeyedLoad();
    void setAnchor(QDate day);

    AppState& m_app;
    TimeScreenContext m_context;
    const Clock* m_clock;
    QDate m_anchor;
    std::optional<TimeAnalysis> m_data;
    std::optional<QString> m_loadError;
    int m_inFlight = 0;
    bool m_expandedEntries = false;
    std::uint64_t m_cardsRevision = 0;
    //! Loads in the order they started; a result older than the last success or error it would
    //! overwrite is dropped.
    std::uint64_t m_loadSeq = 0;
    std::uint64_t m_dataSeq = 0;
    std::uint64_t m_errorSeq = 0;
    CancelSource m_keyed;
    std::int64_t m_seenDirectVersion = 0;
    bool m_started = false;
};

} // namespace kovalt
