// SPDX-License-Identifier: MIT
#include "app/finance/reports/FinanceReportsView.h"

#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/RadialCharts.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the report's widgets and refills them from the lists of `FinanceReportsModel`. A click on
// a range segment goes to the model as a `ReportRange`; the model's `changed` signal then runs
// `refresh`, which throws away the tiles and the card bodies and builds new ones. A theme change
// takes the same path. The local helpers each make one piece, mostly without a parent, and the
// layout it is added to gives it one. The tile row and the three cards must exist before the first
// `refresh`, since it writes into them.
constexpr int kReportCardPadding = 14;
constexpr int kReportCardRadius = 14;
constexpr int kReportCardSpacing = 10;
constexpr int kReportTileRadius = 12;
constexpr int kRingSide = 220;
constexpr int kTrendHeight = 180;
constexpr int kLegendRowsPerColumn = 10;

//! Category colours, in slice order; a longer list starts over.
const DynamicColor* const kReportSliceColors[] = {&DSColor::indigo,  &DSColor::selka,   &DSColor::shared,
                                                  &DSColor::warning, &DSColor::success, &DSColor::expense,
                                                  &DSColor::indigoRing, &DSColor::gray400};

// The table holds addresses, and the trailing call resolves the colour at that moment, so the
// returned `QColor` does not follow a later theme change. With eight entries, index 8 gives 8 % 8
// = 0 and takes indigo again.
QColor reportSliceColor(std::size_t index)
{
    constexpr std::size_t count = std::size(kReportSliceColors);
    return (*kReportSliceColors[index % count])();
}

//! One segment of the range picker: lifted and indigo while checked.
class ReportRangeSegment : public QAbstractButton {
public:
    ReportRangeSegment(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        // Expanding sideways lets the segments share the track's width; the height stays at
        // `sizeHint`.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followTheme(this);
        trackKeyboardFocus(this);
    }
    // Measures with the same `labelFont` that `paintEvent` draws with. If the two fonts differed,
    // the label could outgrow its segment.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(labelFont());
        return {fm.horizontalAdvance(text()) + 2 * ds::spacing, fm.height() + 2 * ds::spacingTight + 2};
    }

protected:
    // `QAbstractButton` draws nothing itself, so the whole look comes from here. An unchecked
    // segment paints only its text and lets the grey track show through.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Room inside the segment for the lifted surface's shadow.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
        if (isChecked()) {
            paintCardShadow(p, r, ds::radiusSmall);
            p.fillPath(roundedPath(r, ds::radiusSmall), SystemColor::controlBackground());
        }
        p.setFont(labelFont());
        p.setPen(isChecked() ? DSColor::indigo() : DSColor::gray500());
        p.drawText(r, Qt::AlignCenter, text());
        // The focus ring comes last, so the lifted surface of a checked segment cannot cover it.
        if (showsFocusRing(this))
            strokeInside(p, r, ds::radiusSmall, DSColor::indigoRing(), 1.5);
    }

private:
    static QFont labelFont() { return Fonts::ui(ds::fontSmall, QFont::Medium); }
};

//! The picker's grey track behind its segments.
class ReportRangeTrack : public QWidget {
public:
    explicit ReportRangeTrack(QWidget* parent = nullptr) : QWidget(parent) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(rect(), ds::radiusField), DSColor::gray100());
    }
};

KitLabel* reportCardTitle(const QString& title)
{
    return new KitLabel(title, Fonts::ui(ds::fontCaption, QFont::Bold), DSColor::gray500);
}

// The title is the first item of the card's layout. `replaceBody` appends after it, which is what
// keeps every body below its title.
Card* reportCard(const QString& title, const char* name)
{
    auto* card = new Card(kReportCardPadding, kReportCardRadius);
    card->setObjectName(QString::fromLatin1(name));
    card->contentLayout()->setSpacing(kReportCardSpacing);
    card->contentLayout()->addWidget(reportCardTitle(title));
    return card;
}

//! An empty card's text, centred, with `pad` above and below.
QWidget* reportEmptyText(const QString& text, int pad)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("emptyText"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, pad, 0, pad);
    column->addWidget(new KitLabel(text, Fonts::ui(ds::fontCallout), DSColor::gray400), 0, Qt::AlignHCenter);
    return box;
}

QWidget* reportTile(const report::KpiTile& tile)
{
    auto* card = new Card(ds::spacing, kReportTileRadius);
    card->setObjectName(QStringLiteral("kpiTile"));
    card->contentLayout()->setSpacing(ds::spacingTight);
    auto* label = new KitLabel(tile.label, Fonts::ui(ds::fontCaption2), DSColor::gray500);
    label->setObjectName(QStringLiteral("kpiLabel"));
    auto* value = new KitLabel(tile.value, Fonts::figures(ds::fontLarge, QFont::Bold), DSColor::gray900);
    value->setObjectName(QStringLiteral("kpiValue"));
    card->contentLayout()->addWidget(label);
    card->contentLayout()->addWidget(value);
    return card;
}

// The text column has the stretch and the amount has none, so the amount keeps its own width and a
// long title gives way. The date is shown as the text the row stores, without parsing.
QWidget* reportTopRow(const Transaction& tx)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("topRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, ds::spacingCompact, 0, ds::spacingCompact);
    h->setSpacing(ds::spacingSmall);
    auto* column = new QVBoxLayout;
    column->setSpacing(ds::spacingHairline);
    auto* title = new LineLimitedLabel(report::titleOf(tx), Fonts::ui(ds::fontCallout), DSColor::gray900, 1);
    title->setObjectName(QStringLiteral("topTitle"));
    column->addWidget(title);
    auto* detail = new QHBoxLayout;
    detail->setSpacing(ds::spacingCompact);
    auto* date = new KitLabel(tx.date, Fonts::ui(ds::fontCaption2), DSColor::gray500);
    date->setObjectName(QStringLiteral("topDate"));
    detail->addWidget(date);
    // Without a category there is no label at all, so the detail line keeps no gap for one.
    if (const std::optional<QString> tag = report::categoryTag(tx)) {
        auto* category = new KitLabel(*tag, Fonts::ui(ds::fontCaption2), DSColor::gray500);
        category->setObjectName(QStringLiteral("topCategory"));
        detail->addWidget(category);
    }
    // Takes up the spare width, so the date and the category stay together at the leading edge.
    detail->addStretch(1);
    column->addLayout(detail);
    h->addLayout(column, 1);
    auto* amount = new KitLabel(report::formatAmount(tx), Fonts::figures(ds::fontCallout, QFont::Bold), DSColor::gray900);
    amount->setObjectName(QStringLiteral("topAmount"));
    h->addWidget(amount, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// The model is a child of the view and is deleted with it, but it keeps references to `store` and
// `clock`, so both must outlive the view.
FinanceReportsView::FinanceReportsView(FinanceStore& store, const Clock& clock, QWidget* parent)
    : QScrollArea(parent), m_model(new FinanceReportsModel(store, clock, QTimeZone::systemTimeZone(), this)),
      m_ranges(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("financeReportsView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With the widget resizable, the page follows the viewport's width. Content whose minimum
    // width is larger would be cut off, as there is no sideways scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fillWithWindowBackground(this);
    // The viewport is a widget of its own that covers the scroll area's inside, so it needs the
    // background as well.
    fillWithWindowBackground(viewport());

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ds::marginSheet);
    column->setSpacing(ds::spacingLarge);

    auto* track = new ReportRangeTrack;
    track->setObjectName(QStringLiteral("rangePicker"));
    track->setAccessibleName(QStringLiteral("范围"));
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(ds::margins(ds::spacingHairline));
    segments->setSpacing(ds::spacingHairline);
    m_ranges->setExclusive(true);
    for (const ReportRange range : kReportRanges) {
        auto* segment = new ReportRangeSegment(report::rawValue(range), track);
        segment->setObjectName(QStringLiteral("rangeButton"));
        segment->setChecked(range == m_model->range());
        // The enum's number is the button's id, which `rangeButton` looks up and the click handler
        // casts back. `last7d`, the third enumerator, is stored as 2 and read as `ReportRange(2)`.
        // The values start at 0 and so stay clear of -1, which `QButtonGroup` uses for "no id".
        m_ranges->addButton(segment, int(range));
        segments->addWidget(segment);
    }
    // `idClicked` comes from clicks and not from `setChecked`, so `refresh` can move the checked
    // segment without setting the range a second time.
    connect(m_ranges, &QButtonGroup::idClicked, m_model, [this](int id) { m_model->setRange(ReportRange(id)); });
    column->addWidget(track);

    m_tileRow = new QHBoxLayout;
    m_tileRow->setSpacing(ds::spacing);
    column->addLayout(m_tileRow);

    m_categoryCard = reportCard(QStringLiteral("分类"), "categoryCard");
    m_trendCard = reportCard(QStringLiteral("每日趋势"), "trendCard");
    m_topCard = reportCard(QStringLiteral("此范围最大 5 笔"), "topCard");
    column->addWidget(m_categoryCard);
    column->addWidget(m_trendCard);
    column->addWidget(m_topCard);
    // Spare height collects here when the viewport is taller than the report, instead of
    // stretching the cards.
    column->addStretch(1);
    // The page is handed over with its layout already in place, and the scroll area owns it from
    // here on.
    setWidget(page);

    connect(m_model, &FinanceReportsModel::changed, this, &FinanceReportsView::refresh);
    // Slice colours are resolved when the sections are built.
    connect(&Theme::shared(), &Theme::changed, this, &FinanceReportsView::refresh);
    // The connections above only cover later changes; the first filling needs a direct call.
    refresh();
}

// `open` returns at once, so the caller gets a sheet that is still showing. The sheet deletes
// itself when it closes, which leaves the returned pointer dangling; a caller that keeps it needs
// a guarded pointer such as `QPointer`.
QDialog* FinanceReportsView::openSheet(FinanceStore& store, const Clock& clock, QWidget* parent)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("financeReportsSheet"));
    sheet->setWindowTitle(QStringLiteral("消费报告"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    applySheetFrame(sheet, QSize(720, 820));
    fillWithWindowBackground(sheet);
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Title bar: the ledger's "关闭" at the leading edge, the title in the middle.
    auto* bar = new QGridLayout;
    bar->setContentsMargins(ds::marginBar);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeButton"));
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    close->setFont(Fonts::ui(ds::fontSmall, QFont::DemiBold));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return pressed
    // elsewhere in the sheet could then trigger this one and close it.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    bar->addWidget(close, 0, 0, Qt::AlignLeft);
    // The title shares cell (0, 0) with the button, so it is centred on the whole bar and not on
    // the space the button leaves.
    bar->addWidget(new KitLabel(QStringLiteral("消费报告"), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900), 0, 0,
                   Qt::AlignCenter);
    outer->addLayout(bar);
    outer->addWidget(new Hairline(sheet));
    // The stretch gives the report all the height below the bar. The sheet is its parent, so the
    // view and its model go when the sheet goes.
    outer->addWidget(new FinanceReportsView(store, clock, sheet), 1);
    sheet->open();
    return sheet;
}

QAbstractButton* FinanceReportsView::rangeButton(ReportRange range) const
{
    return m_ranges->button(int(range));
}

// The range can also be set through `model()` without a click, so the picker is brought in line
// first. Checking one segment unchecks the previous one, because the group is exclusive.
void FinanceReportsView::refresh()
{
    if (QAbstractButton* checked = rangeButton(m_model->range()); checked && !checked->isChecked())
        checked->setChecked(true);
    refreshTiles();
    refreshCategories();
    refreshTrend();
    refreshTop();
}

// `slot` is a reference to the view's own pointer for that card: null before the first filling,
// afterwards the body on show. The card takes ownership of `body`. The old body is deleted on the
// spot, so this must not be reached from an event handler of a widget inside that body.
void FinanceReportsView::replaceBody(Card* card, QWidget*& slot, QWidget* body)
{
    if (slot) {
        card->contentLayout()->removeWidget(slot);
        delete slot;
    }
    // Overwrites the pointer that was just deleted, so the next call never sees a dangling one.
    slot = body;
    card->contentLayout()->addWidget(body);
    body->show(); // takes its room at once
}

// The number of tiles depends on the rows, as the CNY tile is not always there, so the row is
// rebuilt rather than its texts updated. The old tiles must go first, or the new ones would line
// up after them.
void FinanceReportsView::refreshTiles()
{
    clearLayout(m_tileRow, {WidgetDeletion::Now});
    for (const report::KpiTile& tile : m_model->keyFigures()) {
        QWidget* shown = reportTile(tile);
        // Equal stretch factors divide the row evenly among however many tiles there are.
        m_tileRow->addWidget(shown, 1);
        shown->show(); // takes its room at once
    }
}

// An empty list gets the placeholder and an early return, so the ring is never built without
// slices. Otherwise ring and legend come from one loop in the model's order, and both use the same
// resolved colour for an entry.
void FinanceReportsView::refreshCategories()
{
    const std::vector<report::CatAgg>& categories = m_model->categories();
    if (categories.empty()) {
        replaceBody(m_categoryCard, m_categoryBody, reportEmptyText(QStringLiteral("此范围内无数据"), 30));
        return;
    }
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("categoryBody"));
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(ds::spacingSmall);
    auto* ring = new charts::DonutChart(body);
    ring->setObjectName(QStringLiteral("categoryRing"));
    ring->setHoleRatio(0.5);
    ring->setFixedSize(kRingSide, kRingSide);
    std::vector<charts::DonutChart::Slice> slices;
    auto* legend = new QGridLayout;
    legend->setHorizontalSpacing(ds::spacingLarge);
    legend->setVerticalSpacing(ds::spacingTight);
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const QColor color = reportSliceColor(i);
        slices.push_back({categories[i].category, categories[i].total, color});
        auto* chip = new AnalysisLegendChip(color, categories[i].category, QString(), std::nullopt, body);
        chip->setObjectName(QStringLiteral("legendChip"));
        chip->setAccessibleName(categories[i].category);
        // The legend fills downwards, then moves one column to the right: entry 13 lands in row 13
        // % 10 = 3 of column 13 / 10 = 1.
        legend->addWidget(chip, int(i % kLegendRowsPerColumn), int(i / kLegendRowsPerColumn), Qt::AlignLeft);
    }
    ring->setSlices(std::move(slices));
    h->addWidget(ring, 0, Qt::AlignVCenter);
    auto* legendColumn = new QVBoxLayout;
    // This stretch and the one below the grid centre a short legend against the ring's fixed
    // height.
    legendColumn->addStretch(1);
    legendColumn->addLayout(legend);
    legendColumn->addStretch(1);
    h->addLayout(legendColumn);
    // Keeps the ring and the legend at the leading edge when the card is wider than both.
    h->addStretch(1);
    replaceBody(m_categoryCard, m_categoryBody, body);
}

// There is one bar per entry of the list, and days without rows have no entry. Neighbouring bars
// need not be consecutive days: rows on the 1st and the 4th give two bars side by side.
void FinanceReportsView::refreshTrend()
{
    const std::vector<report::DailyAgg>& days = m_model->days();
    if (days.empty()) {
        replaceBody(m_trendCard, m_trendBody, reportEmptyText(QStringLiteral("无数据"), 20));
        return;
    }
    auto* bars = new charts::BarChart;
    bars->setObjectName(QStringLiteral("trendBars"));
    bars->setGradientFill(true);
    bars->setFixedHeight(kTrendHeight);
    std::vector<charts::BarChart::Bar> values;
    QStringList labels;
    // Bars and labels are matched only by position, so each pass must add exactly one of both.
    for (const report::DailyAgg& day : days) {
        values.push_back({day.total, std::nullopt}); // the accent, in the current appearance
        labels << report::dayLabel(day.day);
    }
    bars->setBars(std::move(values));
    bars->setXLabels(labels);
    replaceBody(m_trendCard, m_trendBody, bars);
}

// Rows appear in the order the model lists them; nothing is sorted here.
void FinanceReportsView::refreshTop()
{
    const std::vector<Transaction>& top = m_model->top();
    if (top.empty()) {
        replaceBody(m_topCard, m_topBody, reportEmptyText(QStringLiteral("无数据"), 20));
        return;
    }
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("topRows"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const Transaction& tx : top) {
        rows->addWidget(reportTopRow(tx));
        // A divider follows every row, the last one included, so three rows have three dividers.
        auto* divider = new Hairline(body);
        divider->setObjectName(QStringLiteral("topDivider"));
        rows->addWidget(divider);
    }
    replaceBody(m_topCard, m_topBody, body);
}

} // namespace kovalt
