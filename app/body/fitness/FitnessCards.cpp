// SPDX-License-Identifier: MIT
#include "app/body/fitness/FitnessCards.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodySectionShell.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Draws the page's two cards: the week's volume as three figures over a bar chart, and the streak
// as a flame with its day count beside the week's workout days. The widgets are made once in the
// constructors; afterwards a single setter per card compares the new values with those shown and
// changes texts, colours and visibility only on a difference. Theme changes take two paths: the
// bars hold resolved colours and are made again, while the gradient symbol resolves its colours as
// it paints.
constexpr int kChartHeight = 140;
// Sets today's bar apart, which keeps its full colour. In a week without today, all bars are drawn
// at this opacity.
constexpr double kOtherDayOpacity = 0.55;
constexpr int kFlameSize = 32;
constexpr int kStreakFigure = 40;
constexpr int kStreakPadding = 24;

// Made on first use and kept for the rest of the run, so the returned reference stays valid.
const DynamicColor& flameTop()
{
    static const DynamicColor c(colorFromHex(QStringLiteral("#FF6B35")));
    return c;
}

const DynamicColor& flameBottom()
{
    static const DynamicColor c(colorFromHex(QStringLiteral("#FF375F")));
    return c;
}

} // namespace

FitnessVolumeCard::FitnessVolumeCard(QWidget* parent) : TitledCard(QStringLiteral("本周训练量"), nullptr, parent)
{
    setObjectName(QStringLiteral("fitnessVolumeCard"));
    contentLayout()->setSpacing(ds::spacingLarge);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    // The order is fixed: setWeek() reaches these cards by position, 0 for the time, 1 for the
    // calories and 2 for the count.
    const struct {
        const char* label;
        const DynamicColor& accent;
        StatCard::Emphasis emphasis;
    } cards[] = {{"总时长", BodyPalette::exercise(), StatCard::Emphasis::Primary},
                 {"总卡路里", BodyPalette::intake(), StatCard::Emphasis::Standard},
                 {"训练次数", DSColor::indigo, StatCard::Emphasis::Standard}};
    for (const auto& c : cards) {
        auto* card = new StatCard(QString::fromUtf8(c.label), QStringLiteral("—"), std::nullopt, c.accent, c.emphasis);
        card->setObjectName(QStringLiteral("fitnessFigure"));
        row->addWidget(card, 1);
        m_figures.push_back(card);
    }
    contentLayout()->addLayout(row);

    m_chart = new charts::BarChart;
    m_chart->setObjectName(QStringLiteral("fitnessWeekChart"));
    m_chart->setFixedHeight(kChartHeight);
    m_chart->setTickCount(4);
    // The text is empty at 0, so the chart's base line carries no "0m".
    m_chart->setAxisText(fitness::axisText);
    m_chart->setGridColor(DSColor::gray100);
    contentLayout()->addWidget(m_chart);
    // Shares the layout with the chart; setWeek() shows one of the two and hides the other.
    m_empty = new BodyEmptyState(QStringLiteral("chart.bar"), QStringLiteral("本周暂无训练"),
                                 QStringLiteral("记录一次训练后图表就会亮起来"), BodyPalette::exercise(), true);
    m_empty->setObjectName(QStringLiteral("fitnessChartEmpty"));
    contentLayout()->addWidget(m_empty);
}

void FitnessVolumeCard::setWeek(const FitnessVolumeFigures& figures, const std::vector<FitnessChartDay>& days)
{
    // Every change on the page sets the week again, mostly as it is: the figures and the chart
    // repaint only when it differs.
    if (m_shown == figures && m_days == days)
        return;
    m_shown = figures;
    m_figures[0]->setValue(figures.totalTime);
    m_figures[1]->setValue(figures.totalKcal);
    m_figures[1]->setDetail(figures.kcalDetail);
    m_figures[2]->setValue(figures.count);
    m_figures[2]->setDetail(figures.countDetail);
    // Stored before paintBars(), which takes its bars from m_days and not from an argument.
    m_days = days;
    const bool empty = fitness::chartIsEmpty(days);
    m_chart->setVisible(!empty);
    m_empty->setVisible(empty);
    paintBars();
}

void FitnessVolumeCard::paintBars()
{
    std::vector<charts::BarChart::Bar> bars;
    QStringList labels;
    for (const FitnessChartDay& day : m_days) {
        // The first call gets the palette's colour role, the second resolves it to a plain QColor,
        // which does not follow a later theme change.
        QColor color = BodyPalette::exercise()();
        if (!day.isToday)
            color.setAlphaF(float(kOtherDayOpacity));
        bars.push_back({day.duration_min, color, fitness::barAnnotation(day.duration_min)});
        labels << day.weekdayLabel;
    }
    m_chart->setXLabels(labels);
    m_chart->setBars(std::move(bars));
}

// Calls paintBars() directly, because setWeek() would return early: a new palette changes neither
// the figures nor the days.
void FitnessVolumeCard::changeEvent(QEvent* event)
{
    TitledCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintBars();
}

GradientSymbol::GradientSymbol(int pixelSize, QWidget* parent)
    : QWidget(parent), m_pixelSize(pixelSize), m_top(DSColor::gray300), m_bottom(DSColor::gray300)
{
    followTheme(this);
}

// Repaints on each call without comparing; FitnessStreakCard::setStreak() filters out repeats
// beforehand. The size hint depends on the pixel size alone, so no new layout is needed.
void GradientSymbol::set(const QString& symbol, const DynamicColor& top, const DynamicColor& bottom)
{
    m_symbol = symbol;
    m_top = top;
    m_bottom = bottom;
    update();
}

QSize GradientSymbol::sizeHint() const
{
    return {m_pixelSize + ds::spacingTight, m_pixelSize + ds::spacingTight};
}

void GradientSymbol::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = Fonts::icon(m_pixelSize);
    QPainterPath glyph;
    glyph.addText(0, 0, font, Symbols::glyph(m_symbol));
    const QRectF box = glyph.boundingRect();
    // addText() puts the baseline at the origin, so most of the outline lies above y = 0 and has
    // to be moved. A box from (2, -28) to (30, 4) has its centre at (16, -12); in a 36 by 36
    // widget it moves by (2, 30) to be centred on (18, 18).
    glyph.translate(QRectF(rect()).center() - box.center());
    // The bounds are read again after the move, so the gradient runs from the glyph's own top to
    // its bottom and not over the widget's full height.
    QLinearGradient fill(QPointF(0, glyph.boundingRect().top()), QPointF(0, glyph.boundingRect().bottom()));
    fill.setColorAt(0, m_top());
    fill.setColorAt(1, m_bottom());
    p.fillPath(glyph, fill);
}

FitnessStreakCard::FitnessStreakCard(QWidget* parent) : Card(kStreakPadding, ds::radiusCard, parent)
{
    setObjectName(QStringLiteral("fitnessStreakCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingColumn);
    m_flame = new GradientSymbol(kFlameSize);
    m_flame->setObjectName(QStringLiteral("fitnessStreakFlame"));
    row->addWidget(m_flame, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    auto* figure = new QHBoxLayout;
    figure->setSpacing(ds::spacingTight);
    m_count = new KitLabel(QStringLiteral("0"), Fonts::figures(kStreakFigure, QFont::Bold), DSColor::gray400);
    m_count->setObjectName(QStringLiteral("fitnessStreakCount"));
    // The large figure and the small "天" are aligned on their baselines, as centring them would
    // leave the two texts at different heights.
    figure->addWidget(m_count, 0, Qt::AlignBaseline);
    figure->addWidget(uiLabel(QStringLiteral("天"), ds::fontHeadline, DSColor::gray500, nullptr, QFont::DemiBold), 0,
                      Qt::AlignBaseline);
    figure->addStretch(1);
    texts->addLayout(figure);
    m_caption = uiLabel(QString(), ds::fontSmall, DSColor::gray400, nullptr);
    m_caption->setObjectName(QStringLiteral("fitnessStreakCaption"));
    texts->addWidget(m_caption);
    row->addLayout(texts);
    // Takes up the spare width, which pushes the week's count to the right edge.
    row->addStretch(1);

    auto* week = new QVBoxLayout;
    week->setSpacing(ds::spacingHairline);
    week->addWidget(uiLabel(QStringLiteral("本周训练"), ds::fontSmall, DSColor::gray400, nullptr), 0, Qt::AlignRight);
    m_weekDays = new KitLabel(QString(), Fonts::figures(ds::fontCallout, QFont::Medium), DSColor::gray700);
    m_weekDays->setObjectName(QStringLiteral("fitnessWeekDays"));
    week->addWidget(m_weekDays, 0, Qt::AlignRight);
    row->addLayout(week);
    contentLayout()->addLayout(row);
    // Gives the flame its symbol and the empty labels their first texts, so it must follow the
    // creation of them all. m_shown holds nothing yet, so even 0 and 0 count as a difference.
    setStreak(0, 0);
}

void FitnessStreakCard::setStreak(int count, int weekDays)
{
    // Set again at every change on the page: the flame and the texts repaint only when it differs.
    if (m_shown == std::pair(count, weekDays))
        return;
    m_shown.emplace(count, weekDays);
    // A single day is enough to light the flame: 0 gives the grey outline and a grey figure, 1 the
    // filled gradient and a dark figure.
    const bool going = count >= 1;
    if (going)
        m_flame->set(QStringLiteral("flame.fill"), flameTop(), flameBottom());
    else
        m_flame->set(QStringLiteral("flame"), DSColor::gray300, DSColor::gray300);
    m_count->setText(QString::number(count));
    m_count->setColor(going ? DSColor::gray900 : DSColor::gray400);
    m_caption->setText(fitness::streakSubtitle(count));
    m_weekDays->setText(QString::number(weekDays) + QStringLiteral(" 天"));
}

} // namespace kovalt
