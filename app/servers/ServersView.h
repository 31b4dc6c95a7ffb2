// SPDX-License-Identifier: MIT
// The servers organ: a navigation stack whose root is the servers page (status banner,
// freshness, the "总览" / "资源·容量" switch and the overview's health banner and host cards).
// Detail pages are pushed onto the stack and the back button ("返回") returns.
#pragma once

#include "app/servers/ResourceCapacityModel.h"
#include "app/servers/ServersPageModel.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace kovalt {
class Clock;
class SectionStatusBanner;
class SegmentedPill;
} // namespace kovalt

namespace kovalt::servers {

class FreshnessLabel;
class HealthBannerView;
class HostCardListModel;

class ServersView : public QWidget {
    Q_OBJECT
public:
    ServersView(ServersStore& store, QString sub, const Clock& clock, QWidget* parent = nullptr);

    //! The organ's sub-screen key, kept and not read.
    const QString& sub() const { return m_sub; }
    ServersPageModel& model() { return m_model; }

    //! Pushes the host's detail; its service rows push their service's detail.
    void openHost(const ServerHost& host);
    //! Shows `page` over the current one, titled `title`, with the back button.
    void push(QWidget* page, const QString& title);
    //! Back to the page under the top one (nothing on the servers page itself).
    void back();
    //! 1 on the servers page, one more per page pushed.
    int depth() const;
    QWidget* topPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage();
    void sync();
    void rebuildContent(ServersContent content);
    //! Runs the layouts the status banner asked for at once.
    void layOutPageNow();
    //! The overview's banner and cards, changed in place.
    void showHosts();
    //! Whether the store's overview makes the resources tab that is shown.
    bool sameResources() const;

    QString m_sub;
    const Clock& m_clock;
    ServersPageModel m_model;
    QStackedWidget* m_stack;
    QWidget* m_root = nullptr;
    SectionStatusBanner* m_banner = nullptr;
    FreshnessLabel* m_freshness = nullptr;
    SegmentedPill* m_segments = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    HostCardListModel* m_hostCards;
    HealthBannerView* m_healthBanner = nullptr;
    //! What the content area was last built for: nothing changes while both are the same, and a
    //! new overview on the same content is shown in place.
    std::optional<std::pair<ServersContent, std::uint64_t>> m_built;
    //! The resources tab shown, while it is.
    std::optional<ResourceTab> m_resources;
};

} // namespace kovalt::servers
