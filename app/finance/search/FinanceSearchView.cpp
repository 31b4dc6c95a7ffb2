// SPDX-License-Identifier: MIT
#include "app/finance/search/FinanceSearchView.h"

#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/search/FinanceSearchFilters.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! A surface in a token colour, optionally rounded and edged by a hairline inside.
class SearchSurface : public QWidget {
public:
    SearchSurface(const DynamicColor& fill, int radius = 0, std::optional<DynamicColor> border = std::nullopt)
        : m_fill(fill), m_radius(radius), m_border(std::move(border))
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // The colours are asked for at each paint and not stored resolved. Without a border and
        // with radius 0 this is a plain filled band.
        p.fillPath(roundedPath(r, m_radius), m_fill());
        if (m_border)
            strokeInside(p, r, m_radius, (*m_border)(), 1);
    }

private:
    DynamicColor m_fill;
    int m_radius;
    std::optional<DynamicColor> m_border;
};

void fillWithWindowColour(QWidget* widget)
{
    // Makes the widget paint its own background from its palette. Both Window and Base are set
    // below because the dialog fills with the first and an item view's viewport with the second.
    widget->setAutoFillBackground(true);
    const auto apply = [widget] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, SystemColor::windowBackground());
        p.setColor(QPalette::Base, SystemColor::windowBackground());
        widget->setPalette(p);
    };
    apply();
    // The widget is the connection's context, so Qt drops the connection when the widget dies and
    // the captured pointer is not used afterwards.
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

// The button starts without a parent and gets one once its layout is installed in the dialog.
// `name` must be Latin-1.
QPushButton* searchBarButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(Fonts::ui(ds::fontSmall, QFont::DemiBold));
    button->setAutoDefault(false); // no submit key: Return in a field presses nothing
    return button;
}

//! "没有交易匹配当前条件" under the magnifying glass, at the top of the results area.
QWidget* searchNoResults()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("resultsEmpty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(ds::spacing);
    column->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), ds::fontDisplay, DSColor::gray300), 0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(QStringLiteral("没有交易匹配当前条件"), Fonts::ui(ds::fontCallout), DSColor::gray500), 0,
                      Qt::AlignHCenter);
    // Takes up the spare height; without it the glass and the text would be spread down the page.
    column->addStretch(1);
    return box;
}

} // namespace

// The model keeps a reference to the store, so the store must outlive the dialog. The clock is
// read only while the model is constructed and need not live longer than this call.
FinanceSearchView::FinanceSearchView(FinanceStore& store, PickHandler onPickRow, QWidget* parent, const Clock* clock)
    : QDialog(parent), m_model(new FinanceSearchModel(store, clock ? *clock : Clock::system(), this)),
      m_onPickRow(std::move(onPickRow))
{
    setObjectName(QStringLiteral("financeSearchView"));
    setWindowTitle(QStringLiteral("搜索交易"));
    setWindowModality(Qt::WindowModal);
    // applySheetFrame() decides between the narrow and the wide layout; the answer is in the model
    // before the filter panel is built on it.
    m_model->setCompact(applySheetFrame(this, QSize(720, 680)));
    fillWithWindowColour(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar: "关闭" at the leading edge, the title, "清空" at the trailing edge.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(ds::marginBar);
    QPushButton* close = searchBarButton(QStringLiteral("关闭"), "closeButton");
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    // Leaving this way ends in reject() and calls no pick handler; pick() ends in accept().
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addStretch(1);
    bar->addWidget(new KitLabel(QStringLiteral("搜索交易"), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900));
    bar->addStretch(1);
    m_clear = searchBarButton(QStringLiteral("清空"), "clearAllButton");
    // The click changes only the model. Its changed() brings refresh(), which then empties the
    // query field.
    connect(m_clear, &QPushButton::clicked, m_model, &FinanceSearchModel::clearAll);
    bar->addWidget(m_clear);
    outer->addLayout(bar);

    // The query bar: every keystroke filters.
    auto* searchBar = new SearchSurface(DSColor::gray50, ds::radiusField, DSColor::gray200);
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(ds::spacing, ds::spacingMedium, ds::spacing, ds::spacingMedium);
    searchRow->setSpacing(ds::spacingSmall);
    searchRow->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), ds::fontCallout, DSColor::gray500));
    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("queryField"));
    m_query->setPlaceholderText(QStringLiteral("搜描述 / 商家 / 备注…"));
    m_query->setAccessibleName(QStringLiteral("搜索"));
    m_query->setFrame(false);
    m_query->setFont(Fonts::ui(ds::fontCallout));
    m_query->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;}"));
    // textEdited fires for the user's typing and not for setText(), so refresh() can write into
    // the field without calling setQuery() again.
    connect(m_query, &QLineEdit::textEdited, m_model, &FinanceSearchModel::setQuery);
    searchRow->addWidget(m_query, 1);
    auto* queryClear = new PlainRowButton;
    queryClear->setObjectName(QStringLiteral("queryClearButton"));
    queryClear->setAccessibleName(QStringLiteral("清除搜索"));
    auto* clearLayout = new QHBoxLayout(queryClear);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addWidget(new SymbolLabel(QStringLiteral("xmark.circle.fill"), ds::fontCallout, DSColor::gray400));
    // Goes through the model and leaves the field alone: refresh() then empties the text and hides
    // this button.
    connect(queryClear, &QAbstractButton::clicked, m_model, [this] { m_model->setQuery(QString()); });
    m_queryClear = queryClear;
    searchRow->addWidget(queryClear);
    auto* searchInset = new QVBoxLayout;
    searchInset->setContentsMargins(ds::spacingLarge, ds::spacing, ds::spacingLarge, 0);
    searchInset->addWidget(searchBar);
    outer->addLayout(searchInset);
    outer->addSpacing(ds::spacingSmall);

    // The filter panel scrolls inside its height limit, on a band that reaches the edges.
    auto* band = new SearchSurface(DSColor::gray50);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(ds::spacingLarge, ds::spacingSmall, ds::spacingLarge, 0);
    m_filterScroll = scrollingPage();
    m_filterScroll->setObjectName(QStringLiteral("filterScroll"));
    m_filters = new FinanceSearchFilters(*m_model);
    m_filters->setAutoFillBackground(false);
    m_filterScroll->setWidget(m_filters);
    // The panel's height follows its filters, also while the date pickers unfold.
    m_filters->installEventFilter(this);
    bandLayout->addWidget(m_filterScroll);
    outer->addWidget(band);
    outer->addWidget(new Hairline);

    // The results header: the count, and a note while any filter applies.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(ds::spacingLarge, ds::spacingSmall, ds::spacingLarge, ds::spacingSmall);
    m_count = new KitLabel(QString(), Fonts::figures(ds::fontSmall), DSColor::gray500);
    m_count->setObjectName(QStringLiteral("resultCount"));
    header->addWidget(m_count);
    header->addStretch(1);
    m_filtered = new KitLabel(QStringLiteral("已应用过滤"), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::indigo);
    m_filtered->setObjectName(QStringLiteral("filterBadge"));
    header->addWidget(m_filtered);
    outer->addLayout(header);

    m_results = new QStackedWidget;
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setAccessibleName(QStringLiteral("搜索结果"));
    // The view does not take ownership of its model; the rows belong to the search model, which is
    // a child of this dialog.
    m_list->setModel(m_model->rows());
    // setItemDelegate() takes no ownership either, so the list is made the delegate's parent.
    auto* rowDelegate = new TransactionRow(m_list);
    rowDelegate->setLayout(txrow::Layout::result);
    m_list->setItemDelegate(rowDelegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setLayoutMode(QListView::Batched); // thousands of rows are measured a batch at a time
    // Without tracking, mouse moves would arrive only while a button is held, and rows could not
    // react to the pointer passing over them.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    // The viewport is the widget behind the rows, so the colour is set there and not on the list.
    fillWithWindowColour(m_list->viewport());
    connect(&Theme::shared(), &Theme::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    // activated covers the Return key. Where the platform activates on a single click, one click
    // sends both signals, and m_picked in pick() swallows the second.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { pick(index.row()); });
    // The order of these two calls fixes the page numbers refresh() uses: 0 is the list, 1 the
    // empty notice.
    m_results->addWidget(m_list);
    m_results->addWidget(searchNoResults());
    outer->addWidget(m_results, 1);

    connect(m_model, &FinanceSearchModel::changed, this, &FinanceSearchView::refresh);
    // Until this call the count is blank and the badge, the buttons and the page do not yet
    // reflect the model.
    refresh();
}

void FinanceSearchView::pick(int row)
{
    // An invalid index arrives as row -1 and is dropped here, as is any row past the end of the
    // current results.
    if (m_picked || row < 0 || row >= m_model->rows()->rowCount())
        return;
    // Set before the handler runs, so a second click that arrives while the handler is busy does
    // nothing. It is not reset, so one dialog serves one pick.
    m_picked = true;
    // A copy on purpose: if the handler changes the store, recompute() replaces the rows, and a
    // reference into them would no longer hold.
    const Transaction tx = m_model->rows()->row(row).tx;
    // The ledger has the row before the sheet goes.
    if (m_onPickRow)
        m_onPickRow(tx);
    accept();
}

bool FinanceSearchView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt posts LayoutRequest to the panel when its layout needs redoing, such as when a child is
    // shown, hidden or changes its size hint.
    if (watched == m_filters && event->type() == QEvent::LayoutRequest)
        fitFilters();
    // The event is only observed here; the base class decides its result, so the panel can still
    // lay itself out.
    return QDialog::eventFilter(watched, event);
}

void FinanceSearchView::fitFilters()
{
    // The panel gets the height it asks for up to the model's limit, and scrolls beyond it. In the
    // wide layout with the range off, a hint of 130 gives 130 and a hint of 300 gives 160.
    m_filterScroll->setFixedHeight(std::min(m_filters->sizeHint().height(), m_model->filterPanelMaxHeight()));
}

void FinanceSearchView::refresh()
{
    m_clear->setEnabled(m_model->hasAnyFilter());
    // setText() moves the cursor to the end. As refresh() runs after each keystroke, writing an
    // equal text would throw the cursor out of the middle of a word being edited.
    if (m_query->text() != m_model->query())
        m_query->setText(m_model->query());
    m_queryClear->setVisible(m_model->showsQueryClear());
    // The filters must show the new state first, because fitFilters() measures their size hint.
    // The direct call is needed as well as the event filter: the height limit can change with the
    // range switch.
    m_filters->refresh();
    fitFilters();
    m_count->setText(m_model->countText());
    // The badge follows the same test as the "清空" button, so it shows exactly when there is
    // something to clear; a changed sort order alone does not bring it up.
    m_filtered->setVisible(m_model->hasAnyFilter());
    m_results->setCurrentIndex(m_model->results().empty() ? 1 : 0);
}

} // namespace kovalt
