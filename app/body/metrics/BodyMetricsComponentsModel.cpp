// SPDX-License-Identifier: MIT
#include "app/body/metrics/BodyMetricsComponentsModel.h"

#include "app/body/BodyComponentsModel.h"
#include "app/kit/text/FixedDecimals.h"
#include "core/Clock.h"
#include "core/records/BodyFormat.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovalt {

namespace {

constexpr std::size_t kSparklinePoints = 7;
const QString kMetricDash = QStringLiteral("—");
const QString kDetailSeparator = QStringLiteral("  ·  ");

// The key alone decides, and the value text, the detail figures and the unit under them all ask
// here, so they agree on which type is shown as hours and minutes.
bool isSleepType(const MetricType& type)
{
    return type.key == u"sleep_min";
}

QString detailFigure(const MetricType& type, double value)
{
    if (!std::isfinite(value))
        return kMetricDash;
    return isSleepType(type) ? BodyFormat::minutesHM(value) : BodyFormat::metricValue(value, type.unit);
}

} // namespace

MetricValueText metricValueText(const MetricType& type, double value)
{
    // This comes before the sleep test, so the dash covers every type, and it drops the unit too:
    // a dash followed by "kg" would read as a value.
    if (!std::isfinite(value))
        return {kMetricDash, QString()};
    if (isSleepType(type))
        return {BodyFormat::minutesHM(value), QString()};
    return {BodyFormat::metricValue(value, type.unit), type.unit};
}

std::vector<double> sparkValues(const std::vector<SeriesPoint>& points)
{
    // The sizes are unsigned, so the subtraction is made only when there are more than seven
    // points; with 3 it would wrap to a huge index. With 10 points the copy starts at index 3 and
    // takes 3 to 9.
    const std::size_t first = points.size() > kSparklinePoints ? points.size() - kSparklinePoints : 0;
    std::vector<double> values;
    for (std::size_t i = first; i < points.size(); ++i)
        values.push_back(points[i].value);
    return values;
}

std::optional<DayRange> daysUpToToday(const QDateTime& now, const QTimeZone& zone, int offset)
{
    // The zone is applied before the date is taken, since the day depends on it: 20:00 UTC on 9
    // June is already 10 June at UTC+8. From there an offset of -6 gives 4 June, seven days with
    // both ends counted.
    const QDate today = now.toTimeZone(zone).date();
    const QDate first = today.addDays(offset);
    if (!today.isValid() || !first.isValid())
        return std::nullopt;
    return DayRange{BodyDateHelpers::ymd(first), BodyDateHelpers::ymd(today)};
}

// ---- manual entry -----------------------------------------------------------------------------------

std::optional<double> metricEntryValue(QStringView text)
{
    const std::optional<double> value = readCNumber(text);
    // Written as a negated comparison so that not-a-number, which compares false with everything,
    // is refused along with 0 and negative numbers.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

// front() on an empty registry would be undefined, so the weight type is resolved by its key in
// that case.
MetricEntryModel::MetricEntryModel(QDate today)
    : m_type(MetricType::registry().empty() ? MetricType::resolve(QStringLiteral("weight_kg"))
                                            : MetricType::registry().front())
    , m_date(today)
{
}

QString MetricEntryModel::valueSectionTitle() const
{
    return QStringLiteral("数值（") + m_type.unit + QStringLiteral("）");
}

bool MetricEntryModel::canSave() const
{
    // Nothing in this class sets m_saving back, so a form that has given out its request stays
    // unable to save.
    return !m_saving && metricEntryValue(m_valueText).has_value();
}

std::optional<QString> MetricEntryModel::valueMessage() const
{
    // This test is separate from canSave(): a 0 for a type other than weight cannot be saved, yet
    // brings no message.
    if (isRefusedAmount(m_valueText, m_type.key == u"weight_kg"))
        return invalidNumberText();
    return std::nullopt;
}

std::optional<CreateMetricRequest> MetricEntryModel::save()
{
    // Passing this check also means the text holds a value, which the dereference of
    // metricEntryValue() below relies on.
    if (!canSave())
        return std::nullopt;
    m_saving = true;
    CreateMetricRequest request;
    request.date = BodyDateHelpers::ymd(m_date);
    request.metric_type = m_type.key;
    request.value = *metricEntryValue(m_valueText);
    request.unit = m_type.unit;
    request.source = QStringLiteral("manual");
    // Only emptiness counts: notes of blanks go as typed.
    if (!m_notes.isEmpty())
        request.notes = m_notes;
    return request;
}

QString MetricEntryModel::entryName() const
{
    // The text is used as typed, without its outer blanks, and not as the parsed number: " 72.90 "
    // stays "72.90" rather than becoming 72.9.
    QStringList parts{m_type.displayName, trimBlanks(m_valueText)};
    if (!m_type.unit.isEmpty())
        parts << m_type.unit;
    return parts.join(QLatin1Char(' '));
}

// ---- metric detail -----------------------------------------------------------------------------------

QString rawValue(RangeOption range)
{
    switch (range) {
    case RangeOption::week: return QStringLiteral("周");
    case RangeOption::month: return QStringLiteral("月");
    case RangeOption::quarter: return QStringLiteral("季");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new period is left out.
    return {};
}

std::optional<RangeOption> rangeOption(QStringView raw)
{
    // The lookup compares with rawValue() itself, so the two directions cannot drift apart; a new
    // period has to be added to kRangeOptions to be found.
    for (const RangeOption range : kRangeOptions) {
        if (raw == rawValue(range))
            return range;
    }
    return std::nullopt;
}

int dayCount(RangeOption range)
{
    switch (range) {
    case RangeOption::week: return 7;
    case RangeOption::month: return 30;
    case RangeOption::quarter: return 90;
    }
    return 0;
}

int dayOffset(RangeOption range)
{
    // Today is one of the days counted, hence the 1: 1 - 30 = -29, and day -29 to day 0 makes 30
    // days.
    return 1 - dayCount(range);
}

QString rangeLabel(RangeOption range)
{
    return QStringLiteral("近") + QString::number(dayCount(range)) + QStringLiteral("天");
}

QString detailSubtitle(const MetricType& type, RangeOption range)
{
    return type.unit + kDetailSeparator + rangeLabel(range);
}

QString detailCardTitle(const MetricType& type, RangeOption range)
{
    return type.displayName + QStringLiteral("趋势") + kDetailSeparator + rangeLabel(range);
}

DetailChart detailChart(const MetricType& type, const std::vector<SeriesPoint>& points)
{
    // The trend's range: 12 % of the span around the values, a flat series 5 % of its value (at
    // least 1); finite whatever the values.
    const TrendDomain domain = trendDomain(points);
    if (type.aggregation != MetricAggregation::Sum)
        return {false, domain.min, domain.max};
    // Sums from -5 to -1 span 4, so the domain is about -5.48 to -0.52; its top is raised to 0 to
    // give the bars their base line.
    if (domain.max <= 0) // only negative sums: bars hang from 0
        return {true, domain.min, 0};
    // Sums from 100 to 8000 get a margin of 948, which would start the axis at -848; the lower end
    // is lifted to 0.
    return {true, std::max(domain.min, 0.0), domain.max};
}

std::array<DetailStat, 3> detailStats(const MetricType& type, const std::vector<SeriesPoint>& points)
{
    double mean = 0;
    // The infinities give way to the first ordinary value. With no points they remain, and
    // detailFigure() turns them into dashes.
    double most = -std::numeric_limits<double>::infinity();
    double least = std::numeric_limits<double>::infinity();
    double count = 0;
    for (const SeriesPoint& p : points) {
        // A running mean: its steps stay finite where a sum of large values would overflow.
        ++count;
        // For 70, 72 and 77 the mean goes 70, 71, 73. Both terms are divided before the
        // subtraction, because the difference of two huge values of opposite sign could itself
        // overflow.
        mean += p.value / count - mean / count;
        // The running extreme has to be the first argument: a not-a-number value then compares
        // false and is passed over, while the mean does turn into a dash.
        most = std::max(most, p.value);
        least = std::min(least, p.value);
    }
    // Without points the mean would still be 0 and look like a real figure.
    if (points.empty())
        mean = std::numeric_limits<double>::quiet_NaN();
    const QString detail = isSleepType(type) ? QString() : type.unit;
    return {DetailStat{QStringLiteral("均值"), detailFigure(type, mean), detail, StatAccent::Metric, true},
            DetailStat{QStringLiteral("最高"), detailFigure(type, most), detail, StatAccent::Success, false},
            DetailStat{QStringLiteral("最低"), detailFigure(type, least), detail, StatAccent::Gray, false}};
}

// Only the key of the given metric is used, not its value. Nothing is loaded here, so the owner
// calls load() itself, and the store, held by reference, has to outlive the model.
MetricDetailModel::MetricDetailModel(BodyStore& store, const BodyMetric& initialMetric, BodyScreenContext context,
                                     QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context)), m_type(MetricType::resolve(initialMetric.metric_type))
{
}

void MetricDetailModel::setRange(RangeOption range)
{
    if (range == m_range)
        return;
    // The period is stored before load(), because runLoad() reads it from the member to work out
    // the days.
    m_range = range;
    emit changed();
    load();
}

void MetricDetailModel::load()
{
    detach(runLoad(), "loading a metric's series");
}

QCoro::Task<void> MetricDetailModel::runLoad()
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    const std::optional<DayRange> days = daysUpToToday(clock.now(), m_context.zone, dayOffset(m_range));
    m_loading = true;
    m_errorText.reset();
    emit changed();
    if (!days) {
        // Loading has to be ended here too, since no reply will come to do it; otherwise an empty
        // view would stay busy.
        m_loading = false;
        emit changed();
        co_return;
    }
    auto asking = m_loads.run(this, m_store.series(m_type, days->from, days->to));
    // Members may be touched again only after the reply is checked. An overtaken load leaves
    // m_loading set, because the newer one clears it.
    const std::optional<StoreReply<std::vector<SeriesPoint>>> reply = co_await std::move(asking);
    if (!reply) // the view is gone, or a newer load decides
        co_return;
    // A success replaces the points even with an empty list; a failure leaves them on view beside
    // the message.
    if (reply->value)
        m_points = *reply->value;
    else
        m_errorText = reply->error;
    m_loading = false;
    emit changed();
}

} // namespace kovalt
