// SPDX-License-Identifier: MIT
#include "app/time/TimeView.h"

#include "app/time/analysis/TimeAnalysisView.h"
#include "app/time/categories/TimeCategoriesView.h"
#include "app/time/review/TimeConfirmQueueView.h"
#include "app/time/portrait/TimeDayPortraitView.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/period/TimeMonthView.h"
#include "app/time/period/TimeWeekView.h"

namespace kovalt {

QWidget* TimeView::makePage(TimePage page, AppState& app, const TimeScreenContext& context)
{
    switch (page) {
    case TimePage::day: return new TimeDayView(app, context);
    case TimePage::categories: return new TimeCategoriesView(app, context);
    case TimePage::week: return new TimeWeekView(app, context);
    case TimePage::month: return new TimeMonthView(app, context);
    case TimePage::analysis: return new TimeAnalysisView(app, context);
    case TimePage::portrait: return new TimeDayPortraitView(app, context);
    case TimePage::confirm: return new TimeConfirmQueueView(app, context);
    }
    Q_UNREACHABLE();
    return nullptr;
}

TimeView::TimeView(AppState& app, const QString& sub, TimeScreenContext context, QWidget* parent)
    : QStackedWidget(parent), m_app(app), m_context(context), m_sub(sub), m_shown(timePageFor(sub))
{
    setObjectName(QStringLiteral("timeView"));
    QWidget* page = makePage(m_shown, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
}

void TimeView::setSub(const QString& sub)
{
    m_sub = sub;
    const TimePage next = timePageFor(sub);
    if (next == m_shown && currentWidget())
        return;
    m_shown = next;
    QWidget* old = currentWidget();
    QWidget* page = makePage(next, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

} // namespace kovalt
