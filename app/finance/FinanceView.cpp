// SPDX-License-Identifier: MIT
#include "app/finance/FinanceView.h"

#include "app/finance/categories/CategoryManagementView.h"
#include "app/finance/reports/FinanceReportsView.h"
#include "app/finance/search/FinanceSearchView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/editors/CSVShareSheet.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/RadialCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "core/appstate/AppState.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Lays out and redraws the month ledger, while FinanceViewModel holds its state. User actions go
// to the model, and its changed signal leads back to refresh, which reads the header, figures,
// charts and rows again. Edit forms and the delete question take the same round trip: the model
// announces them, and the view opens the window and passes the answer back through guarded
// callbacks. The page's widgets must exist before the first refresh, and a change between compact
// and regular width also rebuilds the rows.
class LegendDot : public QWidget {
public:
    LegendDot(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The widget is 8 by 8, so the ellipse filling its rectangle is a circle.
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// The ring and its legend both take their colours from here, so a category looks the same in both.
// One without a colour is gray.
QColor sliceColor(const std::optional<QString>& hex)
{
    return hex ? colorFromHex(*hex) : DSColor::gray400();
}

//! The "本月还没有支出" state of the ring.
QWidget* noSpending(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setSpacing(6);
    // Equal stretches above and below keep the symbol and text in the vertical middle.
    v->addStretch(1);
    v->addWidget(new SymbolLabel(QStringLiteral("chart.pie"), 22, DSColor::gray300, box), 0, Qt::AlignHCenter);
    v->addWidget(new KitLabel(QStringLiteral("本月还没有支出"), Fonts::ui(13), DSColor::gray400, box), 0, Qt::AlignHCenter);
    v->addStretch(1);
    return box;
}

} // namespace

// Builds each section once, top to bottom. Later changes only set values or replace the bodies
// inside these sections, so the order of the addWidget calls on the column is the order on screen.
FinanceView::FinanceView(AppState& app, FinanceScreenContext context, QWidget* parent)
    : QScrollArea(parent), m_model(new FinanceViewModel(app, context, this)),
      m_openRelayTokenSetup(context.openRelayTokenSetup)
{
    setObjectName(QStringLiteral("financeView"));
    connect(m_model, &FinanceViewModel::sheetRequested, this, &FinanceView::openSheet);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_page = new QWidget;
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    // Header: title, month switcher, the toolbar's actions and "新建交易".
    auto* trailing = new QWidget;
    auto* trail = new QHBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->setSpacing(10);
    trail->addWidget(buildToolbar());
    auto* create = DSButton::primary(QStringLiteral("新建交易"), ControlSize::Small, trailing);
    create->setObjectName(QStringLiteral("newTransactionButton"));
    create->setSymbol(QStringLiteral("plus"));
    // The click goes to the model, which prepares the form and hands it back through
    // sheetRequested to openSheet.
    connect(create, &QAbstractButton::clicked, m_model, &FinanceViewModel::requestNewTransaction);
    trail->addWidget(create);
    PageHeader::Options options;
    // The visible subtitle is filled in by refresh at the end of the constructor.
    options.subtitle = QString();
    options.monthLabel = m_model->monthDisplayLabel();
    options.onPrevMonth = [this] { m_model->shiftMonth(-1); };
    options.onNextMonth = [this] { m_model->shiftMonth(1); };
    options.trailing = trailing;
    m_header = new PageHeader(QStringLiteral("流水"), options, m_page);
    column->addWidget(m_header);
    // The banner's callback may run when the model is already gone. It then answers false, as
    // requestUnsaved does for an entry it cannot read.
    QPointer<FinanceViewModel> reopening(m_model);
    column->addWidget(new UnsavedEntryBanner(
        m_model->store(), {ledger::kUnsavedNew, ledger::kUnsavedEdit},
        [reopening](const UnsavedEntry& entry) { return reopening && reopening->requestUnsaved(entry); },
        SectionStatusLook::section(), m_page));

    // Statistics.
    m_statsBox = new QWidget(m_page);
    m_statsGrid = new QGridLayout(m_statsBox);
    m_statsGrid->setContentsMargins(0, 0, 0, 0);
    m_statsGrid->setHorizontalSpacing(12);
    // The places in this array are fixed: 0 is the month's total, 1 Arvel and 2 Selka.
    // refreshStats writes the values by these numbers.
    m_stats[0] = new StatCard(QStringLiteral("本月净支出"), QString(), QString(), DSColor::gray900, StatCard::Emphasis::Primary, m_statsBox);
    m_stats[1] = new StatCard(QStringLiteral("Arvel"), QString(), QString(), DSColor::arvel, StatCard::Emphasis::Standard, m_statsBox);
    m_stats[2] = new StatCard(QStringLiteral("Selka"), QString(), QString(), DSColor::selka, StatCard::Emphasis::Standard, m_statsBox);
    for (StatCard* card : m_stats)
        card->setObjectName(QStringLiteral("statCard"));
    column->addWidget(m_statsBox);

    // Charts.
    m_chartsBox = new QWidget(m_page);
    m_trend = new charts::BarChart;
    m_trend->setTickCount(3);
    m_trendCard = new TitledCard(QStringLiteral("支出趋势 · 7 天"), nullptr, m_chartsBox);
    m_trendCard->contentLayout()->addWidget(m_trend);
    m_pieCard = new TitledCard(QStringLiteral("按类别支出"), nullptr, m_chartsBox);
    column->addWidget(m_chartsBox);

    m_drafts = new QWidget(m_page);
    m_drafts->setObjectName(QStringLiteral("draftSection"));
    auto* draftsBox = new QVBoxLayout(m_drafts);
    draftsBox->setContentsMargins(0, 0, 0, 0);
    draftsBox->setSpacing(12);
    column->addWidget(m_drafts);

    m_countText = new KitLabel(QString(), Fonts::figures(13), DSColor::gray400);
    m_countText->setObjectName(QStringLiteral("txCountText"));
    m_txCard = new TitledCard(QStringLiteral("交易明细"), m_countText, m_page);
    column->addWidget(m_txCard);
    // The row model and its list are made once and stay for the life of the view. The list starts
    // hidden, since there are no rows yet.
    m_txRows = new TransactionListModel(this);
    m_txList = new TransactionList(m_txRows, m_page);
    m_txList->hide();
    QPointer<FinanceViewModel> rowsModel(m_model);
    m_txList->onTap = [rowsModel](const Transaction& tx) {
        if (rowsModel)
            rowsModel->requestEdit(tx);
    };
    m_txList->onDelete = [rowsModel](const Transaction& tx) {
        if (rowsModel)
            rowsModel->requestDelete(tx);
    };
    // Takes up spare height, so a short month keeps its sections at the top instead of spreading
    // them out.
    column->addStretch(1);
    // The page was created without a parent; from here the scroll area owns it.
    setWidget(m_page);

    // Connected only after the page is complete, because refresh touches widgets from almost every
    // section.
    connect(m_model, &FinanceViewModel::changed, this, &FinanceView::refresh);
    connect(m_model, &FinanceViewModel::deletingChanged, this, &FinanceView::showDeleteAlert);
    followTheme(this);
    // Recorded before the first arrangement, so resizeEvent later compares against the layout
    // really in use.
    m_lastCompact = isCompact();
    arrangeRows();
    refresh();
}

// Measures the whole view, scroll bar included, so a scroll bar appearing cannot switch the
// layout. A width of 759 is compact, 760 is not.
bool FinanceView::isCompact() const
{
    return width() < kCompactBelow;
}

// The model's appear runs on the first showing only. Later showings just catch up on rows that a
// resize left stale while the screen was hidden.
void FinanceView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
    }
    if (m_rowsStale)
        rebuildTransactions();
}

// Rebuilding rows is the costly part, so it happens only when the width crosses the compact limit.
// Going from 800 to 750 rebuilds them; going from 750 to 700 only rearranges the cards.
void FinanceView::resizeEvent(QResizeEvent* event)
{
    // The rows take the new layout before the scroll area sizes the page: else the page would
    // measure them in the layout they are leaving.
    if (isCompact() != m_lastCompact) {
        m_lastCompact = isCompact();
        arrangeRows();
        // A screen not on view builds its rows when shown, in the layout it has by then.
        if (isVisible())
            rebuildTransactions();
        else
            m_rowsStale = true;
    } else {
        arrangeRows();
    }
    QScrollArea::resizeEvent(event);
}

// Runs on each resize, so it must be repeatable: it first undoes the earlier placement of cards
// and charts, then places them again.
void FinanceView::arrangeRows()
{
    // The statistics: as many columns of at least 200 (compact 150) as fit, at most three.
    const bool compact = isCompact();
    const int minimum = compact ? 150 : 200;
    // The 48 is the page's left and right margin of 24 each.
    const int room = std::max(0, width() - 48);
    // The 12 is the gap between cards; adding it to both sides accounts for n columns having only
    // n - 1 gaps. At width 480 the room is 432 and (432 + 12) / 162 gives 2 columns, so the third
    // card starts a second row. At 760 it is (712 + 12) / 212 = 3, so regular widths keep all
    // three side by side.
    const int columns = std::clamp((room + 12) / (minimum + 12), 1, 3);
    m_statsGrid->setVerticalSpacing(compact ? 12 : 16);
    // The cards leave the grid before they are placed again, so no old cell keeps hold of one.
    for (StatCard* card : m_stats)
        m_statsGrid->removeWidget(card);
    for (int i = 0; i < 3; ++i)
        m_statsGrid->addWidget(m_stats[std::size_t(i)], i / columns, i % columns);

    // A widget can hold only one layout, so the old one has to go before the new one is made.
    // Deleting a layout leaves its widgets alive, and on the first call there is none to delete.
    delete m_chartsBox->layout();
    QBoxLayout* charts = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(m_chartsBox))
                                 : static_cast<QBoxLayout*>(new QHBoxLayout(m_chartsBox));
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(16);
    // Side by side, the cards align at the top so a shorter one is not stretched to its
    // neighbour's height. Stacked, they fill the width as usual.
    charts->addWidget(m_trendCard, 1, compact ? Qt::Alignment() : Qt::AlignTop);
    charts->addWidget(m_pieCard, 1, compact ? Qt::Alignment() : Qt::AlignTop);
    m_trend->setFixedHeight(compact ? 180 : 200);
}

// Redraws everything whatever changed. The model keeps the month's figures, so for an unchanged
// month the statistics and charts are looked up, not summed again.
void FinanceView::refresh()
{
    m_header->subtitleLabel()->setText(m_model->subtitle());
    m_header->setMonthLabel(m_model->monthDisplayLabel());
    refreshStats();
    refreshCharts();
    rebuildDrafts();
    rebuildTransactions();
}

void FinanceView::refreshStats()
{
    // The reference points into the model's kept month, which a later ledger change can replace.
    // It is read here at once and not stored.
    const ledger::StatRollup& stats = m_model->monthStats();
    const QString aud = QStringLiteral("AUD");
    m_stats[0]->setValue(DSFormat::amountGrouped(stats.total, aud));
    m_stats[0]->setDetail(QString::number(stats.count) + QStringLiteral(" 笔 · A$ 折算"));
    m_stats[1]->setValue(DSFormat::amountGrouped(stats.arvel, aud));
    m_stats[1]->setDetail(stats.detail(QStringLiteral("Arvel")));
    m_stats[2]->setValue(DSFormat::amountGrouped(stats.selka, aud));
    m_stats[2]->setDetail(stats.detail(QStringLiteral("Selka")));
}

void FinanceView::refreshCharts()
{
    // Buckets come oldest first. Bars and labels are filled in one pass, so the label at a place
    // belongs to the bar at that place.
    const std::vector<ledger::DailyBucket>& buckets = m_model->weekTrend();
    std::vector<charts::BarChart::Bar> bars;
    QStringList days;
    for (const ledger::DailyBucket& b : buckets) {
        bars.push_back({b.amount, std::nullopt});
        days << DSFormat::weekday(b.day);
    }
    m_trend->setBars(std::move(bars));
    m_trend->setXLabels(days);

    const std::vector<ledger::CategorySlice>& slices = m_model->monthSlices();
    // The old body is deleted at once, not later, so the card does not hold two bodies while the
    // new one is laid out.
    if (m_pieBody) {
        m_pieCard->contentLayout()->removeWidget(m_pieBody);
        delete m_pieBody;
    }
    m_pieBody = new QWidget(m_pieCard);
    // The empty state and the ring share one height, so switching months does not make the card
    // jump.
    m_pieBody->setFixedHeight(200);
    if (slices.empty()) {
        auto* v = new QVBoxLayout(m_pieBody);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(noSpending(m_pieBody));
    } else {
        auto* h = new QHBoxLayout(m_pieBody);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(16);
        auto* ring = new charts::DonutChart(m_pieBody);
        std::vector<charts::DonutChart::Slice> parts;
        for (const auto& s : slices)
            parts.push_back({s.name, s.amount, sliceColor(s.colorHex)});
        ring->setSlices(std::move(parts));
        ring->setFixedSize(130, 130);
        h->addWidget(ring, 0, Qt::AlignCenter);
        auto* legend = new QVBoxLayout;
        legend->setSpacing(6);
        legend->addStretch(1);
        // The ring shows each slice, the legend only the first five. Slices arrive largest first,
        // so with seven categories the two smallest have an arc but no name.
        for (std::size_t i = 0; i < std::min<std::size_t>(5, slices.size()); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new LegendDot(sliceColor(slices[i].colorHex), m_pieBody));
            auto* name = new KitLabel(slices[i].name, Fonts::ui(13), DSColor::gray700, m_pieBody);
            name->setObjectName(QStringLiteral("legendName"));
            row->addWidget(name);
            row->addStretch(1);
            row->addWidget(new KitLabel(DSFormat::amountGrouped(slices[i].amount, QStringLiteral("AUD")),
                                        Fonts::figures(12, QFont::DemiBold), DSColor::gray900, m_pieBody));
            legend->addLayout(row);
        }
        legend->addStretch(1);
        h->addLayout(legend, 1);
    }
    m_pieCard->contentLayout()->addWidget(m_pieBody);
    m_pieBody->show(); // takes its room at once, as the rows do
}

// Follows the model's pending deletion: none closes an open alert, a new one replaces it. Both
// answers go to the model, whose deletingChanged signal then leads back here with nothing pending.
void FinanceView::showDeleteAlert()
{
    const std::optional<Transaction>& tx = m_model->deletingTransaction();
    if (!tx) {
        if (m_deleteAlert)
            m_deleteAlert->close();
        return;
    }
    if (m_deleteAlert)
        m_deleteAlert->close();
    QPointer<FinanceViewModel> model(m_model);
    QMessageBox* box = askToDelete(
        this, QStringLiteral("删除这笔交易？"), ledger::deleteMessage(*tx),
        [model] {
            if (model)
                model->confirmDelete();
        },
        [model] {
            if (model)
                model->cancelDelete();
        });
    box->setObjectName(QStringLiteral("deleteAlert"));
    m_deleteAlert = box;
}

// Builds the bar without a parent; the constructor puts it into the header's trailing row, which
// takes it over. Search, reports and the menu's sheets open over this view.
QWidget* FinanceView::buildToolbar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* search = DSButton::icon(QStringLiteral("magnifyingglass"), 28, bar);
    search->setToolTip(QStringLiteral("搜索交易"));
    search->setAccessibleName(QStringLiteral("搜索交易"));
    search->setObjectName(QStringLiteral("ledgerSearchButton"));
    connect(search, &QAbstractButton::clicked, this, &FinanceView::openSearchSheet);
    row->addWidget(search);
    auto* reports = DSButton::icon(QStringLiteral("chart.line.uptrend.xyaxis"), 28, bar);
    reports->setToolTip(QStringLiteral("更多报告"));
    reports->setAccessibleName(QStringLiteral("更多报告"));
    reports->setObjectName(QStringLiteral("ledgerReportsButton"));
    connect(reports, &QAbstractButton::clicked, this,
            [this] { FinanceReportsView::openSheet(m_model->store(), m_model->clock(), this); });
    row->addWidget(reports);

    auto* more = new QToolButton(bar);
    more->setObjectName(QStringLiteral("ledgerMoreMenu"));
    more->setAccessibleName(QStringLiteral("更多"));
    more->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu directly.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setFont(Fonts::icon(18));
    more->setText(Symbols::glyph(u"ellipsis.circle"));
    // Hides the small arrow Qt draws for a button with a menu, since the glyph already says so.
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;width:0;}"));
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("配置 Brellin Token"), this, &FinanceView::openRelayTokenSheet);
    menu->addAction(QStringLiteral("管理类别"), this, [this] {
        auto* sheet = new CategoryManagementView(m_model->store(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    menu->addAction(QStringLiteral("导出 CSV"), this, &FinanceView::openCSVSheet);
    // Goes straight to the model. The outcome reaches the page through the store's change signal.
    menu->addAction(QStringLiteral("刷新"), m_model, &FinanceViewModel::refresh);
    more->setMenu(menu);
    row->addWidget(more);
    return bar;
}

// A picked row is not edited from here: searchPicked waits a moment and then asks for the edit
// sheet. The callback is guarded because the sheet reports back later.
void FinanceView::openSearchSheet()
{
    QPointer<FinanceViewModel> model(m_model);
    auto* sheet = new FinanceSearchView(
        m_model->store(),
        [model](const Transaction& tx) {
            if (model)
                model->searchPicked(tx);
        },
        this, &m_model->clock());
    // open returns at once while the sheet stays on screen, so the sheet has to live on the heap
    // and delete itself when closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Does nothing unless the context supplied a setup function. When that function reports back, the
// model drops the drafts that failed.
void FinanceView::openRelayTokenSheet()
{
    if (!m_openRelayTokenSetup)
        return;
    QPointer<FinanceViewModel> model(m_model);
    m_openRelayTokenSetup(this, [model] {
        if (model)
            model->relayTokenSaved();
    });
}

// The text is made when the sheet opens and holds the whole ledger, not just the month or filter
// on view.
void FinanceView::openCSVSheet()
{
    auto* sheet = new CSVShareSheet(m_model->exportCSV(), [] {}, this, m_model->clock());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void FinanceView::openSheet(const TransactionEditSheetWrapper& request)
{
    openEditSheet(request, m_model->store(), m_model->clock(), this);
}

// Static, so a caller needs no FinanceView, only a request, a store and a clock. The clock is
// passed on by address and must outlive the sheet.
TransactionEditSheet* FinanceView::openEditSheet(const TransactionEditSheetWrapper& request, FinanceStore& store,
                                                 const Clock& clock, QWidget* parent)
{
    const TransactionEditSheet::Options options{request.title, request.saveLabel, static_cast<bool>(request.onDelete),
                                                request.transactionId, &clock};
    auto* sheet = new TransactionEditSheet(request.draft, request.categories, options, &store, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A save function that answers false keeps the sheet open, as for an incomplete new entry.
    // Without a save function the sheet simply closes.
    connect(sheet, &TransactionEditSheet::saved, sheet, [sheet, save = request.onSaveResult](const FinanceDraft& draft) {
        if (!save || save(draft))
            sheet->close();
    });
    // Connected only when set, because calling an empty std::function throws.
    if (request.onCancel)
        connect(sheet, &TransactionEditSheet::cancelled, sheet, request.onCancel);
    if (request.onDelete)
        connect(sheet, &TransactionEditSheet::deleteRequested, sheet, [sheet, remove = request.onDelete] {
            // The sheet closes first, so the question that remove brings up is not asked over an
            // open form. Qt defers the deletion on close, so the captured function is still there
            // for the next line.
            sheet->close();
            remove();
        });
    sheet->open();
    return sheet;
}

} // namespace kovalt
