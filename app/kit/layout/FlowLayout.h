// SPDX-License-Identifier: MIT
// Chips that flow left to right and break into further lines: the line breaking over ideal sizes,
// and the layout that places widgets by it.
#pragma once

#include <QLayout>
#include <QList>
#include <QSize>

#include <optional>

#include <vector>

namespace kovalt {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    //! One line: the children's indices, left to right, and the tallest child's height.
    struct Row {
        std::vector<int> items;
        double height = 0;
        bool operator==(const Row&) const = default;
    };

    //! The width used when none (or no finite width) is offered.
    static constexpr double kDefaultWidth = 320;

    explicit FlowLayout(double spacing = 8, double runSpacing = 8, QWidget* parent = nullptr);
    ~FlowLayout() override;

    //! Breaks children of the given ideal sizes into lines of at most `maxWidth`: a child goes to a
    //! new line when it would pass the edge and the line already holds one. Always one row.
    static std::vector<Row> arrange(double maxWidth, const std::vector<QSizeF>& sizes, double spacing);
    //! The layout's size for a proposed width (none or infinite: kDefaultWidth): the full width and
    //! the rows' heights with runSpacing between them.
    static QSizeF sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes, double spacing,
                               double runSpacing);
    //! Top-left corner of every child inside `bounds`.
    static std::vector<QPointF> placements(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing,
                                           double runSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> idealSizes() const;

    double m_spacing;
    double m_runSpacing;
    QList<QLayoutItem*> m_items;
};

} // namespace kovalt
