// SPDX-License-Identifier: MIT
#include "app/time/day/TimeDayTimelineCard.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "app/time/day/TimeDayViewModel.h"
#include "app/time/TimeEntryRows.h"
#include "core/time/TimeStore.h"

#include <QAction>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace kovalt {

// Shows a day's entries as a collapsible list with a header that switches between normal and
// selection mode. Data flows one way: clicks change the model or emit a signal for the owner, and
// refresh() reads the model back into the header and rows. No signal of the model is connected
// here, so the owner must call refresh() after changes, and the model must outlive the card. The
// header and body are built first because refresh() writes to both. Rows are the costly part, so
// refresh() compares a key of what they show and calls rebuildRows() only when it differs.
TimeDayTimelineCard::TimeDayTimelineCard(TimeDayViewModel& model, QWidget* parent)
    : Card(ds::spacingLarge, ds::radiusCard, parent), m_model(model)
{
    setObjectName(QStringLiteral("timelineCard"));
    contentLayout()->addWidget(buildHeader());
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("timelineBody"));
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    contentLayout()->addWidget(m_body);
    m_bodyReveal = new Reveal(m_body);
    refresh();
}

// Creates the buttons of both modes side by side; refresh() decides which are visible, so no
// button is ever built or removed on a mode change.
QWidget* TimeDayTimelineCard::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingSmall);

    auto* toggle = new PlainRowButton;
    toggle->setObjectName(QStringLiteral("timelineToggle"));
    toggle->setAccessibleName(QStringLiteral("今日时间线"));
    auto* label = new QHBoxLayout(toggle);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(ds::spacingCompact);
    m_chevron = new SymbolLabel(QStringLiteral("chevron.down"), ds::fontCaption, DSColor::gray400);
    m_chevron->setObjectName(QStringLiteral("timelineChevron"));
    label->addWidget(m_chevron);
    auto* title = new KitLabel(QStringLiteral("今日时间线"), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray700);
    title->setObjectName(QStringLiteral("timelineTitle"));
    label->addWidget(title);
    m_count = new KitLabel(QString(), Fonts::figures(ds::fontSmall), DSColor::gray400);
    m_count->setObjectName(QStringLiteral("timelineCount"));
    label->addWidget(m_count);
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // Has to stay alive across the toggle: a refresh() that runs during the call finds this
        // curve through AnimatedChange::current() and uses it for the body. As a temporary it
        // would be gone before the model changes.
        const AnimatedChange change(MotionCurve::easeInOut(0.18));
        m_model.toggleTimeline();
    });
    row->addWidget(toggle);
    row->addStretch(1);

    m_select = DSButton::ghost(QStringLiteral("选择"), DSColor::gray500);
    m_select->setObjectName(QStringLiteral("selectButton"));
    m_select->setSymbol(QStringLiteral("checkmark.circle"));
    connect(m_select, &QAbstractButton::clicked, this, [this] { m_model.beginSelecting(); });
    row->addWidget(m_select);
    m_add = DSButton::secondary(QStringLiteral("录入"), ControlSize::Small);
    m_add->setObjectName(QStringLiteral("timelineAddButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    // The anchor day is read at the click, so the editor opens on the day shown then, not the one
    // shown when the header was built.
    connect(m_add, &QAbstractButton::clicked, this,
            [this] { emit editRequested(TimeEditorMode::create(m_model.anchor())); });
    row->addWidget(m_add);
    m_cancel = DSButton::ghost(QStringLiteral("取消"), DSColor::gray500);
    m_cancel->setObjectName(QStringLiteral("cancelSelectButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.endSelecting(); });
    row->addWidget(m_cancel);
    m_batchDelete = DSButton::primary(QStringLiteral("删除"), ControlSize::Small);
    m_batchDelete->setObjectName(QStringLiteral("batchDeleteButton"));
    // Only passes the wish on; the card deletes nothing itself, and the receiver takes the ids
    // from the model's selection.
    connect(m_batchDelete, &QAbstractButton::clicked, this, &TimeDayTimelineCard::batchDeleteRequested);
    row->addWidget(m_batchDelete);
    return header;
}

// Safe to call as often as needed: the header is always brought up to date, while rows, with their
// hover and focus, stay untouched as long as their key is the same.
void TimeDayTimelineCard::refresh()
{
    const std::vector<TimeEntry> rows = m_model.sortedEntries();
    const bool expanded = m_model.timelineExpanded();
    const bool selecting = m_model.isSelecting();
    m_chevron->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_count->setText(QString::number(rows.size()));
    // An empty day offers no selection mode, as there would be nothing to pick.
    m_select->setVisible(!selecting && !rows.empty());
    m_add->setVisible(!selecting);
    m_cancel->setVisible(selecting);
    m_batchDelete->setVisible(selecting);
    m_batchDelete->setText(m_model.batchDeleteLabel());
    m_batchDelete->setEnabled(!m_model.selectedIds().empty());
    // Without this a collapsed card would keep a gap under its header for the body that is not
    // shown.
    contentLayout()->setSpacing(expanded ? ds::spacingSmall : 0);
    // Only the header's own change moves; off screen nobody sees it.
    const MotionCurve* animated = isVisible() ? AnimatedChange::current() : nullptr;
    // While the card is hidden, or when no AnimatedChange is active, a default curve is passed
    // instead of the header's.
    m_bodyReveal->setShown(expanded, animated ? *animated : MotionCurve{});

    // The rows are built again only when something they show changed.
    QStringList key{m_model.ymd(), QString::number(selecting)};
    // The selection belongs in the key because each row draws its own tick.
    for (const std::int64_t id : m_model.selectedIds())
        key << QString::number(id);
    for (const TimeEntry& entry : rows) {
        // Any further field that a row is made to show must be added here, or an edit to it would
        // leave the old row on screen. A missing category is written as -1 and a missing end as an
        // empty string, so the number of parts per entry stays fixed.
        key << QString::number(entry.id) << entry.date << entry.start_time << entry.end_time.value_or(QString())
            << entry.activity << QString::number(entry.category_id.value_or(-1));
    }
    // Renaming or recolouring a category changes the rows without touching an entry, hence its
    // name and colour count too.
    for (const TimeCategory& category : m_model.store().categories())
        key << category.name << category.color.value_or(QString());
    // The control character U+001F keeps neighbouring parts apart: "ab" and "c" join differently
    // from "a" and "bc". The key is never empty, since it always holds at least one separator, so
    // it differs from an empty m_shownKey on the first call.
    const QString joined = key.join(QChar(0x1F));
    if (joined != m_shownKey) {
        m_shownKey = joined;
        rebuildRows();
    }
}

// Empties the layout first and then builds either the empty state or one wrapper per entry. Called
// from refresh(), which has already stored the new key.
void TimeDayTimelineCard::rebuildRows()
{
    clearLayout(m_rows);
    const std::vector<TimeEntry> rows = m_model.sortedEntries();
    if (rows.empty()) {
        m_rows->addSpacing(ds::spacingSmall);
        auto* empty = new EmptyStateCard(QStringLiteral("clock"), QStringLiteral("这天还没有时间记录"),
                                         QStringLiteral("点「录入」补一条，或在上方开始一段新活动"),
                                         EmptyStateCard::Action{QStringLiteral("录入一条"), [this] {
                                                                    emit editRequested(
                                                                        TimeEditorMode::create(m_model.anchor()));
                                                                }});
        empty->setObjectName(QStringLiteral("timelineEmpty"));
        m_rows->addWidget(empty);
        empty->show(); // a child added to a shown card stays hidden until told
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The flag marks the last row, which gets no divider below it.
        QWidget* row = rowFor(rows[i], i + 1 == rows.size());
        m_rows->addWidget(row);
        row->show();
    }
}

// Row and divider share one wrapper, so the list holds a single item per entry and both are
// removed together.
QWidget* TimeDayTimelineCard::rowFor(const TimeEntry& entry, bool last)
{
    auto* wrapper = new QWidget;
    auto* stack = new QVBoxLayout(wrapper);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const bool selecting = m_model.isSelecting();
    // An entry of another date is flagged as carried over, and its minutes are those on the shown
    // day rather than its full length.
    auto* row = new TimeEntryRow(entry, m_model.store().category(entry.category_id), entry.date != m_model.ymd(),
                                 selecting, m_model.selectedIds().contains(entry.id),
                                 double(m_model.entryMinutesOnAnchor(entry)));
    row->setObjectName(QStringLiteral("timelineRow"));
    row->setProperty("entryId", qint64(entry.id));
    row->setAccessibleName(entry.activity);
    // The entry is captured by copy, because the reference points into a vector local to
    // rebuildRows() that is gone by the time of a click.
    connect(row, &QAbstractButton::clicked, this, [this, entry] {
        // The mode is checked at the click: selecting toggles the entry, otherwise the editor
        // opens on it.
        if (m_model.isSelecting())
            m_model.toggleSelection(entry.id);
        else
            emit editRequested(TimeEditorMode::edit(entry));
    });
    // Both actions have the row as parent and disappear with it when the list is rebuilt.
    auto* edit = new QAction(QStringLiteral("编辑"), row);
    edit->setObjectName(QStringLiteral("editAction"));
    connect(edit, &QAction::triggered, this, [this, entry] { emit editRequested(TimeEditorMode::edit(entry)); });
    auto* remove = new QAction(QStringLiteral("删除"), row);
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(remove, &QAction::triggered, this, [this, entry] { emit deleteRequested(entry); });
    row->addAction(edit);
    row->addAction(remove);
    // This policy makes Qt offer the row's actions as its context menu; under the default policy a
    // right click would not list them.
    row->setContextMenuPolicy(Qt::ActionsContextMenu);
    stack->addWidget(row);
    if (!last) {
        auto* divider = new Hairline(wrapper);
        divider->setObjectName(QStringLiteral("rowDivider"));
        stack->addWidget(divider);
    }
    return wrapper;
}

} // namespace kovalt
