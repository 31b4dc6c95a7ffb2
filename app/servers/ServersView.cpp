// SPDX-License-Identifier: MIT
#include "app/servers/ServersView.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/page/PageColumn.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/servers/FreshnessLabel.h"
#include "app/servers/HostCardList.h"
#include "app/servers/ResourceCapacityTab.h"
#include "app/servers/host/HostDetailView.h"
#include "app/servers/service/ServiceDetailView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt::servers {

namespace {

// Builds the servers page and the stack of detail pages above it. Model changes arrive at sync(),
// which updates the status banner, freshness line and segment switch, then compares the content
// kind and overview revision with those last built to choose between doing nothing, updating in
// place and rebuilding. The host rows live in a list model that outlasts a rebuild, while the
// widgets in the content column are replaced. Pushing a detail page hides the root page, and
// eventFilter() passes that on to the model, as it does when the root shows again.
constexpr int kPageWidth = 880;
constexpr int kNoGap = 0; // the back bar, its hairline and the page meet
constexpr double kWarnedTint = 0.12;
constexpr double kWellTint = 0.1;

} // namespace

//! The health banner: emoji, the online line and the services line, on a green or amber tint.
class HealthBannerView : public TintedPanel {
public:
    explicit HealthBannerView(QWidget* parent) : TintedPanel(parent)
    {
        setObjectName(QStringLiteral("serversHealthBanner"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(ds::marginCard);
        row->setSpacing(ds::spacing);
        m_emoji = new KitLabel(QString(), Fonts::ui(ds::fontTitle), DSColor::gray900, this);
        m_emoji->setObjectName(QStringLiteral("serversHealthEmoji"));
        row->addWidget(m_emoji, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(ds::spacingHairline);
        m_headline = uiLabel(QString(), ds::fontCallout, DSColor::gray900, this, QFont::Medium);
        m_headline->setObjectName(QStringLiteral("serversHealthHeadline"));
        m_detail = uiLabel(QString(), ds::fontCaption, DSColor::gray600, this);
        m_detail->setObjectName(QStringLiteral("serversHealthDetail"));
        m_detail->setWordWrap(true);
        lines->addWidget(m_headline);
        lines->addWidget(m_detail);
        row->addLayout(lines, 1);
    }

    void setBanner(const HealthBanner& banner)
    {
        // A warned banner is amber at 0.12, any other green at 0.1; the texts start empty and are
        // first filled here.
        setLook({banner.warned ? DSColor::warning : DSColor::success, banner.warned ? kWarnedTint : kWellTint});
        setProperty("warned", banner.warned);
        m_emoji->setText(banner.emoji);
        m_headline->setText(banner.headline);
        m_detail->setText(banner.detail);
    }

private:
    KitLabel* m_emoji;
    KitLabel* m_headline;
    KitLabel* m_detail;
};

// The clock is kept by reference and must outlive the view. The stack and the host list model are
// children of the view, so Qt deletes them with it.
ServersView::ServersView(ServersStore& store, QString sub, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_sub(std::move(sub)), m_clock(clock), m_model(store), m_stack(new QStackedWidget(this)),
      m_hostCards(new HostCardListModel(clock, this))
{
    setObjectName(QStringLiteral("serversView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_root = buildPage();
    m_stack->addWidget(m_root);
    // The loop runs while the servers page itself is on screen, not under a detail page.
    m_root->installEventFilter(this);
    // The signal reports later changes only, so sync() is also called once by hand; it uses the
    // widgets buildPage() made and must come after it.
    connect(&m_model, &ServersPageModel::changed, this, &ServersView::sync);
    sync();
}

QWidget* ServersView::buildPage()
{
    auto [scroll, column] = timePageColumn(QStringLiteral("serversPage"), kPageWidth);
    column->setSpacing(ds::spacing);

    auto* toolbar = new QHBoxLayout;
    toolbar->addStretch(1);
    auto* refresh = DSButton::secondary(QStringLiteral("刷新"), ControlSize::Small);
    refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refresh->setObjectName(QStringLiteral("serversRefreshButton"));
    refresh->setAccessibleName(QStringLiteral("刷新"));
    connect(refresh, &QAbstractButton::clicked, &m_model, &ServersPageModel::refresh);
    toolbar->addWidget(refresh);
    column->addLayout(toolbar);

    // layOutPageNow() starts at the banner's parent widget, so the banner has to sit in the page's
    // column before the first sync().
    m_banner = new SectionStatusBanner(nullptr, m_clock);
    m_banner->setObjectName(QStringLiteral("serversStatusBanner"));
    m_banner->setRetryLabel(QStringLiteral("重试"));
    connect(m_banner, &SectionStatusBanner::retry, &m_model, &ServersPageModel::refresh);
    column->addWidget(m_banner);

    m_freshness = new FreshnessLabel(m_clock);
    column->addWidget(m_freshness);

    m_segments = new SegmentedPill({{QStringLiteral("总览"), 0}, {QStringLiteral("资源·容量"), 1}}, 0);
    m_segments->setObjectName(QStringLiteral("serversSegments"));
    m_segments->setAccessibleName(QStringLiteral("视图"));
    connect(m_segments, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { m_model.setSegment(value.toInt()); });
    column->addWidget(m_segments, 0, Qt::AlignLeft);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("serversContent"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(0, 0, 0, 0);
    m_contentColumn->setSpacing(ds::spacing);
    column->addWidget(m_content);
    column->addStretch(1);

    // The shortcut belongs to the scroll area, not the whole view: Qt does not fire it while that
    // widget is hidden, so F5 does nothing here under a detail page.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), scroll);
    connect(f5, &QShortcut::activated, &m_model, &ServersPageModel::refresh);
    return scroll;
}

void ServersView::sync()
{
    const ServersStore& store = m_model.store();
    // isHidden() tells the banner's own flag even while the page is off screen, which isVisible()
    // would not. The layout is forced only when setState() flips that flag.
    const bool bannerShown = !m_banner->isHidden();
    m_banner->setState(store.state());
    if (bannerShown == m_banner->isHidden())
        layOutPageNow();
    m_freshness->setUpdatedAt(store.overview() ? store.overview()->updated_at : std::nullopt);
    // Written only when it differs, so a click that has already reached setSegment() is not sent
    // back to the pill.
    if (m_segments->selection().toInt() != m_model.segment())
        m_segments->setSelection(m_model.segment());
    const ServersContent content = m_model.content();
    const std::pair<ServersContent, std::uint64_t> key{content, store.overviewRevision()};
    // A change that brings neither new content nor a new overview revision, such as a new store
    // state alone, ends here with the content area untouched.
    if (m_built == key)
        return;
    // This has to be worked out before m_built is overwritten on the next line.
    const bool sameContent = m_built && m_built->first == content;
    m_built = key;
    // From {Hosts, 4} to {Hosts, 5} the cards are updated in place; from {Resources, 4} to
    // {Resources, 5} the tab stays if its figures match; from {Hosts, 5} to {Resources, 5}
    // everything is rebuilt.
    if (sameContent && content == ServersContent::Hosts)
        showHosts();
    else if (!(sameContent && content == ServersContent::Resources && sameResources()))
        rebuildContent(content);
}

void ServersView::layOutPageNow()
{
    // The loading row comes and goes with every refresh. Its layouts would run turn by turn, each
    // after a paint: run now, from the banner's column up to the page's scroll area, the page is
    // painted once, where it ends up, with whatever else the same refresh changed.
    for (QWidget* widget = m_banner->parentWidget(); widget; widget = widget->parentWidget()) {
        // Delivers only this widget's pending layout requests and leaves other posted events
        // queued. Going from the inside out matters, because a layout that runs can post a request
        // to its parent, which the next step then delivers.
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
        if (widget == m_root)
            break;
    }
}

// Needs an overview with both summary and hosts, and a health banner already built; sync() and
// rebuildContent() call it only for the Hosts content.
void ServersView::showHosts()
{
    const ServerOverview& overview = *m_model.store().overview();
    m_healthBanner->setBanner(healthBanner(*overview.summary));
    m_hostCards->setHosts(*overview.hosts);
}

bool ServersView::sameResources() const
{
    // A refresh brings new report times, which the tab does not show: its cards stay while the
    // figures they show are the same.
    const std::optional<ServerOverview>& overview = m_model.store().overview();
    // m_resources is empty when the tab was built without an overview, so the first overview to
    // arrive compares as different and leads to a rebuild.
    return overview && m_resources && resourceTab(*overview) == *m_resources;
}

void ServersView::rebuildContent(ServersContent content)
{
    clearLayout(m_contentColumn);
    // The old banner was part of the content just cleared, so the pointer must not be kept. Only
    // the Hosts case sets it again, and only Resources with an overview refills m_resources.
    m_healthBanner = nullptr;
    m_resources.reset();
    const std::optional<ServerOverview>& overview = m_model.store().overview();
    const QString rack = QStringLiteral("server.rack");
    QWidget* single = nullptr;
    switch (content) {
    case ServersContent::Unavailable:
        // Reads the reason from the overview, so this content kind requires one to be present.
        single = new EmptyStateCard(rack, QStringLiteral("未配置"), unavailableMessage(overview->reason));
        break;
    case ServersContent::Loading:
        single = new EmptyStateCard(rack, QStringLiteral("加载中…"));
        break;
    case ServersContent::NoData:
        single = new EmptyStateCard(rack, QStringLiteral("暂无数据"), QStringLiteral("点刷新获取服务器状态"));
        break;
    case ServersContent::Incomplete:
        single = new EmptyStateCard(QStringLiteral("exclamationmark.triangle"), QStringLiteral("数据异常"),
                                    QStringLiteral("服务器返回了不完整的数据，请刷新"));
        break;
    case ServersContent::Resources:
        // Painting is held back while the tab's cards go in one by one, so the area is painted
        // once with all of them. Any way out of this case has to switch updates on again.
        m_content->setUpdatesEnabled(false);
        if (overview) {
            m_resources = resourceTab(*overview);
            addResourceCapacityTab(m_contentColumn, m_content, *m_resources);
        } else {
            addResourceCapacityTab(m_contentColumn, m_content, overview);
        }
        m_content->setUpdatesEnabled(true);
        return;
    // This case declares an initialised variable without braces, so it has to stay last: a case
    // label after it would jump over the initialisation, which C++ rejects.
    case ServersContent::Hosts:
        m_healthBanner = new HealthBannerView(m_content);
        m_contentColumn->addWidget(m_healthBanner, 0, Qt::AlignLeft);
        auto* hostList = new HostCardList(m_hostCards, m_content);
        // The list's rows follow the store's hosts, so row i is this overview's host i.
        connect(hostList, &HostCardList::hostChosen, this,
                [this](int row) { openHost(m_model.store().overview()->hosts->at(std::size_t(row))); });
        m_contentColumn->addWidget(hostList);
        // Comes after the banner is created, since it writes to it; the same call serves later
        // refreshes.
        showHosts();
        return;
    }
    // Resources and Hosts have returned by now, so `single` is the card made in one of the other
    // cases.
    if (qobject_cast<EmptyStateCard*>(single))
        single->setObjectName(QStringLiteral("serversEmptyCard"));
    single->setParent(m_content);
    m_contentColumn->addWidget(single);
}

void ServersView::openHost(const ServerHost& host)
{
    auto* detail = new HostDetailView(host, m_clock);
    // The lambda takes the host from the detail page and does not capture the `host` reference,
    // which may point into an overview replaced before a service is clicked. The connection ends
    // with `detail`, so the captured pointer is not used after the page is gone.
    connect(detail, &HostDetailView::serviceOpened, this, [this, detail](int index) {
        // `index` is a position in the detail page's own service list; at() throws if it is out of
        // range.
        auto* service = new ServiceDetailView(detail->host().services.at(std::size_t(index)), detail->host().name);
        push(service, service->title());
    });
    push(detail, detail->title());
}

void ServersView::push(QWidget* page, const QString& title)
{
    // Made without a parent: the stack takes the frame over in addWidget(), and the frame owns the
    // bar and the page, so deleting it in back() removes them all.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("serversPushedPage"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kNoGap);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(ds::marginCompact);
    bar->setSpacing(ds::spacingSmall);
    auto* backButton = DSButton::ghost(QStringLiteral("返回"), DSColor::indigo);
    backButton->setSymbol(QStringLiteral("chevron.left"));
    backButton->setObjectName(QStringLiteral("serversBackButton"));
    backButton->setAccessibleName(QStringLiteral("返回"));
    connect(backButton, &QAbstractButton::clicked, this, &ServersView::back);
    bar->addWidget(backButton);
    auto* heading = uiLabel(title, ds::fontCallout, DSColor::gray900, frame, QFont::Medium);
    heading->setObjectName(QStringLiteral("serversPageTitle"));
    bar->addWidget(heading, 1);
    column->addLayout(bar);
    column->addWidget(new Hairline(frame));
    page->setParent(frame);
    column->addWidget(page, 1);
    // addWidget() appends, so the newest page always has the last index, which back() relies on.
    // Making it current hides the page below.
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
}

void ServersView::back()
{
    // A count of 1 means only the root is left, and it must never be removed.
    if (m_stack->count() < 2)
        return;
    QWidget* top = m_stack->widget(m_stack->count() - 1);
    // The page below is shown before the top one is taken out, so the stack does not have to pick
    // a new current page. With three pages, index 1 becomes current and then the widget at index 2
    // goes.
    m_stack->setCurrentIndex(m_stack->count() - 2);
    m_stack->removeWidget(top);
    // removeWidget() does not delete the page. Deletion waits for the event loop because back()
    // usually runs inside the click signal of a button in this very frame.
    top->deleteLater();
}

int ServersView::depth() const
{
    return m_stack->count();
}

QWidget* ServersView::topPage() const
{
    return m_stack->currentWidget();
}

bool ServersView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base call returns false, so the root page still handles its
    // own show and hide.
    if (watched == m_root && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_model.setShown(event->type() == QEvent::Show);
    return QWidget::eventFilter(watched, event);
}

} // namespace kovalt::servers
