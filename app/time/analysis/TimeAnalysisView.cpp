// SPDX-License-Identifier: MIT
#include "app/time/analysis/TimeAnalysisView.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/time/analysis/AttributionInsightView.h"
#include "app/time/analysis/TimeAnalysisCards.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/TimeSectionShell.h"
#include "core/time/TimeStore.h"

#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Lays out the time analysis page and keeps it in step with its TimeAnalysisModel. User actions go
// to the model, whose changed() signal leads to refresh(), which switches between loading, error
// and cards and rebuilds the cards only for newly stored data. Showing and hiding the page drive
// the model's appear() and disappear(). Rows and the unsaved-entry banner open the same editor
// through present(), one at a time, and its callback starts a new load.
constexpr int kAnalysisColumnWidth = 860;
constexpr int kAnalysisStateSpinner = 32;
constexpr int kAnalysisStatePadding = 48;
constexpr int kAnalysisErrorSymbol = 28;

//! A centred block of the loading and error states.
QVBoxLayout* analysisStateColumn(QWidget* state)
{
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(0, kAnalysisStatePadding, 0, kAnalysisStatePadding);
    column->setSpacing(ds::spacing);
    column->setAlignment(Qt::AlignHCenter);
    return column;
}

} // namespace

// The model is a child of the view and lives as long as it does. It is created before the body
// runs, as the range bar and the banner below already read from it.
TimeAnalysisView::TimeAnalysisView(AppState& app, TimeScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(new TimeAnalysisModel(app, context, this))
{
    setObjectName(QStringLiteral("timeAnalysisView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const auto [scroll, column] = timePageColumn(QStringLiteral("timeAnalysisScroll"), kAnalysisColumnWidth);
    column->setContentsMargins(ds::margins(ds::spacingLarge));
    column->setSpacing(ds::spacingLarge);
    outer->addWidget(scroll);

    auto* title = new KitLabel(QStringLiteral("时间分析"), Fonts::ui(ds::fontTitle, QFont::Bold), DSColor::gray900);
    title->setObjectName(QStringLiteral("screenTitle"));
    column->addWidget(title);
    m_backBar = new AnalysisBackBar;
    m_backBar->setObjectName(QStringLiteral("analysisBackBar"));
    connect(m_backBar, &QAbstractButton::clicked, m_model, &TimeAnalysisModel::back);
    column->addWidget(m_backBar);
    // Starts with the model's range. Later changes run both ways: the bar reports to setRange(),
    // and refresh() sets the bar when the model got its range from elsewhere.
    m_rangeBar = new AnalysisRangeBar(m_model->range(), nullptr, m_model->clock());
    m_rangeBar->setObjectName(QStringLiteral("analysisRangeBar"));
    connect(m_rangeBar, &AnalysisRangeBar::rangeChanged, m_model, &TimeAnalysisModel::setRange);
    column->addWidget(m_rangeBar);
    // The page has no section frame, whose band names the entries the store could not save.
    column->addWidget(new UnsavedEntryBanner(
        m_model->store(), {timeeditor::kUnsavedSheet},
        [this](const UnsavedEntry& entry) {
            // The pointer form of any_cast gives null for a draft of another type instead of
            // throwing. False is returned for such a draft and also while an editor is open, so
            // that a second one never covers the first.
            const auto* draft = std::any_cast<TimeEditorDraft>(&entry.draft);
            if (!draft || m_editor)
                return false;
            present(*draft);
            return true;
        },
        SectionStatusLook::time()));

    m_loadingState = buildLoadingState();
    column->addWidget(m_loadingState);
    m_errorState = buildErrorState();
    column->addWidget(m_errorState);
    // A slot of its own keeps rebuilt cards in the same place, above the stretch that takes up the
    // spare height.
    m_cardsSlot = new QVBoxLayout;
    m_cardsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_cardsSlot);
    column->addStretch(1);

    connect(m_model, &TimeAnalysisModel::changed, this, &TimeAnalysisView::refresh);
    // The model loads nothing before appear(), so this first call sets the initial look: no data
    // and no error, which means the loading state.
    refresh();
}

QWidget* TimeAnalysisView::buildLoadingState()
{
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("analysisLoadingState"));
    QVBoxLayout* column = analysisStateColumn(state);
    column->addWidget(new Spinner(kAnalysisStateSpinner), 0, Qt::AlignHCenter);
    auto* text = new KitLabel(QStringLiteral("加载分析…"), Fonts::ui(ds::fontSmall), DSColor::gray500);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return state;
}

QWidget* TimeAnalysisView::buildErrorState()
{
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("analysisErrorState"));
    QVBoxLayout* column = analysisStateColumn(state);
    auto* symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), kAnalysisErrorSymbol, DSColor::expense);
    // The effect fades only the symbol; the symbol takes ownership of it.
    auto* faded = new QGraphicsOpacityEffect(symbol);
    faded->setOpacity(0.7);
    symbol->setGraphicsEffect(faded);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new KitLabel(QStringLiteral("加载失败"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900);
    title->setObjectName(QStringLiteral("analysisErrorTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    // Created empty; refresh() fills it with the model's error. Word wrap lets a long message run
    // over several lines.
    m_errorMessage = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_errorMessage->setObjectName(QStringLiteral("analysisErrorMessage"));
    m_errorMessage->setAlignment(Qt::AlignCenter);
    m_errorMessage->setWordWrap(true);
    column->addWidget(m_errorMessage);
    DSButton* retry = DSButton::primary(QStringLiteral("重试"));
    retry->setObjectName(QStringLiteral("analysisRetryButton"));
    // A new load clears the error before it waits, so the page turns from the error to the loading
    // state at once.
    connect(retry, &QAbstractButton::clicked, m_model, &TimeAnalysisModel::startLoad);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    return state;
}

// Runs on every change of the model and may be called at any time, since it sets everything from
// the model's present state.
void TimeAnalysisView::refresh()
{
    const TimeAnalysisModel& m = *m_model;
    m_backBar->setVisible(m.showsBackBar());
    // Setting the bar only when it differs ends the round trip between bar and model.
    if (m_rangeBar->range() != m.range())
        m_rangeBar->setRange(m.range());
    const bool hasData = m.data().has_value();
    // Data wins over an error: after a failed reload the former cards stay and neither state
    // shows. Without data exactly one of the two is visible, and the loading state also covers the
    // time before the first load.
    m_errorState->setVisible(!hasData && m.loadError());
    m_loadingState->setVisible(!hasData && !m.loadError());
    m_errorMessage->setText(m.loadError().value_or(QString()));
    // changed() is also emitted for a new range, a starting load or a failed one. The version
    // rises only when an analysis is stored, so the cards are not rebuilt for the rest.
    if (hasData && m.dataVersion() != m_builtVersion)
        rebuildCards();
}

// Needs an analysis in the model, which refresh() has checked; the reference to it below is used
// only during the build.
void TimeAnalysisView::rebuildCards()
{
    const TimeAnalysisModel& m = *m_model;
    m_builtVersion = m.dataVersion();
    if (m_cards) {
        // Hidden at once so that old and new cards never show together, but deleted only from the
        // event loop, since a handler of one of the old widgets may still be running.
        m_cards->hide();
        m_cards->deleteLater();
    }
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("analysisCards"));
    auto* stack = new QVBoxLayout(m_cards);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingLarge);
    const TimeAnalysis& a = *m.data();
    stack->addWidget(TimeAnalysisCards::kpiCard(a));
    stack->addWidget(TimeAnalysisCards::dimCard(a));
    if (QWidget* categories = TimeAnalysisCards::categoriesCard(a))
        stack->addWidget(categories);
    if (QWidget* trend = TimeAnalysisCards::trendCard(a))
        stack->addWidget(trend);
    // Null when the attribution is absent; the analysis is then shown without an insight.
    m_insight = m.attribution() ? new AttributionInsightView(*m.attribution()) : nullptr;
    if (m_insight)
        stack->addWidget(m_insight);
    // The rows keep this callback, and the guarded pointer turns a click into nothing once the
    // view is gone.
    QPointer<TimeAnalysisView> self(this);
    stack->addWidget(TimeAnalysisCards::entriesCard(a, m.multiDay(), [self](const TimeAnalysisEntry& entry) {
        if (self)
            self->openEntry(entry);
    }));
    m_cardsSlot->addWidget(m_cards);
    m_cards->show(); // a child added to a shown page stays hidden until told
}

void TimeAnalysisView::openEntry(const TimeAnalysisEntry& entry)
{
    // A second click while an editor is open is ignored; m_editor becomes null again when the
    // dialog finishes.
    if (m_editor)
        return;
    present(TimeEditorMode::edit(entry.asTimeEntry()));
}

// The opening is either the draft of an unsaved entry, from the banner, or an edit mode, from a
// clicked row; both share the reload and the tracking of m_editor.
template <class Opening>
void TimeAnalysisView::present(Opening opening)
{
    // The editor keeps the callback, so the model is held through a guarded pointer and the reload
    // is skipped once it is gone.
    QPointer<TimeAnalysisModel> model(m_model);
    m_editor = TimeEntryEditor::present(
        m_model->store(), std::move(opening),
        [model] {
            if (model)
                model->startLoad();
        },
        this, &m_model->clock());
    // However it closes, the editor is gone for the page at once (its deletion follows later).
    connect(m_editor, &QDialog::finished, this, [this] { m_editor = nullptr; });
}

void TimeAnalysisView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. The page never left in that case, so it is not loaded again.
    if (!event->spontaneous())
        m_model->appear();
}

void TimeAnalysisView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Likewise, minimising the window neither cancels a running load nor drops the way back to the
    // other screen.
    if (!event->spontaneous())
        m_model->disappear();
}

} // namespace kovalt
