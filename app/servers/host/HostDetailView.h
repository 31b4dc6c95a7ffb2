// SPDX-License-Identifier: MIT
// One host, read-only: its live metrics (tiles, load, network, trends), when it last reported,
// the info card, its services (each opens the service detail) and the read-only note. It shows
// the record it was given and loads nothing.
#pragma once

#include "app/servers/host/HostDetailModel.h"

#include <QScrollArea>

namespace kovalt {
class Clock;
}

namespace kovalt::servers {

class HostDetailView : public QScrollArea {
    Q_OBJECT
public:
    HostDetailView(const ServerHost& host, const Clock& clock, QWidget* parent = nullptr);
    const ServerHost& host() const { return m_host; }
    //! The title the navigation stack shows: the host's name.
    const QString& title() const { return m_host.name; }

signals:
    //! The service row at `index` of the host's services was chosen.
    void serviceOpened(int index);

private:
    QWidget* servicesCard(QWidget* parent);

    ServerHost m_host;
};

} // namespace kovalt::servers
