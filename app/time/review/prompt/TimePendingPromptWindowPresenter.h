// SPDX-License-Identifier: MIT
// The pending-time prompt in a top-level window of its own, beside the main window: created,
// brought to the front again, and its closing turned into the caller's callbacks. A close the
// prompt asked for itself (snooze, the sheet's close, nothing left to review) is told apart from
// one from outside the sheet (the title bar's close, the window menu, the desktop's shortcut):
// only the latter runs the caller's close callback. Every window runs its dismissal callback
// exactly once, after the presenter has let go of it.
#pragma once

#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kovalt {

class TimeStore;

//! The prompt window's content: the sheet over its own copy of the entries, which from then on
//! belongs to the window. When the list runs empty it reports so once, from the event loop.
class TimePendingPromptWindowRoot final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onChanged;
        std::function<void()> onSnooze;
        std::function<void()> onClose;
        std::function<void()> onExhausted;
    };

    TimePendingPromptWindowRoot(std::vector<TimeEntry> entries, std::vector<TimeCategory> categories, TimeStore& store,
                                TimePromptSheetOptions options, Callbacks callbacks, QWidget* parent = nullptr);
    ~TimePendingPromptWindowRoot() override;

    TimePendingPromptSheetPageModel& model() const { return *m_model; }

private:
    QPointer<TimePendingPromptSheetPageModel> m_model;
    Callbacks m_callbacks;
};

class TimePendingPromptWindowPresenter final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    static constexpr QSize kWindowSize{720, 620};

    //! Hears of the application's quit for as long as it lives.
    explicit TimePendingPromptWindowPresenter(QObject* parent = nullptr);
    ~TimePendingPromptWindowPresenter() override;

    //! The application's one presenter, kept until the process ends.
    static TimePendingPromptWindowPresenter& shared();

    //! Shows `entries` for review. A window on screen is only brought to the front (true, and the
    //! callbacks given here are never run). Any other window is closed first, running its own
    //! dismissal; then a new centred window opens. Returns whether the window is on screen.
    bool present(std::vector<TimeEntry> entries, std::vector<TimeCategory> categories, TimeStore& store,
                 Callback onChanged, Callback onSnooze, Callback onClose, Callback onDismiss,
                 TimePromptSheetOptions options = {});
    //! Brings a window on screen to the front; false, changing nothing, without one (a minimised
    //! window stays minimised). Never creates a window.
    bool focusExistingWindow();
    //! "appActive=… frontmost=… hasWindow=false", or with a window nine items ending "number=…".
    QString debugState() const;

    bool hasWindow() const { return m_window != nullptr; }
    //! Visible, not minimised and on a screen.
    bool isWindowOnScreen() const { return isOnScreen(m_window); }
    QWidget* window() const { return m_window; }
    static bool isOnScreen(const QWidget* window);

    //! The application is about to quit: an open window closes with its dismissal only.
    void applicationWillTerminate();
    //! Closes an open window as the prompt's own close (its dismissal runs, its close callback
    //! does not); nothing without one.
    void dismiss() { closeWindowItself(); }

private:
    friend class TimePendingPromptWindow;
    //! The window is closing, from outside or because the presenter closed it.
    void windowWillClose(QWidget* window);
    //! Closes the window as the prompt's own close: no outside-close callback runs.
    void closeWindowItself();

    QPointer<QWidget> m_window;
    Callback m_onDismiss;
    Callback m_onImplicitClose;
    bool m_suppressImplicitClose = false;
    bool m_isAppTerminating = false;
};

} // namespace kovalt
