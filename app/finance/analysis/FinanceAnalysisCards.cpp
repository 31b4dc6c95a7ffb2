// SPDX-License-Identifier: MIT
#include "app/finance/analysis/FinanceAnalysisCards.h"

#include "app/finance/FinanceViewModel.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Turns one FinanceAnalysis into a list of cards: helpers supply the texts, splits and bar
// fractions, and the code here arranges them in widgets. financeAnalysisCards() is the entry; it
// calls one builder per card and leaves out the nature, group and trend cards when their data is
// empty. The cards keep no record of which groups are open: that set comes in from the caller, and
// a click on a group only reports its name through the callback.
QWidget* analysisKpiTile(const AnalysisKpiTile& tile)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    column->addWidget(new KitLabel(tile.label, Fonts::ui(ds::fontCaption), DSColor::gray500));
    auto* value = new KitLabel(tile.value, Fonts::figures(19, QFont::Bold), analysisToneColor(tile.tone));
    value->setObjectName(QStringLiteral("kpiValue"));
    value->setAccessibleName(tile.label);
    value->setMinimumWidth(0);
    // The Ignored policy keeps a long figure from widening its column, so the equally stretched
    // grid columns can hold their width.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(value);
    return box;
}

AnalysisCard* analysisKpiCard(const FinanceAnalysis& data)
{
    auto* card = new AnalysisCard(data.label);
    card->setObjectName(QStringLiteral("analysisKpiCard"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(ds::spacing);
    grid->setVerticalSpacing(ds::spacing);
    const auto tiles = analysisKpiTiles(data);
    // Tiles fill the grid row by row, three to a row: index 4 lands in row 1, column 1, counted
    // from zero.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        grid->addWidget(analysisKpiTile(tiles[i]), int(i / 3), int(i % 3));
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    card->contentLayout()->addLayout(grid);
    return card;
}

// A name without a colour of its own falls back to gray. Bar segments and legend chips both ask
// here, which keeps their colours matched.
QColor analysisNatureColor(const QString& name)
{
    const std::optional<QString> hex = natureColorHex(name);
    return hex ? colorFromHex(*hex) : DSColor::gray400();
}

AnalysisCard* analysisNatureCard(const FinanceAnalysis& data)
{
    auto* card = new AnalysisCard(QStringLiteral("按性质"));
    card->setObjectName(QStringLiteral("analysisNatureCard"));
    std::vector<AnalysisProportionBar::Seg> segments;
    for (const NatureSlice& n : data.by_nature)
        segments.push_back({analysisNatureColor(n.name), n.amount});
    card->contentLayout()->addWidget(new AnalysisProportionBar(std::move(segments), 14));
    auto* chips = new QVBoxLayout;
    chips->setSpacing(ds::spacingSmall);
    // The chips follow the order of the segments above; left alignment keeps each at its own width
    // instead of stretching it across the card.
    for (const NatureSlice& n : data.by_nature)
        chips->addWidget(new AnalysisLegendChip(analysisNatureColor(n.name), n.name, analysisAud(n.amount), n.pct),
                         0, Qt::AlignLeft);
    card->contentLayout()->addLayout(chips);
    return card;
}

AnalysisCard* analysisMemberCard(const FinanceAnalysis& data)
{
    const AnalysisMemberSplit split = analysisMemberSplit(data);
    auto* card = new AnalysisCard(QStringLiteral("按归属"));
    card->setObjectName(QStringLiteral("analysisMemberCard"));
    card->contentLayout()->addWidget(new AnalysisProportionBar(
        {{DSColor::arvel(), split.arvelBar}, {DSColor::selka(), split.selkaBar}}, 14));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingLarge);
    auto* me = new AnalysisLegendChip(DSColor::arvel(), QStringLiteral("我"), split.arvelText);
    me->setObjectName(QStringLiteral("memberChipMe"));
    auto* partner = new AnalysisLegendChip(DSColor::selka(), QStringLiteral("老婆"), split.selkaText);
    partner->setObjectName(QStringLiteral("memberChipPartner"));
    row->addWidget(me);
    row->addWidget(partner);
    row->addStretch(1);
    card->contentLayout()->addLayout(row);
    // The shared sum gets a chip but no bar segment, since its label presents it as a part of the
    // amounts above ("of which shared").
    if (split.sharedText) {
        auto* shared = new AnalysisLegendChip(DSColor::shared(), QStringLiteral("其中共同"), *split.sharedText);
        shared->setObjectName(QStringLiteral("memberChipShared"));
        card->contentLayout()->addWidget(shared, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget* analysisCategoryRows(const FinanceAnalysis& data, const QString& group, const std::vector<FinanceCategory>& categories)
{
    const std::vector<CatSlice> cats = analysisGroupCategories(data, group);
    std::vector<double> amounts;
    for (const CatSlice& c : cats)
        amounts.push_back(c.amount);
    // The fractions come from this group's categories alone, so the bars compare within the group
    // and not with the group rows. The loop reads fractions[i] next to cats[i] and needs one
    // fraction per amount, in the same order.
    const std::vector<double> fractions = analysisBarFractions(amounts);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("groupCategories"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(ds::spacingLarge, 0, 0, 0);
    column->setSpacing(ds::spacingSmall);
    for (std::size_t i = 0; i < cats.size(); ++i) {
        // The colour is looked up in the category list by name; gray stands in when none is found.
        const std::optional<QString> hex = ledger::categoryColorHex(ledger::categoryNamed(categories, cats[i].name));
        const QColor color = hex ? colorFromHex(*hex) : DSColor::gray400();
        column->addWidget(new AnalysisBreakdownRow(cats[i].name, color, analysisAud(cats[i].amount), fractions[i]));
    }
    return box;
}

AnalysisCard* analysisGroupCard(const FinanceAnalysis& data, const std::set<QString>& expanded,
                                const std::vector<FinanceCategory>& categories,
                                const std::function<void(const QString&)>& toggle)
{
    auto* card = new AnalysisCard(QStringLiteral("按大类"));
    card->setObjectName(QStringLiteral("analysisGroupCard"));
    std::vector<double> amounts;
    for (const GroupSlice& g : data.by_group)
        amounts.push_back(g.amount);
    const std::vector<double> fractions = analysisBarFractions(amounts);
    for (std::size_t i = 0; i < data.by_group.size(); ++i) {
        // Copied because the click handler runs later, when `data` may no longer exist.
        const QString name = data.by_group[i].name;
        auto* button = new PlainRowButton;
        button->setObjectName(QStringLiteral("groupRow"));
        button->setAccessibleName(name);
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* row = new AnalysisBreakdownRow(name, DSColor::indigo(), analysisAud(data.by_group[i].amount), fractions[i]);
        // The row fills the button; with this attribute, mouse events go to the button and not to
        // the row.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(row);
        // The callback is captured by value for the same reason as the name, and the button as
        // context ends the connection when it is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, button, [toggle, name] { toggle(name); });
        card->contentLayout()->addWidget(button);
        // The categories are added below the button, not inside it, so a click on them does not
        // toggle the group.
        if (expanded.count(name))
            card->contentLayout()->addWidget(analysisCategoryRows(data, name, categories));
    }
    return card;
}

AnalysisCard* analysisTrendCard(const FinanceAnalysis& data)
{
    auto* card = new AnalysisCard(QStringLiteral("每日支出"));
    card->setObjectName(QStringLiteral("analysisTrendCard"));
    const std::vector<AnalysisTrendPoint> points = analysisTrendPoints(data.by_day_expense);
    // financeAnalysisCards() checks the raw days, while this check covers the points derived from
    // them; with no points, a text takes the place of the chart.
    if (points.empty()) {
        auto* none = new KitLabel(QStringLiteral("无数据"), Fonts::ui(ds::fontSmall), DSColor::gray400);
        none->setObjectName(QStringLiteral("trendNoData"));
        card->contentLayout()->addWidget(none);
        return card;
    }
    auto* chart = new charts::BarChart;
    chart->setObjectName(QStringLiteral("trendChart"));
    chart->setFixedHeight(160);
    chart->setGradientFill(true);
    std::vector<charts::BarChart::Bar> bars;
    QStringList labels;
    for (const AnalysisTrendPoint& p : points) {
        bars.push_back({p.amount, DSColor::indigo()});
        labels << AnalysisRange::shortMD(p.day);
    }
    chart->setBars(std::move(bars));
    chart->setXLabels(labels);
    card->contentLayout()->addWidget(chart);
    return card;
}

} // namespace

// Returns a reference to the colour entry itself, not a resolved QColor such as DSColor::gray400()
// gives, so the KPI label receives the same kind of value as its caption does.
const DynamicColor& analysisToneColor(AnalysisTone tone)
{
    switch (tone) {
    case AnalysisTone::expense: return DSColor::expense;
    case AnalysisTone::income: return DSColor::income;
    case AnalysisTone::arvel: return DSColor::arvel;
    case AnalysisTone::indigo: return DSColor::indigo;
    // gray700 shares the return below with any value outside the listed ones, so every path yields
    // a colour.
    case AnalysisTone::gray700: break;
    }
    return DSColor::gray700;
}

// The order of the calls is the order of the returned vector. The key figures and the member split
// are always present: with by_nature and by_group empty but daily data there, the result is key
// figures, members, trend. The cards are created without a parent, so the caller has to place them
// in a layout or delete them.
std::vector<AnalysisCard*> financeAnalysisCards(const FinanceAnalysis& data, const std::set<QString>& expandedGroups,
                                                const std::vector<FinanceCategory>& categories,
                                                const std::function<void(const QString&)>& toggleGroup)
{
    std::vector<AnalysisCard*> cards{analysisKpiCard(data)};
    if (!data.by_nature.empty())
        cards.push_back(analysisNatureCard(data));
    cards.push_back(analysisMemberCard(data));
    if (!data.by_group.empty())
        cards.push_back(analysisGroupCard(data, expandedGroups, categories, toggleGroup));
    if (!data.by_day_expense.empty())
        cards.push_back(analysisTrendCard(data));
    return cards;
}

} // namespace kovalt
