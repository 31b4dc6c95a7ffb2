// SPDX-License-Identifier: MIT
// The month ledger's transactions: a list over TransactionListModel whose rows are painted by
// TransactionRow, in the one-line regular or the three-line compact layout. Rows are painted, not
// built from widgets, so a long month costs only the rows on screen.
#pragma once

#include "app/finance/ledger/TransactionListModel.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/kit/layout/KeptHeights.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QMenu;

namespace kovalt {

//! Paints one transaction: in the ledger its date, descriptions, category, account, owner and
//! direction and amounts; as a search result its title, amounts, date, category and spender. Rows
//! after the first carry the divider above them; the row under the pointer is tinted.
class TransactionRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TransactionRow(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setCompact(bool compact) { setLayout(compact ? txrow::Layout::compact : txrow::Layout::regular); }
    bool isCompact() const { return m_layout == txrow::Layout::compact; }
    void setLayout(txrow::Layout layout);
    //! The regular layout's owner column, as wide as the list's widest tags.
    void setOwnerWidth(double width) { m_ownerWidth = width; }
    double ownerWidth() const { return m_ownerWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    //! Tooltips with the whole text of a cut description or category.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    //! The height of a row `width` wide. Heights are kept by what they depend on: a long list
    //! measures each kind of row once, not every row.
    int rowHeight(const TransactionListModel::Row& row, int width, bool first) const;
    //! The height of every row of `model` `width` wide (dividers included) and their sum, kept
    //! until the rows, the layout or the width change: the list asks them over and over while it
    //! is laid out, and each row's height again.
    int rowHeightAt(const TransactionListModel& model, int row, int width) const;
    int rowsHeight(const TransactionListModel& model, int width) const;

private:
    struct KeptRows {
        quint64 revision = 0; //!< the model's; 0: nothing kept
        int width = -1;
        std::vector<int> heights;
        int total = 0;
    };
    const KeptRows& keptRows(const TransactionListModel& model, int width) const;

    txrow::Layout m_layout = txrow::Layout::regular;
    double m_ownerWidth = txrow::kOwnerWidth;
    mutable KeptHeights m_heights; //!< by txrow::heightKey, in m_layout
    //! Of the last two widths, as m_heights, so a scroll bar's coming and going costs no pass.
    mutable KeptRows m_rows[2];
};

//! The list itself, as tall as its rows: the ledger page scrolls it. A click asks for the edit
//! sheet; the context menu offers "编辑" and "删除".
class TransactionList : public QListView {
    Q_OBJECT
public:
    explicit TransactionList(TransactionListModel* model, QWidget* parent = nullptr);

    TransactionListModel* rows() const { return m_model; }
    TransactionRow* rowDelegate() const { return m_delegate; }
    void setCompact(bool compact);
    //! The row's context menu, its actions wired; the caller owns it.
    QMenu* menuFor(int row);

    std::function<void(const Transaction&)> onTap;
    std::function<void(const Transaction&)> onDelete;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    //! Sizes the list to its rows, or once it is shown.
    void fitRows();

    TransactionListModel* m_model;
    TransactionRow* m_delegate;
    int m_fittedWidth = -1;
    bool m_fitWhenShown = false;
};

} // namespace kovalt
