// SPDX-License-Identifier: MIT
// The overview tab's host cards: a list view over HostCardListModel whose delegate paints each
// row as a HostCardView, 12 px apart. The list does not scroll itself: it is as tall as its
// cards and the page scrolls it, so only the cards on screen are painted. A click on a card,
// or Return, Enter or Space on the current one, chooses its host.
#pragma once

#include "app/servers/HostCardListModel.h"
#include "app/servers/HostCardView.h"

#include <QListView>
#include <QStyledItemDelegate>

namespace kovalt::servers {

class HostCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HostCardDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    const HostCardFonts& fonts() const { return m_fonts; }
    //! A row's height at `width`: its card, and the gap under it unless it is the last.
    int rowHeight(const HostCardListModel& model, int row, int width) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    HostCardFonts m_fonts;
};

class HostCardList : public QListView {
    Q_OBJECT
public:
    explicit HostCardList(HostCardListModel* model, QWidget* parent = nullptr);

    HostCardListModel* cards() const { return m_model; }
    //! Row `row`'s card as laid out now, and where it is in the list (without the gap under it).
    HostCardView cardView(int row) const;
    QRect cardRect(int row) const;
    //! As if the card of `row` were clicked.
    void activate(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    //! The page scrolls, not the list: the card is brought into the page's view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void hostChosen(int row);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();

    HostCardListModel* m_model;
    HostCardDelegate* m_delegate;
};

} // namespace kovalt::servers
