// SPDX-License-Identifier: MIT
#include "app/reports/ReportsView.h"

#include "app/kit/theme/Theme.h"
#include "core/Clock.h"
#include "app/reports/history/ReportsHistoryView.h"
#include "app/reports/viewer/ReportsViewerView.h"

#include <QVBoxLayout>

namespace kovalt {

ReportsView::ReportsView(ReportsStore& store, const QString& sub, ReportsScreenContext context, QWidget* parent)
    : QWidget(parent), m_sub(sub), m_shown(reportsPageFor(sub))
{
    setObjectName(QStringLiteral("reportsView"));
    switch (m_shown) {
    case ReportsPage::history: m_page = new ReportsHistoryView(store); break;
    case ReportsPage::mail: m_page = context.makeMail(); break;
    case ReportsPage::ddl: m_page = context.makeDDL(); break;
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
