// SPDX-License-Identifier: MIT
#include "app/time/period/TimePeriodPage.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeColor.h"
#include "app/time/TimeSectionShell.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the frame that the week and month pages share and keeps it in step with their model. A
// derived constructor makes its chart card and calls assemble(), which creates the shared widgets,
// connects the model's changed signal to refresh() and fills them a first time. Clicks in the
// header and the banner's retry only call the model; the widgets follow when it emits changed.
// Showing the page starts the model, so assemble() has to have run before then.
constexpr int kPeriodColumnWidth = 760;
constexpr int kPeriodRefreshSide = 28;

bool isWeekPage(const TimePeriodPageModel& model)
{
    return model.kind() == TimePeriodKind::Week;
}

} // namespace

// Creates just the model, which the page owns as its Qt parent. The widgets wait for assemble()
// because the chart card comes from the derived class, whose constructor body runs later; until
// then shell() and header() return null.
TimePeriodPage::TimePeriodPage(TimePeriodKind kind, AppState& app, const TimeScreenContext& context, QWidget* parent)
    : QWidget(parent), m_model(new TimePeriodPageModel(kind, app, context, this)), m_app(app), m_context(context)
{
}

void TimePeriodPage::assemble(QWidget* chartCard, QVBoxLayout* extras)
{
    const bool week = isWeekPage(*m_model);
    const auto [scroll, column] =
        timePageColumn(week ? QStringLiteral("timeWeekScroll") : QStringLiteral("timeMonthScroll"), kPeriodColumnWidth);
    // The order of the additions from here on is the order on the page, top to bottom.
    column->addWidget(buildHeader());
    m_status = new TimeStatusBanner;
    m_status->setObjectName(QStringLiteral("timeStatusBanner"));
    connect(m_status, &TimeStatusBanner::retry, m_model, [this] { m_model->startReload(true); });
    column->addWidget(m_status);
    column->addWidget(buildStats());
    column->addWidget(chartCard);
    m_breakdown = new TimeBreakdownSlot;
    column->addLayout(m_breakdown);
    if (extras)
        column->addLayout(extras);
    // Takes up spare height, so that the cards stay at the top of a tall window instead of
    // spreading out.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TimeSectionShellOptions options;
    options.clock = m_context.clock;
    // The model and the shell are both children of the page, so the model can be deleted while the
    // shell still holds the callback. The QPointer is null by then, where a plain pointer would
    // dangle.
    QPointer<TimePeriodPageModel> model(m_model);
    options.onMutation = [model] {
        if (model)
            model->startReload(true);
    };
    m_shell = new TimeSectionShell(m_app, scroll, std::move(options), this);
    outer->addWidget(m_shell);
    connect(m_model, &TimePeriodPageModel::changed, this, &TimePeriodPage::refresh);
    // The first fill does not wait for a signal. It comes last because refresh() writes to the
    // header, banner, tiles and breakdown without testing that they exist.
    refresh();
}

QWidget* TimePeriodPage::buildHeader()
{
    const bool week = isWeekPage(*m_model);
    const QString current = week ? QStringLiteral("本周") : QStringLiteral("本月");
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingSmall);
    m_currentButton = DSButton::ghost(current, DSColor::gray500);
    m_currentButton->setObjectName(QStringLiteral("currentPeriodButton"));
    connect(m_currentButton, &QAbstractButton::clicked, m_model, [this] { m_model->goToCurrent(); });
    row->addWidget(m_currentButton);
    DSButton* reload = DSButton::icon(QStringLiteral("arrow.clockwise"), kPeriodRefreshSide);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setToolTip(QStringLiteral("刷新"));
    reload->setAccessibleName(QStringLiteral("刷新"));
    connect(reload, &QAbstractButton::clicked, m_model, [this] { m_model->startReload(true); });
    row->addWidget(reload);

    PageHeader::Options options;
    // The text is fixed here; refresh() only shows or hides its label.
    options.subtitle = current;
    options.monthLabel = m_model->periodLabel();
    // The header's options speak of months, but the step is one period of the page's kind, so on
    // the week page these buttons move by a week.
    options.onPrevMonth = [this] { m_model->shift(-1); };
    options.onNextMonth = [this] { m_model->shift(1); };
    options.trailing = trailing;
    m_header = new PageHeader(week ? QStringLiteral("时间 · 周") : QStringLiteral("时间 · 月"), std::move(options));
    m_header->setObjectName(QStringLiteral("periodHeader"));
    m_header->previousButton()->setAccessibleName(week ? QStringLiteral("上一周") : QStringLiteral("上个月"));
    m_header->nextButton()->setAccessibleName(week ? QStringLiteral("下一周") : QStringLiteral("下个月"));
    return m_header;
}

QWidget* TimePeriodPage::buildStats()
{
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("statsRow"));
    auto* row = new QHBoxLayout(stats);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacing);
    const QString totalLabel = isWeekPage(*m_model) ? QStringLiteral("本周总计") : QStringLiteral("本月总计");
    // The tiles start with empty values, which refresh() fills before assemble() returns.
    m_total = new StatCard(totalLabel, QString(), std::nullopt, DSColor::indigo, StatCard::Emphasis::Primary);
    m_total->setObjectName(QStringLiteral("totalTile"));
    m_average = new StatCard(QStringLiteral("日均"), QString(), std::nullopt, DSColor::gray900);
    m_average->setObjectName(QStringLiteral("averageTile"));
    m_active = new StatCard(QStringLiteral("有记录"), QString(), QStringLiteral("天"), DSColor::gray900);
    m_active->setObjectName(QStringLiteral("activeTile"));
    // The same stretch factor for each tile shares the row's width out evenly.
    for (StatCard* tile : {m_total, m_average, m_active})
        row->addWidget(tile, 1);
    return stats;
}

void TimePeriodPage::refresh()
{
    const TimePeriodPageModel& m = *m_model;
    const bool current = m.isCurrent();
    m_header->setMonthLabel(m.periodLabel());
    if (m_header->subtitleLabel())
        m_header->subtitleLabel()->setVisible(current);
    // The opposite of the subtitle: the way back to the current period shows only when another one
    // is open.
    m_currentButton->setVisible(!current);
    m_status->setState(m.isLoading(), m.errorText());
    const TimePeriodTiles tiles = m.tiles();
    m_total->setValue(tiles.total);
    m_average->setValue(tiles.average);
    m_active->setValue(tiles.active);
    // The lambda captures the page, so the breakdown must not call it once the page is gone.
    m_breakdown->setBreakdown(isWeekPage(*m_model) ? QStringLiteral("本周分类占比") : QStringLiteral("本月分类占比"),
                              m_model->breakdownItems(), m_model->totalMinutes(),
                              [this](std::optional<std::int64_t> id) { return m_model->resolve(id); });
    refreshPeriod();
}

void TimePeriodPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored, and does not start the model. Other shows do, and they repeat whenever the page
    // is hidden and shown again, so start() has to cope with being called more than once.
    if (!event->spontaneous())
        m_model->start();
}

} // namespace kovalt
