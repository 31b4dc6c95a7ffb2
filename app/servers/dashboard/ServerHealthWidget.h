// SPDX-License-Identifier: MIT
// A compact card on the servers' health: "服务器", how many hosts are online, one row per host,
// the last failure behind an icon, and a refresh button. It loads the overview on its own and
// keeps a snapshot of what it shows; no screen places it yet.
#pragma once

#include "app/kit/cards/DashboardCard.h"
#include "app/servers/dashboard/ServerHealthModel.h"

class QVBoxLayout;

namespace kovalt {
class DSButton;
class KitLabel;
class SymbolLabel;
} // namespace kovalt

namespace kovalt::servers {

class ServerHealthWidget : public DashboardCard {
    Q_OBJECT
public:
    explicit ServerHealthWidget(ServersStore& store, QWidget* parent = nullptr);
    ServerHealthModel& model() { return m_model; }

private:
    void sync();
    void buildRows();

    ServerHealthModel m_model;
    KitLabel* m_count;
    SymbolLabel* m_error;
    DSButton* m_refresh;
    KitLabel* m_empty;
    QWidget* m_rows;
    QVBoxLayout* m_rowsColumn;
    std::vector<WidgetHost> m_rowHosts; //!< the hosts the rows show
};

} // namespace kovalt::servers
