// SPDX-License-Identifier: MIT
#include "app/time/analysis/AttributionInsightView.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/time/analysis/AttributionInsightModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the insight as a column of up to three cards from one response, all within the
// constructor. AttributionInsightModel decides which cards appear and supplies their texts, and
// the code here only lays them out and picks colours. The observation card is always there, while
// the scatter and correlation cards depend on the data. In a correlation row the dot and the
// strength bar share the colour of the row's tone. The marks and bars paint themselves and resolve
// their colour tokens on each paint.
constexpr int kInsightScatterHeight = 180;
constexpr double kInsightPointArea = 80;
constexpr int kInsightMarkWidth = 3;
constexpr int kInsightMarkHeight = 36;
constexpr int kInsightDotSide = 8;
constexpr int kInsightBarHeight = 6;

const DynamicColor& insightToneColor(CorrelationTone tone)
{
    switch (tone) {
    case CorrelationTone::Positive: return DSColor::success;
    case CorrelationTone::Negative: return DSColor::warning;
    // Weak leaves the switch for the gray below, which also covers a value outside the enum.
    case CorrelationTone::Weak: break;
    }
    return DSColor::gray300;
}

//! A filled shape in one token colour: a circle, or a capsule when taller than wide.
class InsightMark : public QWidget {
public:
    InsightMark(int width, int height, const DynamicColor& color, double opacity)
        : m_color(color), m_opacity(opacity)
    {
        // The size is fixed for good, so a layout can't stretch the shape: 8 by 8 stays a circle
        // and 3 by 36 a thin upright bar.
        setFixedSize(width, height);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The token is resolved here rather than in the constructor, so a repaint after a theme
        // change uses the new colour.
        p.fillPath(capsulePath(rect()), withAlpha(m_color(), m_opacity));
    }

private:
    DynamicColor m_color;
    double m_opacity;
};

//! "ⓘ text" centred in gray400, with 2 px above it.
QWidget* insightFootnote(const QString& text, const QFont& font, const char* objectName)
{
    // Created without a parent; the layout of the card it is added to takes it over.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, ds::spacingHairline, 0, 0);
    layout->setSpacing(ds::spacingTight);
    // This stretch and the equal one after the label share the spare width, which centres the icon
    // and text as a pair.
    layout->addStretch(1);
    layout->addWidget(new SymbolLabel(QStringLiteral("info.circle"), ds::fontCaption, DSColor::gray400));
    auto* label = new KitLabel(text, font, DSColor::gray400);
    label->setObjectName(QString::fromLatin1(objectName));
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

} // namespace

// Nothing here updates a card later, so a new response needs a new view. The card methods copy
// what they show and keep no reference to the response.
AttributionInsightView::AttributionInsightView(const AttributionResponse& a, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("attributionInsightView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingLarge);
    m_cards.push_back(observationCard(a));
    // With 2 points the card is left out, with 3 it appears. The threshold note lives inside this
    // card and goes with it.
    if (AttributionInsightModel::showsScatter(a))
        m_cards.push_back(scatterCard(a));
    if (AttributionInsightModel::showsCorrelations(a))
        m_cards.push_back(correlationCard(a));
    // The order in m_cards is the order on screen. The cards have no parent until addWidget() puts
    // them under this view.
    for (QWidget* card : m_cards)
        column->addWidget(card);
}

QWidget* AttributionInsightView::observationCard(const AttributionResponse& a)
{
    auto* card = new AnalysisCard(QStringLiteral("归因洞察"));
    card->setObjectName(QStringLiteral("insightObservationCard"));
    QVBoxLayout* content = card->contentLayout();
    // Text and colour both depend on whether the hint is empty, so the fallback sentence is the
    // one drawn in the lighter gray.
    auto* hint = new KitLabel(AttributionInsightModel::observation(a), Fonts::ui(ds::fontCallout),
                              AttributionInsightModel::observationDimmed(a) ? DSColor::gray400 : DSColor::gray900);
    hint->setObjectName(QStringLiteral("insightObservation"));
    // The hint comes from the server at any length; without wrapping, a long one would widen the
    // whole column.
    hint->setWordWrap(true);
    content->addWidget(hint);
    content->addWidget(insightFootnote(AttributionInsightModel::observationFootnote(a), Fonts::ui(ds::fontCaption),
                                       "insightObservationFootnote"));
    return card;
}

QWidget* AttributionInsightView::scatterCard(const AttributionResponse& a)
{
    auto* card = new AnalysisCard(QStringLiteral("睡眠 vs 高效时长（散点）"));
    card->setObjectName(QStringLiteral("insightScatterCard"));
    QVBoxLayout* content = card->contentLayout();
    auto* chartBlock = new QVBoxLayout;
    chartBlock->setSpacing(ds::spacingTight);
    // The unit stands here once because the axis labels switch between minutes and hours: 30 reads
    // "30m" and 90 reads "1h".
    auto* yTitle = new KitLabel(QStringLiteral("推进 (min)"), Fonts::ui(ds::fontCaption), DSColor::gray500);
    yTitle->setObjectName(QStringLiteral("insightScatterYTitle"));
    chartBlock->addWidget(yTitle);
    auto* chart = new charts::ScatterChart;
    chart->setObjectName(QStringLiteral("insightScatterChart"));
    chart->setFixedHeight(kInsightScatterHeight);
    chart->setPointArea(kInsightPointArea);
    // Both formatters are static methods, so plain function pointers do and the chart depends on
    // no object's lifetime.
    chart->setAxisText(&AttributionInsightModel::pushAxisText);
    chart->setXAxisText(&AttributionInsightModel::sleepAxisText);
    std::vector<charts::ScatterChart::Point> points;
    const QColor push = AnalysisPalette::dim(QStringLiteral("推进"));
    // Sleep hours go on x and minutes on y, so 7.5 hours of sleep with 90 minutes becomes the
    // point (7.5, 90). The points carry no order of their own beyond that of the response.
    for (const SleepPushPoint& p : a.sleep_vs_push)
        points.push_back({p.sleep_h, double(p.push_min), push});
    chart->setPoints(std::move(points));
    chartBlock->addWidget(chart);
    auto* xTitle = new KitLabel(QStringLiteral("睡眠时长 (h)"), Fonts::ui(ds::fontCaption), DSColor::gray500);
    xTitle->setObjectName(QStringLiteral("insightScatterXTitle"));
    xTitle->setAlignment(Qt::AlignHCenter);
    chartBlock->addWidget(xTitle);
    content->addLayout(chartBlock);

    // The scatter test inside thresholdLines() already holds for this card, so only a missing
    // threshold leaves the note out; the chart then stands alone.
    if (const auto lines = AttributionInsightModel::thresholdLines(a)) {
        auto* note = new QWidget;
        note->setObjectName(QStringLiteral("insightThresholdNote"));
        auto* row = new QHBoxLayout(note);
        row->setContentsMargins(0, ds::spacingSmall, 0, 0);
        row->setSpacing(ds::spacingSmall);
        // The bar's 36 px are fixed and don't follow the height of the two lines beside it.
        row->addWidget(new InsightMark(kInsightMarkWidth, kInsightMarkHeight, DSColor::warning, 0.3));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(ds::spacingHairline);
        auto* low = new KitLabel(lines->first, Fonts::ui(ds::fontCaption), DSColor::gray700);
        low->setObjectName(QStringLiteral("insightThresholdLow"));
        auto* normal = new KitLabel(lines->second, Fonts::ui(ds::fontCaption), DSColor::gray500);
        normal->setObjectName(QStringLiteral("insightThresholdNormal"));
        texts->addWidget(low);
        texts->addWidget(normal);
        // The stretch gives the texts all the width the bar leaves.
        row->addLayout(texts, 1);
        content->addWidget(note);
    }
    return card;
}

QWidget* AttributionInsightView::correlationCard(const AttributionResponse& a)
{
    auto* card = new AnalysisCard(QStringLiteral("因素相关系数 r（Pearson）"));
    card->setObjectName(QStringLiteral("insightCorrelationCard"));
    QVBoxLayout* content = card->contentLayout();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(ds::spacing);
    // Rows follow the order of the response; there is no sorting by strength here.
    for (const CorrelationItem& item : a.correlations) {
        const CorrelationRowTexts t = AttributionInsightModel::correlationRow(item);
        // Shared by the dot and the bar. For r = -0.45 both take the warning colour and the
        // coefficient stays dark; for r = 0.12 both are gray and the coefficient is dimmed.
        const DynamicColor& color = insightToneColor(t.tone);
        auto* rowWidget = new QWidget;
        rowWidget->setObjectName(QStringLiteral("insightCorrelationRow"));
        // Keeps the factor's key as sent, since the visible label may show a name in its place.
        rowWidget->setProperty("factor", item.factor);
        auto* stack = new QVBoxLayout(rowWidget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(ds::spacingTight);
        auto* line = new QHBoxLayout;
        line->setSpacing(ds::spacingCompact);
        line->addWidget(new InsightMark(kInsightDotSide, kInsightDotSide, color, 1.0));
        auto* label = new KitLabel(t.label, Fonts::ui(ds::fontCallout), DSColor::gray900);
        label->setObjectName(QStringLiteral("insightFactor"));
        line->addWidget(label);
        // Pushes the coefficient and the sample count to the right edge, whatever the length of
        // the label.
        line->addStretch(1);
        auto* coefficient =
            new KitLabel(t.coefficient, Fonts::mono(ds::fontCallout, QFont::Medium), t.dimmed ? DSColor::gray400 : DSColor::gray900);
        coefficient->setObjectName(QStringLiteral("insightCoefficient"));
        line->addWidget(coefficient);
        auto* samples = new KitLabel(t.samples, Fonts::ui(ds::fontCaption), DSColor::gray400);
        samples->setObjectName(QStringLiteral("insightSamples"));
        line->addWidget(samples);
        stack->addLayout(line);
        // The bar gets the raw r, not the two-decimal text, so its length is not bound to the
        // rounding of the coefficient.
        stack->addWidget(new CorrelationStrengthBar(item.r, color));
        rows->addWidget(rowWidget);
    }
    content->addLayout(rows);
    // The 0.3 is written into this text by hand, so a change to kSignificant has to be repeated
    // here.
    content->addWidget(insightFootnote(QStringLiteral("|r| < 0.3 灰色=无显著相关"), Fonts::ui(ds::fontFootnote, QFont::Medium),
                                       "insightCorrelationFootnote"));
    return card;
}

CorrelationStrengthBar::CorrelationStrengthBar(double r, const DynamicColor& fill, QWidget* parent)
    : QWidget(parent), m_r(r), m_fill(fill)
{
    setObjectName(QStringLiteral("insightStrengthBar"));
    setFixedHeight(kInsightBarHeight);
    // The bar takes whatever width the row offers but keeps its height, so all the bars in a
    // column have the same track length and can be compared.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

// Computed from the current width, so the fill keeps its share after a resize: r = 0.5 fills 100
// of 200 and 150 of 300.
double CorrelationStrengthBar::fillWidth() const
{
    return AttributionInsightModel::barWidth(m_r, width());
}

QSize CorrelationStrengthBar::sizeHint() const
{
    // The 200 is only a preferred width; the expanding policy lets the layout give more.
    return {200, kInsightBarHeight};
}

void CorrelationStrengthBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    // The track has to be painted first, because the fill lies on top of it and is slightly
    // transparent.
    p.fillPath(capsulePath(track), DSColor::gray100());
    // The fill starts at the left edge for negative r as well; the sign shows only in the colour.
    p.fillPath(capsulePath(QRectF(0, 0, fillWidth(), track.height())), withAlpha(m_fill(), 0.85));
}

} // namespace kovalt
