// SPDX-License-Identifier: MIT
#include "app/reports/ReportsViewModel.h"

#include "app/reports/viewer/ReportsViewerModel.h"

namespace kovalt {

ReportsPage reportsPageFor(const QString& sub)
{
    if (sub == u"history")
        return ReportsPage::history;
    if (sub == u"mail")
        return ReportsPage::mail;
    if (sub == u"ddl")
        return ReportsPage::ddl;
    if (sub == u"viewer-weekly")
        return ReportsPage::viewerWeekly;
    if (sub == u"viewer-monthly")
        return ReportsPage::viewerMonthly;
    return ReportsPage::viewer;
}

QString initialReportPeriod(ReportsPage page)
{
    switch (page) {
    case ReportsPage::viewerWeekly: return ReportPeriod::weekly;
    case ReportsPage::viewerMonthly: return ReportPeriod::monthly;
    default: return ReportPeriod::daily;
    }
}

} // namespace kovalt
