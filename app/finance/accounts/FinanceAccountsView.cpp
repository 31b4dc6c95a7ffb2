// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountsView.h"

#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/accounts/TransferSheet.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/text/Tags.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/store/Detach.h"

#include <QDataStream>
#include <QDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Shows one owner's accounts as a list that can be reordered by dragging, and opens the sheets for
// a new account, a transfer and an account's detail. A change signal from the store leads to a
// redraw, which filters the accounts by owner, writes a subtitle for each and hands both to the
// list model; the row delegate paints from there. A drag carries the owner and the row numbers, a
// drop turns them into a move request, and the store does the reordering. Accounts, subtitles and
// row numbers have to refer to the same order throughout.
class AccountRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds while the view sits directly on an AccountListModel; with a proxy model
        // in between, index.model() would be the proxy.
        const auto* model = static_cast<const AccountListModel*>(index.model());
        const Account& account = model->accounts()[std::size_t(index.row())];
        painter->fillRect(option.rect, SystemColor::controlBackground());
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, withAlpha(DSColor::gray100(), 0.6));
        AccountRow::paint(*painter, option.rect, account, index.data(AccountListModel::SubtitleRole).toString(), true);
        // The separator belongs to the lower of two rows, so the first row has none. It is inset
        // by 12 on both sides: a row 360 wide gets a line of 336.
        if (index.row() > 0)
            painter->fillRect(QRect(option.rect.left() + 12, option.rect.top(), option.rect.width() - 24, 1), DSColor::gray100());
    }
    // redraw() computes the list's fixed height from the same AccountRow::kHeight; a different
    // height here would cut rows off or leave a gap.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {360, AccountRow::kHeight}; }
};

//! The list's rounded control-background surface.
class ListSurface : public QWidget {
public:
    ListSurface() { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), 12), SystemColor::controlBackground());
    }
};

} // namespace

// ---- AccountListModel ---------------------------------------------------------------------------

void AccountListModel::setRows(QString owner, std::vector<Account> accounts, std::vector<QString> subtitles)
{
    // The reset brackets all three assignments, so the view cannot ask for a row while the
    // accounts are new and the subtitles still old. Both vectors must have the same length and
    // order.
    beginResetModel();
    m_owner = std::move(owner);
    m_accounts = std::move(accounts);
    m_subtitles = std::move(subtitles);
    endResetModel();
}

int AccountListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has to give 0.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the accounts alone; the subtitle lookup below relies on setRows()
    // having received one subtitle per account.
    if (!index.isValid() || index.row() >= int(m_accounts.size()))
        return {};
    const Account& a = m_accounts[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return a.name;
    case SubtitleRole:
        return m_subtitles[std::size_t(index.row())];
    case IdRole:
        return qlonglong(a.id);
    default:
        return {};
    }
}

Qt::ItemFlags AccountListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space between and below the rows. Only that accepts drops,
    // not a row itself, so the drop indicator appears above or below a row instead of around it.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList AccountListModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* AccountListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid())
            rows.append(i.row());
    // The owner goes first, then the rows; draggedRows() has to read them back in this order.
    out << m_owner << rows;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), bytes);
    return data;
}

std::optional<std::set<int>> AccountListModel::draggedRows(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kMimeType)))
        return std::nullopt;
    QByteArray bytes = data->data(QString::fromLatin1(kMimeType));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QString owner;
    QList<int> rows;
    in >> owner >> rows;
    // A drag that began on another owner tab has positions of another list.
    if (in.status() != QDataStream::Ok || owner != m_owner || rows.isEmpty())
        return std::nullopt;
    // The set sorts the rows and drops duplicates.
    return std::set<int>(rows.begin(), rows.end());
}

// ---- AccountReorderList -------------------------------------------------------------------------

AccountReorderList::AccountReorderList(QWidget* parent) : QListView(parent)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // With single selection a drag carries one row, although the payload and moveRequested could
    // hold several.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // redraw() makes the list as tall as its rows and the page around it scrolls, so the list
    // needs no scroll bars of its own.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(true);
    setItemDelegate(new AccountRowDelegate(this));
    // The viewport stays unfilled so that the ListSurface behind it provides the background.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

// Gives an insert position from 0 to the row count. In the upper half of row 1 the result is 1, in
// its lower half 2; below the last of three rows it is 3, which appends.
int AccountReorderList::destinationAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return model() ? model()->rowCount() : 0;
    const QRect r = visualRect(index);
    return pos.y() < r.center().y() ? index.row() : index.row() + 1;
}

void AccountReorderList::dragMoveEvent(QDragMoveEvent* event)
{
    const auto* rows = static_cast<AccountListModel*>(model());
    // Refusing here, before the base class runs, keeps foreign drags and drags begun on another
    // owner tab from showing a drop indicator.
    if (!rows || !rows->draggedRows(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
    // Set after the base class, whose own verdict on the position is thereby overridden: a drag of
    // this list's rows is accepted wherever it hovers.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// True means that a move was requested, not that the store carried it out. Positions count before
// the move: row 0 dropped on the lower half of row 1 sends {0} with destination 2, which gives the
// order 1, 0, 2.
bool AccountReorderList::handleDrop(const QMimeData* data, const QPoint& pos)
{
    const auto* rows = static_cast<AccountListModel*>(model());
    const std::optional<std::set<int>> dragged = rows ? rows->draggedRows(data) : std::nullopt;
    if (!dragged)
        return false;
    // The store moves the rows and renumbers them; the list then shows its order.
    emit moveRequested(*dragged, destinationAt(pos));
    return true;
}

void AccountReorderList::dropEvent(QDropEvent* event)
{
    // The base class's dropEvent is not called, so its clean-up is done here: auto-scrolling ends,
    // the view leaves its dragging state, and the repaint removes the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (!handleDrop(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    // Reported as a copy so that the view does not remove the dragged rows itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---- FinanceAccountsView ------------------------------------------------------------------------

FinanceAccountsView::FinanceAccountsView(FinanceStore& store, FinanceAccountDetailView::ReconcileFactory reconcileFactory,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_reconcileFactory(std::move(reconcileFactory))
    , m_viewedMonth(DSDate::ym(DSDate::localDay(store.clock().now())))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollingPage();
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 0);
    column->setSpacing(20);

    auto* trailing = new QWidget;
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_transfer = DSButton::secondary(QStringLiteral("转账"), ControlSize::Small);
    m_transfer->setSymbol(QStringLiteral("arrow.left.arrow.right"));
    m_transfer->setObjectName(QStringLiteral("transferButton"));
    m_create = DSButton::primary(QStringLiteral("加账户"), ControlSize::Small);
    m_create->setSymbol(QStringLiteral("plus"));
    m_create->setObjectName(QStringLiteral("createButton"));
    buttons->addWidget(m_transfer);
    buttons->addWidget(m_create);
    PageHeaderOptions header;
    header.subtitle = QStringLiteral("每账户 = 余额 + 流水");
    header.trailing = trailing;
    column->addWidget(new PageHeader(QStringLiteral("账户"), std::move(header)));

    std::vector<SegmentedPill::Option> tabs;
    // An option's value is the enum as an int; the selectionChanged handler and selectOwner()
    // convert it back and forth on that basis.
    for (const AccountOwnerTab tab : AccountOwnerTabs::all())
        tabs.push_back({AccountOwnerTabs::label(tab), int(tab)});
    m_tabs = new SegmentedPill(std::move(tabs), int(m_owner));
    m_tabs->setObjectName(QStringLiteral("ownerTabs"));
    m_tabs->setAccessibleName(QStringLiteral("账户归属"));
    column->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_banner = new SectionStatusBanner;
    m_banner->setRetryLabel(QStringLiteral("重试"));
    column->addWidget(m_banner);
    column->addWidget(new UnsavedEntryBanner(m_store, {kUnsavedTransfer, kUnsavedAccount},
                                             [this](const UnsavedEntry& entry) { return openUnsaved(entry); },
                                             SectionStatusLook::section()));

    auto* surface = new ListSurface;
    auto* surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new AccountReorderList;
    m_list->setObjectName(QStringLiteral("accountList"));
    m_model = new AccountListModel(this);
    m_list->setModel(m_model);
    // The layout makes the surface the list's parent, and redraw() hides the list through
    // parentWidget(). Another widget in between would leave the empty surface visible.
    surfaceLayout->addWidget(m_list);
    column->addWidget(surface);
    // An empty place held in the column; redraw() puts the empty-state card here when there is
    // one.
    m_emptySlot = new QVBoxLayout;
    column->addLayout(m_emptySlot);
    column->addStretch(1);

    connect(m_transfer, &QAbstractButton::clicked, this, &FinanceAccountsView::openTransfer);
    connect(m_create, &QAbstractButton::clicked, this, &FinanceAccountsView::openCreate);
    connect(m_tabs, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { selectOwner(AccountOwnerTab(value.toInt())); });
    connect(m_banner, &SectionStatusBanner::retry, this, &FinanceAccountsView::refresh);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { openDetail(index.data(AccountListModel::IdRole).toLongLong()); });
    // The row numbers count within the filtered list of one owner, so they mean something to the
    // store only together with that owner's value.
    connect(m_list, &AccountReorderList::moveRequested, this, [this](const std::set<int>& rows, int destination) {
        m_store.reorderAccounts(AccountOwnerTabs::ownerValue(m_owner), rows, destination);
    });
    connect(&m_store, &FinanceStore::changed, this, &FinanceAccountsView::redraw);
    // Comes last because it uses the widgets built above. It shows what the store already holds;
    // loading starts with showEvent().
    redraw();
}

// Null once the sheet has closed and deleted itself. Defined here because reading a QPointer needs
// the complete sheet type, which the header only declares.
AccountEditSheet* FinanceAccountsView::createSheet() const
{
    return m_createSheet;
}

TransferSheet* FinanceAccountsView::transferSheet() const
{
    return m_transferSheet;
}

QDialog* FinanceAccountsView::detailSheet() const
{
    return m_detailSheet;
}

void FinanceAccountsView::selectOwner(AccountOwnerTab tab)
{
    // Set before the pill is touched: should setSelection() report the change, the handler comes
    // back here with the same tab and finds the selection in place.
    m_owner = tab;
    if (m_tabs->selection().toInt() != int(tab))
        m_tabs->setSelection(int(tab));
    redraw();
}

void FinanceAccountsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void FinanceAccountsView::refresh()
{
    // Returns without waiting for the load; its outcome reaches the screen through the store's
    // changed signal and redraw().
    detach(m_store.refreshAccountModel(m_viewedMonth, false), "[FinanceAccountsView] account model");
}

void FinanceAccountsView::redraw()
{
    m_banner->setState(m_store.accountState());
    const std::vector<Account> accounts = filteredAccounts(m_store.accounts(), m_owner);
    std::vector<QString> subtitles;
    for (const Account& a : accounts)
        subtitles.push_back(accountListSubtitle(a, m_viewedMonth, m_store.transactions()));
    // The accounts are copied because their number is still needed below; the subtitles are
    // finished with and can be moved.
    m_model->setRows(AccountOwnerTabs::ownerValue(m_owner), accounts, std::move(subtitles));
    m_list->parentWidget()->setVisible(!accounts.empty());
    m_list->setFixedHeight(int(accounts.size()) * AccountRow::kHeight);

    const LoadState& state = m_store.accountState();
    // While a load runs or after it failed, an empty list does not prove that the owner has no
    // accounts, so the card is held back and the banner speaks instead.
    const bool showEmpty = accounts.empty() && !state.isLoading && !state.errorMessage;
    if (m_empty) {
        // Deferred deletion, so a redraw reached from the card's own button would not destroy it
        // in the middle of the click. The card is rebuilt on each redraw because its message
        // depends on the tab.
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (showEmpty) {
        m_empty = new EmptyStateCard(QStringLiteral("wallet.bifold"), QStringLiteral("这里还没有账户"), accountsEmptyMessage(m_owner),
                                     EmptyStateCard::Action{QStringLiteral("加账户"), [this] { openCreate(); }});
        m_empty->setObjectName(QStringLiteral("emptyState"));
        m_emptySlot->addWidget(m_empty);
    }
}

void FinanceAccountsView::openCreate()
{
    auto* sheet = new AccountEditSheet(m_store, std::nullopt, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_createSheet = sheet;
    // open() does not block. The sheet deletes itself on closing, which also clears the QPointer.
    sheet->open();
}

void FinanceAccountsView::openTransfer()
{
    auto* sheet = new TransferSheet(m_store, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_transferSheet = sheet;
    sheet->open();
}

bool FinanceAccountsView::openUnsaved(const UnsavedEntry& entry)
{
    // The type held in the draft decides which sheet opens; the pointer form of any_cast gives
    // null on a mismatch instead of throwing.
    if (const auto* transfer = std::any_cast<TransferDraft>(&entry.draft)) {
        openTransfer();
        // Works because openTransfer() has just stored the new sheet and returned while it is
        // open.
        m_transferSheet->model().restore(*transfer);
        return true;
    }
    const auto* account = std::any_cast<Account>(&entry.draft);
    if (!account)
        return false;
    // This sheet starts from the saved account and is not recorded in m_createSheet, so
    // createSheet() does not report it.
    auto* sheet = new AccountEditSheet(m_store, *account, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return true;
}

void FinanceAccountsView::openDetail(std::int64_t accountID)
{
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    applySheetFrame(sheet, QSize(540, 620));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* detail = new FinanceAccountDetailView(m_store, accountID, false, m_reconcileFactory);
    layout->addWidget(detail);
    // Accepting closes the dialog, which deletes itself and the detail view inside it;
    // m_detailSheet and m_detailView then both become null.
    connect(detail, &FinanceAccountDetailView::closeRequested, sheet, &QDialog::accept);
    m_detailSheet = sheet;
    m_detailView = detail;
    sheet->open();
}

} // namespace kovalt
