// SPDX-License-Identifier: MIT
#include "app/shell/CenterColumn.h"

#include "app/body/BodyView.h"
#include "app/chat/ChatPage.h"
#include "app/deadlines/list/DDLView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/theme/Fonts.h"
#include "app/login/BrellinTokenSetupView.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/reports/ReportsView.h"
#include "app/servers/ServersView.h"
#include "app/shell/HomeView.h"
#include "app/time/TimeView.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "core/chat/SessionsStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The bar above the page: control background with a hairline at the bottom.
class TopBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColor::controlBackground());
        painter.fillRect(QRect(0, height() - 1, width(), 1), DSColor::gray200());
    }
};

} // namespace

CenterColumn::CenterColumn(RootViewModel& model, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(clock)
{
    setObjectName(QStringLiteral("centerColumn"));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 9);
    barLayout->setSpacing(10);
    m_title = new KitLabel(QString(), Fonts::ui(15, QFont::Medium), DSColor::gray900, bar);
    m_title->setObjectName(QStringLiteral("routeTitle"));
    barLayout->addWidget(m_title);
    barLayout->addStretch(1);
    column->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_homeScroll = scrollingPage(m_pages);
    m_home = new HomeView(model, clock);
    // The page takes the column's width; its card grid wraps to fit.
    m_home->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_homeScroll->setWidget(m_home);
    m_pages->addWidget(m_homeScroll);
    column->addWidget(m_pages, 1);
    connect(&m_model, &RootViewModel::routeChanged, this, &CenterColumn::showRoute);
    // Each change of user makes a new sessions store.
    connect(&m_model.appState(), &AppState::sessionsChanged, this, [this] {
        followSessions();
        onUserChanged();
    });
    followSessions();
    showRoute();
}

void CenterColumn::followSessions()
{
    SessionsStore& sessions = m_model.appState().sessions();
    connect(&sessions, &SessionsStore::changed, this, &CenterColumn::onSessionsChanged, Qt::UniqueConnection);
}

void CenterColumn::onSessionsChanged()
{
    if (m_chat == &m_model.appState().sessions().activeStore())
        return;
    // The finance and time pages hold the store they were made with; a new one needs a new page.
    if (qobject_cast<FinanceSubScreenView*>(m_other) || qobject_cast<TimeView*>(m_other))
        rebuildPage();
}

void CenterColumn::onUserChanged()
{
    // The stores hold the new user's data only, but a page keeps what it copied of the previous
    // user's (figures, a selection, a pushed detail page, an open sheet, a load under way): every
    // section's page is made afresh, as the new user opens it.
    if (m_model.route().kind == KovaltRoute::Kind::Organ)
        rebuildPage();
}

void CenterColumn::rebuildPage()
{
    // The finance and time pages follow their own sub-page; the others that of the route.
    QString sub = m_model.route().sub;
    if (auto* finance = qobject_cast<FinanceSubScreenView*>(m_other))
        sub = finance->sub();
    else if (auto* time = qobject_cast<TimeView*>(m_other))
        sub = time->sub();
    m_pages->removeWidget(m_other);
    // Its sheets and popups are windows of their own, which hiding the page leaves open: they
    // close now, before anything more reaches them, and go with the page.
    for (QWidget* child : m_other->findChildren<QWidget*>()) {
        if (child->isWindow())
            child->hide();
    }
    m_other->hide();
    m_other->deleteLater();
    m_other = organContent(m_model.route().organ, sub);
    m_pages->addWidget(m_other);
    m_pages->setCurrentWidget(m_other);
}

QWidget* CenterColumn::currentPage() const
{
    return m_pages->currentWidget() == m_homeScroll ? static_cast<QWidget*>(m_home) : m_pages->currentWidget();
}

QWidget* CenterColumn::organContent(OrganID organ, const QString& sub)
{
    if (organ == OrganID::Finance) {
        // The active session's chat: the review inbox lists its proposals, and its finance counter
        // reloads the ledger.
        KovaltChatStore* chat = &m_model.appState().sessions().activeStore();
        m_chat = chat;
        FinanceScreenContext context{&m_clock, chat};
        context.openRelayTokenSetup = [](QWidget* parent, std::function<void()> onSaved) {
            BrellinTokenSetupModel::Options options;
            options.onSaved = std::move(onSaved);
            auto* sheet = new BrellinTokenSetupView(std::move(options), parent);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        };
        auto* finance = new FinanceSubScreenView(m_model.appState(), sub, std::move(context));
        finance->setProperty("organ", rawValue(organ));
        return finance;
    }
    if (organ == OrganID::Time) {
        // The active session's chat: its time counter reloads the calendar pages.
        KovaltChatStore* chat = &m_model.appState().sessions().activeStore();
        m_chat = chat;
        auto* time = new TimeView(m_model.appState(), sub, TimeScreenContext{&m_clock, chat});
        time->setProperty("organ", rawValue(organ));
        return time;
    }
    if (organ == OrganID::Health) {
        auto* body = new BodyView(m_model.appState(), sub, BodyScreenContext{&m_clock});
        body->setProperty("organ", rawValue(organ));
        return body;
    }
    if (organ == OrganID::Servers) {
        auto* page = new servers::ServersView(m_model.appState().servers(), sub, m_clock);
        page->setProperty("organ", rawValue(organ));
        return page;
    }
    if (organ == OrganID::Reports) {
        ReportsScreenContext context{&m_clock};
        context.app = &m_model.appState();
        context.makeDDL = [this] { return new DDLView(m_model.appState().ddl()); };
        context.makeMail = [this] { return new MailReportView(m_model.appState().mail()); };
        auto* page = new ReportsView(m_model.appState().reports(), sub, std::move(context));
        page->setProperty("organ", rawValue(organ));
        return page;
    }
    const std::vector<OrganSubScreen> list = subScreens(organ);
    QString icon = list.empty() ? QStringLiteral("square.grid.2x2") : list.front().systemImage;
    const QString key = subScreenLookupKey(sub);
    for (const OrganSubScreen& entry : list) {
        if (entry.id == key)
            icon = entry.systemImage;
    }
    if (organ == OrganID::Zevazad)
        icon = QStringLiteral("graduationcap");
    auto* page = new OrganPlaceholder(icon, title(organ), placeholderMessage(organ));
    page->setProperty("organ", rawValue(organ));
    page->setProperty("sub", sub);
    return page;
}

void CenterColumn::showRoute()
{
    m_title->setText(m_model.routeTitle());
    const KovaltRoute& next = m_model.route();
    if (auto* finance = qobject_cast<FinanceSubScreenView*>(m_other);
        finance && next.kind == KovaltRoute::Kind::Organ && next.organ == OrganID::Finance) {
        finance->setSub(next.sub);
        return;
    }
    if (auto* time = qobject_cast<TimeView*>(m_other);
        time && next.kind == KovaltRoute::Kind::Organ && next.organ == OrganID::Time) {
        time->setSub(next.sub);
        return;
    }
    if (auto* body = qobject_cast<BodyView*>(m_other);
        body && next.kind == KovaltRoute::Kind::Organ && next.organ == OrganID::Health) {
        body->setSub(next.sub);
        return;
    }
    if (m_other) {
        m_pages->removeWidget(m_other);
        m_other->deleteLater();
        m_other = nullptr;
    }
    const KovaltRoute& route = m_model.route();
    switch (route.kind) {
    case KovaltRoute::Kind::Home:
        m_home->rebuild();
        m_pages->setCurrentWidget(m_homeScroll);
        return;
    case KovaltRoute::Kind::Conversation:
        m_other = new ChatPage(m_model.appState(), m_clock);
        break;
    case KovaltRoute::Kind::Organ:
        m_other = organContent(route.organ, route.sub);
        break;
    }
    m_pages->addWidget(m_other);
    m_pages->setCurrentWidget(m_other);
}

} // namespace kovalt
