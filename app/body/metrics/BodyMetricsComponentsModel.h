// SPDX-License-Identifier: MIT
// What the metrics page's pieces show and send, worked out from their inputs: a cell's value
// text, the sparkline's points, the manual entry sheet's form and request, and the metric
// detail's periods, value range and statistics with its series load. QtCore only: colours are
// roles, which the widgets map to tokens.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/body/BodyViewModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/body/BodyStore.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

// ---- grid cells -----------------------------------------------------------------------------------

struct MetricValueText {
    QString value;
    QString unit; //!< empty: no unit shown
};
//! Sleep as "7h30m" without a unit; any other type by BodyFormat::metricValue with the type's unit.
//! A value that is not finite shows "—".
MetricValueText metricValueText(const MetricType& type, double value);
//! The values the sparkline draws: the last seven points, in their order.
std::vector<double> sparkValues(const std::vector<SeriesPoint>& points);

//! The day keys of a period that ends today: the start of today moved by `offset` days, to today,
//! both in `zone`. None when that day cannot be formed.
struct DayRange {
    QString from;
    QString to;
};
std::optional<DayRange> daysUpToToday(const QDateTime& now, const QTimeZone& zone, int offset);

// ---- manual entry -----------------------------------------------------------------------------------

//! The whole text read as a C-locale number above 0 (finite); none for anything else.
std::optional<double> metricEntryValue(QStringView text);
//! The manual entry sheet's form: type, value, day and notes, and the one request it sends.
//! The body store's name for the unsaved entries of "手动补录", each holding its MetricEntryModel.
inline const QString kUnsavedMetric = QStringLiteral("metric");

class MetricEntryModel {
public:
    //! The registry's first type, an empty value and notes, and `today`.
    explicit MetricEntryModel(QDate today);

    const std::vector<MetricType>& types() const { return MetricType::registry(); }
    const MetricType& selectedType() const { return m_type; }
    void setSelectedType(const MetricType& type) { m_type = type; }
    //! "数值（kg）".
    QString valueSectionTitle() const;

    const QString& valueText() const { return m_valueText; }
    void setValueText(const QString& text) { m_valueText = text; }
    QDate date() const { return m_date; }
    void setDate(QDate date) { m_date = date; }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& notes) { m_notes = notes; }

    //! A valid value and no save under way.
    bool canSave() const;
    //! "请输入有效数字" while the value reads as infinity or not-a-number, as a number below 0, or
    //! as 0 for a weight.
    std::optional<QString> valueMessage() const;
    //! The request of a valid value, once: afterwards (saving) none.
    std::optional<CreateMetricRequest> save();
    //! How a page names the value: the type, the value as typed and the unit ("体重 72.9 kg").
    QString entryName() const;
    bool saving() const { return m_saving; }

private:
    MetricType m_type;
    QString m_valueText;
    QDate m_date;
    QString m_notes;
    bool m_saving = false;
};

// ---- metric detail -----------------------------------------------------------------------------------

enum class RangeOption { week, month, quarter };
inline constexpr std::array<RangeOption, 3> kRangeOptions{RangeOption::week, RangeOption::month, RangeOption::quarter};
//! "周", "月", "季".
QString rawValue(RangeOption range);
std::optional<RangeOption> rangeOption(QStringView raw);
//! 7, 30, 90.
int dayCount(RangeOption range);
//! The first day's offset from today: -6, -29, -89.
int dayOffset(RangeOption range);
//! "近30天".
QString rangeLabel(RangeOption range);
//! "kg  ·  近30天".
QString detailSubtitle(const MetricType& type, RangeOption range);
//! "体重趋势  ·  近30天".
QString detailCardTitle(const MetricType& type, RangeOption range);

//! The chart of a detail: bars for summed metrics (the range not below 0), else a line.
struct DetailChart {
    bool bars = false;
    double min = 0;
    double max = 1;
};
//! Always finite and ordered, for any values (all-negative sums end at 0 above them).
DetailChart detailChart(const MetricType& type, const std::vector<SeriesPoint>& points);

//! The accent of a statistic: the metric's own colour, the success colour, or grey.
enum class StatAccent { Metric, Success, Gray };
struct DetailStat {
    QString label;
    QString value;
    QString detail; //!< the unit; empty for sleep
    StatAccent accent = StatAccent::Metric;
    bool primary = false;
};
//! "均值", "最高", "最低" of the points' values; a figure that is not finite shows "—".
std::array<DetailStat, 3> detailStats(const MetricType& type, const std::vector<SeriesPoint>& points);

//! One metric's daily series over the chosen period; the newest load begun wins.
class MetricDetailModel : public QObject {
    Q_OBJECT
public:
    MetricDetailModel(BodyStore& store, const BodyMetric& initialMetric, BodyScreenContext context = {},
                      QObject* parent = nullptr);

    //! Resolved from the metric's key: name, unit, colour and kind come from here.
    const MetricType& type() const { return m_type; }
    RangeOption range() const { return m_range; }
    //! A new period loads at once; the points shown stay until it answers.
    void setRange(RangeOption range);
    const std::vector<SeriesPoint>& points() const { return m_points; }
    bool loading() const { return m_loading; }
    //! The shell's busy state: loading with nothing to show.
    bool isBusy() const { return m_loading && m_points.empty(); }
    const std::optional<QString>& errorText() const { return m_errorText; }
    //! Two points or more: the chart and the statistics.
    bool hasTrend() const { return m_points.size() >= 2; }

    //! Loads the period shown (when shown, on a new period, on retry).
    void load();

signals:
    void changed();

private:
    QCoro::Task<void> runLoad();

    BodyStore& m_store;
    BodyScreenContext m_context;
    MetricType m_type;
    RangeOption m_range = RangeOption::month;
    std::vector<SeriesPoint> m_points;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    LatestLoad m_loads;
};

} // namespace kovalt
