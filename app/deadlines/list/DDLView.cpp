// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLView.h"

#include "app/deadlines/list/DDLItemCard.h"
#include "app/deadlines/list/DDLListModel.h"
#include "app/deadlines/list/DDLSectionModel.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/deadlines/DDLStore.h"
#include "core/store/Detach.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the deadlines screen once and then keeps it in step with the store. Store changes, the
// done header's toggle and the end of a fold all lead to rebuild(), which compares the store with
// m_shown, its record of what is on screen, and updates only what differs. Rows go to the two
// section models, while the rest is shown, hidden or relabelled in place. Requests go the other
// way: presentAdd() and presentEdit() give their sheet a callback that passes the request to the
// store together with the typed form, so openUnsaved() can later open the sheet with it again.
QFont ddlSectionFont()
{
    QFont font = Fonts::ui(ds::fontFootnote, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// Constructing the layout with `owner` installs it there. The margins are zeroed because Qt would
// otherwise add the style's own.
QVBoxLayout* ddlColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

DDLView::DDLView(DDLStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("ddlView"));
    fillWithWindowBackground(this);
    auto* outer = ddlColumn(this, 0);
    m_scroll = scrollingPage(this);
    m_scroll->setObjectName(QStringLiteral("ddlScroll"));
    outer->addWidget(m_scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::marginPage);
    column->setSpacing(ds::spacingColumn);

    m_add = DSButton::primary(QStringLiteral("添加"), ControlSize::Small);
    m_add->setObjectName(QStringLiteral("ddlAddButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setTint(DSColor::indigo);
    m_add->setAccessibleName(QStringLiteral("添加"));
    connect(m_add, &QAbstractButton::clicked, this, &DDLView::openAddSheet);
    PageHeader::Options header;
    header.subtitle = QStringLiteral("学业 · 个人 · 时间节点");
    header.trailing = m_add;
    column->addWidget(new PageHeader(QStringLiteral("截止日"), std::move(header)));

    m_banner = new TimeStatusBanner;
    m_banner->setObjectName(QStringLiteral("ddlErrorBanner"));
    connect(m_banner, &TimeStatusBanner::retry, this, &DDLView::refresh);
    column->addWidget(m_banner);
    // The name given here is the one presentAdd() and presentEdit() put into their UnsavedEntry,
    // so the three have to stay the same.
    column->addWidget(new UnsavedEntryBanner(m_store, {ddl::kUnsavedDeadline},
                                             [this](const UnsavedEntry& entry) { return openUnsaved(entry); },
                                             SectionStatusLook::time()));

    // Open section: header row, then the cards.
    m_openSection = new QWidget;
    m_openSection->setObjectName(QStringLiteral("ddlOpenSection"));
    auto* open = ddlColumn(m_openSection, ds::spacingSmall);
    auto* openHeader = new QHBoxLayout;
    openHeader->setContentsMargins(ds::spacingTight, 0, ds::spacingTight, 0);
    openHeader->addWidget(new KitLabel(QStringLiteral("待办"), ddlSectionFont(), DSColor::gray400));
    openHeader->addStretch(1);
    m_openCount = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400);
    m_openCount->setObjectName(QStringLiteral("ddlOpenCount"));
    openHeader->addWidget(m_openCount);
    open->addLayout(openHeader);
    m_openRows = new DDLSectionModel(true, this);
    m_openList = new DDLCardList(m_openRows, m_store, false);
    // Only the open list is given an edit handler; the done list gets none here.
    m_openList->onEdit = [this](const DDLItem& item) { openEditSheet(item); };
    open->addWidget(m_openList);
    column->addWidget(m_openSection);

    m_busy = new QWidget;
    m_busy->setObjectName(QStringLiteral("ddlBusyRow"));
    auto* busy = new QHBoxLayout(m_busy);
    busy->setContentsMargins(0, ds::spacingSection, 0, 0);
    busy->addStretch(1);
    busy->addWidget(new Spinner(ds::fontHeadline, m_busy));
    busy->addStretch(1);
    column->addWidget(m_busy);

    m_empty = new EmptyStateCard(QStringLiteral("calendar.badge.checkmark"), QStringLiteral("暂无待办"),
                                 QStringLiteral("Canvas / LMS 自动同步\n或点「添加」手动录入"));
    m_empty->setObjectName(QStringLiteral("ddlEmptyView"));
    column->addWidget(m_empty);

    // Done section: a header that folds the cards, collapsed each time the screen is made.
    m_doneSection = new QWidget;
    m_doneSection->setObjectName(QStringLiteral("ddlDoneSection"));
    auto* done = ddlColumn(m_doneSection, ds::spacingSmall);
    m_doneHeader = new PlainRowButton;
    m_doneHeader->setObjectName(QStringLiteral("ddlDoneHeader"));
    auto* headerRow = new QHBoxLayout(m_doneHeader);
    headerRow->setContentsMargins(ds::spacingTight, 0, ds::spacingTight, 0);
    headerRow->setSpacing(ds::spacingCompact);
    m_chevronDown = new SymbolLabel(QStringLiteral("chevron.down"), ds::fontCaption, DSColor::gray400, m_doneHeader);
    m_chevronRight = new SymbolLabel(QStringLiteral("chevron.right"), ds::fontCaption, DSColor::gray400, m_doneHeader);
    // Both chevrons sit in the row for good and rebuild() shows one of them, so folding never has
    // to replace an icon.
    headerRow->addWidget(m_chevronDown);
    headerRow->addWidget(m_chevronRight);
    m_doneTitle = new KitLabel(QString(), ddlSectionFont(), DSColor::gray400, m_doneHeader);
    m_doneTitle->setObjectName(QStringLiteral("ddlDoneTitle"));
    headerRow->addWidget(m_doneTitle);
    headerRow->addStretch(1);
    connect(m_doneHeader, &QAbstractButton::clicked, this, [this] { setDoneExpanded(!m_showDone); });
    done->addWidget(m_doneHeader);
    m_doneRows = new DDLSectionModel(false, this);
    m_doneList = new DDLCardList(m_doneRows, m_store, true);
    // Hidden to match m_showDone, which starts false.
    m_doneList->hide();
    m_doneReveal = new Reveal(m_doneList);
    // Folded, the cards go once they are out of sight.
    connect(m_doneReveal, &Reveal::finished, this, [this] {
        if (!m_showDone)
            rebuild();
    });
    done->addWidget(m_doneList);
    column->addWidget(m_doneSection);

    column->addSpacing(ds::spacingSection);
    column->addStretch(1);
    // Set last, once the content has its layout and children. The scroll area then owns the
    // content, which had no parent until now.
    m_scroll->setWidget(content);

    // setModel() would give a list a new selection model, so these connections hold only while
    // each list keeps the model it was made with.
    for (DDLCardList* list : {m_openList, m_doneList})
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, list] { showCurrent(list); });
    connect(&m_store, &StoreBase::changed, this, &DDLView::rebuild);
    // The first fill: m_shown is still empty, so nothing counts as unchanged and every part is
    // set. It has to follow the creation of all the widgets, since rebuild() uses them without
    // checking.
    rebuild();
}

// Null unless the sheet is open. It is defined here because converting the QPointer needs the
// complete sheet type, which the header only forward-declares.
DDLAddSheet* DDLView::addSheet() const
{
    return m_addSheet;
}

DDLEditSheet* DDLView::editSheet() const
{
    return m_editSheet;
}

void DDLView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a minimised window being
    // restored; only a show made by the program reloads.
    if (!event->spontaneous())
        refresh();
}

void DDLView::refresh()
{
    // Nothing here waits for the outcome: rebuild() reads the loading flag, the error and the
    // items from the store.
    detach(m_store.refresh(), "refreshing the deadlines");
}

void DDLView::setDoneExpanded(bool expanded)
{
    if (m_showDone == expanded)
        return;
    // Set before the reveal starts, because rebuild() and the reveal's finished handler both read
    // it.
    m_showDone = expanded;
    // Folding keeps the cards while the reveal runs, so it starts before the rebuild. Off screen
    // nobody sees it: each of its frames would lay out and repaint the whole page for nothing.
    m_doneReveal->setShown(expanded, isVisible() ? MotionCurve::easeInOut(0.2) : MotionCurve{});
    rebuild();
}

void DDLView::rebuild()
{
    const LoadState& state = m_store.state();
    const std::vector<DDLItem>& items = m_store.items();
    const bool folding = m_doneReveal->running();
    // The store tells of every change, its undo offers too: the sections only follow what they
    // show. A load starting or failing leaves the rows as they are, and the done section's fold
    // leaves the open rows: a thousand of them are not sorted and matched again for it.
    const bool sameItems = m_shown && m_shown->items == items;
    const bool sameFold = m_shown && m_shown->showDone == m_showDone && m_shown->folding == folding;
    if (sameItems && sameFold && m_shown->loading == state.isLoading && m_shown->error == state.errorMessage)
        return;
    if (!m_shown)
        m_shown.emplace();
    if (!sameItems)
        m_shown->items = items;
    m_shown->loading = state.isLoading;
    m_shown->error = state.errorMessage;
    m_shown->showDone = m_showDone;
    m_shown->folding = folding;

    // Unchanged items skip the open query, and the count comes from the rows already in the model,
    // which relies on one row per open item. With 5 items of which 3 are open, the start of a load
    // finds 3 rows and so 2 done, without sorting anything.
    const std::vector<DDLItem> open = sameItems ? std::vector<DDLItem>{} : m_store.openItems();
    const std::size_t openCount = sameItems ? std::size_t(m_openRows->rowCount()) : open.size();
    // Whatever is not open counts as done. The open items must be a subset of items(), or this
    // unsigned subtraction would wrap around.
    const std::size_t doneCount = items.size() - openCount;
    m_banner->setState(false, state.errorMessage);

    // Sections are shown before their rows come: showing one lays out the page at once, which
    // would measure every row at whatever width the page has then.
    const ddl::DDLOpenBody body = ddl::openBody(openCount, items.size(), state.isLoading);
    // Each of the three is compared with a different value of `body`, so no two of them show
    // together.
    m_openSection->setVisible(body == ddl::DDLOpenBody::List);
    m_busy->setVisible(body == ddl::DDLOpenBody::Spinner);
    m_empty->setVisible(body == ddl::DDLOpenBody::Empty);
    if (!sameItems) {
        m_openCount->setText(ddl::openCountText(openCount));
        m_openRows->setItems(open);
    }

    m_doneSection->setVisible(doneCount > 0);
    if (!sameItems)
        m_doneTitle->setText(ddl::doneHeaderText(doneCount));
    m_chevronDown->setVisible(m_showDone);
    m_chevronRight->setVisible(!m_showDone);
    // The header's text sits in a child label, so the button needs its accessible name set, after
    // the title has been updated.
    m_doneHeader->setAccessibleName(m_doneTitle->text());
    // Folded cards are not kept: they would only go stale. Folding, they stay until out of sight.
    if (!sameItems || !sameFold)
        m_doneRows->setItems(m_showDone || folding ? m_store.doneItems() : std::vector<DDLItem>{});
    // A hidden page has nothing to paint, so its layouts are left to run in their normal turn.
    if (isVisible())
        layOutPageNow();
}

void DDLView::layOutPageNow()
{
    // A change's layouts run turn by turn, a section's before the page's, and the cards are placed
    // in a later turn still; the page would be painted after each. Run now, it is painted once.
    QWidget* const sections[] = {m_doneHeader, m_banner, m_openSection, m_busy, m_empty, m_doneSection};
    // Delivers just the pending layout requests of these widgets. m_doneHeader comes before
    // m_doneSection because it lies inside it, and an outer layout needs the inner one's size.
    for (QWidget* widget : sections)
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
    // Climbs from the page content through the scroll area and stops at this view, leaving the
    // widgets around it alone.
    for (QWidget* widget = m_scroll->widget(); widget; widget = widget->parentWidget()) {
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        if (widget == this)
            break;
    }
    // Cards are placed last, when the lists have the geometry the layouts above gave them.
    m_openList->layOutRowsNow();
    m_doneList->layOutRowsNow();
}

void DDLView::showCurrent(DDLCardList* list)
{
    const QModelIndex current = list->currentIndex();
    // The current card can also change because rows were removed. Without the focus test the page
    // would then jump although nobody is moving through that list.
    if (!current.isValid() || !list->hasFocus())
        return;
    const QRect row = list->visualRect(current);
    // visualRect() is relative to the list's viewport, while ensureVisible() expects coordinates
    // of the scrolled content.
    const QPoint top = list->viewport()->mapTo(m_scroll->widget(), row.topLeft());
    // Aims at the row's middle with half its height as margin, so the whole card comes into view.
    // A row at 300 with height 80 gives y = 340 and a margin of 40 plus the spacing, covering 300
    // to 380 and a little around it.
    m_scroll->ensureVisible(top.x(), top.y() + row.height() / 2, 0, row.height() / 2 + ds::spacingSmall);
}

void DDLView::openAddSheet()
{
    if (m_addSheet)
        return;
    // The day is taken in local time: 23:30 UTC on 1 May is already 2 May at UTC+8.
    presentAdd(ddl::addForm(m_store.clock().now().toLocalTime().date()));
}

void DDLView::openEditSheet(const DDLItem& item)
{
    if (m_editSheet)
        return;
    presentEdit(ddl::editForm(item, m_store.clock().now().toLocalTime().date()));
}

bool DDLView::openUnsaved(const UnsavedEntry& entry)
{
    // The pointer form of any_cast gives null for another type instead of throwing. An add draft
    // met while the add sheet is open falls through to the edit cast, which is null for it, and so
    // returns false.
    if (const auto* add = std::any_cast<ddl::DDLAddForm>(&entry.draft); add && !m_addSheet) {
        presentAdd(*add);
        return true;
    }
    const auto* edit = std::any_cast<ddl::DDLEditForm>(&entry.draft);
    if (!edit || m_editSheet)
        return false;
    // Works on a copy, leaving the entry untouched. If no stored item has this id any more, the
    // form keeps the item saved with the draft and the patch is measured against that.
    ddl::DDLEditForm form = *edit;
    // The patch leaves out what equals the item as stored now.
    for (const DDLItem& item : m_store.items())
        if (item.id == form.item.id)
            form.item = item;
    presentEdit(std::move(form));
    return true;
}

void DDLView::presentAdd(ddl::DDLAddForm form)
{
    // The callback captures the store and not the view, so the store has to outlive the sheet.
    DDLStore* store = &m_store;
    const auto create = [store](const DDLCreateRequest& r, const ddl::DDLAddForm& typed) {
        const QString kind = r.kind ? json::toText(*r.kind) : QStringLiteral("personal");
        store->addManual(r.title, r.due_at, kind, r.course, r.time_of_day, r.exam_time, r.venue, r.seat, r.exam_format,
                         r.note, UnsavedEntry{ddl::kUnsavedDeadline, r.title, typed});
    };
    m_addSheet = new DDLAddSheet(m_store, std::move(form), create, this);
    m_addSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closed is gone for the screen, whenever the deletion itself runs.
    connect(m_addSheet, &QDialog::finished, this, [this] { m_addSheet = nullptr; });
    // open() returns at once, unlike exec(), so the pointer and the finished handler are set up
    // before it.
    m_addSheet->open();
}

void DDLView::presentEdit(ddl::DDLEditForm form)
{
    DDLStore* store = &m_store;
    // Copied out now, because the form is moved into the sheet below while the callback still
    // needs the id.
    const QString id = form.item.id;
    const auto update = [store, id](const DDLUpdateRequest& r, const ddl::DDLEditForm& typed) {
        // The entry's title comes from the typed form, since r.title is absent when the title was
        // not changed.
        store->updateManual(id, r.title, r.due_at, r.course, r.time_of_day, r.exam_time, r.venue, r.seat, r.exam_format,
                            r.note, UnsavedEntry{ddl::kUnsavedDeadline, ddl::trimmedBlanks(typed.fields.title), typed});
    };
    m_editSheet = new DDLEditSheet(m_store, std::move(form), update, this);
    m_editSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_editSheet, &QDialog::finished, this, [this] { m_editSheet = nullptr; });
    m_editSheet->open();
}

} // namespace kovalt
