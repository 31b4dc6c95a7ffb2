// SPDX-License-Identifier: MIT
#include "app/reports/ReportsView.h"

#include "app/kit/BasicWidgets.h"
#include "app/kit/Organ.h"
#include "core/Clock.h"
#include "app/reports/history/ReportsHistoryView.h"
#include "app/reports/viewer/ReportsViewerView.h"

#include <QVBoxLayout>

namespace kovalt {

namespace {

QWidget* placeholder(const QString& symbol)
{
    return new OrganPlaceholder(symbol, title(OrganID::Reports), placeholderMessage(OrganID::Reports));
}

QWidget* made(const std::function<QWidget*()>& make, const QString& symbol)
{
    return make ? make() : placeholder(symbol);
}

} // namespace

ReportsView::ReportsView(ReportsStore& store, const QString& sub, ReportsScreenContext context, QWidget* parent)
    : QWidget(parent), m_sub(sub), m_shown(reportsPageFor(sub))
{
    setObjectName(QStringLiteral("reportsView"));
    switch (m_shown) {
    case ReportsPage::history: m_page = new ReportsHistoryView(store); break;
    case ReportsPage::mail: m_page = made(context.makeMail, QStringLiteral("envelope")); break;
    case ReportsPage::ddl: m_page = made(context.makeDDL, QStringLiteral("calendar.badge.exclamationmark")); break;
    default:
        m_page = new ReportsViewerView(store, initialReportPeriod(m_shown),
                                       context.clock ? *context.clock : Clock::system(), context.zone, context.app);
        break;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingNone);
    layout->addWidget(m_page);
}

} // namespace kovalt
