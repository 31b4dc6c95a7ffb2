// SPDX-License-Identifier: MIT
#include "app/kit/layout/FlowLayout.h"

#include <QWidget>

#include <cmath>

namespace kovalt {

// Breaks items into rows by their size hints and places them left to right. Measuring and placing
// both go through arrange, so the height reported for a width matches the rows placed at that
// width. The layout owns its items from addItem until takeAt hands them back.
FlowLayout::FlowLayout(double spacing, double runSpacing, QWidget* parent)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves its items to the subclass; takeAt gives null once the list is empty, which
    // ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

std::vector<FlowLayout::Row> FlowLayout::arrange(double maxWidth, const std::vector<QSizeF>& sizes, double spacing)
{
    std::vector<Row> rows(1);
    double x = 0;
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF size = sizes[std::size_t(i)];
        // With a limit of 100 and spacing 8, widths 40, 50 and 30 break before the third: the
        // second ends at 98, the third would end at 136. An item wider than the limit gets a row
        // to itself.
        if (x + size.width() > maxWidth && !rows.back().items.empty()) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().items.push_back(i);
        rows.back().height = std::max(rows.back().height, size.height());
        x += size.width() + spacing;
    }
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes, double spacing,
                                double runSpacing)
{
    const double maxWidth = proposedWidth && std::isfinite(*proposedWidth) ? *proposedWidth : kDefaultWidth;
    const std::vector<Row> rows = arrange(maxWidth, sizes, spacing);
    double height = 0;
    for (const Row& row : rows)
        height += row.height;
    // arrange gives at least one row, so the unsigned subtraction cannot wrap.
    height += runSpacing * double(rows.size() - 1);
    return {maxWidth, height};
}

std::vector<QPointF> FlowLayout::placements(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing,
                                            double runSpacing)
{
    std::vector<QPointF> points(sizes.size());
    double y = bounds.top();
    for (const Row& row : arrange(bounds.width(), sizes, spacing)) {
        double x = bounds.left();
        for (const int i : row.items) {
            points[std::size_t(i)] = QPointF(x, y);
            x += sizes[std::size_t(i)].width() + spacing;
        }
        y += row.height + runSpacing;
    }
    return points;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSizeF> FlowLayout::idealSizes() const
{
    std::vector<QSizeF> sizes;
    // Empty items, such as those of hidden widgets, keep an entry so that indices stay in step
    // with m_items.
    for (QLayoutItem* item : m_items)
        sizes.emplace_back(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    // Spacings may be fractional; rounding up keeps the last row inside the height.
    return int(std::ceil(sizeThatFits(double(width), idealSizes(), m_spacing, m_runSpacing).height()));
}

QSize FlowLayout::sizeHint() const
{
    return sizeThatFits(std::nullopt, idealSizes(), m_spacing, m_runSpacing).toSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize widest;
    for (const QSizeF& s : idealSizes())
        widest = widest.expandedTo(s.toSize());
    return QSize(widest.width(), 0);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QSizeF> sizes = idealSizes();
    // Rows are broken anew for the real width, so they may differ from those behind sizeHint,
    // which assumes kDefaultWidth.
    const std::vector<QPointF> points = placements(QRectF(rect), sizes, m_spacing, m_runSpacing);
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(QRect(points[std::size_t(i)].toPoint(), sizes[std::size_t(i)].toSize()));
}

} // namespace kovalt
