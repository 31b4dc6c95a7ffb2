// SPDX-License-Identifier: MIT
#include "app/shell/KovaltRootView.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/page/SheetPlacement.h"
#include "app/kit/theme/Symbols.h"
#include "app/shell/CenterColumn.h"
#include "app/deadlines/dashboard/DDLDashboardCard.h"
#include "app/shell/GlobalActivityBar.h"
#include "app/shell/MacUpdateBanner.h"
#include "app/shell/RightDashboard.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/shell/Sidebar.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {

// Debug, off unless asked for ("kovalt.startup=true", as the start-up benchmark does).
Q_LOGGING_CATEGORY(lcStartup, "kovalt.startup", QtWarningMsg)

namespace {

// Builds the signed-in window and keeps it in step with its models. The constructor makes the
// widgets, connects the model's signals and does a first refresh. After that, buttons call the
// RootViewModel, its signals come back, and refreshPanes and refreshToolbar read the new state
// from it. Show and hide events start and stop the chat polling, and resize events pass the width
// to the model. barOptions lends the view's clock to the activity bar unless the bar was given its
// own.
GlobalActivityBarModel::Options barOptions(const RootViewOptions& o)
{
    GlobalActivityBarModel::Options bar = o.activityBar;
    if (!bar.clock)
        bar.clock = o.clock;
    return bar;
}

QToolButton* toolButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFont(Fonts::icon(18));
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Tooltip and accessible name share one text, since the button itself shows only a glyph that a
// screen reader cannot name.
void setSymbol(QToolButton* button, const RootViewModel::ToolbarButton& spec)
{
    button->setText(Symbols::glyph(spec.systemImage));
    button->setToolTip(spec.help);
    button->setAccessibleName(spec.help);
    button->setProperty("symbol", spec.systemImage);
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DSColor::gray200());
    }
};

//! The round account button with the user's initial.
class AccountButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Replaces QToolButton's own painting entirely, so the focus ring has to be drawn here too.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DSColor::indigo());
        // In the 28 px button this gives a disc 24 px across.
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        painter.setPen(Qt::white);
        painter.setFont(Fonts::ui(12, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, this, QRectF(rect()), height() / 2.0);
    }
};

} // namespace

// The four models are value members and complete before the body runs, so the widgets made below
// can take references to them.
KovaltRootView::KovaltRootView(AppState& appState, RootViewOptions options, QWidget* parent)
    : QWidget(parent), m_model(appState), m_activity(appState, barOptions(options)), m_updates(options.updates, nullptr),
      m_chatPoller(appState, options.chatPolling)
{
    setObjectName(QStringLiteral("kovaltRootView"));
    connect(&m_chatPoller, &ChatAgentPoller::roundFinished, &m_model, &RootViewModel::noteChatRefreshed);
    const Clock& clock = options.clock ? *options.clock : Clock::system();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The toolbar: a row of its own, as a desktop window here has no unified title bar.
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("rootToolbar"));
    auto* tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(10, 4, 10, 4);
    tools->setSpacing(6);
    m_leftToggle = toolButton(m_toolbar, QStringLiteral("toggleLeft"));
    connect(m_leftToggle, &QToolButton::clicked, &m_model, &RootViewModel::toggleLeft);
    tools->addWidget(m_leftToggle);
    tools->addStretch(1);
    m_windowTitle = new KitLabel(QString(), Fonts::ui(12, QFont::Medium), DSColor::gray400, m_toolbar);
    m_windowTitle->setObjectName(QStringLiteral("toolbarTitle"));
    tools->addWidget(m_windowTitle);
    tools->addStretch(1);
    m_account = new AccountButton(m_toolbar);
    m_account->setObjectName(QStringLiteral("accountButton"));
    m_account->setFixedSize(28, 28);
    m_account->setToolTip(QStringLiteral("切换账号 / 关系管理"));
    m_account->setAccessibleName(QStringLiteral("切换账号 / 关系管理"));
    connect(m_account, &QToolButton::clicked, this, [this] {
        // The model is told before the signal goes out, so that a receiver runs after the switcher
        // request has been recorded.
        m_model.setShowAccountSwitcher(true);
        emit accountSwitcherRequested();
    });
    tools->addWidget(m_account);
    m_clearChat = toolButton(m_toolbar, QStringLiteral("clearChat"));
    // This symbol stays the same, so it is set once here; the other three tool buttons get theirs
    // in refreshToolbar.
    setSymbol(m_clearChat, {QStringLiteral("trash"), QStringLiteral("清空对话 → 空白新会话（删本地 + 服务端消息，跨端不复活）")});
    connect(m_clearChat, &QToolButton::clicked, &m_model, &RootViewModel::clearChat);
    tools->addWidget(m_clearChat);
    m_modeToggle = toolButton(m_toolbar, QStringLiteral("toggleRightMode"));
    connect(m_modeToggle, &QToolButton::clicked, &m_model, &RootViewModel::toggleRightPaneMode);
    tools->addWidget(m_modeToggle);
    m_rightToggle = toolButton(m_toolbar, QStringLiteral("toggleRight"));
    connect(m_rightToggle, &QToolButton::clicked, &m_model, &RootViewModel::toggleRightCollapsed);
    tools->addWidget(m_rightToggle);
    outer->addWidget(m_toolbar);
    SheetPlacement::openBelow(m_toolbar);

    // The window's bar shows no chat button: the chat has its own pane.
    m_bar = new GlobalActivityBar(m_activity, false, {}, this);
    connect(&m_model, &RootViewModel::chatTimeActivity, &m_activity, &GlobalActivityBarModel::refreshRunningEntry);
    outer->addWidget(m_bar);

    auto* panes = new QHBoxLayout;
    panes->setSpacing(0);
    m_sidebar = new Sidebar(m_model, this);
    panes->addWidget(m_sidebar);
    m_leftDivider = new Divider(this);
    panes->addWidget(m_leftDivider);
    m_center = new CenterColumn(m_model, clock, this);
    // The centre alone has a stretch factor, so spare width goes to it.
    panes->addWidget(m_center, 1);
    m_rightDivider = new Divider(this);
    panes->addWidget(m_rightDivider);
    m_right = new RightDashboard(m_model, this, &clock);
    panes->addWidget(m_right);
    outer->addLayout(panes, 1);

    // Banner and toast are children of the view but in no layout, and are created last, so they
    // start above the panes.
    m_banner = new MacUpdateBanner(m_updates, this);
    m_toast = new DDLUndoToast(appState, this);

    followTheme(this);
    connect(&m_model, &RootViewModel::routeChanged, this, [this] {
        refreshPanes();
        refreshToolbar();
    });
    connect(&m_model, &RootViewModel::panesChanged, this, [this] {
        refreshPanes();
        refreshToolbar();
    });
    connect(&m_model, &RootViewModel::userChanged, this, &KovaltRootView::refreshToolbar);
    // The signals report later changes only; the first state has to be read here.
    refreshPanes();
    refreshToolbar();
}

// Members are destroyed after this body but before the QWidget base, whose destructor would
// otherwise delete the children. Left to that, the children would still refer to models that no
// longer exist.
KovaltRootView::~KovaltRootView()
{
    // The panes use the models held here (the activity bar stops its model when it is hidden):
    // they go first, while the models still exist.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Each divider follows its pane, so no stray line remains beside a hidden one.
void KovaltRootView::refreshPanes()
{
    m_sidebar->setVisible(!m_model.leftCollapsed());
    m_leftDivider->setVisible(!m_model.leftCollapsed());
    m_right->setVisible(m_model.showsRightPane());
    m_rightDivider->setVisible(m_model.showsRightPane());
}

void KovaltRootView::refreshToolbar()
{
    setSymbol(m_leftToggle, m_model.leftToggle());
    m_windowTitle->setText(m_model.windowTitleText());
    m_account->setText(m_model.currentUserInitial());
    setSymbol(m_modeToggle, m_model.rightModeToggle());
    setSymbol(m_rightToggle, m_model.rightCollapseToggle());
    m_clearChat->setVisible(m_model.showsClearChat());
    m_modeToggle->setVisible(m_model.showsRightPaneButtons());
    m_rightToggle->setVisible(m_model.showsRightPaneButtons());
    // window() returns the view itself when it is a top-level widget; the title is set only on an
    // enclosing window.
    if (QWidget* w = window(); w && w != this)
        w->setWindowTitle(QStringLiteral("Kovalt"));
}

void KovaltRootView::placeOverlays()
{
    // They place themselves; they only stay above the panes.
    m_banner->raise();
    // Raised last, so the toast lies over the banner where they overlap; a later refresh of the
    // banner raises the banner again.
    m_toast->raise();
}

void KovaltRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_model.setAvailableWidth(width());
    placeOverlays();
}

void KovaltRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeOverlays();
    // Only an official build checks; others stay silent.
    m_updates.start();
    // A restored window gets a show event too, though minimising did not stop the poller, so start
    // can be called while polling is already under way.
    m_chatPoller.start();
}

// spontaneous() is true when the window system hid the window, as in minimising, and false when
// the program hid it. Only the second case stops the poller, and the next showEvent starts it
// again. The update checker is not stopped here.
void KovaltRootView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window keeps polling; only leaving the screen for good stops it.
    if (!event->spontaneous())
        m_chatPoller.stop();
}

void KovaltRootView::paintEvent(QPaintEvent*)
{
    // The start-up benchmark reads this line: the dashboard is on screen from the snapshots.
    static bool reported = false;
    // The flag is static, so the line is written at most once per process, not per view; a view
    // made later stays silent.
    if (!reported) {
        reported = true;
        qCDebug(lcStartup).noquote() << QStringLiteral("dashboard painted at %1").arg(QDateTime::currentMSecsSinceEpoch());
    }
    QPainter painter(this);
    painter.fillRect(rect(), SystemColor::windowBackground());
    // The toolbar is a plain QWidget that paints no background of its own, so its strip is painted
    // here, over the window colour.
    painter.fillRect(m_toolbar->geometry(), SystemColor::controlBackground());
}

} // namespace kovalt
