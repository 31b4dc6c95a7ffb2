// SPDX-License-Identifier: MIT
// The adaptive grid: as many equal columns of at least the minimum width as the width holds (one
// at least), each at most the maximum when one is set, filled row by row; every item takes its
// cell's width and its own height at that width.
#pragma once

#include "app/kit/layout/AdaptiveGridModel.h"

#include <QLayout>
#include <QList>

namespace kovalt {

class TimeActionGrid : public QLayout {
    Q_OBJECT
public:
    TimeActionGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);
    ~TimeActionGrid() override;

    //! How many columns of at least `minimum` fit in `width` with `spacing` between them.
    static int columnCount(int width, int minimum, int spacing) { return adaptiveColumns(width, minimum, spacing).count; }
    int columnsAt(int width) const { return columnCount(width, m_minimum, m_spacing); }
    //! Columns wider than `maximum` stay at it and are centred (none when 0, the default).
    void setMaximumColumnWidth(int maximum);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    //! Lays the shown items out in `rect` (when `apply`) and gives the height they take.
    int arrange(const QRect& rect, bool apply) const;

    int m_minimum;
    int m_spacing;
    int m_maximum = 0;
    QList<QLayoutItem*> m_items;
};

} // namespace kovalt
