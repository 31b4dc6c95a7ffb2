// SPDX-License-Identifier: MIT
#include "app/servers/HostCardList.h"

#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QWheelEvent>

namespace kovalt::servers {

namespace {

// Lays out and paints the host cards in a list that takes its full height and leaves scrolling to
// the page around it. The delegate measures and paints each row through HostCardView; the list
// adds up the same row heights to tell its parent layout how tall it must be. Model signals lead
// to relayout, which places the rows and then announces the new height, while changes that keep
// the size only repaint. Mouse and keyboard both end in activate, which emits hostChosen.
const HostCardListModel* cardsOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const HostCardListModel*>(index.model());
    return model && index.isValid() && index.row() < model->rowCount() ? model : nullptr;
}

} // namespace

int HostCardDelegate::rowHeight(const HostCardListModel& model, int row, int width) const
{
    // The last row has no gap, so a row's height also depends on whether another follows it.
    const int gap = row + 1 < model.rowCount() ? ds::spacing : 0;
    return HostCardView::heightAt(model.card(row), width, m_fonts) + gap;
}

QSize HostCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const HostCardListModel* model = cardsOf(index);
    if (!model)
        return {};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width is also what cardView uses, so the measured row and the card placed in
    // it agree.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, rowHeight(*model, index.row(), width)};
}

void HostCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const HostCardListModel* model = cardsOf(index);
    if (!model)
        return;
    const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget);
    const HostCardView card(model->card(index.row()), option.rect.width(), m_fonts);
    // Painted from the row's top left at the card's own height, which leaves the gap at the bottom
    // of the row empty. The age is worked out from the clock at each paint.
    card.paint(*painter, option.rect.topLeft(), model->clock().now(), focused);
}

HostCardList::HostCardList(HostCardListModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new HostCardDelegate(this))
{
    setObjectName(QStringLiteral("hostCardList"));
    setAccessibleName(QStringLiteral("主机"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    // The height is fixed to what the list asks for, and that depends on the width, so the layout
    // is told to call heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    trackKeyboardFocus(this);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The cards are painted by hand on the viewport, so a theme change has to ask for their
    // repaint.
    connect(&Theme::shared(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
    // Connected after setModel, so the view's own handlers for these signals have already run when
    // relayout is called.
    connect(m_model, &QAbstractItemModel::modelReset, this, &HostCardList::relayout);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HostCardList::relayout);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &HostCardList::relayout);
}

// The row must exist: the model's card() indexes its vector without a check.
HostCardView HostCardList::cardView(int row) const
{
    return HostCardView(m_model->card(row), viewport()->width(), m_delegate->fonts());
}

QRect HostCardList::cardRect(int row) const
{
    const QRect rect = visualRect(m_model->index(row));
    // The visual rect covers the gap as well, so the height is taken from the card instead.
    return {rect.topLeft(), QSize(rect.width(), cardView(row).height())};
}

void HostCardList::activate(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        emit hostChosen(row);
}

// Sums the rows with their gaps. Cards of 100, 120 and 100 px with 12 px between them give 112 +
// 132 + 100 = 344.
int HostCardList::heightForWidth(int width) const
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_delegate->rowHeight(*m_model, row, width);
    return height;
}

QSize HostCardList::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

QSize HostCardList::minimumSizeHint() const
{
    // Replaces the scroll area's own minimum, so the list puts no lower limit on the page's width.
    return {0, 0};
}

void HostCardList::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (!index.isValid())
        return;
    // Looks for the nearest scroll area whose content holds this list; mapTo below is valid only
    // towards an ancestor. Without such an area nothing scrolls.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        // The bottom first, then the top, which wins for a card taller than the page.
        const QRect card = cardRect(index.row());
        const QPoint top = viewport()->mapTo(area->widget(), card.topLeft());
        const QPoint bottom = viewport()->mapTo(area->widget(), card.bottomLeft());
        area->ensureVisible(bottom.x(), bottom.y(), 0, 1);
        area->ensureVisible(top.x(), top.y(), 0, 0);
        return;
    }
}

// An empty role list means that anything may have changed. HostCardListModel sends one when a
// card's size may differ and never names SizeHintRole itself, so an empty list is what leads to a
// new layout here.
void HostCardList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Only a card that may have changed its height moves the others. The list view would lay
    // out again for any change; the rest are repainted where they are.
    if (!roles.isEmpty() && !roles.contains(Qt::SizeHintRole)) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
    relayout();
}

void HostCardList::relayout()
{
    // At once: a layout left to the view's timer runs inside the next paint, and its update then
    // paints the list again.
    doItemsLayout();
    // Makes the parent layout ask for the height again; without it the list would keep its old
    // height and, having no scroll bars, cut off or leave blank what differs.
    updateGeometry();
}

void HostCardList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The cards' heights follow the width (the chip grid's columns); the list view lays out
    // again only for a new height. At once, as above.
    if (event->size().width() != event->oldSize().width())
        doItemsLayout();
}

void HostCardList::wheelEvent(QWheelEvent* event)
{
    // Left to the page.
    event->ignore();
}

void HostCardList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // indexAt also finds the row when the point is in its gap. With a 100 px card and a 12 px gap,
    // a release 105 px down the row chooses nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && cardRect(index.row()).contains(event->position().toPoint()))
        activate(index.row());
}

void HostCardList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // With no current card the row is -1, which activate ignores. Returning here keeps the
        // base class from handling these keys as well.
        activate(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kovalt::servers
