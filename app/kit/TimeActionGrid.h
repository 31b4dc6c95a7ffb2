// SPDX-License-Identifier: MIT
// The cards' button grid: as many equal columns of at least the minimum width as the width
// holds (one at least), filled row by row; every item takes its cell's width and its own height.
#pragma once

#include <QLayout>
#include <QList>

namespace kovalt {

class TimeActionGrid : public QLayout {
    Q_OBJECT
public:
    TimeActionGrid(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);
    ~TimeActionGrid() override;

    //! How many columns of at least `minimum` fit in `width` with `spacing` between them.
    static int columnCount(int width, int minimum, int spacing);
    int columnsAt(int width) const { return columnCount(width, m_minimum, m_spacing); }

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
    QList<QLayoutItem*> m_items;
};

} // namespace kovalt
