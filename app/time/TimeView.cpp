// SPDX-License-Identifier: MIT
#include "app/time/TimeView.h"

#include "app/kit/BasicWidgets.h"
#include "app/kit/Organ.h"
#include "app/time/TimeAnalysisView.h"
#include "app/time/TimeCategoriesView.h"
#include "app/time/TimeConfirmQueueView.h"
#include "app/time/TimeDayView.h"
#include "app/time/TimeMonthView.h"
#include "app/time/TimeWeekView.h"

namespace kovalt {
namespace {

//! The organ's empty state, for a page that is not built yet.
QWidget* timePageNotBuiltYet(TimePage page)
{
    const QString key = rawValue(page);
    QString icon = QStringLiteral("clock");
    for (const OrganSubScreen& entry : subScreens(OrganID::Time)) {
        if (entry.id == key)
            icon = entry.systemImage;
    }
    auto* placeholder = new OrganPlaceholder(icon, title(OrganID::Time), placeholderMessage(OrganID::Time));
    placeholder->setProperty("sub", key);
    return placeholder;
}

} // namespace

QWidget* TimeView::makePage(TimePage page, AppState& app, const TimeScreenContext& context)
{
    switch (page) {
    case TimePage::day: return new TimeDayView(app, context);
    case TimePage::categories: return new TimeCategoriesView(app, context);
    // The other pages plug in here as they are built, one line each.
    case TimePage::week: return new TimeWeekView(app, context);
    case TimePage::month: return new TimeMonthView(app, context);
    case TimePage::analysis: return new TimeAnalysisView(app, context);
    case TimePage::portrait: return timePageNotBuiltYet(page);
    case TimePage::confirm: return new TimeConfirmQueueView(app, context);
    }
    return timePageNotBuiltYet(page);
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
