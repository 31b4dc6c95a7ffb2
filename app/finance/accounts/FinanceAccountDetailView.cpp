// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountDetailView.h"

#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/store/Detach.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Shows one account as a title bar over a stack of two pages: a scrolling body and a placeholder
// for an account that no longer exists. The frame is built once in the constructor; the body is
// thrown away and built again by rebuild() each time the store or the model signals a change.
// Clicks go to the model or open a sheet, and their effect comes back through those signals
// instead of being patched into widgets. Pointers to the page, tabs and option buttons therefore
// belong to the current body and are reset with it. The reconcile screen is the exception: it
// survives rebuilds, so it is moved out of the body before the body is cleared.
constexpr int kTransactionRows = 40;
// Both limits cut the list silently: rows past the limit are left out, with no line saying that
// there are more.
constexpr int kCategoryRows = 6;

//! A label in the text face with the icon face as fallback, so a glyph and text share one line.
QFont withIcons(QFont font)
{
    // Qt looks a character up in the families in this order, so ordinary text keeps the text face
    // and a symbol missing there comes from the icon face. Size and weight of the passed font stay
    // as they were.
    font.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
    return font;
}

KitLabel* blockLabel(const QString& text)
{
    return new KitLabel(text, Fonts::ui(12, QFont::Medium), DSColor::gray500);
}

KitLabel* wrapped(const QString& text, int size, const DynamicColor& color)
{
    auto* label = new KitLabel(text, Fonts::ui(size), color);
    label->setWordWrap(true);
    return label;
}

//! A rounded fill behind its layout.
class Panel : public QWidget {
public:
    // The fill is kept as a DynamicColor and called in paintEvent(), so the colour is worked out
    // at each repaint and not frozen here.
    Panel(const DynamicColor& fill, int radius) : m_fill(fill), m_radius(radius) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), m_radius), m_fill());
    }

private:
    DynamicColor m_fill;
    int m_radius;
};

//! A tab of the tab row: its label, and an indigo underline when selected.
class TabButton : public QAbstractButton {
public:
    explicit TabButton(const QString& label)
    {
        setText(label);
        setAccessibleName(label);
        setFocusPolicy(Qt::StrongFocus);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    void setSelected(bool selected)
    {
        // This flag is separate from the checked state of QAbstractButton. A click does not set
        // it; the click changes the model's tab, and buildTabRow() then creates new buttons with
        // the flag taken from the model.
        m_selected = selected;
        update();
    }
    bool selected() const { return m_selected; }
    QSize sizeHint() const override
    {
        // Measured in the bold face even while the tab is unselected, so that selecting a tab does
        // not change its width and shift its neighbours.
        const QFont font = Fonts::ui(13, QFont::DemiBold);
        // The paddings must match the insets in paintEvent(): 12 on the left and right, 8 above,
        // and 10 below, of which 2 are the underline. A label 40 wide and 16 high asks for 66 by
        // 34, and the insets then leave 42 by 16 for the text.
        return {QFontMetrics(font).horizontalAdvance(text()) + 24 + 2, QFontMetrics(font).height() + 16 + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(Fonts::ui(13, m_selected ? QFont::DemiBold : QFont::Normal));
        p.setPen(m_selected ? DSColor::indigo() : DSColor::gray500());
        p.drawText(rect().adjusted(12, 8, -12, -10), Qt::AlignCenter, text());
        // The underline takes the lowest 2 pixels, which the text rectangle leaves free. It is a
        // plain pixel-aligned bar, so antialiasing is turned on after it, for the focus ring.
        if (m_selected)
            p.fillRect(QRect(0, height() - 2, width(), 2), DSColor::indigo());
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
    }

private:
    bool m_selected = false;
};

//! A gap option: title and description on a card, accented with an indigo border.
class OptionCard : public QAbstractButton {
public:
    OptionCard(const QString& title, const QString& description, bool accent) : m_description(description), m_accent(accent)
    {
        setText(title);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The 200 pixels in sizeHint() are a preference; in a narrow view the grid may squeeze a
        // card down to this width.
        setMinimumWidth(10);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Computes the height for a given width from the same insets and fonts that paintEvent() uses,
    // so the two must be changed together. It works from the wrapped description, because a
    // narrower card needs more lines.
    int heightForWidth(int width) const override
    {
        // The insets are 12 on each side. The floor of 10 keeps the width used for wrapping
        // positive when the card is narrower than its insets.
        const int inner = std::max(10, width - 24);
        const QRect text = QFontMetrics(Fonts::ui(11)).boundingRect(QRect(0, 0, inner, 1000), Qt::TextWordWrap, m_description);
        // The count is held between 1 and 3: an empty description still reserves a line, and a
        // long one cannot stretch the card further.
        const int lines = std::min(3, std::max(1, text.height() / QFontMetrics(Fonts::ui(11)).lineSpacing()));
        // Top inset, title, gap of 4, description lines, bottom inset. With a title 15 high and
        // two lines of 14 this is 12 + 15 + 4 + 28 + 12 = 71, and the description rectangle in
        // paintEvent() gets back 71 - 12 - 15 - 4 - 12 = 28.
        return 12 + QFontMetrics(Fonts::ui(12, QFont::DemiBold)).height() + 4 + lines * QFontMetrics(Fonts::ui(11)).lineSpacing() + 12;
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so fill, border, focus ring and text all fade together
        // when the card or the grid around it is disabled.
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        const QRectF r(rect());
        p.fillPath(roundedPath(r, 12), SystemColor::controlBackground());
        if (m_accent)
            strokeInside(p, r, 12, DSColor::indigo(), 1.5);
        else
            strokeInside(p, r, 12, DSColor::gray200(), 1);
        paintFocusRing(p, this, r, 12);
        const QFont titleFont = Fonts::ui(12, QFont::DemiBold);
        const int th = QFontMetrics(titleFont).height();
        p.setFont(titleFont);
        p.setPen(m_accent ? DSColor::indigo() : DSColor::gray900());
        p.drawText(QRect(12, 12, width() - 24, th), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setFont(Fonts::ui(11));
        p.setPen(DSColor::gray500());
        p.drawText(QRect(12, 12 + th + 4, width() - 24, height() - 12 - th - 4 - 12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   m_description);
    }

private:
    QString m_description;
    bool m_accent;
};

//! One transaction of the overview: day, title over category, amount.
QWidget* accountTxRow(const Transaction& t)
{
    // The row is created without a parent; the layout it is added to gives it one.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(12);
    auto* day = new KitLabel(DSFormat::displayDate(t.date), Fonts::figures(11), DSColor::gray500);
    // One fixed width for the day in each row, so the titles line up in a column whatever the
    // length of the date text.
    day->setFixedWidth(64);
    h->addWidget(day);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(1);
    auto* title = new KitLabel(accountTxTitle(t), Fonts::ui(13), DSColor::gray900);
    title->setObjectName(QStringLiteral("txTitle"));
    // An explicit minimum replaces the label's own minimum hint, so a long title is squeezed
    // instead of pushing the amount out of the row.
    title->setMinimumWidth(40);
    middle->addWidget(title);
    // The substitute text appears when the category is absent. A category that is present but
    // empty is shown as it is.
    middle->addWidget(new KitLabel(t.category.value_or(QStringLiteral("未分类")), Fonts::ui(11), DSColor::gray400));
    h->addLayout(middle, 1);
    // The sign convention is that amounts below zero are money coming in: -50 gets the income
    // colour, while 50 and 0 are drawn in the normal text colour.
    auto* amount = new KitLabel(DSFormat::amount(t.amount, t.currency), Fonts::figures(13, QFont::DemiBold),
                                t.amount < 0 ? DSColor::income : DSColor::gray900);
    h->addWidget(amount);
    return row;
}

QWidget* divider(const DynamicColor& color = DSColor::gray100)
{
    return new Hairline(nullptr, color);
}

} // namespace

// Builds the parts that stay for the life of the view and leaves the body empty. The store is held
// by reference and must outlive the view; the model is a child of the view and goes with it. The
// model is handed the month that the store's clock shows now, in local days, so a view left open
// past the end of a month is not moved on by this code.
FinanceAccountDetailView::FinanceAccountDetailView(FinanceStore& store, std::int64_t accountID, bool embedded,
                                                   ReconcileFactory reconcileFactory, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(new AccountDetailModel(store, accountID, DSDate::ym(DSDate::localDay(store.clock().now())), this))
    , m_embedded(embedded)
    , m_reconcileFactory(std::move(reconcileFactory))
{
    // The window background behind the whole view, whichever host shows it.
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(ds::margins(ds::spacingLarge, ds::spacingMedium));
    // When embedded there is no button of its own, so m_close stays null and closeButton() returns
    // null. The host must then offer the way out, and must still listen to closeRequested(), which
    // is also emitted after a deletion.
    if (!m_embedded) {
        auto* close = new QPushButton(QStringLiteral("关闭"));
        close->setObjectName(QStringLiteral("closeButton"));
        // Inside a QDialog push buttons become auto-default, and pressing Return could then close
        // the view.
        close->setAutoDefault(false);
        connect(close, &QPushButton::clicked, this, &FinanceAccountDetailView::closeRequested);
        SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
        m_close = close;
        bar->addWidget(close);
    }
    bar->addStretch(1);
    m_title = new KitLabel(QString(), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    bar->addWidget(m_title);
    bar->addStretch(1);
    m_menu = new QToolButton;
    m_menu->setObjectName(QStringLiteral("menuButton"));
    m_menu->setAccessibleName(QStringLiteral("更多"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setFont(Fonts::icon(ds::fontSymbol));
    m_menu->setText(Symbols::glyph(u"ellipsis.circle"));
    // QToolButton::setMenu() does not take ownership, so the menu gets the button as its parent in
    // order to be deleted with it.
    auto* menu = new QMenu(m_menu);
    m_edit = menu->addAction(QStringLiteral("编辑账户"), this, &FinanceAccountDetailView::openEdit);
    m_delete = menu->addAction(QStringLiteral("删除账户"), this, &FinanceAccountDetailView::askDelete);
    m_menu->setMenu(menu);
    bar->addWidget(m_menu);
    outer->addLayout(bar);

    m_stack = new QStackedWidget;
    auto* scroll = scrollingPage();
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(ds::marginSheet);
    m_bodyLayout->setSpacing(ds::spacingLarge);
    scroll->setWidget(m_body);
    // The order of the pages matters: the scrolling body is index 0 and the placeholder, added
    // below, is index 1. rebuild() and showsMissingAccount() use these numbers directly.
    m_stack->addWidget(scroll);

    auto* missing = new QWidget;
    missing->setObjectName(QStringLiteral("missingAccount"));
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->addStretch(1);
    auto* folder = new KitLabel(Symbols::glyph(u"questionmark.folder"), Fonts::icon(36), DSColor::gray300);
    folder->setAlignment(Qt::AlignCenter);
    missingLayout->addWidget(folder);
    missingLayout->addSpacing(ds::spacing);
    auto* gone = new KitLabel(QStringLiteral("账户已不存在"), Fonts::ui(ds::fontCallout), DSColor::gray500);
    gone->setAlignment(Qt::AlignCenter);
    missingLayout->addWidget(gone);
    missingLayout->addStretch(1);
    m_stack->addWidget(missing);
    outer->addWidget(m_stack, 1);

    // Both sources lead to the same full rebuild, so no handler in this view needs to know which
    // widgets a change touches.
    connect(&m_store, &FinanceStore::changed, this, &FinanceAccountDetailView::rebuild);
    connect(m_model, &AccountDetailModel::changed, this, &FinanceAccountDetailView::rebuild);
    // Must come last, since rebuild() uses the title, both menu actions, the stack and the body
    // layout.
    rebuild();
}

// A screen that has a parent is deleted by Qt along with that parent, so it is left alone here.
// The QPointer reads as null if the screen has already been destroyed, which rules out a second
// deletion.
FinanceAccountDetailView::~FinanceAccountDetailView()
{
    // The reconcile screen is kept across rebuilds; it may be parked without a parent.
    if (m_reconcile && !m_reconcile->parent())
        delete m_reconcile;
}

// Held in a QPointer, as are the two sheets below: the result is null before the first use and
// again once the dialog has been destroyed. Callers should fetch it each time and not keep it.
QMessageBox* FinanceAccountDetailView::deleteConfirmation() const
{
    return m_confirm;
}

AccountEditSheet* FinanceAccountDetailView::editSheet() const
{
    return m_editSheet;
}

ReportBalanceSheet* FinanceAccountDetailView::reportSheet() const
{
    return m_reportSheet;
}

QString FinanceAccountDetailView::title() const
{
    const std::optional<Account> a = m_model->account();
    return a ? a->name : QStringLiteral("账户");
}

bool FinanceAccountDetailView::showsMissingAccount() const
{
    return m_stack->currentIndex() == 1;
}

// Searches the buttons of the current body. The result is null while the account is missing, and a
// pointer from before a rebuild no longer belongs to the tab row on screen.
QAbstractButton* FinanceAccountDetailView::tabButton(AccountDetailTab tab) const
{
    for (const auto& [t, button] : m_tabs)
        if (t == tab)
            return button;
    return nullptr;
}

QWidget* FinanceAccountDetailView::tabPage() const
{
    return m_page;
}

// Replaces the whole body with one that matches the present model state. The order is fixed: save
// the reconcile screen, clear the layout, reset the pointers into the old body, then build. The
// builders fill these pointers again as they go.
void FinanceAccountDetailView::rebuild()
{
    // A copy that lasts for the whole method, so the header and the tab page are built from the
    // same state of the account.
    const std::optional<Account> account = m_model->account();
    m_title->setText(title());
    m_edit->setEnabled(account.has_value());
    m_delete->setEnabled(account.has_value());
    // On the CSV tab the screen is a child of the page about to be cleared and would be destroyed
    // with it, losing what the user has done there. It is parked, hidden, directly under the view.
    // A screen already parked has the view as its parent and needs no move.
    if (m_reconcile && m_reconcile->parentWidget() && m_reconcile->parentWidget() != this) {
        m_reconcile->hide();
        m_reconcile->setParent(this);
    }
    clearLayout(m_bodyLayout);
    // These all point into the body just cleared. Resetting them makes the accessors return null
    // for a button that the new tab does not have, such as the option cards while the overview is
    // shown.
    m_tabs.clear();
    m_page = nullptr;
    m_message = nullptr;
    m_park = m_ignore = m_report = m_goToBalance = nullptr;
    // With no account the body stays empty and the placeholder is shown. A parked reconcile screen
    // is kept, and a later rebuild can use it if the account is there again.
    if (!account) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(0);
    m_bodyLayout->addWidget(buildHeader(*account));
    m_bodyLayout->addWidget(buildTabRow());
    // A new tab needs a case here; without one m_page would still be null when it is added to the
    // layout below.
    switch (m_model->selectedTab()) {
    case AccountDetailTab::Overview:
        m_page = buildOverview(*account);
        break;
    case AccountDetailTab::Csv:
        m_page = buildCsv(*account);
        break;
    case AccountDetailTab::Balance:
        m_page = buildBalance(*account);
        break;
    }
    m_bodyLayout->addWidget(m_page);
    m_bodyLayout->addStretch(1);
    // Shown now rather than on the layout's next pass, so the new tab is there at once.
    for (int i = 0; i < m_bodyLayout->count(); ++i)
        if (QWidget* w = m_bodyLayout->itemAt(i)->widget())
            w->setVisible(true);
}

QWidget* FinanceAccountDetailView::buildHeader(const Account& a)
{
    auto* header = new Panel(DSColor::gray50, 12);
    header->setObjectName(QStringLiteral("headerSummary"));
    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new KitLabel(QStringLiteral("当前账面"), Fonts::ui(11), DSColor::gray500));
    auto* balance = new QLabel(DSFormat::amountGrouped(a.system_balance, a.currency));
    balance->setObjectName(QStringLiteral("headerBalance"));
    balance->setFont(Fonts::figures(17, QFont::DemiBold));
    row->addWidget(balance);
    row->addStretch(1);
    if (!a.has_baseline) {
        auto* pill = new QLabel(QStringLiteral("未校准"));
        pill->setObjectName(QStringLiteral("reconStatusPill"));
        pill->setFont(Fonts::ui(11, QFont::DemiBold));
        // A style sheet takes colours as text, so they are fixed here until the next rebuild. The
        // HexArgb form is needed for the background because plain name() drops the alpha, and the
        // 12 percent tint would become solid.
        pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 8px; }")
                                .arg(DSColor::gray400().name(), withAlpha(DSColor::gray400(), 0.12).name(QColor::HexArgb)));
        row->addWidget(pill);
    }
    v->addLayout(row);
    // Without a baseline there is nothing to summarise, so the line tells the user where to report
    // the first balance instead.
    KitLabel* line = a.has_baseline ? new KitLabel(accountHeaderSubtitle(a), Fonts::ui(11), DSColor::gray400)
                                    : new KitLabel(QStringLiteral("还没报过真实余额 —— 去「余额对账」tab 报第一次校准基准。"),
                                                   Fonts::ui(11), DynamicColor(withAlpha(DSColor::warning(), 0.85)));
    line->setObjectName(QStringLiteral("headerSubtitle"));
    line->setWordWrap(true);
    v->addWidget(line);
    if (const std::optional<QString>& message = m_model->actionMessage()) {
        // Success and failure are told apart by the text itself: a message that begins with ✗ is a
        // failure, and anything else is shown as a success. Whoever writes a message in the model
        // must keep to this prefix.
        const bool failed = message->startsWith(u'✗');
        // Symbol and text share one label so that they wrap together, which is why the font needs
        // both faces. The ✗ is not stripped, so a failure shows the triangle and then the mark.
        m_message = new KitLabel(Symbols::glyph(failed ? u"exclamationmark.triangle.fill" : u"checkmark.circle.fill") + u' ' + *message,
                                 withIcons(Fonts::ui(11)), failed ? DSColor::warning : DSColor::success);
        m_message->setObjectName(QStringLiteral("actionMessage"));
        m_message->setWordWrap(true);
        v->addWidget(m_message);
    }
    return header;
}

QWidget* FinanceAccountDetailView::buildTabRow()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("tabRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // The order of the tabs on screen is the order in which all() returns them.
    for (const AccountDetailTab tab : AccountDetailTabs::all()) {
        auto* button = new TabButton(AccountDetailTabs::label(tab));
        button->setSelected(tab == m_model->selectedTab());
        // The tab is captured by value, because the loop variable is gone by the time of a click.
        // The handler tells the model and leaves the highlight alone; that comes with the rebuild.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_model->selectTab(tab); });
        h->addWidget(button);
        m_tabs.emplace_back(tab, button);
    }
    h->addStretch(1);
    // Row and line are wrapped into a single item, because the body layout would otherwise put its
    // own spacing between the tabs and the line beneath them.
    auto* wrap = new QWidget;
    auto* v = new QVBoxLayout(wrap);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(row);
    v->addWidget(divider(DSColor::gray200));
    return wrap;
}

QWidget* FinanceAccountDetailView::buildOverview(const Account& a)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("overviewTab"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);
    // The account's transactions over all months. The category block and the list use this set,
    // while the flow figures above them are limited to the viewed month, so the two need not add
    // up to the same sums.
    const std::vector<Transaction> txs = accountTransactions(m_store.transactions(), a.id);

    auto* month = new QVBoxLayout;
    month->setSpacing(8);
    month->addWidget(blockLabel(QStringLiteral("本月该账户")));
    // Gets the store's full list and selects by account and month itself. The net figure passed on
    // below is inflow minus outflow: 500 in and 320 out gives 180, and it is negative when more
    // went out.
    const MonthFlow flow = accountMonthFlow(a.id, m_model->viewedMonth(), m_store.transactions());
    auto* flowRow = new CashFlowStatRow(flow.inflow, flow.outflow, flow.inflow - flow.outflow, a.currency);
    flowRow->setObjectName(QStringLiteral("monthFlow"));
    month->addWidget(flowRow);
    v->addLayout(month);

    const std::vector<AccountCatAgg> rows = accountCategoryAgg(txs);
    if (!rows.empty()) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("categoryBlock"));
        auto* b = new QVBoxLayout(block);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(8);
        b->addWidget(blockLabel(QStringLiteral("按分类（支出 · 全部）")));
        auto* list = new QVBoxLayout;
        list->setSpacing(12);
        // The first row is taken as the largest, so accountCategoryAgg() has to return its rows in
        // descending order. Each bar is measured against this amount and not against the total:
        // with rows of 200 and 50, the second is compared with 200. The check for an empty list
        // above makes front() valid.
        const double largest = rows.front().amount;
        for (std::size_t i = 0; i < rows.size() && i < std::size_t(kCategoryRows); ++i) {
            // The category name may have no entry in the store, and an entry may have no colour or
            // an empty one. All three cases fall back to gray, and the tests run in this order so
            // that nothing empty is dereferenced.
            const std::optional<FinanceCategory> category = m_store.category(rows[i].category);
            const QColor color = category && category->color && !category->color->isEmpty() ? colorFromHex(*category->color)
                                                                                            : DSColor::gray400();
            list->addWidget(new AnalysisBreakdownRow(rows[i].category, color, DSFormat::amountGrouped(rows[i].amount, a.currency),
                                                     categoryFraction(rows[i].amount, largest)));
        }
        b->addLayout(list);
        v->addWidget(block);
    }

    auto* txBlock = new QVBoxLayout;
    txBlock->setSpacing(8);
    txBlock->addWidget(blockLabel(QStringLiteral("流水")));
    if (txs.empty()) {
        auto* empty = wrapped(QStringLiteral("本账户暂无关联流水。\n（交易的账户归属待后端账户模型部署后回填）"), 13, DSColor::gray400);
        empty->setObjectName(QStringLiteral("noTransactions"));
        empty->setContentsMargins(0, 12, 0, 12);
        txBlock->addWidget(empty);
    } else {
        auto* card = new Card(16, 16);
        card->setObjectName(QStringLiteral("transactionsCard"));
        // The rows bring 8 pixels of margin above and below themselves, so extra spacing would
        // detach them from the dividers.
        card->contentLayout()->setSpacing(0);
        // Takes the first 40 in the order accountTransactions() returns, without sorting here.
        for (std::size_t i = 0; i < txs.size() && i < std::size_t(kTransactionRows); ++i) {
            // A divider goes before each row except the first, so three rows get two dividers and
            // none trails at the end.
            if (i > 0)
                card->contentLayout()->addWidget(divider());
            QWidget* row = accountTxRow(txs[i]);
            row->setObjectName(QStringLiteral("txRow"));
            card->contentLayout()->addWidget(row);
        }
        txBlock->addWidget(card);
    }
    v->addLayout(txBlock);
    return page;
}

QWidget* FinanceAccountDetailView::buildCsv(const Account& a)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("csvTab"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    if (supportsCsvReconcile(a)) {
        v->addWidget(new KitLabel(Symbols::glyph(u"checkmark.circle") + QStringLiteral(" 该账户已支持 CSV 流水对账"),
                                  withIcons(Fonts::ui(13)), DSColor::success));
        v->addWidget(wrapped(QStringLiteral("把该账户最近一个月的账单 CSV 导出来，下方上传 → 系统跑 5 阶段流水线：解析 → 自动忽略转账 → 桶匹配现有流水 → LLM 归类 → 模糊金额建议。最后给你 4 段计划逐条审。"),
                             11, DSColor::gray500));
        // The factory is called the first time the tab needs the screen; later visits reuse the
        // same one. If something else destroys the screen, the QPointer becomes null and it is
        // built again. With no factory, or one that returns null, the tab shows just its texts.
        if (!m_reconcile && m_reconcileFactory)
            m_reconcile = m_reconcileFactory();
        if (m_reconcile) {
            // At least 320 high, else as tall as its content: it never scrolls inside this sheet's
            // scroll area. A strut, not a minimum height, which would fix the height at 320.
            auto* holder = new QHBoxLayout;
            holder->addStrut(kReconcileMinimumHeight);
            // Adding the screen to the page's layout makes it a child of the page, which is why
            // rebuild() must take it back before clearing.
            holder->addWidget(m_reconcile);
            v->addLayout(holder);
            // rebuild() hid the screen explicitly, and Qt does not reveal such a widget when its
            // parent is shown, so it needs its own call.
            m_reconcile->show();
        }
        return page;
    }
    v->addWidget(new KitLabel(Symbols::glyph(u"wrench.adjustable") + u' ' + a.name + QStringLiteral(" 的 CSV 配方待补"),
                              withIcons(Fonts::ui(13)), DSColor::warning));
    v->addWidget(wrapped(QStringLiteral("该账户的 CSV 解析配方还没写。等以后补上了就能在这里上传账单。\n暂时用「余额对账」tab —— 看实际余额报上来就能把账面对上。"),
                         11, DSColor::gray500));
    auto* go = DSButton::secondary(QStringLiteral("去余额对账"), ControlSize::Small);
    go->setSymbol(QStringLiteral("arrow.right"));
    go->setObjectName(QStringLiteral("goToBalance"));
    // The button belongs to this page and merely asks the model for the other tab; the change of
    // page follows from the model's signal.
    connect(go, &QAbstractButton::clicked, m_model, &AccountDetailModel::goToBalanceTab);
    m_goToBalance = go;
    v->addWidget(go, 0, Qt::AlignLeft);
    return page;
}

QWidget* FinanceAccountDetailView::buildBalance(const Account& a)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("balanceTab"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(blockLabel(QStringLiteral("余额对账")));
    v->addWidget(new BalanceReconRow(a));
    const BalanceState state = balanceState(a);
    auto* status = wrapped(balanceStatusText(state), 11, DSColor::gray500);
    status->setObjectName(QStringLiteral("balanceStatus"));
    v->addWidget(status);
    auto* report = DSButton::primary(QStringLiteral("报新余额"), ControlSize::Small);
    report->setSymbol(QStringLiteral("equal.circle"));
    report->setObjectName(QStringLiteral("reportButton"));
    connect(report, &QAbstractButton::clicked, this, &FinanceAccountDetailView::openReportBalance);
    m_report = report;
    v->addWidget(report, 0, Qt::AlignLeft);
    // The gap options make sense for the Gap state alone. In the other states the page ends here,
    // and m_park and m_ignore remain null.
    if (state != BalanceState::Gap)
        return page;
    // The baseline is read without a check, so balanceState() must report Gap only for an account
    // that has one. Books of 1200 against a baseline of 1000 give 200; a negative gap means the
    // books are below the baseline.
    const double gap = a.system_balance - *a.baseline;
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("gapOptions"));
    auto* o = new QVBoxLayout(options);
    o->setContentsMargins(0, 0, 0, 0);
    o->setSpacing(8);
    auto* headline = new KitLabel(gapHeadline(a, gap), Fonts::ui(11), DSColor::gray500);
    headline->setObjectName(QStringLiteral("gapHeadline"));
    o->addWidget(headline);
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    auto* park = new OptionCard(QStringLiteral("挂入待审核"), QStringLiteral("把这笔差额挂去「待审核」屏，导账单 CSV 查具体几笔。"), true);
    auto* ignore = new OptionCard(QStringLiteral("忽略"), QStringLiteral("不补不挂，账面留着偏差继续用。"), false);
    park->setObjectName(QStringLiteral("parkOption"));
    ignore->setObjectName(QStringLiteral("ignoreOption"));
    // parkGap() runs as a detached task, so the click returns before it has finished. Using the
    // model as context object drops the connection if the model goes first.
    connect(park, &QAbstractButton::clicked, m_model, [this] { detach(m_model->parkGap(), "[AccountDetail] gap to review"); });
    connect(ignore, &QAbstractButton::clicked, m_model, &AccountDetailModel::ignoreGap);
    g->addWidget(park, 0, 0);
    g->addWidget(ignore, 0, 1);
    // Equal stretch gives both cards the same width whatever the length of their texts.
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    // While the park request runs both cards are dimmed (see OptionCard) and do not react.
    grid->setEnabled(!m_model->actionInFlight());
    m_park = park;
    m_ignore = ignore;
    o->addWidget(grid);
    v->addWidget(options);
    return page;
}

// Reads the account again at the moment of the click and hands the sheet that state. open()
// returns at once, and closing deletes the sheet, which clears m_editSheet. The view does not
// listen to the sheet; a saved edit reaches it through the store's signal.
void FinanceAccountDetailView::openEdit()
{
    const std::optional<Account> a = m_model->account();
    if (!a)
        return;
    auto* sheet = new AccountEditSheet(m_store, *a, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editSheet = sheet;
    sheet->open();
}

// Works like openEdit(), with the balance sheet. The account is checked here too, because it can
// have disappeared since the button was built.
void FinanceAccountDetailView::openReportBalance()
{
    const std::optional<Account> a = m_model->account();
    if (!a)
        return;
    auto* sheet = new ReportBalanceSheet(m_store, *a, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_reportSheet = sheet;
    sheet->open();
}

void FinanceAccountDetailView::askDelete()
{
    if (!m_model->account())
        return;
    m_confirm = askToDelete(this, QStringLiteral("删除这个账户？"),
                            QStringLiteral("账户将被永久删除。关联的交易记录会保留，但不再与该账户关联。"), [this] {
                                // Runs once the user has confirmed. The host is asked to close the
                                // view only if the model reports success; otherwise the view stays
                                // open.
                                if (m_model->deleteAccount())
                                    emit closeRequested();
                            });
}

} // namespace kovalt
