// SPDX-License-Identifier: MIT
#include "app/reports/viewer/ReportsViewerView.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/buttons/DateStepper.h"
#include "app/kit/buttons/RangePill.h"
#include "app/kit/html/HtmlView.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/ChineseDates.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QMenu>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the widgets of the report viewer once and then keeps them matched to its
// ReportsViewerModel. Input travels in a circle: a click, date edit or menu pick calls a model
// method, the model's changed signal runs sync(), and sync() writes the model's state back into
// the widgets. Because the period picker and the date fields both send and receive, sync() blocks
// their signals while it writes them. The constructor has to build everything before its first
// sync(), which reads members from the header and the pages alike. The view tells the model to
// start from showEvent(), when it comes on screen.
constexpr int kPeriodPickerMaxWidth = 320;
constexpr int kErrorSymbolSize = 32;
constexpr int kLargeSpinnerSide = 32;
constexpr int kJumpCalendarMinWidth = 300;

//! A column centred in its area.
QVBoxLayout* centredColumn(QWidget* area, int spacing)
{
    // Only the stretch above the content is added here. The caller adds its widgets and then a
    // second stretch of 1; without that one the content would sink to the bottom of the area.
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(ds::marginEmpty);
    column->setSpacing(spacing);
    column->addStretch(1);
    return column;
}

QDateEdit* dayPicker(const QString& name, const QString& accessibleName)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Any day, past or future, far ones included.
    picker->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    useChineseDates(*picker);
    return picker;
}

} // namespace

ReportsViewerView::ReportsViewerView(ReportsStore& store, const QString& initialPeriod, const Clock& clock,
                                     const QTimeZone& zone, AppState* app, QWidget* parent)
    : QWidget(parent), m_model(store, initialPeriod, clock, zone, app)
{
    setObjectName(QStringLiteral("reportsViewerView"));
    fillWithWindowBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingNone);
    layout->addWidget(makeHeader());

    // Four pages share this area: report, error, cold spinner and idle text. sync() picks among
    // them by widget pointer, so the order in which they are added carries no meaning for it.
    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("reportsContent"));
    m_html = new HtmlView;
    m_html->setObjectName(QStringLiteral("reportsHtmlView"));
    m_content->addWidget(m_html);
    m_content->addWidget(makeErrorView());
    m_cold = new QWidget;
    m_cold->setObjectName(QStringLiteral("reportsColdSpinner"));
    {
        QVBoxLayout* column = centredColumn(m_cold, ds::spacing);
        column->addWidget(new Spinner(kLargeSpinnerSide), 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_content->addWidget(m_cold);
    m_idle = new QWidget;
    m_idle->setObjectName(QStringLiteral("reportsIdleView"));
    {
        QVBoxLayout* column = centredColumn(m_idle, ds::spacing);
        column->addWidget(new KitLabel(QStringLiteral("…"), Fonts::ui(ds::fontBody), DSColor::gray900), 0,
                          Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_content->addWidget(m_idle);
    layout->addWidget(m_content, 1);

    connect(&m_model, &ReportsViewerModel::changed, this, &ReportsViewerView::sync);
    // The first sync() replaces construction defaults, such as the daily segment, with the model's
    // state. It must stay last, since the member pointers it follows have no value until the parts
    // above are built.
    sync();
}

QWidget* ReportsViewerView::makeHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("reportsHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(ds::spacingLarge, ds::spacing, ds::spacingLarge, ds::spacingSmall);
    rows->setSpacing(ds::spacingSmall);

    auto* first = new QHBoxLayout;
    first->setSpacing(ds::spacing);
    m_periods = new SegmentedPill({{QStringLiteral("日"), ReportPeriod::daily},
                                   {QStringLiteral("周"), ReportPeriod::weekly},
                                   {QStringLiteral("月"), ReportPeriod::monthly},
                                   {QStringLiteral("自定义"), ReportPeriod::custom}},
                                  ReportPeriod::daily);
    m_periods->setObjectName(QStringLiteral("reportsPeriodPicker"));
    m_periods->setAccessibleName(QStringLiteral("周期"));
    m_periods->setMaximumWidth(kPeriodPickerMaxWidth);
    connect(m_periods, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { m_model.setPeriod(value.toString()); });
    first->addWidget(m_periods, 1);
    first->addStretch(1);
    m_refreshing = new QWidget;
    m_refreshing->setObjectName(QStringLiteral("reportsRefreshSpinner"));
    {
        auto* box = new QHBoxLayout(m_refreshing);
        box->setContentsMargins(0, 0, ds::spacingTight, 0);
        box->addWidget(new Spinner);
    }
    first->addWidget(m_refreshing);
    // This helper may capture by reference because it is called only inside makeHeader(). The
    // click handler within it lives on with the button and therefore copies organRaw.
    auto detail = [&](const QString& title, const QString& organRaw) {
        auto* button = new CapsuleButton(title, CapsuleButton::Look::link(QStringLiteral("chart.xyaxis.line")));
        button->setObjectName(QStringLiteral("reportsDetail-") + organRaw);
        button->setToolTip(QStringLiteral("看") + title + QStringLiteral("明细"));
        button->setVisible(m_model.canOpenAnalysis());
        connect(button, &QAbstractButton::clicked, this, [this, organRaw] { m_model.openAnalysis(organRaw); });
        first->addWidget(button);
        return button;
    };
    m_finance = detail(QStringLiteral("财务"), QStringLiteral("finance"));
    m_time = detail(QStringLiteral("时间"), QStringLiteral("time"));
    m_regenerate = new login::SymbolButton(QStringLiteral("arrow.clockwise"), ds::fontFootnote, DSColor::indigo);
    m_regenerate->setObjectName(QStringLiteral("reportsRegenerateButton"));
    m_regenerate->setToolTip(QStringLiteral("强制重新生成"));
    m_regenerate->setAccessibleName(QStringLiteral("强制重新生成"));
    m_regenerate->setFocusPolicy(Qt::StrongFocus);
    connect(m_regenerate, &QAbstractButton::clicked, this, [this] { m_model.regenerate(); });
    first->addWidget(m_regenerate);
    rows->addLayout(first);

    // The range row of a custom period: three chips, then the two days.
    m_customRow = new QWidget;
    m_customRow->setObjectName(QStringLiteral("reportsCustomRow"));
    auto* custom = new QHBoxLayout(m_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(ds::spacingCompact);
    // Makes one chip per preset, in the order of presets. sync() relies on that order when it
    // compares m_chips[i] with presets[i]. For 30 the label is "近 30 天" and the object name
    // reportsChip30.
    for (const int days : ReportsViewerModel::presets) {
        auto* chip = new RangePill(QStringLiteral("近 %1 天").arg(days), false, RangePill::Look::chip());
        chip->setObjectName(QStringLiteral("reportsChip%1").arg(days));
        connect(chip, &QAbstractButton::clicked, this, [this, days] { m_model.choosePreset(days); });
        m_chips.push_back(chip);
        custom->addWidget(chip);
    }
    custom->addSpacing(ds::spacingSmall);
    auto* days = new QHBoxLayout;
    days->setSpacing(ds::spacingTight);
    m_start = dayPicker(QStringLiteral("reportsCustomStart"), QStringLiteral("开始"));
    m_end = dayPicker(QStringLiteral("reportsCustomEnd"), QStringLiteral("结束"));
    // dateChanged is emitted for typed edits and calendar picks, but also for setDate() calls from
    // code, which is why sync() has to block it.
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setCustomStart(day); });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setCustomEnd(day); });
    days->addWidget(m_start);
    days->addWidget(new KitLabel(QStringLiteral("→"), Fonts::ui(ds::fontBody), DSColor::gray500));
    days->addWidget(m_end);
    custom->addLayout(days);

    auto* second = new QHBoxLayout;
    second->setSpacing(ds::spacingSmall);
    second->addWidget(makeNavRow());
    second->addWidget(m_customRow);
    second->addStretch(1);
    rows->addLayout(second);
    return header;
}

// Also builds the two popups that belong to the row, the period menu and the jump calendar. What
// they show is filled in later: the menu on aboutToShow, the calendar and its title in openJump(),
// and the chip texts in sync().
QWidget* ReportsViewerView::makeNavRow()
{
    m_navRow = new QWidget;
    m_navRow->setObjectName(QStringLiteral("reportsNavRow"));
    auto* row = new QHBoxLayout(m_navRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingSmall);

    m_menuButton = new CapsuleButton(QString(), CapsuleButton::Look::menu());
    m_menuButton->setObjectName(QStringLiteral("reportsPeriodMenu"));
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("reportsPeriodMenuList"));
    // Filled each time it opens, from the period on show and today.
    connect(m_menu, &QMenu::aboutToShow, this, &ReportsViewerView::fillPeriodMenu);
    // Dropped under the chip as it goes down, as a tool button drops its menu; a press on the
    // chip that closes the menu does not open it again.
    m_menu->setNoReplayFor(m_menuButton);
    // exec() runs its own event loop and returns once the menu has closed. The mouse release can
    // go to the menu instead of the button, which would then stay drawn as pressed; setDown(false)
    // lifts it.
    connect(m_menuButton, &QAbstractButton::pressed, this, [this] {
        m_menu->exec(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
        m_menuButton->setDown(false);
    });

    DateStepper::Options periods;
    periods.look = DateStepper::Look::Chips;
    periods.spacing = ds::spacingSmall;
    // The menu button becomes the middle of the stepper, between the previous and next chips, so
    // it has to exist before the stepper is created.
    periods.centre = m_menuButton;
    m_periodStepper = new DateStepper(periods);
    m_periodStepper->previousButton()->setObjectName(QStringLiteral("reportsPrevChip"));
    m_periodStepper->nextButton()->setObjectName(QStringLiteral("reportsNextChip"));
    connect(m_periodStepper, &DateStepper::stepped, this, [this](int direction) { m_model.shiftAnchor(direction); });
    row->addWidget(m_periodStepper);

    m_jump = new CapsuleButton(QString(), CapsuleButton::Look::symbolOnly(QStringLiteral("calendar")));
    m_jump->setObjectName(QStringLiteral("reportsJumpChip"));
    m_jump->setToolTip(QStringLiteral("跳到任意日期"));
    m_jump->setAccessibleName(QStringLiteral("跳到任意日期"));
    connect(m_jump, &QAbstractButton::clicked, this, &ReportsViewerView::openJump);
    row->addWidget(m_jump);

    // The jump popover: a title and a calendar; a pick moves the anchor and closes it, Escape or a
    // click outside closes it unchanged.
    m_jumpPopup = new QFrame(this, Qt::Popup);
    // Although the view is its parent, the Qt::Popup flag makes the frame a window of its own. Its
    // position is therefore given in screen coordinates, which openJump() works out.
    m_jumpPopup->setObjectName(QStringLiteral("reportsJumpPopup"));
    m_jumpPopup->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(m_jumpPopup);
    column->setContentsMargins(ds::margins(ds::spacingLarge));
    column->setSpacing(ds::spacing);
    m_jumpTitle = new KitLabel(QString(), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700);
    m_jumpTitle->setObjectName(QStringLiteral("reportsJumpTitle"));
    column->addWidget(m_jumpTitle, 0, Qt::AlignHCenter);
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("reportsJumpCalendar"));
    m_calendar->setMinimumWidth(kJumpCalendarMinWidth);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    // Any day, the future included.
    m_calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    column->addWidget(m_calendar);
    auto pick = [this](QDate day) {
        m_jumpPopup->hide();
        m_model.jumpTo(day);
    };
    // clicked covers a mouse click on a day, activated the Enter key and a double click. Turning
    // to another month emits neither, so browsing leaves the popup open and the anchor unchanged.
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
    return m_navRow;
}

void ReportsViewerView::fillPeriodMenu()
{
    // The menu owns the actions of the previous opening, and clear() deletes them. Without it the
    // entries would pile up each time the menu opens.
    m_menu->clear();
    const std::vector<PeriodMenuItem> items = m_model.periodMenuItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Copied out of the vector because the action may run after items has gone out of scope.
        const QDate anchor = items[i].anchor;
        m_menu->addAction(items[i].text, this, [this, anchor] { m_model.setAnchor(anchor); });
        if (i == 0)
            m_menu->addSeparator();
    }
}

void ReportsViewerView::openJump()
{
    m_jumpTitle->setText(m_model.jumpTitle());
    {
        // The picker opens on the anchor's day; that is no pick.
        const QSignalBlocker blocker(m_calendar);
        m_calendar->setSelectedDate(m_model.anchor());
    }
    // The size must be settled before the move: the centring below uses the popup's width, which
    // the new title may have changed.
    m_jumpPopup->adjustSize();
    const QPoint below = m_jump->mapToGlobal(QPoint(0, m_jump->height() + ds::spacingTight));
    // Centres the popup under the chip. With a chip 40 wide and a popup 340 wide the offset is (40
    // - 340) / 2 = -150, so the popup starts 150 to the left of the chip.
    m_jumpPopup->move(below.x() + (m_jump->width() - m_jumpPopup->width()) / 2, below.y());
    m_jumpPopup->show();
    m_calendar->setFocus();
}

QWidget* ReportsViewerView::makeErrorView()
{
    m_error = new QWidget;
    m_error->setObjectName(QStringLiteral("reportsErrorView"));
    QVBoxLayout* column = centredColumn(m_error, ds::spacing);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), kErrorSymbolSize,
                                      DynamicColor(withAlpha(DSColor::expense.light(), 0.7),
                                                   withAlpha(DSColor::expense.dark(), 0.7))),
                      0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(QStringLiteral("加载报告失败"), Fonts::ui(ds::fontCallout, QFont::Medium),
                                   DSColor::gray900),
                      0, Qt::AlignHCenter);
    m_errorMessage = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_errorMessage->setObjectName(QStringLiteral("reportsErrorMessage"));
    m_errorMessage->setAlignment(Qt::AlignHCenter);
    m_errorMessage->setWordWrap(true);
    column->addWidget(m_errorMessage);
    m_retry = DSButton::primary(QStringLiteral("重试"));
    m_retry->setObjectName(QStringLiteral("reportsRetryButton"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.retry(); });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_error;
}

QAbstractButton* ReportsViewerView::previousChip() const
{
    return m_periodStepper->previousButton();
}

QAbstractButton* ReportsViewerView::nextChip() const
{
    return m_periodStepper->nextButton();
}

// Asks the stack and not the model, so the answer is the page that the last sync() raised.
QWidget* ReportsViewerView::content() const
{
    return m_content->currentWidget();
}

// Qt marks a show event as spontaneous when it comes from the window system, and as not
// spontaneous when the program shows the widget, for instance by switching pages. Only the second
// kind calls appear().
void ReportsViewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored or uncovered shows the viewer as it was left.
    if (!event->spontaneous())
        m_model.appear();
}

// Rewrites the widgets from the model on every change, without asking what changed. It calls only
// getters of the model, so running it again on the same state leads to the same display.
void ReportsViewerView::sync()
{
    {
        // Without the blocker, setting the selection could come back as selectionChanged and call
        // setPeriod() from inside the model's own notification.
        const QSignalBlocker blocker(m_periods);
        m_periods->setSelection(m_model.period());
    }
    m_refreshing->setVisible(m_model.refreshing());
    const bool custom = m_model.period() == ReportPeriod::custom;
    m_customRow->setVisible(custom);
    m_navRow->setVisible(!custom);
    // For a custom period the navigation texts are left as they were, since their row is hidden.
    // The next sync() with another period fills them again.
    if (!custom) {
        m_periodStepper->setStepTexts(m_model.prevLabel(), m_model.nextLabel());
        m_menuButton->setText(m_model.currentLabel());
        m_menuButton->setAccessibleName(m_model.currentLabel());
        m_periodStepper->setCanStepForward(m_model.canShiftForward());
    }
    // A custom preset of 30 lights the second of the chips 7, 30 and 90 and darkens the others. A
    // value that matches no preset leaves them all dark.
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setLit(m_model.customPreset() == ReportsViewerModel::presets[i]);
    // Choosing a preset can change both days. Without the blocker, writing the start would emit
    // dateChanged and call setCustomStart() while the end field still shows the old day.
    for (auto [picker, day] : {std::pair{m_start, m_model.customStart()}, std::pair{m_end, m_model.customEnd()}}) {
        const QSignalBlocker blocker(picker);
        picker->setDate(day);
    }
    // The Report and Error branches dereference html() and loadError() without a check, so the
    // model may return those two states only while the matching text is present. The text is
    // written before its page is raised, so that the page does not come up with the previous one.
    switch (m_model.content()) {
    case ReportsViewerModel::Content::Report:
        m_html->setHtml(*m_model.html());
        m_content->setCurrentWidget(m_html);
        break;
    case ReportsViewerModel::Content::Error:
        m_errorMessage->setText(*m_model.loadError());
        m_content->setCurrentWidget(m_error);
        break;
    case ReportsViewerModel::Content::ColdLoading:
        m_content->setCurrentWidget(m_cold);
        break;
    case ReportsViewerModel::Content::Idle:
        m_content->setCurrentWidget(m_idle);
        break;
    }
}

} // namespace kovalt
