// SPDX-License-Identifier: MIT
#include "app/kit/layout/TimeActionGrid.h"

#include <QWidget>

#include <algorithm>

namespace kovalt {

TimeActionGrid::TimeActionGrid(int minimumColumnWidth, int spacing, QWidget* parent)
    : QLayout(parent), m_minimum(minimumColumnWidth), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TimeActionGrid::~TimeActionGrid()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TimeActionGrid::setMaximumColumnWidth(int maximum)
{
    m_maximum = maximum;
    invalidate();
}

void TimeActionGrid::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TimeActionGrid::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* TimeActionGrid::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TimeActionGrid::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TimeActionGrid::sizeHint() const
{
    // Three columns when nothing offers a width.
    const int width = 3 * m_minimum + 2 * m_spacing;
    return {width, heightForWidth(width)};
}

QSize TimeActionGrid::minimumSize() const
{
    // One row: the height at a width comes from heightForWidth, and a taller minimum would
    // stretch the column that holds the grid.
    int tallest = 0;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            tallest = std::max(tallest, item->sizeHint().height());
    return {m_minimum, tallest};
}

void TimeActionGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TimeActionGrid::arrange(const QRect& rect, bool apply) const
{
    const AdaptiveColumns grid = adaptiveColumns(rect.width(), m_minimum, m_spacing, m_maximum);
    const int columns = grid.count;
    const int cell = grid.width;
    int y = rect.y();
    int column = 0;
    int rowHeight = 0;
    bool any = false;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        any = true;
        const QSize hint = item->sizeHint();
        // A narrow item (a spinner) keeps its own width at the cell's start.
        const int width = item->expandingDirections() & Qt::Horizontal ? cell : std::min(cell, hint.width());
        // Text that wraps is as tall as it needs at the width it gets.
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        if (apply)
            item->setGeometry(QRect(rect.x() + grid.offset + column * (cell + m_spacing), y, width, height));
        rowHeight = std::max(rowHeight, height);
        if (++column == columns) {
            y += rowHeight + m_spacing;
            column = 0;
            rowHeight = 0;
        }
    }
    if (!any)
        return 0;
    if (column == 0)
        y -= m_spacing;
    else
        y += rowHeight;
    return y - rect.y();
}

} // namespace kovalt
