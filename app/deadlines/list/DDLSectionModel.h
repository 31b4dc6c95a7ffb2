// SPDX-License-Identifier: MIT
// The rows of one section of the deadlines screen (open or done), each with what its card draws.
// Rows are keyed by id: a new list removes, moves, inserts and changes rows instead of resetting,
// so the list keeps its current row through a refresh or a tick. A row is made once for each state
// of its deadline and shared by every screen. QtCore only; the list's delegate paints the rows.
#pragma once

#include "app/deadlines/list/DDLListModel.h"
#include "app/kit/layout/KeptHeights.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace kovalt {

class DDLSectionModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1, //!< the deadline's id
    };

    struct Row {
        DDLItem item;
        std::optional<ddl::DDLPillFace> chip;
        ddl::DDLBorder border;
        std::vector<ddl::DDLPillFace> tags;
        std::vector<ddl::DDLDetail> details; //!< empty for a done item
        bool menu = false;                   //!< the item menu ("编辑", "删除") is offered
        bool operator==(const Row&) const = default;
    };

    //! An `editable` section (the open one) offers the item menu on manual deadlines.
    explicit DDLSectionModel(bool editable, QObject* parent = nullptr);

    bool isEditable() const { return m_editable; }
    //! Shows `items` in their order.
    void setItems(const std::vector<DDLItem>& items);

    const Row& row(int index) const { return m_rows[std::size_t(index)]->row; }
    //! The height `measure()` gives the row's card at `width`, kept with the row: the screen opened
    //! again measures no deadline that has not changed.
    template <typename Measure>
    int cardHeight(int index, int width, Measure&& measure) const
    {
        return m_rows[std::size_t(index)]->heights.height(width, std::forward<Measure>(measure));
    }
    //! The row of the deadline `id`, or -1.
    int rowOf(const QString& id) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    //! DisplayRole and AccessibleTextRole: the title; AccessibleDescriptionRole: the countdown, the
    //! due day and what the keys do; ItemIdRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    //! What the tick box does to `item`: "标记完成", or "标记未完成" for a done item.
    static QString tickName(const DDLItem& item);

private:
    //! A row with its card's heights at the last few widths asked.
    struct Made {
        Row row;
        mutable HeightsAtWidths<4> heights;
    };
    //! The row of `item`, made once for each state of the deadline and shared by the sections of
    //! every screen: a thousand rows are not made again each time the screen opens.
    std::shared_ptr<const Made> rowFor(const DDLItem& item) const;

    bool m_editable;
    std::vector<std::shared_ptr<const Made>> m_rows;
};

} // namespace kovalt
