// SPDX-License-Identifier: MIT
// The time organ's router: which page a sub-page name shows, and when a page is built afresh.
// Each page that lands turns its row below from the organ's empty state into its own screen.
#include "app/time/analysis/TimeAnalysisView.h"
#include "app/time/categories/TimeCategoriesView.h"
#include "app/time/review/queue/TimeConfirmQueueView.h"
#include "app/time/portrait/TimeDayPortraitView.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/period/TimeMonthView.h"
#include "app/time/TimeView.h"
#include "app/time/period/TimeWeekView.h"
#include "tests/app/time/TimeShellFixture.h"

#include <QLabel>
#include <QPointer>

namespace kovalt::test {
namespace {

// Feeds sub-page names to a TimeView over the scripted-server fixture and reads back the page
// enum, the child count and the concrete widget class. One test builds a new view for each row of
// a table; the other walks a single view through a series of setSub calls and holds QPointers to
// its pages, to tell a kept page from a replaced one. Nothing here looks at page data, so no
// answers are scripted.
class TimeRouter : public TimeShellFakeTest {
protected:
    std::unique_ptr<TimeView> router(const QString& sub)
    {
        // The view gets the fixture's state and the address of its clock, so it has to be
        // destroyed before the fixture; the tests keep it in a local.
        return std::make_unique<TimeView>(*app, sub, TimeScreenContext{&clock, nullptr});
    }
};

//! What a page is: its own screen, or the organ's empty state standing in for it.
QString pageKind(QWidget* page)
{
    if (qobject_cast<TimeAnalysisView*>(page))
        return QStringLiteral("TimeAnalysisView");
    if (qobject_cast<TimeCategoriesView*>(page))
        return QStringLiteral("TimeCategoriesView");
    if (qobject_cast<TimeConfirmQueueView*>(page))
        return QStringLiteral("TimeConfirmQueueView");
    if (qobject_cast<TimeDayView*>(page))
        return QStringLiteral("TimeDayView");
    if (qobject_cast<TimeWeekView*>(page))
        return QStringLiteral("TimeWeekView");
    if (qobject_cast<TimeMonthView*>(page))
        return QStringLiteral("TimeMonthView");
    if (qobject_cast<TimeDayPortraitView*>(page))
        return QStringLiteral("TimeDayPortraitView");
    // qobject_cast gives null both for a null page and for one of another class, so either ends
    // here, and no row expects this text.
    return QStringLiteral("unknown");
}

TEST_F(TimeRouter, EachNameShowsItsPageAndEverythingElseTheDay)
{
    struct Case {
        const char* name;
        QString sub;
        TimePage page;
        const char* kind;
    };
    // Names are matched exactly, without trimming or case folding: "Week" and " week" land on the
    // day just as an empty or unknown name does.
    const Case cases[] = {
        {"day", QStringLiteral("day"), TimePage::day, "TimeDayView"},
        {"empty name", QString(), TimePage::day, "TimeDayView"},
        {"capitalised", QStringLiteral("Week"), TimePage::day, "TimeDayView"},
        {"leading blank", QStringLiteral(" week"), TimePage::day, "TimeDayView"},
        {"unknown name", QStringLiteral("overview"), TimePage::day, "TimeDayView"},
        {"week", QStringLiteral("week"), TimePage::week, "TimeWeekView"},
        {"month", QStringLiteral("month"), TimePage::month, "TimeMonthView"},
        {"analysis", QStringLiteral("analysis"), TimePage::analysis, "TimeAnalysisView"},
        {"categories", QStringLiteral("categories"), TimePage::categories, "TimeCategoriesView"},
        {"portrait", QStringLiteral("portrait"), TimePage::portrait, "TimeDayPortraitView"},
        {"confirm", QStringLiteral("confirm"), TimePage::confirm, "TimeConfirmQueueView"},
    };
    for (const Case& c : cases) {
        auto view = router(c.sub);
        EXPECT_EQ(view->shownPage(), c.page) << c.name;
        EXPECT_EQ(view->count(), 1) << c.name << ": the page alone, nothing around it";
        EXPECT_EQ(pageKind(view->page()), QString::fromLatin1(c.kind)) << c.name;
    }
}

TEST_F(TimeRouter, ANameForTheShownPageKeepsItAndAnyOtherBuildsAfresh)
{
    auto view = router(QStringLiteral("day"));
    QPointer<QWidget> day = view->page();
    // The empty name also resolves to the day, so the page stays although sub() takes the new
    // text.
    view->setSub(QString());
    EXPECT_EQ(view->page(), day.data()) << "the same page, with its state";
    EXPECT_EQ(view->sub(), QString());

    view->setSub(QStringLiteral("week"));
    QPointer<QWidget> week = view->page();
    EXPECT_NE(week.data(), day.data());
    view->setSub(QStringLiteral("month"));
    EXPECT_EQ(view->shownPage(), TimePage::month);
    view->setSub(QStringLiteral("week"));
    EXPECT_EQ(view->shownPage(), TimePage::week);
    // Compared before deferred deletes are delivered: once the old page is gone its QPointer reads
    // null and would differ from whatever page is shown.
    EXPECT_NE(view->page(), week.data()) << "the week page starts again on the current week";
    EXPECT_EQ(view->count(), 1);
    // No event loop runs in this test, so deletions queued with deleteLater() are delivered by
    // hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(week) << "the page left is discarded";
    EXPECT_FALSE(day);

    view->setSub(QStringLiteral("categories"));
    QPointer<QWidget> categories = view->page();
    view->setSub(QStringLiteral("categories"));
    EXPECT_EQ(view->page(), categories.data());
}

} // namespace
} // namespace kovalt::test
