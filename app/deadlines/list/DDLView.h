// SPDX-License-Identifier: MIT
// The deadlines screen: header with "添加", the store's error banner, the open section (or the
// spinner of a first load, or the empty view) and the done section, collapsed at first. Cards
// are keyed by id, so a refresh keeps the scroll position. It refreshes when shown and from the
// banner's "重试"; the add and edit sheets hand their requests to the store.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace kovalt {

struct DDLItem;
class DDLAddSheet;
class DDLEditSheet;
class DDLItemCard;
class DDLStore;
class DSButton;
class EmptyStateCard;
class KitLabel;
class PlainRowButton;
class Spinner;
class TimeStatusBanner;

class DDLView : public QWidget {
    Q_OBJECT
public:
    explicit DDLView(DDLStore& store, QWidget* parent = nullptr);

    DSButton* addButton() const { return m_add; }
    TimeStatusBanner* banner() const { return m_banner; }
    QWidget* openSection() const { return m_openSection; }
    KitLabel* openCountLabel() const { return m_openCount; }
    QWidget* busyRow() const { return m_busy; }
    EmptyStateCard* emptyView() const { return m_empty; }
    QWidget* doneSection() const { return m_doneSection; }
    PlainRowButton* doneHeader() const { return m_doneHeader; }
    KitLabel* doneHeaderLabel() const { return m_doneTitle; }
    bool isDoneExpanded() const { return m_showDone; }
    QScrollArea* scrollArea() const { return m_scroll; }
    //! The cards of a section, in the order shown (the done section's only while expanded).
    std::vector<DDLItemCard*> openCards() const;
    std::vector<DDLItemCard*> doneCards() const;
    DDLAddSheet* addSheet() const;
    DDLEditSheet* editSheet() const;

    void openAddSheet();
    void openEditSheet(const DDLItem& item);
    void setDoneExpanded(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using CardMap = std::map<QString, DDLItemCard*>;
    void rebuild();
    void syncCards(QVBoxLayout* column, CardMap& cards, const std::vector<DDLItem>& items, bool editable);
    static std::vector<DDLItemCard*> inOrder(QVBoxLayout* column);
    void refresh();

    DDLStore& m_store;
    bool m_showDone = false;
    QScrollArea* m_scroll;
    DSButton* m_add;
    TimeStatusBanner* m_banner;
    QWidget* m_openSection;
    KitLabel* m_openCount;
    QVBoxLayout* m_openColumn;
    QWidget* m_busy;
    EmptyStateCard* m_empty;
    QWidget* m_doneSection;
    PlainRowButton* m_doneHeader;
    QWidget* m_chevronDown;
    QWidget* m_chevronRight;
    KitLabel* m_doneTitle;
    QWidget* m_doneBody;
    QVBoxLayout* m_doneColumn;
    CardMap m_openCards;
    CardMap m_doneCards;
    QPointer<DDLAddSheet> m_addSheet;
    QPointer<DDLEditSheet> m_editSheet;
};

} // namespace kovalt
