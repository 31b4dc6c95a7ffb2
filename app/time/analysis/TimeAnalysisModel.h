// SPDX-License-Identifier: MIT
// The time analysis page's state: the range shown, the backend's analysis and attribution of it,
// the hand-over of a range from another screen and the way back there, and the texts and
// figures its cards show. Days are those of the zone given. QtCore only.
#pragma once

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/page/StoreAwait.h"
#include "app/time/TimeViewModel.h"
#include "core/client/CancelToken.h"
#include "core/records/AnalysisModels.h"
#include "core/records/AttributionModels.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;
class Clock;
class TimeStore;

//! One key figure: its label, its text and the colour it is drawn in.
struct TimeAnalysisKpi {
    enum class Tone { Text, Sleep, Push, Polaris };
    QString label;
    QString value;
    Tone tone;

    bool operator==(const TimeAnalysisKpi&) const = default;
};

//! One day of the push-against-rest chart.
struct TimeAnalysisTrendPoint {
    QDate day;
    std::int64_t push = 0;
    std::int64_t rest = 0; //!< awake minutes besides push, never below 0

    bool operator==(const TimeAnalysisTrendPoint&) const = default;
};

//! What one entry row says.
struct TimeAnalysisEntryTexts {
    QString title;               //!< the activity, or the category when there is none
    QString time;                //!< "09:00 – 10:30", "—" for no start, "进行中" for no end
    QString category;
    std::optional<QString> date; //!< "3/5", only over several days
    QString duration;

    bool operator==(const TimeAnalysisEntryTexts&) const = default;
};

struct TimeAnalysisTexts {
    //! "清醒", "睡眠", "推进", "北极星" (the percentage rounded half away from zero).
    static std::vector<TimeAnalysisKpi> kpis(const TimeAnalysis& analysis);
    //! Each category's bar: its minutes over the largest; all 0 when the largest is below 1.
    static std::vector<double> categoryFractions(const std::vector<TimeCatSlice>& slices);
    //! The days whose date is "yyyy-MM-dd", in the order given.
    static std::vector<TimeAnalysisTrendPoint> trendPoints(const std::vector<DailyPolaris>& daily);
    //! The trend card shows from two days on.
    static bool showsTrend(const TimeAnalysis& analysis) { return analysis.daily.size() >= 2; }
    //! The chart's value axis: whole hours of the minutes, remainder dropped ("1h").
    static QString trendAxisText(double minutes);
    //! "全部记录 · 57 条": the server's count, not the rows listed.
    static QString entriesTitle(std::int64_t count);
    static TimeAnalysisEntryTexts entryTexts(const TimeAnalysisEntry& entry, bool multiDay);
    //! "yyyy-MM-dd" as "M/d"; any other text as it is.
    static QString shortDate(const QString& text);
};

class TimeAnalysisModel : public QObject {
    Q_OBJECT
public:
    //! Starts on this week in `context.zone`; loads nothing until appear().
    TimeAnalysisModel(AppState& app, TimeScreenContext context, QObject* parent = nullptr);
    ~TimeAnalysisModel() override;

    TimeStore& store() const;
    const Clock& clock() const { return *m_clock; }

    const AnalysisRange& range() const { return m_range; }
    //! A different range replaces the shown one and, while the page is shown, loads it; the
    //! older load is called off and its answer dropped.
    void setRange(const AnalysisRange& range);
    //! The range's first and last day differ: rows then carry their date.
    bool multiDay() const { return m_range.from != m_range.to; }

    const std::optional<TimeAnalysis>& data() const { return m_data; }
    //! That of the last load that brought an analysis; none when its own request failed.
    const std::optional<AttributionResponse>& attribution() const { return m_attribution; }
    //! Raised each time a load stores its analysis and attribution.
    std::uint64_t dataVersion() const { return m_dataVersion; }
    //! A load runs that began with no analysis on the page.
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    //! A return target is set: the back bar shows.
    bool showsBackBar() const;

    //! The page came on screen: takes a handed-over range, loads, fetches the categories when
    //! the store has none, and takes ranges handed over while it stays.
    void appear();
    //! The page left: its load is called off and the return target dropped.
    void disappear();
    //! Takes the handed-over range of domain "time" once, clearing it first; a range for another
    //! screen stays, one whose days do not parse is dropped, an equal one changes nothing.
    void consumePending();
    //! "返回报告": drops the handed-over range and the return target, then asks for the target.
    void back();

    //! Loads the shown range: the analysis and its attribution together. Only the newest load
    //! stores its answer.
    QCoro::Task<void> load();
    void startLoad();

signals:
    void changed();

private:
    AppState& m_app;
    TimeScreenContext m_context;
    const Clock* m_clock;
    AnalysisRange m_range;
    std::optional<TimeAnalysis> m_data;
    std::optional<AttributionResponse> m_attribution;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    std::uint64_t m_dataVersion = 0;
    bool m_shown = false;
    //! Each load takes the next; an answer counts only while its number is the newest.
    LatestLoad m_loads;
    CancelSource m_cancel;
    QMetaObject::Connection m_pendingWatch;
};

} // namespace kovalt
