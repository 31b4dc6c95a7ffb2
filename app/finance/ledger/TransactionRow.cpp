// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionRow.h"

#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kovalt {
namespace {

// Paints transaction rows and runs the list that holds them. txrow::piecesOf() places a row's
// parts, and both painting and tooltips ask it, so they agree on where each text lies. Heights are
// kept twice: per kind of row by key, and per whole model by revision and width. A model reset
// measures the owner column and refits the list, whose fixed height is the sum of its rows, or
// waits for the list to be shown.
constexpr int kDivider = 1;

using txrow::Pieces;
using txrow::badgeCountFont;
using txrow::badgeGlyphFont;
using txrow::piecesOf;
using txrow::textWidth;

// Null for another kind of model, an invalid index or a row past the end; callers must test it.
const TransactionListModel::Row* rowAt(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TransactionListModel*>(index.model());
    return model && index.isValid() && index.row() < model->rowCount() ? &model->row(index.row()) : nullptr;
}

} // namespace

// ---- the row ------------------------------------------------------------------------------------

void TransactionRow::setLayout(txrow::Layout layout)
{
    // Neither the height key nor KeptRows names the layout, so heights kept for the old one would
    // be taken for the new one's. A cleared entry has revision 0, which no model carries.
    if (layout != m_layout) {
        m_heights.clear();
        for (KeptRows& kept : m_rows)
            kept = KeptRows{};
    }
    m_layout = layout;
}

int TransactionRow::rowHeight(const TransactionListModel::Row& row, int width, bool first) const
{
    // The kept height leaves out the divider, because the key does not tell whether a row is
    // first: a content height of 56 gives 56 for the first row and 57 for the others. The owner
    // width is not needed either, as it moves parts sideways without changing the height.
    const int height = m_heights.height(txrow::heightKey(row, m_layout), width,
                                         [&] { return txrow::heightOf(row, width, m_layout); });
    return height + (first ? 0 : kDivider);
}

const TransactionRow::KeptRows& TransactionRow::keptRows(const TransactionListModel& model, int width) const
{
    const auto holds = [&](const KeptRows& kept) { return kept.revision == model.revision() && kept.width == width; };
    // Slot 0 is the one used last. With widths 400 and 388 kept, asking for 388 swaps the slots
    // and measures nothing. Asking for 420 instead also swaps, then overwrites the older entry now
    // in slot 0, while the recent one survives in slot 1. The returned reference is good only
    // until the next call, which may swap or refill the slots.
    if (!holds(m_rows[0])) {
        std::swap(m_rows[0], m_rows[1]);
        if (!holds(m_rows[0])) {
            KeptRows& kept = m_rows[0];
            kept.revision = model.revision();
            kept.width = width;
            kept.heights.clear();
            kept.heights.reserve(std::size_t(model.rowCount()));
            kept.total = 0;
            for (int i = 0; i < model.rowCount(); ++i) {
                kept.heights.push_back(rowHeight(model.row(i), width, i == 0));
                kept.total += kept.heights.back();
            }
        }
    }
    return m_rows[0];
}

int TransactionRow::rowHeightAt(const TransactionListModel& model, int row, int width) const
{
    return keptRows(model, width).heights[std::size_t(row)];
}

int TransactionRow::rowsHeight(const TransactionListModel& model, int width) const
{
    return keptRows(model, width).total;
}

QSize TransactionRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TransactionListModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return QSize();
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width is also what TransactionList::sizeHint() measures with, so the items'
    // heights add up to the list's own height.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return QSize(width, rowHeightAt(*model, index.row(), width));
}

void TransactionRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TransactionListModel::Row* row = rowAt(index);
    if (!row)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF rect(option.rect);
    // The divider takes the row's top pixel, the one rowHeight() adds, and the content and the
    // hover tint start below it.
    if (index.row() > 0) {
        painter->fillRect(QRectF(rect.left(), rect.top(), rect.width(), kDivider), DSColor::gray100());
        rect.setTop(rect.top() + kDivider);
    }
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, DSColor::gray50());
    // Pieces are placed from the content's top left corner, so the painter moves there;
    // helpEvent() makes the same shift the other way round.
    painter->translate(rect.topLeft());
    const Pieces pieces = piecesOf(*row, rect.width(), m_layout, m_ownerWidth);
    painter->setPen(Qt::NoPen);
    for (const Pieces::Dot& dot : pieces.dots) {
        painter->setBrush(dot.color);
        painter->drawEllipse(dot.rect);
    }
    for (const Pieces::Pill& pill : pieces.pills)
        paintTagPill(*painter, pill.rect, pill.spec);
    if (pieces.spender)
        paintSpenderTag(*painter, pieces.spender->first, pieces.spender->second, true);
    if (pieces.badge) {
        const QRectF b = *pieces.badge;
        painter->fillPath(roundedPath(b, 4), DSColor::indigoSoft());
        painter->setPen(DSColor::indigo());
        const int glyph = textWidth(badgeGlyphFont(), QStringLiteral("≡"));
        painter->setFont(badgeGlyphFont());
        painter->drawText(QRectF(b.left() + 5, b.top(), glyph, b.height()), Qt::AlignCenter, QStringLiteral("≡"));
        painter->setFont(badgeCountFont());
        // Mirrors the badge's measured width of 5 + glyph + 3 + digits + 5. With a glyph of 6 and
        // digits of 12 the badge is 31 wide: the count starts at 14 and gets 31 - 14 - 5 = 12,
        // just its own width.
        painter->drawText(QRectF(b.left() + 5 + glyph + 3, b.top(), b.right() - (b.left() + 8 + glyph) - 5, b.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, pieces.badgeCount);
    }
    for (const Pieces::Text& text : pieces.texts) {
        painter->setFont(text.font);
        painter->setPen(text.color);
        if (text.flags & Qt::TextWordWrap) {
            // Wrapped text keeps to its lines.
            painter->save();
            painter->setClipRect(text.rect);
            painter->drawText(text.rect, int(text.align) | text.flags, text.shown);
            painter->restore();
        } else {
            painter->drawText(text.rect, int(text.align) | text.flags, text.shown);
        }
    }
    painter->restore();
}

bool TransactionRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const TransactionListModel::Row* row = rowAt(index);
    if (!row || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The same cut as in paint(); without it the texts would be sought one pixel off in the rows
    // after the first.
    QRectF rect(option.rect);
    if (index.row() > 0)
        rect.setTop(rect.top() + kDivider);
    const QPointF at = QPointF(event->pos()) - rect.topLeft();
    for (const Pieces::Text& text : piecesOf(*row, rect.width(), m_layout, m_ownerWidth).texts) {
        // An empty `full` marks a text that has no tooltip, such as a one-line text that fits or
        // is made without one.
        if (!text.full.isEmpty() && text.rect.contains(at)) {
            QToolTip::showText(event->globalPos(), plainToolTip(text.full), view);
            return true;
        }
    }
    // Reached between texts too, so a tooltip does not linger once the pointer has left its text.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// ---- the list -----------------------------------------------------------------------------------

TransactionList::TransactionList(TransactionListModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new TransactionRow(this))
{
    setObjectName(QStringLiteral("txList"));
    setAccessibleName(QStringLiteral("交易明细"));
    setModel(m_model);
    // The view does not own its delegate; being a child of the list keeps it alive as long as the
    // list.
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setUniformItemSizes(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colours are read at each paint, so a repaint is enough to show the new ones.
    connect(&Theme::shared(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
    const auto rowsChanged = [this] {
        m_delegate->setOwnerWidth(txrow::ownerColumnWidth(m_model->rows()));
        fitRows();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    // The model may already hold rows, and no reset will announce those.
    rowsChanged();
}

void TransactionList::setCompact(bool compact)
{
    // Only compact is compared: passing false while the delegate has the result or analysis layout
    // leaves that layout in place.
    if (compact == m_delegate->isCompact())
        return;
    m_delegate->setCompact(compact);
    // The view keeps its items' positions, which are out of date once the row heights change.
    scheduleDelayedItemsLayout();
    fitRows();
}

QSize TransactionList::sizeHint() const
{
    return {QListView::sizeHint().width(), m_delegate->rowsHeight(*m_model, viewport()->width())};
}

void TransactionList::fitRows()
{
    // Noted before the height is set, so the resize that follows finds the same width and does not
    // fit again. Only a change of width leads to another round.
    m_fittedWidth = viewport()->width();
    if (!isVisible()) {
        // Measured when shown: rows set or re-laid while a screen is still being built are not
        // measured for a size it will not show. Till then a layout asks sizeHint() (the vertical
        // policy is fixed).
        m_fitWhenShown = true;
        // Lifts the height fixed by an earlier fit, which would otherwise hold the layout to the
        // old rows.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        updateGeometry();
        return;
    }
    m_fitWhenShown = false;
    setFixedHeight(sizeHint().height());
}

void TransactionList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // The widget already counts as visible here, so fitRows() now measures instead of putting it
    // off again.
    if (m_fitWhenShown)
        fitRows();
}

void TransactionList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Rows wrap and cut their texts to the width: their heights follow it.
    if (viewport()->width() != m_fittedWidth) {
        scheduleDelayedItemsLayout();
        fitRows();
    }
}

QMenu* TransactionList::menuFor(int row)
{
    auto* menu = new QMenu(this);
    // A row out of range gives an empty menu, not null, so the caller has a menu to dispose of
    // either way.
    if (row < 0 || row >= m_model->rowCount())
        return menu;
    // A copy, because the model may be reset while the menu is open; the actions still mean the
    // transaction that was clicked. The callbacks are looked up when an action fires, so they may
    // be set after the menu is made.
    const Transaction tx = m_model->row(row).tx;
    connect(menu->addAction(QStringLiteral("编辑")), &QAction::triggered, this, [this, tx] {
        if (onTap)
            onTap(tx);
    });
    connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this, [this, tx] {
        if (onDelete)
            onDelete(tx);
    });
    return menu;
}

void TransactionList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release below the last row has no valid index and is ignored, as is one with another
    // button.
    if (event->button() == Qt::LeftButton && index.isValid() && onTap)
        onTap(m_model->row(index.row()).tx);
}

void TransactionList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos()); // the viewport's coordinates, as every event here
    if (!index.isValid())
        return;
    QMenu* menu = menuFor(index.row());
    // The menu is this caller's to dispose of. Without this, each one opened would stay behind as
    // a child of the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->exec(event->globalPos());
}

} // namespace kovalt
