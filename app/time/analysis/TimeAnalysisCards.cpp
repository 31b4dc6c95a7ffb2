// SPDX-License-Identifier: MIT
#include "app/time/analysis/TimeAnalysisCards.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the cards of the time analysis page from one TimeAnalysis. The TimeAnalysisCards
// functions take their texts and figures from TimeAnalysisTexts and their dimension colours from
// AnalysisPalette, and return widgets without a parent, which the caller has to place in a layout.
// categoriesCard() and trendCard() may return null, the others always return a card. Tiles and
// rows copy what they show, so a card does not depend on the analysis staying alive, but it does
// not follow later changes either: new data needs new cards.
constexpr int kKpiLabelSize = 11;
constexpr int kKpiValueSize = 19;
constexpr double kKpiSmallestScale = 0.6;
constexpr int kDimBarHeight = 14;
constexpr int kTrendHeight = 170;
constexpr int kEntryDotSide = 9;
constexpr int kEntryMetaDotSide = 3;
constexpr int kEntryRowPadding = 9;

// The dimension names given to the palette have to match those of the data. trendCard() looks up
// its push series under the same name, so the push figure and the push bars share one colour.
// Tone::Text leaves the switch and takes the plain text colour at the end.
QColor kpiToneColor(TimeAnalysisKpi::Tone tone)
{
    switch (tone) {
    case TimeAnalysisKpi::Tone::Sleep: return AnalysisPalette::dim(QStringLiteral("睡眠"));
    case TimeAnalysisKpi::Tone::Push: return AnalysisPalette::dim(QStringLiteral("推进"));
    case TimeAnalysisKpi::Tone::Polaris: return DSColor::indigo();
    case TimeAnalysisKpi::Tone::Text: break;
    }
    return DSColor::gray900();
}

//! A round dot; `dim` names a value dimension whose colour it takes, else it is gray300.
class AnalysisEntryDot : public QWidget {
public:
    AnalysisEntryDot(int side, std::optional<QString> dim) : m_dim(std::move(dim))
    {
        setFixedSize(side, side);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is looked up at each paint instead of being kept from construction, so a
        // repaint after a theme change shows the new one.
        p.setBrush(m_dim ? AnalysisPalette::dim(*m_dim) : DSColor::gray300());
        p.drawEllipse(QRectF(rect()));
    }

private:
    std::optional<QString> m_dim;
};

// The label has no parent yet; the caller must add it to a layout. The object name is read as
// Latin-1, so plain ASCII literals are expected.
KitLabel* analysisNote(const QString& text, const char* objectName)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontSmall), DSColor::gray400);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

// ---- key figure tile -------------------------------------------------------------------------------

TimeAnalysisKpiTile::TimeAnalysisKpiTile(const TimeAnalysisKpi& kpi, QWidget* parent) : QWidget(parent), m_kpi(kpi)
{
    setObjectName(QStringLiteral("analysisKpiTile"));
    // Both texts are painted by hand and no child label carries them, so this name is what
    // assistive tools can read.
    setAccessibleName(kpi.label + u' ' + kpi.value);
    // The width may grow with the card or shrink down to minimumSizeHint(), while the height stays
    // at that of sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

// Tries the sizes from 19 px down to 13 px and takes the first at which the whole value fits the
// current width.
int TimeAnalysisKpiTile::valuePixelSize() const
{
    // 19 * 0.6 = 11.4, rounded up to 12. The loop stops above this size, so 12 is returned without
    // being measured and the value may still be too wide; paintEvent() elides it for that case.
    const int smallest = int(std::ceil(kKpiValueSize * kKpiSmallestScale));
    for (int size = kKpiValueSize; size > smallest; --size) {
        if (QFontMetrics(Fonts::figures(size, QFont::Bold)).horizontalAdvance(m_kpi.value) <= width())
            return size;
    }
    return smallest;
}

// Measured at the full 19 px, not at valuePixelSize(), so the height does not change when a narrow
// tile shrinks its value, and tiles side by side keep the same height.
QSize TimeAnalysisKpiTile::sizeHint() const
{
    const QFontMetrics value(Fonts::figures(kKpiValueSize, QFont::Bold));
    const QFontMetrics label(Fonts::ui(kKpiLabelSize));
    return {std::max(value.horizontalAdvance(m_kpi.value), label.horizontalAdvance(m_kpi.label)),
            label.height() + ds::spacingHairline + value.height()};
}

QSize TimeAnalysisKpiTile::minimumSizeHint() const
{
    // Only the label's width is demanded. A layout may therefore make the tile narrower than its
    // value at full size, which is when valuePixelSize() starts to shrink it.
    return {QFontMetrics(Fonts::ui(kKpiLabelSize)).horizontalAdvance(m_kpi.label), sizeHint().height()};
}

void TimeAnalysisKpiTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont labelFont = Fonts::ui(kKpiLabelSize);
    const int labelHeight = QFontMetrics(labelFont).height();
    p.setFont(labelFont);
    p.setPen(DSColor::gray500());
    p.drawText(QRect(0, 0, width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter, m_kpi.label);
    // The size is worked out anew at each paint and so follows every resize. The eliding below
    // must measure with this same font, or the cut would not match the drawn text.
    const QFont valueFont = Fonts::figures(valuePixelSize(), QFont::Bold);
    p.setFont(valueFont);
    p.setPen(kpiToneColor(m_kpi.tone));
    // The value gets all the height below the label and is centred in it, so a shrunk value sits
    // in the middle of the space reserved for the full size.
    const QRect valueRect(0, labelHeight + ds::spacingHairline, width(), height() - labelHeight - ds::spacingHairline);
    p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(valueFont).elidedText(m_kpi.value, Qt::ElideRight, width()));
}

// ---- entry row ---------------------------------------------------------------------------------------

TimeAnalysisEntryRow::TimeAnalysisEntryRow(const TimeAnalysisEntry& entry, bool multiDay, QWidget* parent)
    : PlainRowButton(parent), m_entry(entry), m_texts(TimeAnalysisTexts::entryTexts(entry, multiDay))
{
    // The texts were worked out once from the copied entry in the initialiser list; the labels
    // below are not updated afterwards.
    setObjectName(QStringLiteral("analysisEntryRow"));
    // The cast gives the property one definite integer type, whatever type the platform uses for
    // the id.
    setProperty("entryId", qlonglong(entry.id));
    // The row is a button whose texts sit in child labels, so its own name is put together from
    // title, time and duration.
    setAccessibleName(m_texts.title + u' ' + m_texts.time + u' ' + m_texts.duration);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kEntryRowPadding, 0, kEntryRowPadding);
    row->setSpacing(ds::spacingMedium);
    row->addWidget(new AnalysisEntryDot(kEntryDotSide, entry.value_dim), 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* title = new KitLabel(m_texts.title, Fonts::ui(ds::fontCallout), DSColor::gray900);
    title->setObjectName(QStringLiteral("entryTitle"));
    title->setMinimumWidth(1); // one line, cut by the row rather than widening it
    lines->addWidget(title);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(ds::spacingCompact);
    auto* time = new KitLabel(m_texts.time, Fonts::figures(ds::fontCaption), DSColor::gray500);
    time->setObjectName(QStringLiteral("entryTime"));
    meta->addWidget(time);
    meta->addWidget(new AnalysisEntryDot(kEntryMetaDotSide, std::nullopt), 0, Qt::AlignVCenter);
    auto* category = new KitLabel(m_texts.category, Fonts::ui(ds::fontCaption), DSColor::gray700);
    category->setObjectName(QStringLiteral("entryCategory"));
    meta->addWidget(category);
    // The separating dot is added together with the date, so a row of a single-day range does not
    // end in a stray dot.
    if (m_texts.date) {
        meta->addWidget(new AnalysisEntryDot(kEntryMetaDotSide, std::nullopt), 0, Qt::AlignVCenter);
        auto* date = new KitLabel(*m_texts.date, Fonts::figures(ds::fontCaption), DSColor::gray400);
        date->setObjectName(QStringLiteral("entryDate"));
        meta->addWidget(date);
    }
    // Takes up the spare width, so the meta labels stay together at the left instead of spreading
    // over the line.
    meta->addStretch(1);
    lines->addLayout(meta);
    // The stretch gives the text column all the spare width and so keeps the duration at the right
    // edge.
    row->addLayout(lines, 1);

    auto* duration = new KitLabel(m_texts.duration, Fonts::figures(ds::fontSmall, QFont::DemiBold), DSColor::gray900);
    duration->setObjectName(QStringLiteral("entryDuration"));
    row->addWidget(duration);
}

// ---- cards -------------------------------------------------------------------------------------------

QWidget* TimeAnalysisCards::kpiCard(const TimeAnalysis& a)
{
    auto* card = new AnalysisCard(a.label);
    card->setObjectName(QStringLiteral("analysisKpiCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    // Each tile has the same stretch factor, so long values get no larger share of the spare
    // width. The tiles stand in the order kpis() gives.
    for (const TimeAnalysisKpi& kpi : TimeAnalysisTexts::kpis(a))
        row->addWidget(new TimeAnalysisKpiTile(kpi), 1);
    card->contentLayout()->addLayout(row);
    return card;
}

// The bar and the legend run over `by_dim` in the same order, so the chips can be read along the
// segments. The bar gets plain minutes, while the percentage of a chip is the one that came with
// the data and is not worked out here.
QWidget* TimeAnalysisCards::dimCard(const TimeAnalysis& a)
{
    auto* card = new AnalysisCard(QStringLiteral("价值四象限（清醒时间）"));
    card->setObjectName(QStringLiteral("analysisDimCard"));
    std::vector<AnalysisProportionBar::Seg> segments;
    for (const DimSlice& s : a.by_dim)
        segments.push_back({AnalysisPalette::dim(s.name), double(s.minutes)});
    card->contentLayout()->addWidget(new AnalysisProportionBar(std::move(segments), kDimBarHeight));
    auto* legend = new QVBoxLayout;
    legend->setSpacing(ds::spacingSmall);
    for (const DimSlice& s : a.by_dim) {
        auto* chip = new AnalysisLegendChip(AnalysisPalette::dim(s.name), s.name, AnalysisFmt::hm(s.minutes), s.pct);
        chip->setObjectName(QStringLiteral("analysisDimChip"));
        legend->addWidget(chip, 0, Qt::AlignLeft);
    }
    card->contentLayout()->addLayout(legend);
    return card;
}

QWidget* TimeAnalysisCards::categoriesCard(const TimeAnalysis& a)
{
    if (a.by_cat.empty())
        return nullptr;
    auto* card = new AnalysisCard(QStringLiteral("分类明细"));
    card->setObjectName(QStringLiteral("analysisCategoriesCard"));
    card->contentLayout()->setSpacing(ds::spacing);
    // Holds one fraction per category at the same index. The bars are relative to the largest
    // category, not to the total: 120, 60 and 30 minutes give 1, 0.5 and 0.25.
    const std::vector<double> fractions = TimeAnalysisTexts::categoryFractions(a.by_cat);
    for (std::size_t i = 0; i < a.by_cat.size(); ++i) {
        const TimeCatSlice& s = a.by_cat[i];
        auto* row = new AnalysisBreakdownRow(s.name, AnalysisPalette::dim(s.value_dim), AnalysisFmt::hm(s.minutes),
                                             fractions[i]);
        row->setObjectName(QStringLiteral("analysisCategoryRow"));
        row->setProperty("fraction", fractions[i]);
        card->contentLayout()->addWidget(row);
    }
    return card;
}

// Too little data shows in two ways. Fewer than two daily records give no card at all; two or more
// whose dates all fail to parse give a card with a note. Two records of which one parses still
// give a chart, with a single day.
QWidget* TimeAnalysisCards::trendCard(const TimeAnalysis& a)
{
    if (!TimeAnalysisTexts::showsTrend(a))
        return nullptr;
    auto* card = new AnalysisCard(QStringLiteral("每日推进 vs 其他清醒"));
    card->setObjectName(QStringLiteral("analysisTrendCard"));
    const std::vector<TimeAnalysisTrendPoint> points = TimeAnalysisTexts::trendPoints(a.daily);
    if (points.empty()) {
        card->contentLayout()->addWidget(analysisNote(QStringLiteral("无数据"), "analysisTrendEmpty"));
        return card;
    }
    charts::StackedBarChart::Series push{QStringLiteral("推进"), AnalysisPalette::dim(QStringLiteral("推进")), {}};
    charts::StackedBarChart::Series rest{QStringLiteral("其他清醒"), DSColor::gray300(), {}};
    QStringList days;
    // Each point adds one value to both series and one label, which keeps the three lists equally
    // long and aligned by index.
    for (const TimeAnalysisTrendPoint& p : points) {
        push.values.push_back(double(p.push));
        rest.values.push_back(double(p.rest));
        days << AnalysisRange::shortMD(p.day);
    }
    auto* chart = new charts::StackedBarChart;
    chart->setObjectName(QStringLiteral("analysisTrendChart"));
    chart->setFixedHeight(kTrendHeight);
    chart->setAxisText(&TimeAnalysisTexts::trendAxisText);
    chart->setXLabels(days);
    chart->setSeries({std::move(push), std::move(rest)});
    card->contentLayout()->addWidget(chart);
    return card;
}

// The title shows the count of the analysis, while the rows and the empty note go by the entries
// actually present, so the two may differ.
QWidget* TimeAnalysisCards::entriesCard(const TimeAnalysis& a, bool multiDay,
                                        const std::function<void(const TimeAnalysisEntry&)>& open)
{
    auto* card = new AnalysisCard(TimeAnalysisTexts::entriesTitle(a.count));
    card->setObjectName(QStringLiteral("analysisEntriesCard"));
    if (a.entries.empty()) {
        KitLabel* empty = analysisNote(QStringLiteral("此范围内无时间记录"), "analysisEntriesEmpty");
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, ds::spacingLarge, 0, ds::spacingLarge);
        card->contentLayout()->addWidget(empty);
        return card;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    // The list is not empty here, so back() is valid. A row with this id gets no divider below it,
    // which keeps the list from ending in a line; this relies on ids being unique within the list.
    const std::int64_t lastId = a.entries.back().id;
    for (const TimeAnalysisEntry& entry : a.entries) {
        auto* row = new TimeAnalysisEntryRow(entry, multiDay);
        // The handler holds its own copies of the callback and the entry, so it works after the
        // analysis is gone. With the row as context, the connection ends when the row is
        // destroyed.
        QObject::connect(row, &QAbstractButton::clicked, row, [open, entry] { open(entry); });
        rows->addWidget(row);
        if (entry.id != lastId) {
            auto* divider = new Hairline;
            divider->setObjectName(QStringLiteral("analysisEntryDivider"));
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(ds::spacingLarge, 0, 0, 0);
            indent->addWidget(divider);
            rows->addLayout(indent);
        }
    }
    card->contentLayout()->addLayout(rows);
    return card;
}

} // namespace kovalt
