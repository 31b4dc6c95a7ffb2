// SPDX-License-Identifier: MIT
// One service of a host, read-only: its status block, "部署信息" and the deployment card, and
// the note that nothing can be done from here.
#pragma once

#include "app/servers/service/ServiceDetailModel.h"

#include <QScrollArea>

namespace kovalt::servers {

class ServiceDetailView : public QScrollArea {
    Q_OBJECT
public:
    ServiceDetailView(const HostService& service, const QString& hostName, QWidget* parent = nullptr);
    //! The title the navigation stack shows: the service's name.
    const QString& title() const { return m_title; }

private:
    QString m_title;
};

} // namespace kovalt::servers
