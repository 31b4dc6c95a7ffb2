// SPDX-License-Identifier: MIT
// The servers page's logic: what its content area shows for the store's overview, the health
// banner's texts, and the refresh loop (at once when shown, then 30 s after each refresh ends,
// only while shown). QtCore only.
#pragma once

#include "core/servers/ServersStore.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace kovalt::servers {

//! What stands under the page's tab switch.
enum class ServersContent {
    Unavailable, //!< "未配置" (on both tabs)
    Loading,     //!< "加载中…"
    NoData,      //!< "暂无数据"
    Incomplete,  //!< "数据异常"
    Hosts,       //!< the health banner and one card per host
    Resources,   //!< the resources and capacity tab
};

//! Tab 1 is resources and capacity; 0 and any other value the overview.
ServersContent serversContent(const std::optional<ServerOverview>& overview, bool isLoading, int segment);

//! The message of the "未配置" card: the reason, else the fixed household text.
QString unavailableMessage(const std::optional<QString>& reason);

//! The health banner of a summary. Warned when `warn` is above 0.
struct HealthBanner {
    bool warned = false;
    QString emoji;      //!< "⚠️" or "✅"
    QString headline;   //!< "3 台在线 · 全部正常" or "3 台在线 · 1 项需留意"
    QString detail;     //!< "5/5 服务正常 · " and the backend's headline
};
HealthBanner healthBanner(const OverviewSummary& summary);

class ServersPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshInterval{30};

    //! `interval`: the pause after each refresh of the loop.
    explicit ServersPageModel(ServersStore& store, QObject* parent = nullptr,
                    std::chrono::milliseconds interval = kRefreshInterval);

    ServersStore& store() const { return m_store; }
    int segment() const { return m_segment; }
    void setSegment(int segment);
    ServersContent content() const;

    //! True while the loop waits for its next refresh.
    bool isWaiting() const { return m_next.isActive(); }
    //! Shown: a refresh at once, then the loop. Hidden: the loop stops (a refresh under way ends).
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    //! One more refresh beside any other (toolbar, retry, F5): nothing waits for another.
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<void> loopStep(std::uint64_t loop);

    ServersStore& m_store;
    QTimer m_next;
    int m_segment = 0;
    bool m_shown = false;
    //! Each showing has its own loop; a step of an older one ends without scheduling another.
    std::uint64_t m_loop = 0;
};

} // namespace kovalt::servers
