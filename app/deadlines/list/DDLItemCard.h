// SPDX-License-Identifier: MIT
// One deadline on the deadlines screen: the tick box, the title with its pills and details, the
// countdown chip, the due day and, on a manual card that may be edited, the item menu's button.
// The cards of a section are rows of a list over DDLSectionModel, painted by DDLItemCard, so a
// list of a thousand costs only the cards on screen.
#pragma once

#include "app/deadlines/list/DDLSectionModel.h"

#include <QColor>
#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <vector>

class QMenu;

namespace kovalt {

class DDLStore;

//! Where a card `width` wide draws its pieces, in its own coordinates.
struct DDLCardGeometry {
    QRect tick;  //!< the tick box, also where a click ticks
    QRect title; //!< the title's lines
    int tagsY = 0;
    int detailsY = 0; //!< only with details
    int middleX = 0;
    int middleWidth = 0;
    int trailingX = 0;
    int trailingWidth = 0;
    QRect menu; //!< the item menu's button; empty without a menu
    int height = 0;
};

//! Paints a card into a row of the list, the space between cards above every card but the first.
//! A card of a dimmed list (the done section's) is drawn at 0.55 opacity.
class DDLItemCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DDLItemCard(bool dimmed, QObject* parent = nullptr) : QStyledItemDelegate(parent), m_dimmed(dimmed) {}

    bool isDimmed() const { return m_dimmed; }
    static QFont titleFont(bool done);
    //! The title's lines as drawn: at most two, the second cut with "…" when text is left.
    static QStringList titleLines(const DDLSectionModel::Row& row, int width);
    static DDLCardGeometry geometry(const DDLSectionModel::Row& row, int width);
    //! The height of the row: the card's and the space above it.
    int rowHeight(const DDLSectionModel::Row& row, int width, bool first) const;
    //! The card's rectangle within the row's.
    static QRect cardRect(const QRect& rowRect, bool first);

    //! The button held down, drawn pressed until released.
    void setPressed(const QModelIndex& index, bool menu);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    //! The whole title as a tooltip over the title.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintCard(QPainter& p, const DDLSectionModel::Row& row, int width, bool focused, bool tickDown,
                   bool menuDown) const;

    bool m_dimmed;
    QPersistentModelIndex m_pressed;
    bool m_pressedMenu = false;
};

//! A section's cards, as tall as its rows: the screen scrolls them. The tick box ticks a deadline
//! off or reopens it, the ellipsis button offers "编辑" and "删除". From the
//! keyboard: the arrows move between cards, Space ticks, the menu key or Shift+F10 opens the menu.
class DDLCardList : public QListView {
    Q_OBJECT
public:
    //! The done section's list is `dimmed`.
    DDLCardList(DDLSectionModel* model, DDLStore& store, bool dimmed, QWidget* parent = nullptr);

    DDLSectionModel* rows() const { return m_model; }
    DDLItemCard* card() const { return m_card; }
    //! Where the row's card has its tick box, its title and its menu button (empty without a
    //! menu), in the viewport's coordinates.
    QRect tickRect(int row) const;
    QRect titleRect(int row) const;
    QRect menuButtonRect(int row) const;
    //! The row's item menu, its actions wired; none for a card without one. The caller owns it.
    QMenu* menuFor(int row);

    //! "编辑" in an item menu.
    std::function<void(const DDLItem&)> onEdit;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    //! The row's height at `width`, kept until the rows change: the layouts and the list's own
    //! item layout ask for every row's height many times per change.
    int rowHeightAt(int row, int width) const;
    //! Places the rows now, if a change asked for it, rather than in a later turn of the loop.
    void layOutRowsNow() { executeDelayedItemsLayout(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Part { None, Tick, Menu };
    Part partAt(const QModelIndex& index, const QPoint& at) const;
    QRect cardPartRect(int row, QRect DDLCardGeometry::*part) const;
    void tick(int row);
    void popUpMenu(int row, const QPoint& global);
    void fitRows();

    DDLSectionModel* m_model;
    DDLStore& m_store;
    DDLItemCard* m_card;
    QPersistentModelIndex m_pressed;
    Part m_pressedPart = Part::None;
    int m_fittedWidth = -1;
    //! Each row's height (or -1, not measured yet) at each width asked for since the rows changed.
    mutable std::map<int, std::vector<int>> m_heights;
};

//! A `ddl::Colour` in the current appearance.
QColor ddlColour(const ddl::Colour& colour);

} // namespace kovalt
