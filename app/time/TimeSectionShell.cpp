// SPDX-License-Identifier: MIT
#include "app/time/TimeSectionShell.h"

#include "app/time/TimeBanners.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/theme/Theme.h"
#include "core/appstate/AppState.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! A band row: 20 px at the sides, 8 above, 4 below.
QWidget* timeBandRow(QWidget* banner, QWidget* parent)
{
    // The margins belong to the row and not to the banner, so hiding the row removes them too.
    // Hiding only the banner would leave an empty strip.
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(ds::spacingColumn, ds::spacingSmall, ds::spacingColumn, ds::spacingTight);
    layout->addWidget(banner);
    return row;
}

} // namespace

// Puts the band of banners above the content and ties both to the model. The model is created
// first because later connections and the reopen callback use it, and it is a child of the shell,
// so Qt deletes it along with the shell.
TimeSectionShell::TimeSectionShell(AppState& state, QWidget* content, TimeSectionShellOptions options, QWidget* parent)
    : QWidget(parent),
      m_model(new TimeSectionShellModel(state, std::move(options), this)),
      m_content(content),
      m_band(new QWidget(this)),
      m_pending(new TimePendingPromptBanner(this)),
      m_progress(new TimeInProgressBanner(this)),
      m_capture(new TimeAutoCaptureBanner(this)),
      m_unsaved(new UnsavedEntryBanner(state.time(), {timeeditor::kUnsavedSheet},
                                       [this](const UnsavedEntry& entry) { return reopen(entry); },
                                       SectionStatusLook::time(), this))
{
    setObjectName(QStringLiteral("timeSectionShell"));
    m_band->setObjectName(QStringLiteral("timeSectionBand"));
    m_band->setBackgroundRole(QPalette::Window);
    m_band->setAutoFillBackground(true);
    auto* bandLayout = new QVBoxLayout(m_band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    // Each row brings its own margins, so hidden rows leave no gap between the others.
    bandLayout->setSpacing(0);
    m_pendingRow = timeBandRow(m_pending, m_band);
    m_progressRow = timeBandRow(m_progress, m_band);
    m_captureRow = timeBandRow(m_capture, m_band);
    m_unsavedRow = timeBandRow(m_unsaved, m_band);
    bandLayout->addWidget(m_pendingRow);
    bandLayout->addWidget(m_progressRow);
    bandLayout->addWidget(m_captureRow);
    bandLayout->addWidget(m_unsavedRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_band);
    // The content takes all height the band does not need. Without content, the stretch keeps the
    // band at the top.
    if (m_content) {
        m_content->setParent(this);
        layout->addWidget(m_content, 1);
    } else {
        layout->addStretch(1);
    }

    // The click only sets a flag in the model; the sheet opens when the model emits
    // pendingPromptRequested.
    connect(m_pending, &QAbstractButton::clicked, m_model, [this] { m_model->setShowingPendingPrompt(true); });
    connect(m_model, &TimeSectionShellModel::pendingPromptRequested, this, &TimeSectionShell::presentPromptSheet);
    connect(m_progress, &TimeInProgressBanner::stopRequested, m_model, &TimeSectionShellModel::stopTimer);
    connect(m_model, &TimeSectionShellModel::changed, this, &TimeSectionShell::refresh);
    // The unsaved banner shows and hides itself, so its row and the band have to follow through
    // refresh.
    connect(m_unsaved, &UnsavedEntryBanner::shownChanged, this, &TimeSectionShell::refresh);
    // Sets the rows' visibility once before any signal has arrived.
    refresh();
}

// The pointer form of any_cast gives null when the draft holds another type, instead of throwing.
// False then reports that no editor was opened.
bool TimeSectionShell::reopen(const UnsavedEntry& entry)
{
    const auto* draft = std::any_cast<TimeEditorDraft>(&entry.draft);
    if (!draft)
        return false;
    // The callback may run after the shell and its model are gone; the QPointer turns null in that
    // case and the edit is not passed on.
    QPointer<TimeSectionShellModel> model(m_model);
    TimeEntryEditor::present(
        m_model->appState().time(), *draft,
        [model] {
            if (model)
                model->entryEdited();
        },
        this, m_model->clock());
    return true;
}

void TimeSectionShell::presentPromptSheet()
{
    QPointer<TimePendingPromptSheetPageModel> sheet(m_model->makePromptSheet());
    QDialog* dialog = TimePendingPromptSheet::present(*sheet, this);
    // With the model as the connection's context, the handler is dropped if the model is deleted,
    // so the plain pointer it captures stays valid. The sheet model has no such tie and is held by
    // a QPointer. Closing also clears the flag that the banner's click set.
    connect(dialog, &QDialog::finished, m_model, [model = m_model, sheet] {
        if (sheet)
            sheet->releaseWhenIdle();
        model->setShowingPendingPrompt(false);
    });
}

// Copies the model's current state into the banners and shows or hides their rows. It keeps
// nothing between calls, so it can run after any change. statusRow gives a single value, so the
// progress and capture rows are not shown together.
void TimeSectionShell::refresh()
{
    const TimeSectionShellModel& m = *m_model;
    m_pendingRow->setVisible(m.showsPendingBanner());
    if (m.showsPendingBanner())
        m_pending->setCounts(m.todayPendingCount(), m.historyPendingCount(), int(m.duplicatePendingIDs().size()),
                             m.todayPendingMinutes());

    const TimeSectionShellModel::StatusRow row = m.statusRow();
    m_progressRow->setVisible(row == TimeSectionShellModel::StatusRow::InProgress);
    m_captureRow->setVisible(row == TimeSectionShellModel::StatusRow::AutoCapture);
    const TimeStore& time = m.appState().time();
    if (row == TimeSectionShellModel::StatusRow::InProgress) {
        // This and the activity below are dereferenced untested, so statusRow must report
        // InProgress only while both are set. A missing start time is allowed and leaves the
        // elapsed text unset.
        const TimeCurrent& current = *time.current();
        const std::optional<QString> elapsed =
            current.start_time ? elapsedSince(*current.start_time, m.now()) : std::nullopt;
        m_progress->setTimer(*current.activity, elapsed, time.stopErrorMessage());
    } else if (row == TimeSectionShellModel::StatusRow::AutoCapture) {
        m_capture->setHealth(*m.agentHealth());
    }
    // isHidden reports the banner's own state. isVisible would be false whenever the row or band
    // around it is hidden, so the row could not come back once it had been hidden.
    m_unsavedRow->setVisible(!m_unsaved->isHidden());
    // With no row to show, the whole band goes and the content moves up to the top.
    m_band->setVisible(m.showsPendingBanner() || row != TimeSectionShellModel::StatusRow::None ||
                       !m_unsaved->isHidden());
}

void TimeSectionShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends show and hide events when the window is restored or minimised, so appear and
    // disappear can run many times in the shell's life.
    m_model->appear();
}

void TimeSectionShell::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model->disappear();
}

} // namespace kovalt
