// SPDX-License-Identifier: MIT
#include "app/time/period/TimeWeekInsightCards.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

constexpr int kTrendChartHeight = 160;
constexpr double kTodayPointSize = 80;
// Points other than today's are smaller and, at 0.45 opacity, fainter, so today stands out on the
// same line.
constexpr double kOtherPointSize = 36;
constexpr double kOtherPointOpacity = 0.45;
constexpr int kLostStripHeight = 28;
constexpr double kLostCellGap = 2;
constexpr double kLostCellRadius = 3;
constexpr int kFactorDot = 8;
constexpr int kFactorBarHeight = 6;

// The switch has no default, so a compiler that checks enum switches can point out a new tone.
// Weak leaves the switch and shares the grey fallback after it.
DynamicColor factorColor(TimeFactorTone tone)
{
    switch (tone) {
    case TimeFactorTone::Positive: return DSColor::success;
    case TimeFactorTone::Negative: return DSColor::warning;
    case TimeFactorTone::Weak: break;
    }
    return DSColor::gray300;
}

// The dot keeps a DynamicColor and calls it on each paint instead of storing a resolved colour, so
// a repaint after a theme change picks up the current one.
class TimeFactorDot : public QWidget {
public:
    TimeFactorDot(DynamicColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
    {
        followTheme(this);
        setFixedSize(kFactorDot, kFactorDot);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen the ellipse is fill alone, so no outline adds to the 8 by 8 square.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DynamicColor m_color;
};

} // namespace

// The card is returned without a parent and the caller has to place it; TimeWeekView puts it into
// its insight layout. The labels made here have no parent either and get one when their layout
// joins the card's.
TitledCard* trendLineCard(const WeeklyTrend& trend, QDate today)
{
    auto* card = new TitledCard(QStringLiteral("高效时长走势"));
    card->setObjectName(QStringLiteral("trendLineCard"));
    QVBoxLayout* column = card->contentLayout();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingSmall);
    auto* summary = new KitLabel(weeklyPushSummary(trend), Fonts::figures(ds::fontCaption), DSColor::gray500);
    summary->setObjectName(QStringLiteral("trendSummary"));
    texts->addWidget(summary);
    if (!trend.weekly_insight.isEmpty()) {
        auto* insight = new KitLabel(trend.weekly_insight, Fonts::ui(ds::fontCallout), DSColor::gray700);
        insight->setObjectName(QStringLiteral("trendInsight"));
        insight->setWordWrap(true);
        texts->addWidget(insight);
    }
    column->addLayout(texts);

    const std::vector<TimeTrendPoint> points = weeklyTrendPoints(trend, today);
    // The summary and the insight are already in the card at this point, so a trend without points
    // still shows its texts, with a note where the chart would be.
    if (points.empty()) {
        auto* none = uiLabel(QStringLiteral("无数据"), ds::fontSmall, DSColor::gray400, card);
        none->setObjectName(QStringLiteral("trendNoData"));
        none->setContentsMargins(0, ds::spacing, 0, ds::spacing);
        column->addWidget(none);
        return card;
    }
    charts::LineChart::Series push;
    push.name = QStringLiteral("推进");
    push.color = DSColor::indigo();
    push.smooth = true;
    // values, days and marks run in parallel: entry i of each describes the same point, so all
    // three must be filled in the same pass. For three points with today last, the marks are 36,
    // 36 and 80 in size, with opacities 0.45, 0.45 and 1.
    for (const TimeTrendPoint& point : points) {
        push.values.push_back(point.push);
        push.days.push_back(point.date);
        push.marks.push_back(point.isToday ? charts::LineChart::PointMark{kTodayPointSize, 1}
                                           : charts::LineChart::PointMark{kOtherPointSize, kOtherPointOpacity});
    }
    auto* chart = new charts::LineChart(card);
    chart->setObjectName(QStringLiteral("trendChart"));
    chart->setDayAxis(true);
    chart->setAxisText(trendAxisText);
    // The series is moved into the chart, so push must not be read after this.
    chart->setSeries({std::move(push)});
    chart->setFixedHeight(kTrendChartHeight);
    column->addWidget(chart);
    return card;
}

// The card does not ask whether the trend has any lost time. TimeWeekView checks hasLostData()
// first and leaves the card out otherwise.
TitledCard* lostHeatCard(const WeeklyTrend& trend)
{
    auto* card = new TitledCard(QStringLiteral("失控高发时段"));
    card->setObjectName(QStringLiteral("lostHeatCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(ds::spacingSmall);
    auto* strip = new TimeLostStrip(lostHourOpacities(trend), card);
    strip->setObjectName(QStringLiteral("lostStrip"));
    column->addWidget(strip);
    auto* hours = new QHBoxLayout;
    hours->setContentsMargins(0, 0, 0, 0);
    const QStringList labels{QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("18"),
                             QStringLiteral("24")};
    // A stretch goes before each label but the first, which pins 0 to the left edge and 24 to the
    // right. The four equal stretches stand for six hours each, so the labels fall roughly under
    // the cells they name.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (i > 0)
            hours->addStretch(1);
        hours->addWidget(uiLabel(labels[i], ds::fontFootnote, DSColor::gray400, card, QFont::Medium));
    }
    column->addLayout(hours);
    return card;
}

// The result may be null, so the caller must test it before use.
TitledCard* topFactorCard(const WeeklyTrend& trend)
{
    if (!trend.top_factor)
        return nullptr;
    const WeeklyTopFactor& factor = *trend.top_factor;
    // A width of 0 is enough here, because just the tone and the text of the coefficient are used.
    // The bar works out its length itself from the width it really has.
    const TimeFactorLook look = timeFactorLook(factor.r, 0);
    auto* card = new TitledCard(QStringLiteral("最强关联因子"));
    card->setObjectName(QStringLiteral("topFactorCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(ds::spacing);

    auto* factorRow = new QVBoxLayout;
    factorRow->setSpacing(ds::spacingTight);
    auto* line = new QHBoxLayout;
    line->setSpacing(ds::spacingCompact);
    line->addWidget(new TimeFactorDot(factorColor(look.tone), card));
    auto* label = new KitLabel(factor.label, Fonts::ui(ds::fontCallout), DSColor::gray900);
    label->setObjectName(QStringLiteral("factorLabel"));
    line->addWidget(label);
    line->addStretch(1);
    auto* r = new KitLabel(look.rText, Fonts::mono(ds::fontCallout, QFont::Medium),
                           look.tone == TimeFactorTone::Weak ? DSColor::gray400 : DSColor::gray900);
    r->setObjectName(QStringLiteral("factorR"));
    line->addWidget(r);
    factorRow->addLayout(line);
    // The bar takes the raw coefficient, not this look, so that it can recompute its length after
    // a resize.
    auto* bar = new TimeFactorBar(factor.r, card);
    bar->setObjectName(QStringLiteral("factorBar"));
    factorRow->addWidget(bar);
    column->addLayout(factorRow);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(ds::spacingTight);
    foot->addWidget(new SymbolLabel(QStringLiteral("info.circle"), ds::fontCaption, DSColor::gray400, card));
    auto* note = uiLabel(timeFactorFootnote(factor.n_pairs), ds::fontFootnote, DSColor::gray400, card, QFont::Medium);
    note->setObjectName(QStringLiteral("factorFootnote"));
    foot->addWidget(note);
    foot->addStretch(1);
    column->addLayout(foot);
    return card;
}

// ---- strip and bar ------------------------------------------------------------------------------

TimeLostStrip::TimeLostStrip(std::array<std::optional<double>, 24> opacities, QWidget* parent)
    : QWidget(parent), m_opacities(opacities)
{
    followTheme(this);
    // Expanding lets the strip fill the card's width, while Fixed holds its height to the 28 of
    // sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TimeLostStrip::sizeHint() const
{
    // 24 hours at 12 pixels each give a preferred width of 288, gaps included.
    return {24 * 12, kLostStripHeight};
}

QSize TimeLostStrip::minimumSizeHint() const
{
    // A minimum width of 0 keeps the strip from forcing the card wider; paintEvent copes with a
    // width too small for the cells.
    return {0, kLostStripHeight};
}

void TimeLostStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A strip narrower than its gaps draws cells of no width.
    const double cell = std::max(0.0, (width() - 23 * kLostCellGap) / 24);
    for (std::size_t hour = 0; hour < 24; ++hour) {
        // 24 cells have 23 gaps of 2, which take 46 pixels. At a width of 288 a cell is (288 - 46)
        // / 24, about 10.08, and hour 23 starts near 277.92, so its right edge meets 288. At a
        // width of 40 the difference is -6 and the cell width becomes 0.
        const QRectF box(double(hour) * (cell + kLostCellGap), 0, cell, kLostStripHeight);
        const std::optional<double>& tint = m_opacities[hour];
        // An hour without an opacity gets the plain grey cell. One with a value gets the warning
        // colour at that opacity, so having no value and having a low one look different.
        painter.fillPath(roundedPath(box, kLostCellRadius),
                         tint ? withAlpha(DSColor::warning(), *tint) : DSColor::gray100());
    }
}

TimeFactorBar::TimeFactorBar(double r, QWidget* parent) : QWidget(parent), m_r(r)
{
    followTheme(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kFactorBarHeight);
}

QSize TimeFactorBar::sizeHint() const
{
    return {200, kFactorBarHeight};
}

void TimeFactorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The look is taken afresh on each paint, since barWidth depends on the current width().
    const TimeFactorLook shown = look();
    // The grey track goes first because the coloured part is painted over it. That part starts at
    // the left edge for either sign of the coefficient, and its colour comes from the tone.
    painter.fillPath(capsulePath(QRectF(rect())), DSColor::gray100());
    painter.fillPath(capsulePath(QRectF(0, 0, shown.barWidth, kFactorBarHeight)),
                     withAlpha(factorColor(shown.tone)(), 0.85));
}

} // namespace kovalt
