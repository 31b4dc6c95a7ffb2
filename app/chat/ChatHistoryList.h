// SPDX-License-Identifier: MIT
// The conversation's history as a list view: rows are laid out by their heights, and each row's
// widget is built only when the row comes near the view (cards and rows that hold state stay once
// built, plain text rows go again when far away). A session of thousands of messages costs the
// rows on screen. A row not built yet has an estimated height; building it measures the real one,
// and the rows on screen keep their place while heights above them settle.
#pragma once

#include "app/chat/ChatHistoryModel.h"

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace kovalt {

size_t qHash(const ChatHistoryModel::Key& key, size_t seed = 0) noexcept;

class ChatHistoryList : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 12;
    static constexpr int kPadding = 16;

    //! What the list asks of its owner about rows.
    struct Rows {
        //! The widget of a row; the list parents and places it.
        std::function<QWidget*(const ChatHistoryModel::Key&)> build;
        //! The list shows the widget no more (its row went, or is far from view): the owner deletes
        //! or keeps it.
        std::function<void(const ChatHistoryModel::Key&, QWidget*)> release;
        //! The height of a row not built yet, its widget `width` wide.
        std::function<int(const ChatHistoryModel::Key&, int width)> estimate;
        //! A row whose widget, once built, stays while the row does.
        std::function<bool(const ChatHistoryModel::Key&)> keep;
    };

    ChatHistoryList(ChatHistoryModel* model, Rows rows, QWidget* parent = nullptr);

    ChatHistoryModel* rows() const { return m_model; }
    //! The widget of `key`'s row, built now when it has none; none when there is no such row.
    QWidget* widgetFor(const ChatHistoryModel::Key& key);
    //! The widget of `key`'s row if it is built.
    QWidget* builtWidget(const ChatHistoryModel::Key& key) const { return m_built.value(key); }
    //! The row's widget is to be built again (its content changed shape): the old one is released.
    void rebuild(const ChatHistoryModel::Key& key);
    //! The row's content changed: its height is taken again.
    void remeasure(const ChatHistoryModel::Key& key);
    //! Lays the rows out now and puts their widgets in place.
    void settle();
    void doItemsLayout() override;
    //! The top of `key`'s row's widget in the list's content, and its height; none without the row.
    std::optional<QRect> contentRect(const ChatHistoryModel::Key& key);
    //! The width the rows' widgets get.
    int rowWidth() const;
    //! The height the layout gives a row, spacing and padding included.
    int slotHeight(int row) const;
    //! The owner shows the list's end each time the list appears: until then the list lays out at
    //! its end, so the rows it builds are those seen first, not those at its top.
    void setOpensAtEnd(bool opensAtEnd) { m_opensAtEnd = opensAtEnd; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    //! The content height of a row: measured from its widget, else estimated; kept per width.
    int contentHeight(int row) const;
    QRect widgetRect(int row) const;
    //! Puts the built widgets at their rows, builds the rows near the view and lets go of the
    //! plain rows far from it.
    void placeRows();
    void releaseWidget(const ChatHistoryModel::Key& key);
    //! The row's measured height differs from what the layout used: lay out again, keeping the
    //! rows on screen where they are.
    void heightChanged(int row, int before, int after);
    //! A built row's layout changed on its own (a card opened its rows): measure the built rows
    //! again once the event loop is free.
    void remeasureBuiltSoon();
    QWidget* adopt(const ChatHistoryModel::Key& key);

    ChatHistoryModel* m_model;
    Rows m_rows;
    QStyledItemDelegate* m_sizer;
    QHash<ChatHistoryModel::Key, QWidget*> m_built;
    mutable QHash<ChatHistoryModel::Key, int> m_heights;
    mutable int m_heightsWidth = -1;
    //! The row width of the last layout: a list resized while hidden is laid out again when asked.
    int m_laidOutWidth = -1;
    bool m_placing = false;
    bool m_opensAtEnd = false;
    //! Shown, and not hidden since.
    bool m_appeared = false;
    bool m_remeasureQueued = false;
    //! What the rows above the view grew by while placing rows.
    int m_shift = 0;
};

} // namespace kovalt
