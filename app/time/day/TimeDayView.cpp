// SPDX-License-Identifier: MIT
#include "app/time/day/TimeDayView.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/buttons/DateStepper.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeColor.h"
#include "app/time/day/TimeDayPendingCard.h"
#include "app/time/day/TimeDayTimelineCard.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/TimeFmt.h"
#include "app/time/TimeSectionShell.h"
#include "app/time/TimeDayStepper.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeStore.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the day page's widgets once and from then on only repaints them from the view model.
// Buttons, the calendar and the timeline card call the model or open a dialog; the model answers
// with its changed signal, and refresh() copies its state into the widgets. Deletes wait for a
// confirmed question before they reach the model, and the entry editor asks for a reload through a
// callback. Loading begins when the page is first shown, not when it is built.
constexpr int kDayColumnWidth = 760;
constexpr int kRingDiameter = 190;
constexpr int kRingLineWidth = 18;
constexpr int kDateButtonMinWidth = 100;
constexpr int kDatePopupMinWidth = 320;

} // namespace

// The model is made in the initializer list because buildContent() hands it to the cards and
// connects to it. The closing refresh() needs the widget pointers set there, and fills the page
// before any load has run.
TimeDayView::TimeDayView(AppState& app, TimeScreenContext context, QWidget* parent)
    : QWidget(parent), m_app(app), m_model(new TimeDayViewModel(app, context, this))
{
    setObjectName(QStringLiteral("timeDayView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TimeSectionShellOptions options;
    options.clock = context.clock;
    QPointer<TimeDayViewModel> model(m_model);
    // The guarded pointer makes this callback do nothing once the model is gone. It passes true,
    // so the reload skips the data already held and waits for a fetch.
    options.onMutation = [model] {
        if (model)
            model->startReload(true);
    };
    m_shell = new TimeSectionShell(app, buildContent(), std::move(options), this);
    outer->addWidget(m_shell);
    connect(m_model, &TimeDayViewModel::changed, this, &TimeDayView::refresh);
    refresh();
}

// Widgets appear in the order they are added here. The pending and timeline cards take the model
// by reference, so it must exist before this runs.
QWidget* TimeDayView::buildContent()
{
    const auto [scroll, column] = timePageColumn(QStringLiteral("timeDayScroll"), kDayColumnWidth);

    column->addWidget(buildHeader());
    m_status = new TimeStatusBanner;
    m_status->setObjectName(QStringLiteral("timeStatusBanner"));
    // A forced reload also repeats the store's own load when the store holds an error message, so
    // one button covers both sources of the banner's text.
    connect(m_status, &TimeStatusBanner::retry, m_model, [this] { m_model->startReload(true); });
    column->addWidget(m_status);
    m_pending = new TimeDayPendingCard(*m_model);
    column->addWidget(m_pending);
    column->addWidget(buildStats());
    column->addWidget(buildRingCard());
    m_breakdown = new TimeBreakdownSlot;
    column->addLayout(m_breakdown);
    m_timeline = new TimeDayTimelineCard(*m_model);
    connect(m_timeline, &TimeDayTimelineCard::editRequested, this, &TimeDayView::openEditor);
    connect(m_timeline, &TimeDayTimelineCard::deleteRequested, this, &TimeDayView::askDeleteOne);
    connect(m_timeline, &TimeDayTimelineCard::batchDeleteRequested, this, &TimeDayView::askDeleteSelected);
    column->addWidget(m_timeline);
    column->addStretch(1);
    return scroll;
}

// Besides the header it returns, this creates the date popup and calendar, and sets the label,
// button and stepper pointers that refresh() and openDatePopup() use without a null check.
QWidget* TimeDayView::buildHeader()
{
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacing);
    m_dateButton = DSButton::ghost(QString(), DSColor::gray700);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setFont(Fonts::figures(ds::fontCallout, QFont::Medium));
    m_dateButton->setMinimumWidth(kDateButtonMinWidth);
    m_dateButton->setAccessibleName(QStringLiteral("跳转到"));
    connect(m_dateButton, &QAbstractButton::clicked, this, &TimeDayView::openDatePopup);
    m_days = timeDayStepper(m_dateButton);
    // The step is passed on as a number of days: -1 moves from 1 March 2025 to 28 February. With
    // the model as context object, the connection ends when the model does.
    connect(m_days, &DateStepper::stepped, m_model, [this](int direction) { m_model->shiftDay(direction); });
    connect(m_days, &DateStepper::todayRequested, m_model, [this] { m_model->goToToday(); });
    row->addWidget(m_days);
    DSButton* add = DSButton::primary(QStringLiteral("录入"), ControlSize::Small);
    add->setObjectName(QStringLiteral("headerAddButton"));
    add->setSymbol(QStringLiteral("plus"));
    // The anchor is read at the click, so the new entry starts on the day shown then and not on
    // the day the header was built.
    connect(add, &QAbstractButton::clicked, this, [this] { openEditor(TimeEditorMode::create(m_model->anchor())); });
    row->addWidget(add);
    // The page's toolbar button, at the trailing end as the other time pages have theirs.
    DSButton* reload = DSButton::icon(QStringLiteral("arrow.clockwise"), 28);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setToolTip(QStringLiteral("刷新"));
    reload->setAccessibleName(QStringLiteral("刷新"));
    connect(reload, &QAbstractButton::clicked, m_model, [this] { m_model->startReload(true); });
    row->addWidget(reload);
    PageHeader::Options options;
    // The text is fixed; refresh() only shows or hides the label, depending on whether the anchor
    // is today.
    options.subtitle = QStringLiteral("今天");
    options.trailing = actions;
    options.trailingAsTallAsTitles = true;
    auto* header = new PageHeader(QStringLiteral("时间"), std::move(options));
    header->setObjectName(QStringLiteral("timeDayHeader"));
    m_todayLabel = header->subtitleLabel();
    m_todayLabel->setObjectName(QStringLiteral("todaySubtitle"));

    // The date popover: a calendar that closes on a pick.
    m_datePopup = new QFrame(this, Qt::Popup);
    m_datePopup->setObjectName(QStringLiteral("datePopup"));
    m_datePopup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_datePopup);
    popupLayout->setContentsMargins(ds::margins(ds::spacing));
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("dateCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("跳转到"));
    m_calendar->setMinimumWidth(kDatePopupMinWidth);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    popupLayout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
        m_model->pickDate(day);
        m_datePopup->hide();
    });
    // Activation covers the Enter key as well as the mouse, so one pick may arrive through both
    // signals. The second is harmless: setAnchor() ignores a day that is already the anchor, and
    // hiding a hidden popup does nothing.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
        m_model->pickDate(day);
        m_datePopup->hide();
    });
    return header;
}

// The tiles start without values, which refresh() fills in. Equal stretch factors share the row's
// width among them.
QWidget* TimeDayView::buildStats()
{
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("statsRow"));
    auto* row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacing);
    m_total = new StatCard(QStringLiteral("今日总计"), QString(), std::nullopt, DSColor::indigo, StatCard::Emphasis::Primary);
    m_total->setObjectName(QStringLiteral("totalTile"));
    m_count = new StatCard(QStringLiteral("记录条数"), QString(), std::nullopt, DSColor::gray900);
    m_count->setObjectName(QStringLiteral("countTile"));
    m_longest = new StatCard(QStringLiteral("最长一段"), QString(), std::nullopt, DSColor::gray900);
    m_longest->setObjectName(QStringLiteral("longestTile"));
    for (StatCard* tile : {m_total, m_count, m_longest})
        row->addWidget(tile, 1);
    return stats;
}

QWidget* TimeDayView::buildRingCard()
{
    auto* card = new TitledCard(QStringLiteral("今日 24 小时"));
    card->setObjectName(QStringLiteral("ringCard"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    m_ring = new TimeRing;
    m_ring->setObjectName(QStringLiteral("dayRing"));
    row->addStretch(1);
    row->addWidget(m_ring);
    row->addStretch(1);
    card->contentLayout()->addLayout(row);
    return card;
}

// Runs on each changed signal, so nothing called from here may make the model emit changed again,
// or the two would call each other without end.
void TimeDayView::refresh()
{
    const TimeDayViewModel& m = *m_model;
    const bool today = m.isToday();
    m_todayLabel->setVisible(today);
    m_days->setOnToday(today);
    m_dateButton->setText(TimeFmt::day(m.anchor()));
    m_status->setState(m.isLoading(), m.statusError());
    m_pending->refresh();

    const QString total = timeHM(m.totalMinutes());
    m_total->setValue(total);
    m_count->setValue(QString::number(m.dayEntries().size()));
    const std::optional<TimeDayLongest> longest = m.longestOnAnchor();
    // Without a longest entry the tile shows zero minutes, and the empty detail removes the
    // activity name left from the day shown before.
    m_longest->setValue(timeHM(longest ? longest->minutes : 0));
    m_longest->setDetail(longest ? std::optional<QString>(longest->entry.activity) : std::nullopt);

    TimeStore* store = &m.store();
    // The lambda copies the store pointer, so it does not depend on this function's locals. The id
    // is empty for an entry without a category, and the lookup receives it as it is.
    m_ring->setData(m.dayEntries(), [store](std::optional<std::int64_t> id) { return timeColor(store->category(id)); },
                    total, QStringLiteral("已记录"), m.ymd(), kRingDiameter, kRingLineWidth);
    m_breakdown->setBreakdown(QStringLiteral("分类占比"), m_model->breakdownItems(), m_model->totalMinutes(),
                              [this](std::optional<std::int64_t> id) { return m_model->resolve(id); });
    m_timeline->refresh();
}

// Selecting the date in code emits neither clicked nor activated, so opening the popup does not
// count as a pick.
void TimeDayView::openDatePopup()
{
    m_calendar->setSelectedDate(m_model->anchor());
    // The popup must have its final size before it is placed, because the next step centres it by
    // its width.
    m_datePopup->adjustSize();
    const QPoint below = m_dateButton->mapToGlobal(QPoint(0, m_dateButton->height()));
    // Centres the popup under the button in global coordinates, as a popup is a window of its own.
    // A 100 px button at x = 500 with a 340 px popup gives 500 + (100 - 340) / 2 = 380, so both
    // centres lie at 550.
    m_datePopup->move(below.x() + (m_dateButton->width() - m_datePopup->width()) / 2, below.y());
    m_datePopup->show();
}

void TimeDayView::openEditor(const TimeEditorMode& mode)
{
    // One editor at a time. The guarded pointer becomes null when the editor is destroyed, which
    // lets the next one open without any reset here.
    if (m_editor)
        return;
    QPointer<TimeDayViewModel> model(m_model);
    m_editor = TimeEntryEditor::present(
        m_model->store(), mode,
        [model] {
            if (model)
                model->startReload(false);
        },
        this, &m_model->clock());
}

// Keeps only the latest question in m_question, so callers check deleteQuestion() first and do not
// stack a second box on an open one.
void TimeDayView::ask(const QString& title, const QString& confirm, std::function<void()> confirmed)
{
    m_question = askToDelete(this, title, title, std::move(confirmed), {}, confirm);
    m_question->setObjectName(QStringLiteral("deleteQuestion"));
}

void TimeDayView::askDeleteOne(const TimeEntry& entry)
{
    if (deleteQuestion())
        return;
    QPointer<TimeDayViewModel> model(m_model);
    // The entry is captured by copy, since the answer comes after this function has returned and
    // the caller's reference may no longer hold.
    ask(QStringLiteral("删除这条时间记录？"), QStringLiteral("删除"), [model, entry] {
        if (model)
            model->deleteOne(entry);
    });
}

void TimeDayView::askDeleteSelected()
{
    const std::size_t count = m_model->selectedIds().size();
    // An empty selection asks nothing. The count is used for the wording only: 3 gives "删除 3 条记录？"
    // and the button "删除 3 条". On confirmation deleteSelected() reads the selection itself.
    if (deleteQuestion() || count == 0)
        return;
    const QString n = QString::number(count);
    QPointer<TimeDayViewModel> model(m_model);
    ask(QStringLiteral("删除 ") + n + QStringLiteral(" 条记录？"), QStringLiteral("删除 ") + n + QStringLiteral(" 条"), [model] {
        if (model)
            model->deleteSelected();
    });
}

void TimeDayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns, and start nothing. Repeated shows inside the program are harmless because start()
    // acts only once.
    if (!event->spontaneous())
        m_model->start();
}

} // namespace kovalt
