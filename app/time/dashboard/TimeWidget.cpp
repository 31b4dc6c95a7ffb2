// SPDX-License-Identifier: MIT
#include "app/time/dashboard/TimeWidget.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/time/review/prompt/TimePendingPromptWindowPresenter.h"
#include "app/time/dashboard/TimeWidgetParts.h"
#include "platform/AccessibilitySettings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The application's prompt window stands in for whatever the caller left open.
TimeWidgetOptions withPromptWindow(TimeWidgetOptions options)
{
    // Only an empty function is replaced, so a caller's own check is kept. The default counts a
    // prompt as open if either the gate or the window says so; the model's own fallback asks the
    // gate alone.
    if (!options.promptPresenting)
        options.promptPresenting = [] {
            return TimePendingPromptPresentationGate::shared().isPresenting() ||
                TimePendingPromptWindowPresenter::shared().isWindowOnScreen();
        };
    // The result matters: openPendingPrompt() in the model stops when this returns true and opens
    // a sheet of its own when it returns false.
    if (!options.focusPromptWindow)
        options.focusPromptWindow = [] { return TimePendingPromptWindowPresenter::shared().focusExistingWindow(); };
    return options;
}

} // namespace

// The header is built once and kept, while everything below the line lives in m_content and is
// replaced by rebuild(). The options are completed before the model sees them, since the model
// fills gaps with narrower defaults.
TimeWidget::TimeWidget(AppState& app, TimeWidgetOptions options, QWidget* parent)
    : DashboardCard(parent), m_model(new TimeWidgetModel(app, withPromptWindow(std::move(options)), this))
{
    setObjectName(QStringLiteral("timeWidget"));
    // With a fixed vertical policy the card is exactly as tall as its size hint, which is why
    // rebuild() ends by announcing a new geometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new KitLabel(QStringLiteral("今日时间"), Fonts::ui(15, QFont::Medium), DSColor::gray900, this));
    header->addStretch(1);
    m_date = new KitLabel(QString(), Fonts::ui(12, QFont::Medium), DSColor::gray400, this);
    m_date->setObjectName(QStringLiteral("timeWidgetDate"));
    header->addWidget(m_date);
    m_errorMark = new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), 10,
                                  DynamicColor(withAlpha(DSColor::expense.light(), 0.7), withAlpha(DSColor::expense.dark(), 0.7)),
                                  this);
    m_errorMark->setObjectName(QStringLiteral("timeWidgetError"));
    header->addWidget(m_errorMark);
    m_refresh = DSButton::icon(QStringLiteral("arrow.clockwise"), 22, this);
    m_refresh->setObjectName(QStringLiteral("timeWidgetRefresh"));
    m_refresh->setSymbolSize(11);
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    // The lambda is needed to pass true: clicked carries the button's checked state, so a direct
    // connection to refresh() would pass false for this button and never let the reload open the
    // prompt.
    connect(m_refresh, &QAbstractButton::clicked, m_model, [this] { m_model->refresh(true); });
    header->addWidget(m_refresh);
    m_layout->addLayout(header);
    m_layout->addWidget(new Hairline(this));

    connect(m_model, &TimeWidgetModel::changed, this, &TimeWidget::rebuild);
    connect(m_model, &TimeWidgetModel::pendingPromptRequested, this, &TimeWidget::presentPromptSheet);
    // Connected after the signals, because becoming active starts a reload that emits changed.
    setActivation([this](bool active) { m_model->setActive(active); });
    // The model may have loaded a snapshot in its constructor, before changed was connected, so
    // the first drawing is asked for directly.
    rebuild();
}

// Draws the whole card from the model's present state and keeps none of its own. From top to
// bottom come the health banner, the live line, the pending part and the confirmed part, or the
// empty text if there is neither pending nor confirmed time.
void TimeWidget::rebuild()
{
    const TimeWidgetFigures f = m_model->figures();
    const TimeWidgetData& data = m_model->data();
    m_date->setText(f.today());
    m_errorMark->setVisible(m_model->error().has_value());
    m_errorMark->setToolTip(m_model->error() ? plainToolTip(QStringLiteral("最近一次刷新失败：") + *m_model->error()) : QString());
    // Only the tint shows that a reload is running. The button stays enabled, and another click
    // starts a newer reload that supersedes the first.
    m_refresh->setTint(m_model->loading() ? DynamicColor(withAlpha(DSColor::indigo.light(), 0.6),
                                                         withAlpha(DSColor::indigo.dark(), 0.6))
                                          : DSColor::gray500);

    // The old blocks go on the next turn: a click on one of them may be what led here.
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deletion waits, so the old content is taken out of the layout and hidden now; otherwise
        // old and new blocks would be visible together.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("timeWidgetContent"));
    auto* box = new QVBoxLayout(m_content);
    box->setContentsMargins(0, 0, 0, 0);
    const bool confirmedToday = !data.todayEntries.empty();
    box->setSpacing(confirmedToday ? 6 : 4);

    // The banner is made anew on each rebuild, but the restart model it gets belongs to the widget
    // model, so the progress of a restart is not lost with the banner.
    if (const std::optional<TimeCaptureHealthIssue> issue = f.agentHealthIssue())
        box->addWidget(TimeWidgetParts::healthBanner(*issue, m_model->restart(), [] { openAccessibilitySettings(); }, m_content));
    if (const std::optional<TimeLiveCaptureStatus> live = f.liveCaptureStatus())
        box->addWidget(TimeWidgetParts::liveLine(*live, m_content));

    // Pending and confirmed time are independent, so the card can show both, either or neither.
    const bool pending = !data.pendingEntries.empty();
    if (pending) {
        QAbstractButton* button = TimeWidgetParts::pendingButton(f.pendingButtonTitle(), m_content);
        connect(button, &QAbstractButton::clicked, m_model, &TimeWidgetModel::openPendingPrompt);
        box->addWidget(button);
        // The button appears for any pending entry, the larger block only if some of that time
        // falls on today. Pending entries that add 0 minutes to today give just the button.
        if (f.todayPendingMinutes() > 0) {
            QAbstractButton* hero = TimeWidgetParts::pendingHero(f, m_model->pendingPromptStatus(), m_content);
            connect(hero, &QAbstractButton::clicked, m_model, &TimeWidgetModel::openPendingPrompt);
            box->addWidget(hero);
        }
    }
    if (confirmedToday) {
        // The line separates the pending part from the confirmed one, so it is drawn only if both
        // are there.
        if (pending)
            box->addWidget(new Hairline(m_content, DSColor::gray200, 2));
        box->addWidget(TimeWidgetParts::pushRateHero(f, m_content));
        box->addWidget(new Hairline(m_content, DSColor::gray200, 2));
        box->addWidget(TimeWidgetParts::activityRows(f.byActivity(), m_content));
    } else if (!pending) {
        auto* none = new KitLabel(QStringLiteral("今天暂无记录"), Fonts::ui(15), DSColor::gray500, m_content);
        none->setObjectName(QStringLiteral("timeWidgetEmpty"));
        box->addWidget(none);
        // The model sets this date only when there are confirmed entries but none of today, so a
        // user without any gets just the empty text.
        if (const std::optional<QString>& latest = m_model->fallbackLatestDate()) {
            auto* line = new KitLabel(QStringLiteral("最近一条：") + *latest, Fonts::ui(12, QFont::Medium), DSColor::gray400,
                                      m_content);
            line->setObjectName(QStringLiteral("timeWidgetLatest"));
            box->addWidget(line);
        }
    }
    m_layout->addWidget(m_content);
    // Shown and placed now, not on the layout's next turn: until then the card would paint empty.
    m_content->show();
    m_layout->activate();
    // The new content may need another height, and the surrounding layout has to ask for the size
    // hint again.
    updateGeometry();
}

// Runs on the model's pendingPromptRequested signal, by which time the model already counts the
// prompt as showing. The finished handler must clear that flag: while it is set,
// setShowingPendingPrompt(true) returns early and no further sheet would open.
void TimeWidget::presentPromptSheet()
{
    QPointer<TimePendingPromptSheetPageModel> sheet(m_model->makePromptSheet());
    QDialog* dialog = TimePendingPromptSheet::present(*sheet, this);
    // The model is the connection's context and is captured by itself, so the handler does not use
    // the card and is dropped if the model goes first. The page is held by a QPointer because it
    // may already be gone when the dialog finishes.
    connect(dialog, &QDialog::finished, m_model, [model = m_model, sheet] {
        if (sheet)
            sheet->releaseWhenIdle();
        model->setShowingPendingPrompt(false);
    });
}

} // namespace kovalt
