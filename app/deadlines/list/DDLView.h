// SPDX-License-Identifier: MIT
// The deadlines screen: header with "添加", the store's error banner, the open section (or the
// spinner of a first load, or the empty view) and the done section, collapsed at first, whose
// cards unfold from its header and fade in (0.2 s, ease-in-out) and fold back the same way. Cards
// are rows keyed by id, so a refresh keeps the scroll position. It refreshes when shown and from
// the banner's "重试"; the add and edit sheets hand their requests to the store.
#pragma once

#include "app/deadlines/sheets/DDLFormModel.h"
#include "core/records/DDLDomainModels.h"
#include "core/store/UnsavedEntries.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace kovalt {

class DDLAddSheet;
class DDLEditSheet;
class DDLCardList;
class DDLSectionModel;
class DDLStore;
class DSButton;
class EmptyStateCard;
class KitLabel;
class PlainRowButton;
class Reveal;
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
    DDLCardList* openList() const { return m_openList; }
    DDLCardList* doneList() const { return m_doneList; }
    DDLAddSheet* addSheet() const;
    DDLEditSheet* editSheet() const;

    void openAddSheet();
    void openEditSheet(const DDLItem& item);
    //! Opens the sheet an unsaved entry came from, as it was; false while that sheet is open.
    bool openUnsaved(const UnsavedEntry& entry);
    void setDoneExpanded(bool expanded);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void presentAdd(ddl::DDLAddForm form);
    void presentEdit(ddl::DDLEditForm form);
    void rebuild();
    //! Runs the layouts a change asked for, from the sections up to the scroll area, and places
    //! the cards.
    void layOutPageNow();
    void refresh();
    //! Scrolls the screen to the current card of `list`.
    void showCurrent(DDLCardList* list);

    DDLStore& m_store;
    bool m_showDone = false;
    QScrollArea* m_scroll;
    DSButton* m_add;
    TimeStatusBanner* m_banner;
    QWidget* m_openSection;
    KitLabel* m_openCount;
    DDLSectionModel* m_openRows;
    DDLCardList* m_openList;
    QWidget* m_busy;
    EmptyStateCard* m_empty;
    QWidget* m_doneSection;
    PlainRowButton* m_doneHeader;
    QWidget* m_chevronDown;
    QWidget* m_chevronRight;
    KitLabel* m_doneTitle;
    DDLSectionModel* m_doneRows;
    DDLCardList* m_doneList;
    Reveal* m_doneReveal;
    QPointer<DDLAddSheet> m_addSheet;
    QPointer<DDLEditSheet> m_editSheet;
    //! What the screen shows was made of: the store's items and state, and the done section's fold.
    struct Shown {
        std::vector<DDLItem> items;
        bool loading = false;
        std::optional<QString> error;
        bool showDone = false;
        bool folding = false;
    };
    std::optional<Shown> m_shown;
};

} // namespace kovalt
