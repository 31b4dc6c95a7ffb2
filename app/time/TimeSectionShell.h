// SPDX-License-Identifier: MIT
// The frame of every time screen: a band of banners (pending time, then the running timer or the
// passive capture line) directly above the screen's own content. Polls only while shown.
#pragma once

#include "app/kit/page/PageColumn.h"
#include "app/time/TimeSectionShellModel.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kovalt {

class TimeAutoCaptureBanner;
class TimeInProgressBanner;
class TimePendingPromptBanner;
class UnsavedEntryBanner;
struct UnsavedEntry;

class TimeSectionShell : public QWidget {
    Q_OBJECT
public:
    //! Takes `content` as its child. The pending banner opens the prompt sheet over the window.
    TimeSectionShell(AppState& state, QWidget* content, TimeSectionShellOptions options = {}, QWidget* parent = nullptr);

    TimeSectionShellModel& model() const { return *m_model; }
    QWidget* content() const { return m_content; }
    QWidget* band() const { return m_band; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void presentPromptSheet();
    //! Opens the entry editor an unsaved entry came from, holding what it held.
    bool reopen(const UnsavedEntry& entry);

    TimeSectionShellModel* m_model;
    QWidget* m_content;
    QWidget* m_band;
    QWidget* m_pendingRow;
    QWidget* m_progressRow;
    QWidget* m_captureRow;
    QWidget* m_unsavedRow;
    TimePendingPromptBanner* m_pending;
    TimeInProgressBanner* m_progress;
    TimeAutoCaptureBanner* m_capture;
    //! The time entries the store could not save, from any time screen's editor.
    UnsavedEntryBanner* m_unsaved;
};

} // namespace kovalt
