// SPDX-License-Identifier: MIT
// The fitness page over a scripted server on Wednesday 4 March 2026: the week navigation and its
// reloads, the day groups, the volume and streak cards, late and failed answers, deleting and
// editing from a row, and a refused write's message.
#include "app/body/BodyView.h"
#include "app/body/BodyComponents.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/fitness/FitnessCards.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/charts/BarCharts.h"
#include "tests/app/Screenshots.h"
#include "tests/app/body/BannerShows.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <mutex>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

// Runs BodyFitnessView over the app's store and a fake server, and reads what its widgets show.
// The fixture sets the clock, signs in an owner and serves an empty list and summary. A test swaps
// the answers with `serveRows` and `serveSummary`, opens the page with `shown`, then steps weeks,
// retries or clicks, and waits for `idle` before it checks. Changed answers reach the page with
// its next request, and helpers such as `idle`, `subtitle` and `groupLabels` need the page to be
// open. Several tests also follow Qt's focus chain, render cards into images or count paints to
// see what the data alone does not show.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// Workouts share a creation time unless one is given, so those of one day then keep the order in
// which the server lists them.
Json workout(int id, const char* date, int minutes = 30, const char* created = "2026-03-01T08:00:00Z")
{
    return Json{{"id", id},           {"date", date},           {"workout_type", "跑步"}, {"duration_min", minutes},
                {"source", "manual"}, {"created_at", created}, {"intensity", "medium"}};
}

// The totals are independent of the days, so a test can tell which of the two a figure is read
// from. The kcal total is Json so that null can be sent for "none".
Json summaryJson(Json days, double totalMin, Json totalKcal, int count)
{
    return Json{{"days", std::move(days)}, {"total_min", totalMin}, {"total_kcal", std::move(totalKcal)},
                {"total_count", count},    {"by_type", Json::array()}};
}

// Gives an empty string when the request has no such key.
QString queryItem(const ReceivedRequest& r, const char* key)
{
    return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QString::fromLatin1(key));
}

//! The workouts of `rows` between the request's "from" and "to", as the backend lists them.
FakeReply listBetween(const Json& rows, const ReceivedRequest& r)
{
    // The dates are year-month-day with leading zeros, so comparing them as text follows the
    // calendar: "2026-02-24" sorts before "2026-03-02". Both ends belong to the range.
    const std::string from = queryItem(r, "from").toStdString();
    const std::string to = queryItem(r, "to").toStdString();
    // Begins as an array, because a default Json is null and would be sent as `null` when no row
    // falls into the range.
    Json out = Json::array();
    for (const Json& row : rows)
        if (row["date"].get<std::string>() >= from && row["date"].get<std::string>() <= to)
            out.push_back(row);
    return FakeReply::json(QByteArray::fromStdString(out.dump()));
}

//! The dividers a day's card draws between its rows: lines across it in the divider colour.
std::size_t dividerLines(const TitledCard* card)
{
    LazyColumn* column = card->findChild<LazyColumn*>();
    if (!column)
        return 0;
    // Starts transparent and the column is rendered without its window background, so the pixels
    // tested below are ones that the column or its children painted.
    QImage image(column->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    column->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb line = DSColor::gray200().rgba();
    std::size_t lines = 0;
    // A pixel row counts when its left edge, middle and right edge all have the divider colour, so
    // a mark in that colour at one spot is no line. Each pixel row counts by itself: a divider two
    // pixels thick would count twice.
    for (int y = 0; y < image.height(); ++y)
        lines += image.pixel(0, y) == line && image.pixel(image.width() / 2, y) == line &&
                 image.pixel(image.width() - 1, y) == line;
    return lines;
}

class BodyFitnessScripted : public FakeBackendTest {
protected:
    BodyFitnessScripted()
    {
        // Fixes the format of numbers and dates on the page, whatever the machine's locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        clock.set(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        // Empty answers stand ready from the start, so a test replaces just the ones it is about.
        serveRows(Json::array());
        serveSummary(summaryJson(Json::array(), 0, nullptr, 0));
    }
    ~BodyFitnessScripted() override
    {
        // The page is built over the app's store and the fixture's clock, so it goes first. The
        // theme and the default locale are shared by the process and would otherwise carry over
        // into the next test.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
    }

    // The handler owns a copy of the rows: changing the caller's Json later has no effect until
    // this is called again. The same rows answer the week's and the streak's request, cut to the
    // dates asked.
    void serveRows(Json rows)
    {
        server.on("GET", "/body/fitness", [rows](const ReceivedRequest& r) { return listBetween(rows, r); });
    }
    // Turned into text once and sent for whichever week is asked, so after a week step the figures
    // stay the same unless a test sets its own handler.
    void serveSummary(const Json& summary)
    {
        server.on("GET", "/body/fitness/summary", FakeReply::json(QByteArray::fromStdString(summary.dump())));
    }
    //! The GET requests of `path` with their "from", in order.
    std::vector<QString> fromsOf(const QByteArray& path) const
    {
        std::vector<QString> froms;
        // The path has to match in full, so summary requests are not counted with the lists. For
        // "/body/fitness" itself the result mixes the week's dates with the streak's.
        for (const ReceivedRequest& r : server.requests())
            if (r.method == "GET" && r.path == path)
                froms.push_back(queryItem(r, "from"));
        return froms;
    }
    bool idle() const { return !view->model().loading() && client->requestsInFlight() == 0; }
    BodyFitnessView& shown()
    {
        // The new page is built before an old one in `view` is destroyed, so a test that opens
        // several resets `view` in between.
        view = std::make_unique<BodyFitnessView>(app->body(), BodyScreenContext{&clock, melbourne()});
        view->resize(1100, 900);
        view->show();
        // An EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([this] { return idle(); }));
        return *view;
    }
    QString subtitle() const { return view->header()->subtitleLabel()->text(); }
    std::vector<QString> groupLabels() const
    {
        std::vector<QString> labels;
        for (TitledCard* card : view->groupCards())
            labels.push_back(card->titleLabel()->text());
        return labels;
    }
    //! Whether the status row shows `text`.
    bool bannerShows(const QString& text) const { return test::bannerShows(*view->shell(), text); }
    // Takes the widget in both themes and puts the light one back, so that later checks of colours
    // do not depend on which shot came last.
    void shots(QWidget* widget, const QString& name, QSize size)
    {
        for (const bool dark : {false, true})
            screenshot(widget, QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, size});
        Theme::shared().setOverride(Appearance::Light);
    }

    // Null until `shown` is called.
    std::unique_ptr<BodyFitnessView> view;
};

TEST_F(BodyFitnessScripted, WeekStepsRenameTheWeekAndReloadItsThreeRequests)
{
    BodyFitnessView& v = shown();
    EXPECT_EQ(subtitle(), QStringLiteral("本周 · 3月2日–3月8日"));
    EXPECT_EQ(v.weekName()->text(), QStringLiteral("本周"));
    EXPECT_FALSE(v.nextButton()->isEnabled());
    std::vector<QByteArray> paths;
    // Keeps the path and the "from" date of each fitness request. One path is asked twice, and the
    // date tells the week's list from the streak's.
    for (const ReceivedRequest& r : server.requests()) {
        if (r.path.startsWith("/body/fitness"))
            paths.push_back(r.path + '?' + queryItem(r, "from").toUtf8());
    }
    std::sort(paths.begin(), paths.end()); // asked at once, so they arrive in any order
    EXPECT_EQ(paths, (std::vector<QByteArray>{"/body/fitness/summary?2026-03-02", "/body/fitness?2026-02-03",
                                              "/body/fitness?2026-03-02"}))
        << "the week, the streak's 30 days and the summary";
    for (const ReceivedRequest& r : server.requests()) {
        if (r.path == "/body/fitness") {
            EXPECT_EQ(queryItem(r, "limit"), QStringLiteral("500"));
        }
    }

    // The buttons are taken once before the first step, so the same two widgets have to serve
    // through all the steps.
    struct Step {
        QAbstractButton* button;
        const char* name;
        const char* subtitle;
        const char* from;
    };
    // The offsets run -1, -2, -1, 0: two steps back and two forward, ending on the week the page
    // opened with.
    const Step steps[] = {{v.previousButton(), "上周", "2月23日–3月1日", "2026-02-23"},
                          {v.previousButton(), "前2周", "2月16日–2月22日", "2026-02-16"},
                          {v.nextButton(), "上周", "2月23日–3月1日", "2026-02-23"},
                          {v.nextButton(), "本周", "本周 · 3月2日–3月8日", "2026-03-02"}};
    for (const Step& s : steps) {
        // Cleared before the click, so that the single summary request expected below belongs to
        // this step.
        server.clearRequests();
        QTest::mouseClick(s.button, Qt::LeftButton);
        // Read before any wait: the name and the dates change with the click and not with the
        // answer.
        EXPECT_EQ(v.weekName()->text(), QString::fromUtf8(s.name));
        EXPECT_EQ(subtitle(), QString::fromUtf8(s.subtitle));
        WAIT_TRUE(idle(), 5000);
        EXPECT_EQ(fromsOf("/body/fitness/summary"), std::vector<QString>{QString::fromLatin1(s.from)}) << s.name;
    }
    EXPECT_FALSE(v.nextButton()->isEnabled());
    server.clearRequests();
    // The button is disabled here, so the model is called directly to show that it keeps the limit
    // itself. The offset stays 0 and no request goes out.
    v.model().nextWeek();
    EXPECT_EQ(v.model().weekOffset(), 0) << "never above this week";
    EXPECT_TRUE(fromsOf("/body/fitness").empty());
}

TEST_F(BodyFitnessScripted, DayGroupsAndTheEmptyList)
{
    BodyFitnessView& v = shown();
    ASSERT_TRUE(v.emptyList());
    EXPECT_EQ(v.emptyList()->titleLabel()->text(), QStringLiteral("还没有训练记录"));
    ASSERT_TRUE(v.emptyList()->actionButton());
    EXPECT_EQ(v.emptyList()->actionButton()->text(), QStringLiteral("记录一次训练"));
    EXPECT_TRUE(v.volumeCard()->isVisible()) << "both cards show over an empty list";
    EXPECT_TRUE(v.streakCard()->isVisible());
    // The empty list's own button opens the form for a new workout, not for an edit.
    QTest::mouseClick(v.emptyList()->actionButton(), Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    EXPECT_FALSE(v.editor()->form().isEditing());
    v.editor()->cancelButton()->click();
    WAIT_TRUE(!v.editor(), 5000);

    // Workout 5 lies in the week before, so four of the five rows belong on the page now and the
    // fifth appears after the step back.
    serveRows(Json::array({workout(1, "2026-03-02"), workout(2, "2026-03-04", 30, "2026-03-04T07:00:00Z"),
                           workout(3, "2026-03-03"), workout(4, "2026-03-04", 30, "2026-03-04T09:00:00Z"),
                           workout(5, "2026-02-24")}));
    // New answers at the server change nothing by themselves; the page has to ask again.
    v.model().retry();
    WAIT_TRUE(idle() && v.groupCards().size() == 3u, 5000);
    EXPECT_FALSE(v.emptyList());
    EXPECT_EQ(groupLabels(), (std::vector<QString>{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("3月2日")}));
    ASSERT_EQ(v.rows().size(), 4u);
    // Workouts 2 and 4 share today's card, and two rows have one divider, with none above the
    // first or below the last.
    EXPECT_EQ(v.groupCards()[0]->findChildren<WorkoutRow*>().size(), 2u);
    EXPECT_EQ(dividerLines(v.groupCards()[0]), 1u) << "a divider between rows only";

    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    WAIT_TRUE(idle() && v.groupCards().size() == 1u, 5000);
    EXPECT_EQ(groupLabels(), std::vector<QString>{QStringLiteral("2月24日")}) << "a past week has no 今天";
}

TEST_F(BodyFitnessScripted, TheFocusChainGoesThroughTheRowsInTheOrderShown)
{
    serveRows(Json::array({workout(1, "2026-03-02"), workout(2, "2026-03-04", 30, "2026-03-04T07:00:00Z"),
                           workout(3, "2026-03-03"), workout(4, "2026-03-04", 30, "2026-03-04T09:00:00Z")}));
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.groupCards().size(), 3u);
    ASSERT_EQ(v.rows().size(), 4u);
    // The rows as the focus chain reaches them from the first.
    std::vector<WorkoutRow*> chain{v.rows()[0]};
    // The chain is a ring, so the walk ends on coming back to the first row. Widgets of other
    // kinds lie in between and are skipped by the cast.
    for (QWidget* w = v.rows()[0]->nextInFocusChain(); w != v.rows()[0]; w = w->nextInFocusChain())
        if (auto* row = qobject_cast<WorkoutRow*>(w))
            chain.push_back(row);
    EXPECT_EQ(chain, v.rows());
}

// A week step that adds rows to the first day's card, below which other cards keep theirs: the rows
// built for it join the focus chain where they are shown, not at its end.
TEST_F(BodyFitnessScripted, RowsAddedToARefilledCardJoinTheFocusChainWhereTheyAreShown)
{
    // This week has one workout on each of three days. The week before has three, one and one, so
    // the first card gains two rows while the two cards below it keep their single row.
    serveRows(Json::array({workout(1, "2026-03-02"), workout(2, "2026-03-03"), workout(3, "2026-03-04"),
                           workout(11, "2026-02-27"), workout(12, "2026-02-27"), workout(13, "2026-02-27"),
                           workout(14, "2026-02-25"), workout(15, "2026-02-24")}));
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.rows().size(), 3u);
    v.model().previousWeek();
    // Waits for five rows, which the old week with its three cannot satisfy.
    WAIT_TRUE(idle() && v.rows().size() == 5u, 5000);
    ASSERT_EQ(v.groupCards().size(), 3u);
    const std::vector<WorkoutRow*> rows = v.rows();
    std::vector<WorkoutRow*> chain{rows[0]};
    for (QWidget* w = rows[0]->nextInFocusChain(); w != rows[0]; w = w->nextInFocusChain())
        if (auto* row = qobject_cast<WorkoutRow*>(w))
            chain.push_back(row);
    // Two rows appended at the end of the chain would come after the rows of the lower cards here
    // and break the match.
    EXPECT_EQ(chain, rows);
}

// A long week builds its rows from the top down as they come near the view: the rows in sight come
// with the week, the others stand at their own height until built, and all of them end in the order
// of the week's groups, with their dividers, Tab going through them as shown.
TEST_F(BodyFitnessScripted, ALongWeekBuildsItsRowsFromTheTopAsTheyComeIntoView)
{
    // Taking i % 3 deals the 120 workouts out evenly, 40 to each day, which is where the 39
    // dividers per card below come from.
    const char* days[] = {"2026-03-02", "2026-03-03", "2026-03-04"};
    Json week = Json::array();
    for (int i = 0; i < 120; ++i)
        week.push_back(workout(i + 1, days[i % 3], 30 + i));
    serveRows(week);
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.groupCards().size(), 3u);
    // Kept from before the scrolling, to compare these very widgets with the full list later.
    const std::vector<WorkoutRow*> first = v.rows();
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.size(), 60u) << "the rows far below the view wait";
    const QWidget* viewport = v.shell()->scrollArea()->viewport();
    // The bottom edge of the last built row, in the viewport's coordinates, has to reach the
    // viewport's lower edge; a smaller value would mean a gap in sight.
    EXPECT_GE(first.back()->mapTo(viewport, QPoint(0, first.back()->height())).y(), viewport->height())
        << "every row in sight is there";

    // The ranges compared are those of the page as laid out: a pass still asked for (the scroll
    // area's own, after the rows' column took its height) would leave the range it had before.
    QScrollBar* bar = v.shell()->scrollArea()->verticalScrollBar();
    settleLayouts();
    // Taken while most rows are still unbuilt. If the space held for them differed from a built
    // row's height, the range would have moved by the end.
    const int range = bar->maximum();
    // Each turn scrolls to the end and gives the page up to 50 ms to build more. The result of the
    // wait is not used: the loop stops at 120 rows or after 40 turns, and the ASSERT below
    // decides.
    for (int i = 0; i < 40 && v.rows().size() < 120; ++i) {
        bar->setValue(bar->maximum());
        waitUntil([&] { return v.rows().size() == 120; }, std::chrono::milliseconds(50));
    }
    const std::vector<WorkoutRow*> all = v.rows();
    ASSERT_EQ(all.size(), 120u);
    settleLayouts();
    EXPECT_EQ(bar->maximum(), range) << "a row waiting to be built stood at a built row's height (" << first.size()
                                     << " built first)";
    // Compares pointers, so the first rows have to be the same widgets and not new ones with the
    // same workouts.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "the rows built first are the top ones";
    std::vector<std::int64_t> shownIds, groupedIds;
    for (const WorkoutRow* row : all)
        shownIds.push_back(row->entry().id);
    // The model's groups, read from top to bottom, give the order that the rows must have once
    // they are all built.
    for (const FitnessEntryGroup& group : v.model().groups())
        for (const FitnessEntry& entry : group.entries)
            groupedIds.push_back(entry.id);
    EXPECT_EQ(shownIds, groupedIds);
    for (const TitledCard* card : v.groupCards())
        EXPECT_EQ(dividerLines(card), 39u);
    std::vector<WorkoutRow*> chain{all[0]};
    for (QWidget* w = all[0]->nextInFocusChain(); w != all[0]; w = w->nextInFocusChain())
        if (auto* row = qobject_cast<WorkoutRow*>(w))
            chain.push_back(row);
    EXPECT_EQ(chain, all) << "rows built later join the chain where they are shown";
}

// Weeks of other shapes: fewer days with more workouts, more days, a first day with more workouts
// above days kept. Each step shows the week in the list's cards and rows as a list made for it
// would, Tab goes through them as shown, and a row acts on its new workout.
TEST_F(BodyFitnessScripted, WeekStepsRefillTheListAsShownAndItsRowsActOnTheirWorkouts)
{
    // Four weeks of rows: ids 1 to 6 for this week, 11 to 15 for the one before, 21 to 25 and 31
    // to 36 for the two earlier. The durations all differ, so a row left with an old workout
    // shows.
    serveRows(Json::array({workout(1, "2026-03-04", 31, "2026-03-04T07:00:00Z"),
                           workout(2, "2026-03-04", 32, "2026-03-04T09:00:00Z"), workout(3, "2026-03-03", 33),
                           workout(4, "2026-03-02", 34, "2026-03-02T06:00:00Z"),
                           workout(5, "2026-03-02", 35, "2026-03-02T08:00:00Z"),
                           workout(6, "2026-03-02", 36, "2026-03-02T07:00:00Z"), workout(11, "2026-02-28", 41),
                           workout(12, "2026-02-24", 42, "2026-02-24T06:00:00Z"),
                           workout(13, "2026-02-24", 43, "2026-02-24T09:00:00Z"),
                           workout(14, "2026-02-24", 44, "2026-02-24T07:00:00Z"),
                           workout(15, "2026-02-24", 45, "2026-02-24T08:00:00Z"), workout(21, "2026-02-19", 51),
                           workout(22, "2026-02-22", 52), workout(23, "2026-02-20", 53),
                           workout(24, "2026-02-21", 54), workout(25, "2026-02-19", 55, "2026-02-19T09:00:00Z"),
                           workout(31, "2026-02-15", 61, "2026-02-15T06:00:00Z"),
                           workout(32, "2026-02-15", 62, "2026-02-15T08:00:00Z"),
                           workout(33, "2026-02-15", 63, "2026-02-15T07:00:00Z"), workout(34, "2026-02-13", 64),
                           workout(35, "2026-02-11", 65), workout(36, "2026-02-10", 66)}));
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); }); // the deletes
    BodyFitnessView& v = shown();
    struct Week {
        std::vector<QString> labels;
        std::vector<std::size_t> sizes;
        std::vector<std::int64_t> ids; // as shown
    };
    // On 2 March the creation times 08:00, 07:00 and 06:00 give 5, 6, 4. On 19 February 21 comes
    // before 25, since its default creation time of 1 March is later than 25's own.
    const Week weeks[] = {
        {{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("3月2日")}, {2, 1, 3}, {2, 1, 3, 5, 6, 4}},
        {{QStringLiteral("2月28日"), QStringLiteral("2月24日")}, {1, 4}, {11, 13, 15, 14, 12}},
        {{QStringLiteral("2月22日"), QStringLiteral("2月21日"), QStringLiteral("2月20日"), QStringLiteral("2月19日")},
         {1, 1, 1, 2},
         {22, 24, 23, 21, 25}},
        {{QStringLiteral("2月15日"), QStringLiteral("2月13日"), QStringLiteral("2月11日"), QStringLiteral("2月10日")},
         {3, 1, 1, 1},
         {32, 33, 31, 34, 35, 36}},
        {{QStringLiteral("2月22日"), QStringLiteral("2月21日"), QStringLiteral("2月20日"), QStringLiteral("2月19日")},
         {1, 1, 1, 2},
         {22, 24, 23, 21, 25}},
    };
    // Week 0 is the page as opened, 1 to 3 are steps back, and 4 is a step forward, which is why
    // the last entry repeats the third.
    for (std::size_t w = 0; w < std::size(weeks); ++w) {
        const Week& week = weeks[w];
        if (w > 0) {
            if (w < 4)
                v.model().previousWeek();
            else
                v.model().nextWeek();
            WAIT_TRUE(idle(), 5000);
        }
        // Widgets given to `deleteLater` stay children of their parent until this event is
        // handled, and `findChildren` below would still count them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(groupLabels(), week.labels) << w;
        // The loop below indexes the cards by the expected sizes, so a wrong number of cards ends
        // the test here.
        ASSERT_EQ(v.groupCards().size(), week.sizes.size()) << w;
        for (std::size_t g = 0; g < week.sizes.size(); ++g) {
            EXPECT_EQ(v.groupCards()[g]->findChildren<WorkoutRow*>().size(), week.sizes[g]) << w << "/" << g;
            // A card with one row has no line, and one with four has three.
            EXPECT_EQ(dividerLines(v.groupCards()[g]), week.sizes[g] - 1) << w << "/" << g;
        }
        std::vector<std::int64_t> ids;
        for (WorkoutRow* row : v.rows())
            ids.push_back(row->entry().id);
        EXPECT_EQ(ids, week.ids) << w;
        std::vector<WorkoutRow*> chain{v.rows()[0]};
        for (QWidget* it = v.rows()[0]->nextInFocusChain(); it != v.rows()[0]; it = it->nextInFocusChain())
            if (auto* row = qobject_cast<WorkoutRow*>(it))
                chain.push_back(row);
        EXPECT_EQ(chain, v.rows()) << w << ": Tab goes through the rows as shown";

        // The editor opened from the last row has to carry the date and duration of the workout
        // the row shows now, not of one it showed in an earlier week.
        WorkoutRow* last = v.rows().back();
        QTest::mouseClick(last, Qt::LeftButton);
        WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
        EXPECT_EQ(v.editor()->form().date, QDate::fromString(last->entry().date, Qt::ISODate)) << w;
        EXPECT_EQ(v.editor()->form().durationText, QString::number(last->entry().duration_min)) << w;
        v.editor()->cancelButton()->click();
        WAIT_TRUE(!v.editor(), 5000);
    }
    // The delete of a refilled row's menu asks for the workout it shows.
    const std::int64_t shown = v.rows().back()->entry().id;
    v.showRowMenu(v.rows().back(), QPoint(4, 4));
    auto* menu = v.rows().back()->findChild<QMenu*>(QStringLiteral("fitnessRowMenu"));
    ASSERT_TRUE(menu);
    // Cleared after the menu is open, so that the requests looked through below follow from the
    // menu's action.
    server.clearRequests();
    menu->actions()[0]->trigger();
    WAIT_TRUE(idle(), 5000);
    std::vector<QByteArray> deletes;
    for (const ReceivedRequest& r : server.requests())
        if (r.method == "DELETE")
            deletes.push_back(r.path);
    EXPECT_EQ(deletes, std::vector<QByteArray>{"/body/fitness/" + QByteArray::number(qint64(shown))});
}

// Scrolled into a long list, a step to a week of another shape and back leaves the list where it was.
TEST_F(BodyFitnessScripted, WeekStepsKeepTheScrollPosition)
{
    Json rows = Json::array();
    // Both weeks get 60 rows in different shapes: this one splits 30 and 30 over its two days, the
    // one before 20 and 40. Ids from 200 up belong to the earlier week.
    for (int i = 0; i < 60; ++i) {
        rows.push_back(workout(100 + i, i % 2 ? "2026-03-03" : "2026-03-02"));
        rows.push_back(workout(200 + i, i % 3 ? "2026-02-24" : "2026-02-27"));
    }
    serveRows(rows);
    BodyFitnessView& v = shown();
    QScrollBar* bar = v.shell()->scrollArea()->verticalScrollBar();
    // A scroll bar cuts a value above its maximum down to it, so the list must be long enough
    // before 2500 is set.
    WAIT_TRUE(bar->maximum() > 2500, 5000);
    bar->setValue(2500);
    v.model().previousWeek();
    // The first row's id shows that the list itself has changed weeks; idle alone speaks just of
    // the requests.
    WAIT_TRUE(idle() && v.rows().front()->entry().id >= 200, 5000);
    // The scroll range follows the layout, so the position is read after the pending layout passes
    // are done.
    settleLayouts();
    EXPECT_EQ(bar->value(), 2500);
    v.model().nextWeek();
    WAIT_TRUE(idle() && v.rows().front()->entry().id < 200, 5000);
    settleLayouts();
    EXPECT_EQ(bar->value(), 2500);
}

// A row with the focus, its menu open or the mouse held down acts on its own workout: a week
// arriving then makes the list anew, and that row never shows another workout.
TEST_F(BodyFitnessScripted, ARowInUseIsNeverGivenAnotherWorkout)
{
    // Both weeks have two days with one workout each, so in shape the cards and rows of one would
    // fit the other exactly.
    serveRows(Json::array({workout(1, "2026-03-04"), workout(2, "2026-03-03"), workout(11, "2026-02-28"),
                           workout(12, "2026-02-27")}));
    struct Use {
        // The names go into the failure messages; `begin` puts the first row to use before the
        // step, and `end` finishes that use afterwards.
        const char* name;
        std::function<void(BodyFitnessView&, WorkoutRow*)> begin;
        std::function<void(BodyFitnessView&)> end;
    };
    const Use uses[] = {
        {"focus", [](BodyFitnessView&, WorkoutRow* row) { row->setFocus(); }, [](BodyFitnessView&) {}},
        {"menu", [](BodyFitnessView& v, WorkoutRow* row) { v.showRowMenu(row, QPoint(4, 4)); },
         [](BodyFitnessView&) {}},
        {"press", [](BodyFitnessView&, WorkoutRow* row) { QTest::mousePress(row, Qt::LeftButton); },
         [](BodyFitnessView& v) { QTest::mouseRelease(v.rows()[0], Qt::LeftButton); }},
    };
    for (const Use& use : uses) {
        BodyFitnessView& v = shown();
        // A widget gets the keyboard focus only in an active window, so the focus case needs this.
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        ASSERT_EQ(v.rows().size(), 2u);
        // Turns null by itself when the row is deleted, so the check below can tell a deleted row
        // from a kept one.
        QPointer<WorkoutRow> row = v.rows()[0];
        const std::int64_t id = row->entry().id;
        use.begin(v, row);
        // Stepped through the model, because a click on the button would bring mouse events of its
        // own into the press and the open menu.
        v.model().previousWeek();
        WAIT_TRUE(idle(), 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In the press case the release goes to the row that is first now. It must not complete a
        // click that began on the old one.
        use.end(v);
        // Either outcome is fine: the row is gone, or it still shows the workout it had.
        EXPECT_TRUE(!row || row->entry().id == id) << use.name;
        EXPECT_EQ(v.rows()[0]->entry().id, 11) << use.name;
        EXPECT_FALSE(v.editor()) << use.name << ": a press begun on another workout opens nothing";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << use.name;
        // Closes this page before the next pass opens its own.
        view.reset();
    }
}

TEST_F(BodyFitnessScripted, DayGroupsAreRenamedWhenTheDayTurnsOverTheSameList)
{
    serveRows(Json::array({workout(1, "2026-03-04"), workout(2, "2026-03-03")}));
    BodyFitnessView& v = shown();
    EXPECT_EQ(groupLabels(), (std::vector<QString>{QStringLiteral("今天"), QStringLiteral("昨天")}));

    // Past midnight the store's list is the same, but its days are a day further back.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 30), melbourne()));
    // The server sends the same workouts again, so the groups have to be named anew although no
    // entry differs: 4 March becomes yesterday and 3 March falls back to its date.
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    EXPECT_EQ(groupLabels(), (std::vector<QString>{QStringLiteral("昨天"), QStringLiteral("3月3日")}));
}

TEST_F(BodyFitnessScripted, VolumeCardFiguresAndBars)
{
    // The bars add up to 80 minutes, 35 and 45, but the total sent is 90, so "1h30m" below shows
    // that the figure is read from the total.
    serveSummary(summaryJson(Json::array({{{"date", "2026-03-03"}, {"duration_min", 20}, {"count", 1}},
                                          {{"date", "2026-03-03"}, {"duration_min", 35}, {"count", 1}},
                                          {{"date", "2026-03-04"}, {"duration_min", 45}, {"count", 1}}}),
                             90, 0, 2));
    BodyFitnessView& v = shown();
    // Held across the reload further down, as the chart is, so both are read again after they have
    // been updated in place.
    const auto& figures = v.volumeCard()->figures();
    EXPECT_EQ(figures[0]->value(), QStringLiteral("1h30m"));
    EXPECT_EQ(figures[1]->value(), QStringLiteral("—")) << "0 kcal shows a dash without kcal";
    EXPECT_EQ(figures[2]->value(), QStringLiteral("2"));
    charts::BarChart* chart = v.volumeCard()->chart();
    ASSERT_TRUE(chart->isVisible());
    EXPECT_FALSE(v.volumeCard()->emptyChart()->isVisible());
    // Guards the indexing below, where 0 is Monday, 1 Tuesday and 2 today, Wednesday.
    ASSERT_EQ(chart->bars().size(), 7u);
    EXPECT_EQ(chart->bars()[1].value, 35) << "the later duplicate wins";
    EXPECT_EQ(chart->bars()[2].annotation, QStringLiteral("45m"));
    EXPECT_TRUE(chart->bars()[0].annotation.isEmpty());
    EXPECT_EQ(chart->bars()[2].color->alphaF(), 1.0f) << "today in full colour";
    EXPECT_NEAR(chart->bars()[1].color->alphaF(), 0.55, 0.01);
    EXPECT_EQ(chart->xLabels().front(), QStringLiteral("周一"));
    shots(&v, QStringLiteral("BodyFitnessView-week"), QSize(1100, 900));

    // A summary with zeros is still a summary: the chart gives way to its empty text, while the
    // figures read 0 and not a dash.
    serveSummary(summaryJson(Json::array(), 0, 0, 0));
    v.model().retry();
    WAIT_TRUE(idle() && v.volumeCard()->emptyChart()->isVisible(), 5000);
    EXPECT_EQ(v.volumeCard()->emptyChart()->titleLabel()->text(), QStringLiteral("本周暂无训练"));
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(figures[0]->value(), QStringLiteral("0m")) << "the figures still come from the summary";
    EXPECT_EQ(figures[2]->value(), QStringLiteral("0"));
}

// Every answer sets the cards again. One that changes nothing they show repaints neither card,
// while a week of the same figures over other days still moves the bars.
TEST_F(BodyFitnessScripted, AnAnswerAlikeRepaintsNoCardAndOtherDaysStillMoveTheBars)
{
    const auto day = [](const char* date, int minutes) {
        return Json{{"date", date}, {"duration_min", minutes}, {"count", 1}};
    };
    serveRows(Json::array({workout(1, "2026-03-04"), workout(2, "2026-03-03")}));
    serveSummary(summaryJson(Json::array({day("2026-03-03", 20), day("2026-03-04", 40)}), 60, 300, 2));
    BodyFitnessView& v = shown();
    // Handling one event can post another, such as a layout pass that asks for a paint, so several
    // turns are run and not one.
    const auto settlePaints = [] {
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    };
    // The paints of opening the page have to be over before the counters are put on, or they would
    // be counted too.
    settlePaints();
    QWidget* const painted[] = {v.volumeCard()->figures()[0], v.volumeCard()->figures()[2], v.volumeCard()->chart(),
                                v.streakCard()->flame()};
    std::vector<PaintCount*> paints;
    for (QWidget* widget : painted)
        paints.push_back(new PaintCount(widget)); // owned by the widget it counts

    // Asks for everything again and gets the same answers, so a single paint on one of these
    // widgets is a repaint without a reason.
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    settlePaints();
    for (std::size_t i = 0; i < paints.size(); ++i)
        EXPECT_EQ(paints[i]->count(), 0) << "painted again: " << i;
    EXPECT_EQ(v.streakCard()->countLabel()->text(), QStringLiteral("2"));

    // The total, the kcal and the count are as before; 20 minutes have moved from Tuesday to
    // Monday. A card that compared its figures alone would miss this.
    serveSummary(summaryJson(Json::array({day("2026-03-02", 20), day("2026-03-04", 40)}), 60, 300, 2));
    v.model().retry();
    WAIT_TRUE(idle(), 5000);
    const std::vector<charts::BarChart::Bar>& bars = v.volumeCard()->chart()->bars();
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_EQ(bars[0].value, 20) << "Monday";
    EXPECT_EQ(bars[1].value, 0) << "Tuesday";
    EXPECT_EQ(v.volumeCard()->figures()[0]->value(), QStringLiteral("1h"));
}

TEST_F(BodyFitnessScripted, StreakCardAndAFailedStreakRequest)
{
    // Two workouts on 3 March count as one day, so the streak over 4, 3 and 2 March is 3 and not
    // 4.
    serveRows(Json::array({workout(1, "2026-03-04"), workout(2, "2026-03-03"), workout(3, "2026-03-03"),
                           workout(4, "2026-03-02")}));
    BodyFitnessView& v = shown();
    FitnessStreakCard* card = v.streakCard();
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(card->captionLabel()->text(), QStringLiteral("连续训练中，保持！"));
    EXPECT_EQ(card->weekDaysLabel()->text(), QStringLiteral("3 天"));
    EXPECT_EQ(card->flame()->symbol(), QStringLiteral("flame.fill"));

    // The streak request fails, even as a rejected token: the rows stay and nobody is signed out.
    const bool hadToken = app->hasToken();
    // The streak's 30 days ending on 4 March begin on 3 February, so that "from" picks out its
    // request. The week's list is still answered, now with one row.
    server.on("GET", "/body/fitness", [](const ReceivedRequest& r) {
        if (queryItem(r, "from") == QStringLiteral("2026-02-03"))
            return FakeReply::json(R"({"detail":"expired"})", 401);
        return listBetween(Json::array({workout(1, "2026-03-04")}), r);
    });
    v.model().retry();
    // The single row shows that the new week has arrived, so the streak below has been through a
    // reload and was not just left unread.
    WAIT_TRUE(idle() && v.rows().size() == 1u, 5000);
    // The streak keeps its last known 3, while the days of the week are counted from the new rows
    // and fall to 1. The two labels have separate sources.
    EXPECT_EQ(card->countLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(card->weekDaysLabel()->text(), QStringLiteral("1 天"));
    EXPECT_EQ(app->hasToken(), hadToken);
    EXPECT_FALSE(app->authFailedAt().has_value());

    // With the streak answered again and a workout yesterday but none today, the count drops to 0
    // and the flame loses its fill and its colour.
    serveRows(Json::array({workout(2, "2026-03-03")}));
    v.model().retry();
    WAIT_TRUE(idle() && card->countLabel()->text() == QStringLiteral("0"), 5000);
    EXPECT_EQ(card->captionLabel()->text(), QStringLiteral("今天还没训练，来一波！"));
    EXPECT_EQ(card->flame()->symbol(), QStringLiteral("flame"));
    EXPECT_EQ(card->flame()->topColor(), DSColor::gray300());
}

TEST_F(BodyFitnessScripted, ALateSummaryOfAnotherWeekIsDroppedAndAFailedOneShowsDashes)
{
    serveSummary(summaryJson(Json::array(), 120, 800, 3));
    BodyFitnessView& v = shown();
    EXPECT_EQ(v.volumeCard()->figures()[0]->value(), QStringLiteral("2h"));

    // This week's summary is held while the user steps back; the week before has none to give.
    Gate gate;
    // The 999 minutes and 9 workouts are unlike the other figures, so they would be easy to spot
    // if the late answer got through. Requests for another week fail at once, without the gate.
    server.on("GET", "/body/fitness/summary", [&gate](const ReceivedRequest& r) {
        if (queryItem(r, "from") == QStringLiteral("2026-03-02")) {
            gate.wait();
            return FakeReply::json(summaryJson(Json::array(), 999, 1, 9).dump().c_str());
        }
        return FakeReply::json(R"({"detail":"boom"})", 500);
    });
    v.model().retry();
    // The opening load made one summary request and the retry the second. It has to be at the
    // server before the step back, or no late answer would be waiting.
    WAIT_TRUE(fromsOf("/body/fitness/summary").size() == 2u, 5000);
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    // The dash appears while this week's answer is still held, so it comes from the failed request
    // of the week now shown.
    WAIT_TRUE(v.volumeCard()->figures()[0]->value() == QStringLiteral("—"), 15000);
    // The past week's other requests may still be ending; this week's summary stays out.
    WAIT_EQ(client->requestsInFlight(), std::size_t(1), 5000);
    EXPECT_EQ(v.volumeCard()->figures()[2]->value(), QStringLiteral("—"));
    EXPECT_FALSE(v.model().errorText()) << "a failed summary shows no message";
    gate.open();
    // Once idle, the held answer has been received as well, and the check below shows that it
    // changed nothing.
    WAIT_TRUE(idle(), 5000);
    EXPECT_EQ(v.volumeCard()->figures()[0]->value(), QStringLiteral("—")) << "the late answer of this week is dropped";
    EXPECT_EQ(subtitle(), QStringLiteral("2月23日–3月1日"));
    shots(&v, QStringLiteral("BodyFitnessView-past-week"), QSize(1100, 900));
}

TEST_F(BodyFitnessScripted, DeleteFromTheMenuOrTheKeyCallsTheStoreAtOnceAndReloads)
{
    // Days before today: the store refreshes no overview after these deletes.
    Json rows = Json::array({workout(1, "2026-03-03"), workout(2, "2026-03-02")});
    serveRows(rows);
    server.on("DELETE", "/body/fitness/1", FakeReply::json(R"({"ok":true})"));
    server.on("DELETE", "/body/fitness/2", FakeReply::json(R"({"ok":true})"));
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.rows().size(), 2u);
    // Taken before the delete, to see the store's change counter rise with it.
    const std::int64_t version = app->body().directBodyChangeVersion();
    server.clearRequests();

    // The menu is opened by a direct call and then found by its object name as a child of the row.
    v.showRowMenu(v.rows()[0], QPoint(4, 4));
    auto* menu = v.rows()[0]->findChild<QMenu*>(QStringLiteral("fitnessRowMenu"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("删除"));
    menu->actions()[0]->trigger();
    // Checked right after the trigger, with no wait between, so the workout has to leave the store
    // before the server answers.
    EXPECT_EQ(app->body().fitness().size(), 1u) << "gone at once, without a question";
    EXPECT_GT(app->body().directBodyChangeVersion(), version);
    // From here on the server's list lacks workout 1 as well, so that a reload does not bring it
    // back.
    serveRows(Json::array({rows[1]}));
    WAIT_TRUE(idle() && v.rows().size() == 1u, 5000);
    std::size_t deletes = 0;
    for (const ReceivedRequest& r : server.requests())
        deletes += r.method == "DELETE" && r.path == "/body/fitness/1";
    // Counted over the requests since the clear above, so a delete sent twice would show as 2.
    EXPECT_EQ(deletes, 1u);
    EXPECT_EQ(fromsOf("/body/fitness/summary").size(), 2u) << "a reload for each raise of the counter";

    serveRows(Json::array());
    // The second workout goes by the keyboard instead, and the same two rules hold: out of the
    // store at once, and one request at the server.
    v.rows()[0]->setFocus();
    QTest::keyClick(v.rows()[0], Qt::Key_Delete);
    EXPECT_TRUE(app->body().fitness().empty());
    WAIT_TRUE(idle() && v.emptyList(), 5000);
    deletes = 0;
    for (const ReceivedRequest& r : server.requests())
        deletes += r.method == "DELETE" && r.path == "/body/fitness/2";
    EXPECT_EQ(deletes, 1u);
}

TEST_F(BodyFitnessScripted, AnEditKeepsItsDayAndTheFormClosesOnSave)
{
    Json rows = Json::array({workout(1, "2026-03-03", 45)});
    serveRows(rows);
    std::vector<QByteArray> bodies;
    // Guards `bodies`, which the server's handler fills and the test reads.
    std::mutex mutex;
    server.on("PATCH", "/body/fitness/1", [&](const ReceivedRequest& r) {
        const std::lock_guard lock(mutex);
        bodies.push_back(r.body);
        // The write is answered with 50 minutes, but `rows` still lists 45 for the reloads, so the
        // check of the new duration below reads the request's body.
        Json edited = workout(1, "2026-03-03", 50);
        return FakeReply::json(QByteArray::fromStdString(edited.dump()));
    });
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.rows().size(), 1u);
    QTest::mouseClick(v.rows()[0], Qt::LeftButton);
    WAIT_TRUE(v.editor() && v.editor()->isVisible(), 5000);
    FitnessEntryEditor* editor = v.editor();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("编辑训练"));
    EXPECT_EQ(editor->durationField()->text(), QStringLiteral("45"));
    EXPECT_TRUE(editor->chips()[0]->isSelected()) << "跑步";
    editor->durationField()->setText(QStringLiteral("50"));
    // The date field is moved on purpose, to 1 March, so that the body without a date is not just
    // the result of leaving the field alone.
    editor->dateField()->setDate(QDate(2026, 3, 1));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    WAIT_TRUE(!v.editor(), 5000);
    WAIT_TRUE(idle(), 5000);
    // Held to the end of the test, while the recorded body is read.
    const std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    const Json sent = Json::parse(bodies[0].toStdString());
    EXPECT_FALSE(sent.contains("date")) << "an edit never moves the workout";
    EXPECT_FALSE(sent.contains("source"));
    EXPECT_EQ(sent["duration_min"], 50);
    // The intensity was not touched in the form, yet the update still carries the value that the
    // row came with.
    EXPECT_EQ(sent["intensity"], "medium");
    EXPECT_EQ(app->body().fitness().front().date, QStringLiteral("2026-03-03"));
}

TEST_F(BodyFitnessScripted, ARefusedWriteKeepsItsMessageUntilTheNextAction)
{
    serveRows(Json::array({workout(1, "2026-03-04")}));
    // The refusal comes with a text of its own, which the message on the page has to contain.
    server.on("DELETE", "/body/fitness/1", FakeReply::json(R"({"detail":"记录已锁定"})", 409));
    BodyFitnessView& v = shown();
    ASSERT_EQ(v.rows().size(), 1u);
    v.model().remove(app->body().fitness().front());
    // The row is back in the list once the server has refused, so one row and a message together
    // mark the end of the write and its reload.
    WAIT_TRUE(idle() && v.rows().size() == 1u && v.model().errorText().has_value(), 5000);
    const QString message = *v.model().errorText();
    EXPECT_TRUE(message.contains(QStringLiteral("记录已锁定"))) << message.toStdString();
    // The model's message was checked above and is still there, although the store's is already
    // gone. Reading the store's message alone would lose the refusal as soon as the reload ended.
    EXPECT_FALSE(app->body().state().errorMessage) << "the reload after the refusal cleared the store's message";
    EXPECT_TRUE(bannerShows(QStringLiteral("记录已锁定")));
    shots(&v, QStringLiteral("BodyFitnessView-refused"), QSize(1100, 900));

    // Stepping to another week counts as the next action: it clears the message and hides the
    // banner, and no retry is needed.
    QTest::mouseClick(v.previousButton(), Qt::LeftButton);
    WAIT_TRUE(idle(), 5000);
    EXPECT_FALSE(v.model().errorText());
    EXPECT_TRUE(v.shell()->banner()->isHidden());
}

TEST_F(BodyFitnessScripted, AFailedWeekLoadShowsTheStoresMessageAndRetryClearsIt)
{
    // The week and the streak share this path, so both fail here, while the summary is still
    // answered.
    server.on("GET", "/body/fitness", FakeReply::json(R"({"detail":"down"})", 500));
    BodyFitnessView& v = shown();
    ASSERT_TRUE(v.model().errorText());
    EXPECT_TRUE(v.shell()->banner()->isVisible());
    // The rows are served again before the retry, so its success, and not the retry alone, goes
    // with the message being cleared.
    serveRows(Json::array());
    v.model().retry();
    WAIT_TRUE(idle() && !v.model().errorText(), 10000);
    EXPECT_TRUE(v.shell()->banner()->isHidden());
}


} // namespace
} // namespace kovalt::test

