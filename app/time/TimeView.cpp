// SPDX-License-Identifier: MIT
#include "app/time/TimeView.h"

#include "app/time/analysis/TimeAnalysisView.h"
#include "app/time/categories/TimeCategoriesView.h"
#include "app/time/review/queue/TimeConfirmQueueView.h"
#include "app/time/portrait/TimeDayPortraitView.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/period/TimeMonthView.h"
#include "app/time/period/TimeWeekView.h"

namespace kovalt {

namespace {

//! The widget of one page, made afresh.
QWidget* makePage(TimePage page, AppState& app, const TimeScreenContext& context)
{
    // There is no default case, so a compiler that checks enum switches can point out a page added
    // to TimePage without a widget here.
    switch (page) {
    case TimePage::day: return new TimeDayView(app, context);
    case TimePage::categories: return new TimeCategoriesView(app, context);
    case TimePage::week: return new TimeWeekView(app, context);
    case TimePage::month: return new TimeMonthView(app, context);
    case TimePage::analysis: return new TimeAnalysisView(app, context);
    case TimePage::portrait: return new TimeDayPortraitView(app, context);
    case TimePage::confirm: return new TimeConfirmQueueView(app, context);
    }
    // Reached only with a value outside the enum. The return after it satisfies compilers that
    // still expect one.
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

// The factory holds app by reference, so app must outlive its use, and holds its own copy of
// context, since the parameter ends with the constructor.
TimeView::TimeView(AppState& app, const QString& sub, TimeScreenContext context, QWidget* parent)
    : SectionPages(sub, timePageFor, [&app, context](TimePage page) { return makePage(page, app, context); }, parent)
{
    setObjectName(QStringLiteral("timeView"));
}

} // namespace kovalt
