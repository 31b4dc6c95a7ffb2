// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptWindowPresenter.h"

#include "app/kit/theme/Theme.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace kovalt {

namespace {

// Shows the pending-time prompt in one top-level window at a time and tells the caller how it
// ended. present() wraps the caller's callbacks and builds the window around a root widget, which
// creates the page model and its sheet and forwards their signals to those wrappers.
// closeWindowItself() marks a close as requested; a close from outside counts as implicit and runs
// the caller's onClose. Both end in windowWillClose(), which clears the presenter's state before
// it reports the dismissal. The root releases its model instead of deleting it, so a running batch
// may outlive the window.
QString promptWindowFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// ---- root --------------------------------------------------------------------------------------

TimePendingPromptWindowRoot::TimePendingPromptWindowRoot(std::vector<TimeEntry> entries,
                                                         std::vector<TimeCategory> categories, TimeStore& store,
                                                         TimePromptSheetOptions options, Callbacks callbacks,
                                                         QWidget* parent)
    : QWidget(parent),
      m_model(new TimePendingPromptSheetPageModel(store, std::move(entries), std::move(categories), std::move(options))),
      m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("timePendingPromptWindowRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimePendingPromptSheet(*m_model, this));

    TimePendingPromptSheetModel* sheet = &m_model->sheet();
    connect(sheet, &TimeReviewHost::handled, this, [this] {
        if (m_callbacks.onChanged)
            m_callbacks.onChanged();
    });
    connect(m_model, &TimePendingPromptSheetPageModel::snoozeRequested, this, [this] {
        if (m_callbacks.onSnooze)
            m_callbacks.onSnooze();
    });
    connect(m_model, &TimePendingPromptSheetPageModel::closeRequested, this, [this] {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    });
    // Reported from the event loop, so the sheet finishes the change that emptied it first.
    connect(sheet, &TimePendingPromptSheetModel::emptied, this, [this] {
        if (m_callbacks.onExhausted)
            m_callbacks.onExhausted();
    }, Qt::QueuedConnection);
}

// The model was created without a parent, so Qt does not delete it along with this widget; this
// release is what ends its life.
TimePendingPromptWindowRoot::~TimePendingPromptWindowRoot()
{
    // A batch still running finishes its writes and reports them before the model goes.
    if (m_model)
        m_model->releaseWhenIdle();
}

// ---- window ------------------------------------------------------------------------------------

//! The prompt's top-level window: tells the presenter when it closes, whatever closed it.
class TimePendingPromptWindow final : public QWidget {
public:
    explicit TimePendingPromptWindow(TimePendingPromptWindowPresenter* presenter)
        : QWidget(nullptr, Qt::Window), m_presenter(presenter)
    {
        setObjectName(QStringLiteral("timePendingPromptWindow"));
        setWindowTitle(QStringLiteral("确认刚捕获的时间"));
        fillWithWindowBackground(this);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (m_presenter)
            m_presenter->windowWillClose(this);
    }

private:
    // Deletion of a closed window is deferred, so it can briefly outlive its presenter; the
    // pointer is null then.
    QPointer<TimePendingPromptWindowPresenter> m_presenter;
};

// ---- presenter ---------------------------------------------------------------------------------

TimePendingPromptWindowPresenter::TimePendingPromptWindowPresenter(QObject* parent) : QObject(parent)
{
    // The application object must exist before the presenter does, or the quit signal is never
    // connected.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TimePendingPromptWindowPresenter::applicationWillTerminate);
}

TimePendingPromptWindowPresenter::~TimePendingPromptWindowPresenter()
{
    // The window has no parent, so nobody else deletes it. The closeEvent() override no longer
    // runs during destruction, so neither onClose nor onDismiss is called.
    delete m_window.data();
}

TimePendingPromptWindowPresenter& TimePendingPromptWindowPresenter::shared()
{
    // Created on first use and never destroyed, so no widget is deleted during static destruction,
    // when the application object may be gone.
    static auto* presenter = new TimePendingPromptWindowPresenter;
    return *presenter;
}

bool TimePendingPromptWindowPresenter::isOnScreen(const QWidget* window)
{
    // Qt counts a minimized window as visible, hence the separate test.
    return window && window->isVisible() && !window->isMinimized() && window->screen() != nullptr;
}

bool TimePendingPromptWindowPresenter::present(std::vector<TimeEntry> entries, std::vector<TimeCategory> categories,
                                               TimeStore& store, Callback onChanged, Callback onSnooze,
                                               Callback onClose, Callback onDismiss, TimePromptSheetOptions options)
{
    // While a window is on screen it is only raised: the new entries, categories, callbacks and
    // options are dropped, and the call still returns true.
    if (isWindowOnScreen() && focusExistingWindow())
        return true;
    // A hidden or minimized window is replaced. It has to go before the new callbacks are stored,
    // so that its closing runs the old onDismiss and not the new one.
    if (m_window)
        closeWindowItself();

    m_onDismiss = std::move(onDismiss);
    // Copied, because onClose itself is moved into a wrapper below. This copy serves closes that
    // do not come through the sheet.
    m_onImplicitClose = onClose;
    m_suppressImplicitClose = false;

    // The wrappers run the caller's callback even when the presenter is gone, and then close
    // nothing.
    QPointer<TimePendingPromptWindowPresenter> self(this);
    TimePendingPromptWindowRoot::Callbacks callbacks;
    callbacks.onChanged = std::move(onChanged);
    callbacks.onSnooze = [self, onSnooze = std::move(onSnooze)] {
        if (onSnooze)
            onSnooze();
        if (self)
            self->closeWindowItself();
    };
    // closeWindowItself() suppresses the implicit close, so the same onClose does not run a second
    // time.
    callbacks.onClose = [self, onClose = std::move(onClose)] {
        if (onClose)
            onClose();
        if (self)
            self->closeWindowItself();
    };
    // Neither onSnooze nor onClose runs when the entries run out; onDismiss still does.
    callbacks.onExhausted = [self] {
        if (self)
            self->closeWindowItself();
    };

    auto* window = new TimePendingPromptWindow(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimePendingPromptWindowRoot(std::move(entries), std::move(categories), store,
                                                      std::move(options), std::move(callbacks), window));
    window->resize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), kWindowSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Set before the window is shown, because windowWillClose() ignores any window other than this
    // one.
    m_window = window;
    window->show();
    // Asks for focus; the desktop's focus-stealing rules decide, and the application itself is
    // not brought forward.
    window->raise();
    window->activateWindow();
    return isWindowOnScreen();
}

bool TimePendingPromptWindowPresenter::focusExistingWindow()
{
    // A minimized window is not restored here: it fails the test, and present() then builds a new
    // one.
    if (!isWindowOnScreen())
        return false;
    m_window->raise();
    m_window->activateWindow();
    return isWindowOnScreen();
}

QString TimePendingPromptWindowPresenter::debugState() const
{
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    const QString desktopId = QGuiApplication::desktopFileName();
    // Names this application while it is active and never another one in front. Inactive and
    // without a window, the result is "appActive=false frontmost=nil hasWindow=false".
    QStringList items{QStringLiteral("appActive=") + promptWindowFlag(active),
                      QStringLiteral("frontmost=") + (active && !desktopId.isEmpty() ? desktopId : QStringLiteral("nil"))};
    if (!m_window) {
        items << QStringLiteral("hasWindow=false");
        return items.join(QLatin1Char(' '));
    }
    // Null until the native window exists; key is then false and number is 0.
    const QWindow* handle = m_window->windowHandle();
    items << QStringLiteral("hasWindow=true") << QStringLiteral("visible=") + promptWindowFlag(m_window->isVisible())
          << QStringLiteral("miniaturized=") + promptWindowFlag(m_window->isMinimized())
          << QStringLiteral("key=") + promptWindowFlag(handle && QGuiApplication::focusWindow() == handle)
          << QStringLiteral("main=") + promptWindowFlag(QApplication::activeWindow() == m_window)
          << QStringLiteral("screen=") + promptWindowFlag(m_window->screen() != nullptr)
          << QStringLiteral("number=") + QString::number(handle ? handle->winId() : 0);
    return items.join(QLatin1Char(' '));
}

void TimePendingPromptWindowPresenter::applicationWillTerminate()
{
    // Set before the close, so that quitting does not count as the user's close: onClose is
    // skipped and onDismiss still runs.
    m_isAppTerminating = true;
    if (m_window)
        m_window->close();
}

void TimePendingPromptWindowPresenter::closeWindowItself()
{
    QPointer<QWidget> window = m_window;
    if (!window)
        return;
    // close() reaches windowWillClose() before it returns, so the flag has to be set first.
    m_suppressImplicitClose = true;
    window->close();
    // A window that never reached the screen gets no close event; it is let go of all the same.
    if (window && m_window == window)
        windowWillClose(window);
}

void TimePendingPromptWindowPresenter::windowWillClose(QWidget* window)
{
    // A repeated notice for the same window ends here, as the first one cleared m_window.
    if (window != m_window)
        return;
    // A close from the title bar finds both flags false and runs onClose.
    if (!m_suppressImplicitClose && !m_isAppTerminating && m_onImplicitClose)
        m_onImplicitClose();
    m_suppressImplicitClose = false;
    m_window = nullptr;
    m_onImplicitClose = nullptr;
    // Deferred because this usually runs inside the window's own closeEvent().
    window->deleteLater();
    // Taken out of the member and called last, so it runs once, and a present() made from within
    // it starts from cleared state.
    Callback onDismiss = std::exchange(m_onDismiss, nullptr);
    if (onDismiss)
        onDismiss();
}

} // namespace kovalt
