// SPDX-License-Identifier: MIT
// The server health card's state: its own overview loads (at once when shown, then 60 s after
// each one ends), the rows and counts it shows, the last failure, and the snapshot of what it
// shows. It keeps nothing in the servers store. QtCore only.
#pragma once

#include "app/servers/HostCardModel.h"
#include "core/servers/ServersStore.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

namespace kovalt::servers {

//! One row of the card; stale hosts read "down".
struct WidgetHost {
    QString id;     //!< "id", required
    QString name;   //!< "name", required
    QString status; //!< "status", required

    bool operator==(const WidgetHost&) const = default;
    static auto jsonFields()
    {
        return json::fields(json::field("id", &WidgetHost::id), json::field("name", &WidgetHost::name),
                          json::field("status", &WidgetHost::status));
    }
};

//! What the card writes to the widget cache after each good load.
struct ServerHealthSnapshot {
    std::vector<WidgetHost> hosts; //!< "hosts", required
    std::int64_t onlineCount = 0;  //!< "onlineCount", required
    std::int64_t totalCount = 0;   //!< "totalCount", required

    static auto jsonFields()
    {
        using T = ServerHealthSnapshot;
        return json::fields(json::field("hosts", &T::hosts), json::field("onlineCount", &T::onlineCount),
                          json::field("totalCount", &T::totalCount));
    }
};

inline const QString kServerHealthSnapshotKey = QStringLiteral("server-health-widget-v2");

//! The rows of an overview's hosts, in order.
std::vector<WidgetHost> widgetHosts(const std::vector<ServerHost>& hosts);
//! "ok" and "warn" are online.
bool isOnline(const QString& status);
//! Success for "ok", Warning for "warn", else Expense.
Tone rowTone(const QString& status);
//! None for "ok", "警告" for "warn", else "离线".
std::optional<QString> rowLabel(const QString& status);
//! "服务器 2/3 在线"; none while there are no rows.
std::optional<QString> countText(std::int64_t online, std::int64_t total);
//! Neutral grey when every row is online, else Expense.
Tone countTone(std::int64_t online, std::int64_t total);

class ServerHealthModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshInterval{60};

    //! `interval`: the pause after each refresh of the loop.
    explicit ServerHealthModel(ServersStore& store, QObject* parent = nullptr,
                    std::chrono::milliseconds interval = kRefreshInterval);

    const std::vector<WidgetHost>& hosts() const { return m_hosts; }
    std::int64_t onlineCount() const { return m_online; }
    std::int64_t totalCount() const { return m_total; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    //! True while the loop waits for its next refresh.
    bool isWaiting() const { return m_next.isActive(); }
    //! Shown: a load at once, then the loop. Hidden: the loop stops.
    void setShown(bool shown);
    //! One load beside any other (the refresh button).
    void refresh();
    //! One load; ends when it has been applied.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    QCoro::Task<void> loopStep(std::uint64_t loop);

    ServersStore& m_store;
    QTimer m_next;
    std::vector<WidgetHost> m_hosts;
    std::int64_t m_online = 0;
    std::int64_t m_total = 0;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_shown = false;
    std::uint64_t m_loop = 0;
};

} // namespace kovalt::servers
