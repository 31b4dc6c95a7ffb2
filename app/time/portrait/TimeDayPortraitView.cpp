// SPDX-License-Identifier: MIT
#include "app/time/portrait/TimeDayPortraitView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/buttons/DateStepper.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBanners.h"
#include "app/time/portrait/TimeDayPortraitCards.h"
#include "app/time/TimeSectionShell.h"
#include "app/time/TimeDayStepper.h"
#include "core/time/TimeStore.h"

#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the portrait page once and then keeps it in step with the model. Changes of the model or
// the theme lead to refresh(), which updates the header, status and empty state each time and has
// rebuildCards() replace the card stack only when its key differs. Input runs the other way: the
// stepper, retry, the expand button and the editor call the model, whose changed() brings the
// result back. Loading waits until the page is first shown.
constexpr int kPortraitColumnWidth = 760;

} // namespace

TimeDayPortraitView::TimeDayPortraitView(AppState& app, TimeScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(new TimeDayPortraitModel(app, context, this))
{
    setObjectName(QStringLiteral("timeDayPortraitView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TimeSectionShellOptions options;
    options.clock = context.clock;
    // The callback is handed to the shell, so it holds a guarded pointer and does nothing once the
    // model is gone.
    QPointer<TimeDayPortraitModel> model(m_model);
    options.onMutation = [model] {
        if (model)
            model->startLoad();
    };
    // buildContent() sets the labels, banner and slot that refresh() dereferences, so it must run
    // before the connections and the first refresh below.
    m_shell = new TimeSectionShell(app, buildContent(), std::move(options), this);
    outer->addWidget(m_shell);
    connect(m_model, &TimeDayPortraitModel::changed, this, &TimeDayPortraitView::refresh);
    // The bars and the ring take their colours when they are built.
    connect(&Theme::shared(), &Theme::changed, this, &TimeDayPortraitView::refresh);
    refresh();
}

QWidget* TimeDayPortraitView::buildContent()
{
    const auto [scroll, column] = timePageColumn(QStringLiteral("timeDayPortraitScroll"), kPortraitColumnWidth);
    column->addWidget(buildHeader());
    m_status = new TimeStatusBanner;
    m_status->setObjectName(QStringLiteral("timeStatusBanner"));
    connect(m_status, &TimeStatusBanner::retry, m_model, [this] { m_model->startLoad(); });
    column->addWidget(m_status);
    // A slot of its own between the banner and the empty state keeps each rebuilt stack in the
    // same place on the page.
    m_cardsSlot = new QVBoxLayout;
    m_cardsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardsSlot);
    m_empty = new EmptyStateCard(QStringLiteral("sun.horizon"), QStringLiteral("本日暂无数据"),
                                 QStringLiteral("从「日」子屏录入时间后，画像将在此处呈现。"));
    m_empty->setObjectName(QStringLiteral("portraitEmptyState"));
    column->addWidget(m_empty);
    column->addStretch(1);
    return scroll;
}

QWidget* TimeDayPortraitView::buildHeader()
{
    m_days = timeDayStepper();
    connect(m_days, &DateStepper::stepped, m_model, [this](int direction) { m_model->shiftDay(direction); });
    connect(m_days, &DateStepper::todayRequested, m_model, [this] { m_model->goToToday(); });
    PageHeader::Options options;
    options.subtitle = QString();
    options.trailing = m_days;
    auto* header = new PageHeader(QStringLiteral("今日画像"), std::move(options));
    header->setObjectName(QStringLiteral("portraitHeader"));
    // The header's subtitle label doubles as the day label; refresh() writes the day into it.
    m_dayLabel = header->subtitleLabel();
    m_dayLabel->setObjectName(QStringLiteral("portraitDay"));
    return header;
}

void TimeDayPortraitView::refresh()
{
    const TimeDayPortraitModel& m = *m_model;
    m_dayLabel->setText(m.dayText());
    m_days->setOnToday(m.isToday());
    m_status->setState(m.showsLoadingRow(), m.loadError());
    // During the first load neither this nor the cards show: one needs no load running, the other
    // needs an analysis.
    m_empty->setVisible(m.showsEmptyState());
    rebuildCards();
}

void TimeDayPortraitView::rebuildCards()
{
    // The ring and the rows take their colours and names from the store's categories too.
    QStringList key{QString::number(m_model->cardsRevision()), QString::number(Theme::shared().isDark())};
    for (const TimeCategory& category : m_model->store().categories())
        key << QString::number(category.id) << category.name << category.color.value_or(QString());
    // The separator keeps neighbouring parts distinct: without it, id 1 with name "2a" would read
    // the same as id 12 with name "a".
    const QString joined = key.join(QChar(0x1F));
    // changed() also comes when a load merely starts or the day moves; an equal key then leaves
    // the widgets as they are.
    if (joined == m_cardsKey)
        return;
    // Stored even when there is no data to build from: the first answer raises cardsRevision(), so
    // the key differs again by then.
    m_cardsKey = joined;
    if (m_cards) {
        m_cards->hide();
        // The rebuild may come from the expand button inside these very cards. Deleting them at
        // once would destroy the button and its callback in mid-click, so they are hidden now and
        // deleted from the event loop.
        m_cards->deleteLater();
        m_cards = nullptr;
    }
    const std::optional<TimeAnalysis>& data = m_model->data();
    if (!data)
        return;
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("portraitCards"));
    auto* stack = new QVBoxLayout(m_cards);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingColumn);
    const auto onTap = [this](const TimeEntry& entry) { openEditor(TimeEditorMode::edit(entry)); };
    stack->addWidget(portraitHeroCard(*data, m_model->leisure()));
    stack->addWidget(portraitDimCard(m_model->dimensions()));
    // Only the button's own expansion unfolds; off screen nobody sees it.
    const auto expand = [this] {
        // Must stay alive across expandEntries(): that call emits changed() and rebuilds the cards
        // before it returns, and the rebuild reads AnimatedChange::current().
        const AnimatedChange change(MotionCurve::easeOut(0.2));
        m_model->expandEntries();
    };
    stack->addWidget(portraitTimelineCard(*m_model, onTap, expand, isVisible() ? AnimatedChange::current() : nullptr));
    if (QWidget* offscreen = portraitOffscreenCard(m_model->offscreen(), onTap))
        stack->addWidget(offscreen);
    m_cardsSlot->addWidget(m_cards);
    m_cards->show(); // a child added to a shown page stays hidden until told
}

void TimeDayPortraitView::openEditor(const TimeEditorMode& mode)
{
    // One editor at a time; further taps are ignored. The QPointer turns null when the editor is
    // destroyed, which lets the next tap open one.
    if (m_editor)
        return;
    QPointer<TimeDayPortraitModel> model(m_model);
    m_editor = TimeEntryEditor::present(
        m_model->store(), mode,
        [model] {
            if (model)
                model->startLoad();
        },
        this, &m_model->clock());
}

void TimeDayPortraitView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window, and do not
    // start loading. Repeated shows are harmless because start() acts once.
    if (!event->spontaneous())
        m_model->start();
}

} // namespace kovalt
