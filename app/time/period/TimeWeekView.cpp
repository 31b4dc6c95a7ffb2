// SPDX-License-Identifier: MIT
#include "app/time/period/TimeWeekView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeFmt.h"
#include "app/time/period/TimeWeekInsightCards.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// This is the greatest height handed to a day's bar. It leaves 52 of the chart's 184 pixels for
// the rest of the column.
constexpr int kWeekBarMaxHeight = 132;
constexpr int kWeekChartHeight = 184;

} // namespace

TimeWeekView::TimeWeekView(AppState& app, TimeScreenContext context, QWidget* parent)
    : TimePeriodPage(TimePeriodKind::Week, app, context, parent)
{
    setObjectName(QStringLiteral("timeWeekView"));
    auto* card = new TitledCard(QStringLiteral("每日时长"));
    card->setObjectName(QStringLiteral("dayChartCard"));
    auto* chart = new QWidget(card);
    chart->setObjectName(QStringLiteral("dayChart"));
    // The extra spacingSmall equals the layout's top margin, so the columns still have the full
    // kWeekChartHeight.
    chart->setFixedHeight(kWeekChartHeight + ds::spacingSmall);
    m_bars = new QHBoxLayout(chart);
    m_bars->setContentsMargins(0, ds::spacingSmall, 0, 0);
    m_bars->setSpacing(ds::spacingSmall);
    card->contentLayout()->addWidget(chart);
    // The insight layout starts empty and is handed to the page as it is; rebuildInsights() fills
    // and empties it later.
    m_insights = new QVBoxLayout;
    m_insights->setContentsMargins(0, 0, 0, 0);
    m_insights->setSpacing(ds::spacingColumn);
    assemble(card, m_insights);
}

// Both steps compare with what is already shown before they touch a widget, so a refresh that
// changes nothing rebuilds nothing.
void TimeWeekView::refreshPeriod()
{
    rebuildBars();
    rebuildInsights();
}

void TimeWeekView::rebuildBars()
{
    std::vector<TimeWeekDay> days = model().days();
    if (days == m_shownDays && m_bars->count() > 0)
        return;
    m_shownDays = days;
    clearLayout(m_bars);
    for (const TimeWeekDay& day : days) {
        auto* bar = new TimeDayBar(day.weekday, day.dateNum, day.minutes, day.fraction, day.isToday, kWeekBarMaxHeight);
        bar->setObjectName(QStringLiteral("weekDayBar"));
        bar->setProperty("isToday", day.isToday);
        // Equal stretch gives the days equal widths, and the bottom alignment stands bars of
        // different heights on one base line.
        m_bars->addWidget(bar, 1, Qt::AlignBottom);
    }
}

void TimeWeekView::rebuildInsights()
{
    const std::optional<WeeklyTrend>& trend = model().trend();
    const QDate today = model().today();
    // The date is part of the key because trendLineCard marks today's point: with the version
    // still at 3, a new day must redraw the card. No trend gives an empty key, which equals the
    // initial m_insightKey, so nothing is built until a trend arrives.
    const QString key = trend ? QString::number(model().trendVersion()) + u'|' + TimeFmt::ymd(today) : QString();
    if (key == m_insightKey)
        return;
    m_insightKey = key;
    clearLayout(m_insights);
    if (!trend)
        return;
    std::vector<QWidget*> cards{trendLineCard(*trend, today)};
    if (trend->hasLostData())
        cards.push_back(lostHeatCard(*trend));
    if (QWidget* factor = topFactorCard(*trend))
        cards.push_back(factor);
    for (QWidget* card : cards) {
        m_insights->addWidget(card);
        // The card is shown after it is in the layout, because a widget shown without a parent
        // would open as a window of its own.
        card->show();
    }
}

} // namespace kovalt
