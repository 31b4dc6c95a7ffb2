// SPDX-License-Identifier: MIT
#include "app/chat/ChatHistoryList.h"

#include <QApplication>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

namespace kovalt {

size_t qHash(const ChatHistoryModel::Key& key, size_t seed) noexcept
{
    return qHashMulti(seed, int(key.kind), key.id);
}

namespace {

//! The rows are widgets: the delegate only gives the layout each row's height.
class ChatHistoryRowSizer : public QStyledItemDelegate {
public:
    explicit ChatHistoryRowSizer(ChatHistoryList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {m_list->viewport()->width(), m_list->slotHeight(index.row())};
    }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

private:
    ChatHistoryList* m_list;
};

//! The height a vertical layout gives `w` at `width`.
int measuredHeight(const QWidget* w, int width)
{
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

bool holdsFocusOrSelection(const QWidget* w)
{
    if (const QWidget* focus = QApplication::focusWidget(); focus && w->isAncestorOf(focus))
        return true;
    for (const QLabel* label : w->findChildren<QLabel*>())
        if (label->hasSelectedText())
            return true;
    return false;
}

} // namespace

ChatHistoryList::ChatHistoryList(ChatHistoryModel* model, Rows rows, QWidget* parent)
    : QListView(parent), m_model(model), m_rows(std::move(rows)), m_sizer(new ChatHistoryRowSizer(this))
{
    setModel(m_model);
    setItemDelegate(m_sizer);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(false);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
}

int ChatHistoryList::rowWidth() const
{
    return std::max(0, viewport()->width() - 2 * kPadding);
}

int ChatHistoryList::contentHeight(int row) const
{
    const ChatHistoryModel::Key& key = m_model->key(row);
    const int width = rowWidth();
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    if (const auto it = m_heights.constFind(key); it != m_heights.cend())
        return *it;
    const QWidget* built = m_built.value(key);
    const int h = built ? measuredHeight(built, width) : m_rows.estimate(key, width);
    m_heights.insert(key, h);
    return h;
}

int ChatHistoryList::slotHeight(int row) const
{
    const bool last = row == m_model->rowCount() - 1;
    return contentHeight(row) + (row == 0 ? kPadding : 0) + (last ? kPadding : kRowSpacing);
}

QRect ChatHistoryList::widgetRect(int row) const
{
    const QRect slot = visualRect(m_model->index(row));
    return {kPadding, slot.top() + (row == 0 ? kPadding : 0), rowWidth(), contentHeight(row)};
}

QWidget* ChatHistoryList::adopt(const ChatHistoryModel::Key& key)
{
    QWidget* w = m_rows.build(key);
    w->setParent(viewport());
    w->installEventFilter(this);
    m_built.insert(key, w);
    return w;
}

QWidget* ChatHistoryList::widgetFor(const ChatHistoryModel::Key& key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return nullptr;
    if (QWidget* built = m_built.value(key))
        return built;
    const int before = contentHeight(row);
    QWidget* w = adopt(key);
    m_heights.remove(key);
    const int after = contentHeight(row);
    w->setGeometry(widgetRect(row));
    w->show();
    if (after != before)
        heightChanged(row, before, after);
    return w;
}

void ChatHistoryList::releaseWidget(const ChatHistoryModel::Key& key)
{
    if (QWidget* w = m_built.take(key)) {
        w->removeEventFilter(this);
        m_rows.release(key, w);
    }
}

bool ChatHistoryList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        remeasureBuiltSoon();
    return QListView::eventFilter(watched, event);
}

bool ChatHistoryList::viewportEvent(QEvent* event)
{
    // A row's size hint changed (its widget asked its parent, the viewport, to lay out again).
    if (event->type() == QEvent::LayoutRequest)
        remeasureBuiltSoon();
    return QListView::viewportEvent(event);
}

void ChatHistoryList::remeasureBuiltSoon()
{
    if (m_remeasureQueued)
        return;
    m_remeasureQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_remeasureQueued = false;
            const std::vector<ChatHistoryModel::Key> built(m_built.keyBegin(), m_built.keyEnd());
            for (const ChatHistoryModel::Key& key : built)
                remeasure(key);
        },
        Qt::QueuedConnection);
}

void ChatHistoryList::rebuild(const ChatHistoryModel::Key& key)
{
    const bool wasBuilt = m_built.contains(key);
    releaseWidget(key);
    if (wasBuilt)
        widgetFor(key);
    remeasure(key);
}

void ChatHistoryList::remeasure(const ChatHistoryModel::Key& key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return;
    const int before = contentHeight(row);
    m_heights.remove(key);
    const int after = contentHeight(row);
    if (after != before)
        heightChanged(row, before, after);
}

void ChatHistoryList::heightChanged(int row, int before, int after)
{
    // A row that starts above the view grows or shrinks the content above what the user sees:
    // the view moves with it, so what is on screen stays put.
    QScrollBar* bar = verticalScrollBar();
    const int top = visualRect(m_model->index(row)).top() + bar->value();
    const bool above = top < bar->value() && bar->value() > 0;
    if (m_placing) {
        if (above)
            m_shift += after - before;
        return;
    }
    doItemsLayout();
    if (above)
        bar->setValue(bar->value() + after - before);
}

void ChatHistoryList::settle()
{
    doItemsLayout();
}

void ChatHistoryList::doItemsLayout()
{
    m_laidOutWidth = rowWidth();
    QListView::doItemsLayout();
}

std::optional<QRect> ChatHistoryList::contentRect(const ChatHistoryModel::Key& key)
{
    if (!widgetFor(key))
        return std::nullopt;
    // A height that changed laid the list out already: only a layout still due is done, so a scroll
    // that aims again at its row does not lay out thousands of rows each time.
    if (rowWidth() != m_laidOutWidth)
        doItemsLayout();
    else
        executeDelayedItemsLayout();
    const int row = m_model->rowOf(key);
    const QRect r = widgetRect(row);
    return r.translated(0, verticalScrollBar()->value());
}

void ChatHistoryList::updateGeometries()
{
    QListView::updateGeometries();
    // A wheel step as a scroll area's.
    verticalScrollBar()->setSingleStep(20);
    placeRows();
}

void ChatHistoryList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeRows();
}

void ChatHistoryList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    settle();
}

void ChatHistoryList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (!event->spontaneous())
        m_appeared = true;
}

void ChatHistoryList::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    if (!event->spontaneous())
        m_appeared = false;
}

void ChatHistoryList::placeRows()
{
    if (m_placing || m_model->rowCount() == 0)
        return;
    const QScopedValueRollback placing(m_placing, true);
    QScrollBar* bar = verticalScrollBar();
    if (m_opensAtEnd && !m_appeared)
        bar->setValue(bar->maximum());
    const int height = viewport()->height();
    // Rows within a screen above and below the view are built; built plain rows more than three
    // screens away go again.
    const auto rowsAround = [&](int margin) {
        const int top = -margin;
        const int bottom = height + margin;
        // Rows stand in order: the first that reaches the band, then those that start in it.
        int first = m_model->rowCount();
        int lo = 0, hi = m_model->rowCount() - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (visualRect(m_model->index(mid)).bottom() < top) {
                lo = mid + 1;
            } else {
                first = mid;
                hi = mid - 1;
            }
        }
        int last = first - 1;
        while (last + 1 < m_model->rowCount() && visualRect(m_model->index(last + 1)).top() <= bottom)
            ++last;
        return std::pair{first, last};
    };
    // A list read at its end stays at its end while the rows there find their heights.
    const bool atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum();
    // Building measures: heights settle in a few rounds at most.
    for (int round = 0; round < 4; ++round) {
        m_shift = 0;
        bool measured = false;
        const auto [first, last] = rowsAround(height);
        for (int row = first; row <= last; ++row) {
            const ChatHistoryModel::Key key = m_model->key(row);
            if (m_built.contains(key))
                continue;
            const int before = contentHeight(row);
            adopt(key);
            m_heights.remove(key);
            const int after = contentHeight(row);
            if (after != before) {
                heightChanged(row, before, after);
                measured = true;
            }
        }
        if (!measured)
            break;
        const int shift = m_shift;
        doItemsLayout();
        if (atEnd)
            bar->setValue(bar->maximum());
        else if (shift != 0)
            bar->setValue(bar->value() + shift);
    }
    const auto [keepFirst, keepLast] = rowsAround(3 * height);
    std::vector<ChatHistoryModel::Key> far;
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        const int row = m_model->rowOf(it.key());
        if (row < 0)
            continue;
        if ((row < keepFirst || row > keepLast) && !m_rows.keep(it.key()) && !holdsFocusOrSelection(it.value())) {
            far.push_back(it.key());
            continue;
        }
        QWidget* w = it.value();
        w->setGeometry(widgetRect(row));
        w->show();
    }
    for (const ChatHistoryModel::Key& key : far)
        releaseWidget(key);
}

void ChatHistoryList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    for (int row = start; row <= end; ++row) {
        const ChatHistoryModel::Key key = m_model->key(row);
        m_heights.remove(key);
        releaseWidget(key);
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

bool ChatHistoryList::focusNextPrevChild(bool next)
{
    // A card button that disables itself when clicked hands the focus on: that move must not scroll
    // the list under the user. Only a focus move the user makes brings its target into view.
    const QWidget* from = QApplication::focusWidget();
    const bool userMove = from && from->isEnabled();
    const bool moved = QWidget::focusNextPrevChild(next);
    QWidget* to = QApplication::focusWidget();
    if (moved && userMove && to && viewport()->isAncestorOf(to)) {
        const QRect r(to->mapTo(viewport(), QPoint(0, 0)), to->size());
        QScrollBar* bar = verticalScrollBar();
        constexpr int kMargin = 50;
        if (r.top() < 0)
            bar->setValue(bar->value() + r.top() - std::min(kMargin, viewport()->height() / 2));
        else if (r.bottom() > viewport()->height())
            bar->setValue(bar->value() + r.bottom() - viewport()->height() + std::min(kMargin, viewport()->height() / 2));
    }
    return moved;
}

} // namespace kovalt
