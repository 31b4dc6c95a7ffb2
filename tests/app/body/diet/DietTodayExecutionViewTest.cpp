// SPDX-License-Identifier: MIT
// The diet page's today workspace over a scripted server on Wednesday 4 March 2026, 12:00 in
// Melbourne: reached only through the page model and only on today; a sentence typed in the field
// becomes a pending card that is written or dropped; failures under the input row; screenshots of
// each state at 900 × 1000 in both appearances.
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietCommandDeck.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/diet/DietPendingPreviewCard.h"
#include "app/body/diet/DietQuickRecordCard.h"
#include "app/body/diet/DietRecordsWorkspace.h"
#include "app/body/diet/DietRescueHabitCards.h"
#include "app/body/diet/DietTodayExecutionView.h"
#include "app/body/diet/DietWorkspaceSwitcher.h"
#include "app/body/BodySectionShell.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "core/records/DietV1Seed.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace kovalt::test::diettodayview {
namespace {

using Json = nlohmann::json;

// Runs the diet page against a server whose answers are scripted route by route, and checks what
// the today workspace shows in each state. The fixture registers default answers and fixes the
// clock; a test replaces single answers before the request that needs them, then builds the page
// through today(). From there a sentence passes from the field to a parse request, a pending card
// and a commit, after which the day is loaded again. Gates hold a reply back so that the state in
// between can be checked, and the recorded requests show how often something was really sent.
const QString kToday = QStringLiteral("2026-03-04");

QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

QByteArray dump(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

// The parse reply, with the sentence and the missing fields open to change. The figures are tied
// to other values here: the confidence 0.72 becomes the badge's 72%, the id card-9 is part of the
// commit path, and the two foods add up to 150 + 110 = 260 kcal.
Json parsedCard(const std::string& raw = "早餐吃了酸奶加 6 个夏威夷果", Json missing = Json::array({"份量：夏威夷果"}))
{
    const auto line = [](const char* id, const char* name, const char* quantity, double kcal, double protein) {
        return Json{{"id", id},
                    {"food_name", name},
                    {"quantity_desc", quantity},
                    {"nutrition", {{"calories_kcal", kcal}, {"protein_g", protein}, {"carb_g", 12}, {"fat_g", 6},
                                   {"fiber_g", 1}, {"sodium_mg", 60}}},
                    {"source", "llm_estimate"},
                    {"confidence", 0.7}};
    };
    return Json{{"id", "card-9"},
                {"date", "2026-03-04"},
                {"meal", "breakfast"},
                {"raw_text", raw},
                {"status", "needs_edit"},
                {"confidence", 0.72},
                {"line_items", Json::array({line("line-1", "希腊酸奶", "1 杯", 150, 15), line("line-2", "夏威夷果", "6 个", 110, 1.2)})},
                {"missing_fields", missing},
                {"safety_note", "确认后才会写入饮食记录"}};
}

// An error reply in the form the client reads its message from. For a 500 the text reaches the
// screen as it is; for a 401 the page shows its own words.
FakeReply detail(int status, const char* text)
{
    return FakeReply::json(dump(Json{{"detail", text}}), status);
}

// The reply to a commit. Its 260 kcal is the sum of the parsed card's two lines, and 01:00 UTC is
// 12:00 in Melbourne on that day, the time the clock is set to.
const char* kEntry = R"({"id":31,"date":"2026-03-04","meal":"breakfast","food_name":"希腊酸奶、夏威夷果",)"
                     R"("calories_kcal":260,"source":"llm_estimate","created_at":"2026-03-04T01:00:00Z"})";

class DietTodayExecutionViewScripted : public FakeBackendTest {
protected:
    DietTodayExecutionViewScripted()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        // Noon keeps the advice in its daytime branch and is far from midnight, so the local date
        // is plainly 4 March.
        clock.set(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        serveDay(1500);
        // No server dashboard: the workbench shows the seed of the day, with its pending card.
        server.on("GET", "/body/diet/dashboard", detail(404, "not here"));
        server.on("GET", "/body/overview", detail(404, "none"));
        server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"x"})"));
        // The 2000 kcal is the figure the deck's first tile is worked out from in the tests below.
        server.on("GET", "/body/targets",
                  FakeReply::json(R"({"calorie_target_kcal":2000,"protein_target_g":120,"carb_target_g":220,)"
                                  R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})"));
        server.on("POST", "/body/diet/parse", FakeReply::json(dump(parsedCard())));
        server.on("POST", "/body/diet/pending/card-9/commit", FakeReply::json(kEntry));
    }
    ~DietTodayExecutionViewScripted() override
    {
        // The page goes before the base class takes down the app whose body store it uses. The
        // appearance and the default locale are shared by the whole process, so they are set back
        // for later tests.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
    }

    // Registers the day's answer anew; a page already open sees it at its next load. Just the
    // energy varies: with the target of 2000, 1500 leaves 500 and 1760 leaves 240.
    void serveDay(double kcal)
    {
        server.on("GET", "/body/diet",
                  FakeReply::json(dump(Json{{"date", "2026-03-04"},
                                            {"entries", Json::array()},
                                            {"totals", {{"calories_kcal", kcal}, {"protein_g", 52.6}, {"carb_g", 80}, {"fat_g", 20},
                                                        {"fiber_g", 9}, {"sodium_mg", 2450}}}})));
    }
    bool idle() const { return !view->model().loading() && client->requestsInFlight() == 0; }
    // Compares the whole path and counts from the last clearRequests(), or from the start if there
    // was none. The method is not looked at.
    std::size_t count(const QByteArray& path) const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.path == path;
        return n;
    }
    //! The page on today with the today workspace selected through its model.
    DietTodayExecutionView& today()
    {
        // The page loads its data here, so a test that wants other answers for the first load must
        // register them before calling today().
        view = std::make_unique<BodyDietView>(app->body(), BodyScreenContext{&clock, melbourne()});
        view->resize(900, 1000);
        view->show();
        EXPECT_TRUE(waitUntil([this] { return idle(); }));
        // Chosen on the model, because the switcher has no button for this workspace.
        view->model().select(DietWorkspace::Today);
        DietTodayExecutionView* workspace = view->todayWorkspace();
        EXPECT_TRUE(workspace);
        return *workspace;
    }
    //! Scrolls the page to `widget` and takes both appearances.
    void shots(const QString& state, QWidget* focus = nullptr)
    {
        // Lets pending layout and paint events run first; scrolling to a widget needs its final
        // position.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // Leaves 40 pixels above or below the widget, so it does not stick to the edge of the
        // picture.
        if (focus)
            view->shell()->scrollArea()->ensureWidgetVisible(focus, 0, 40);
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("body"),
                       QStringLiteral("DietTodayExecutionView-") + state + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(900, 1000)});
        // The last picture is the dark one, so light is set again for the rest of the test.
        Theme::shared().setOverride(Appearance::Light);
    }
    // Types without sending, so a test can look at the button and the model before it presses
    // Return or clicks.
    static void type(DietQuickRecordCard* card, const QString& text)
    {
        card->field()->setFocus();
        typeText(card->field(), text);
    }

    std::unique_ptr<BodyDietView> view;
};

// The workspace exists just while the viewed day is the clock's today. The test leaves today in
// both ways: by paging back a day, and by letting the clock pass midnight under an open page.
TEST_F(DietTodayExecutionViewScripted, ReachedOnlyThroughThePageModelAndOnlyOnToday)
{
    view = std::make_unique<BodyDietView>(app->body(), BodyScreenContext{&clock, melbourne()});
    view->resize(900, 1000);
    view->show();
    WAIT_TRUE(idle(), 5000);
    EXPECT_FALSE(view->switcher()->button(DietWorkspace::Today)) << "no control offers it";
    EXPECT_FALSE(view->todayWorkspace());

    view->model().select(DietWorkspace::Today);
    ASSERT_TRUE(view->todayWorkspace());
    // The two share one place on the page: while the workspace is there the records are hidden,
    // and they come back when it goes.
    EXPECT_FALSE(view->records()->isVisible());

    // Another day shows the records; the page moves the selection back to them.
    view->model().previousDay();
    EXPECT_FALSE(view->todayWorkspace());
    EXPECT_TRUE(view->records()->isVisible());
    EXPECT_EQ(view->model().selectedWorkspace(), DietWorkspace::Records);
    view->model().select(DietWorkspace::Today);
    EXPECT_FALSE(view->todayWorkspace()) << "selected on yesterday: the records";
    // Back on 4 March; the load has to finish before the workspace is selected again.
    view->model().nextDay();
    WAIT_TRUE(idle(), 5000);

    // Left open past midnight, the viewed day is yesterday: the records take its place.
    view->model().select(DietWorkspace::Today);
    ASSERT_TRUE(view->todayWorkspace());
    // The clock now says 00:20 on 5 March while the page still views 4 March. checkToday() is
    // called directly, so the test need not wait for real time to pass.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 20), melbourne()));
    view->model().checkToday();
    EXPECT_FALSE(view->todayWorkspace());
    EXPECT_TRUE(view->records()->isVisible());
}

// 1500 of 2000 kcal leaves 500, 52.6 g of protein rounds to 53, and at noon with something eaten
// the advice is the one for eating out.
TEST_F(DietTodayExecutionViewScripted, IdleShowsTheDayOnTheDeckAndTheDashboardsCardWithoutButtons)
{
    DietTodayExecutionView& w = today();
    ASSERT_TRUE(w.deck());
    EXPECT_EQ(w.deck()->tiles()[0]->value(), QStringLiteral("500"));
    EXPECT_EQ(w.deck()->tiles()[0]->detail(), QStringLiteral("今天还能吃"));
    EXPECT_EQ(w.deck()->tiles()[1]->value(), QStringLiteral("53"));
    // The scripted targets reply says 120, so the 130 shown here does not come from that reply.
    EXPECT_EQ(w.deck()->tiles()[1]->unit(), QStringLiteral("/ 130g")) << "the store's targets";
    EXPECT_EQ(w.deck()->tiles()[3]->value(), QStringLiteral("2,450"));
    EXPECT_EQ(w.deck()->nextActionLabel()->text(), DietToday::eatingOutAdvice());
    // The expected card is taken from the same seed for the same date, not from fixed text, so the
    // test holds when the seed's wording changes.
    const DietDashboardV2 seed = DietV1Seed::dashboard(kToday);
    ASSERT_FALSE(seed.pending_cards.empty());
    ASSERT_TRUE(w.preview());
    EXPECT_EQ(w.preview()->sentenceLabel()->text(), DietToday::quotedSentence(seed.pending_cards.front().raw_text));
    EXPECT_FALSE(w.preview()->confirmButton());
    EXPECT_FALSE(w.preview()->clearButton());
    // The rescue card must be there exactly when the seed has rescue plans, whichever is the case
    // for this day.
    EXPECT_EQ(w.rescueCard() != nullptr, !seed.rescue_plans.empty());
    EXPECT_TRUE(w.habitCard());
    // The field is still empty, so there is nothing to send.
    EXPECT_FALSE(w.quickRecord()->submitButton()->isEnabled());
    shots(QStringLiteral("idle"));
    shots(QStringLiteral("idle-baseline"), w.habitCard());

    // The deck's "记录一餐" is the page's add action.
    QTest::mouseClick(w.deck()->addButton(), Qt::LeftButton);
    ASSERT_TRUE(view->editor());
    // Closes the editor again, so it is not left open when the fixture removes the page.
    view->editor()->reject();
}

// Follows one sentence to the written entry. Both replies sit behind a gate, which lets the test
// check the locked controls and press again while the request is still open.
TEST_F(DietTodayExecutionViewScripted, ASentenceBecomesACardThatIsWrittenOnce)
{
    DietTodayExecutionView& w = today();
    DietQuickRecordCard* quick = w.quickRecord();
    Gate parsing;
    server.on("POST", "/body/diet/parse", parsing.hold(FakeReply::json(dump(parsedCard()))));
    type(quick, QStringLiteral("  早餐吃了酸奶加 6 个夏威夷果 "));
    // Lit as soon as there is text, before anything is sent; the same look has to last through the
    // parse.
    EXPECT_TRUE(quick->submitButton()->isLit());
    QTest::keyClick(quick->field(), Qt::Key_Return);
    EXPECT_TRUE(w.model().isParsing());
    EXPECT_FALSE(quick->field()->isEnabled());
    EXPECT_FALSE(quick->submitButton()->isEnabled());
    EXPECT_TRUE(quick->submitButton()->isLit()) << "still indigo while parsing";
    EXPECT_TRUE(quick->submitButton()->spinner()->isVisible());
    // A second Return during the parse must not send the sentence again; the count of one further
    // down proves it.
    QTest::keyClick(quick->field(), Qt::Key_Return);
    shots(QStringLiteral("parsing"));
    parsing.open();
    WAIT_TRUE(!w.model().isParsing(), 5000);
    EXPECT_EQ(count("/body/diet/parse"), 1u);
    // The parse is the latest request at this point, since a new card by itself loads nothing. The
    // sentence was sent without its outer blanks.
    const Json sent = Json::parse(server.requests().back().body.toStdString());
    EXPECT_EQ(sent["raw_text"], "早餐吃了酸奶加 6 个夏威夷果");

    // A successful parse empties the field; the failure test below shows that an error leaves the
    // text in place.
    EXPECT_EQ(quick->field()->text(), QString());
    ASSERT_TRUE(w.preview());
    EXPECT_EQ(w.preview()->sentenceLabel()->text(), QStringLiteral("“早餐吃了酸奶加 6 个夏威夷果”"));
    EXPECT_EQ(w.preview()->badge()->text(), QStringLiteral("AI 估算 72%"));
    // The prefix is put before the field's text unchanged, and that text has a colon of its own,
    // hence the two colons.
    EXPECT_EQ(w.preview()->missingLabel()->text(), QStringLiteral("缺：份量：夏威夷果"));
    ASSERT_TRUE(w.preview()->confirmButton());
    ASSERT_TRUE(w.preview()->clearButton());
    shots(QStringLiteral("parsed"), w.preview());

    Gate committing;
    server.on("POST", "/body/diet/pending/card-9/commit", committing.hold(FakeReply::json(kEntry)));
    // Registered before the click, so the reload after the commit already finds the new day: 1500
    // + 260 = 1760 kcal.
    serveDay(1760);
    QTest::mouseClick(w.preview()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(w.model().isCommitting());
    EXPECT_EQ(w.preview()->confirmButton()->text(), QStringLiteral("写入中"));
    EXPECT_FALSE(w.preview()->confirmButton()->isEnabled());
    EXPECT_FALSE(w.preview()->clearButton()->isEnabled());
    EXPECT_TRUE(quick->field()->isEnabled()) << "a new sentence may be typed meanwhile";
    shots(QStringLiteral("committing"), w.preview());
    committing.open();
    // Waits for the commit and for the reload behind it; the tile checked at the end needs the new
    // totals.
    WAIT_TRUE(!w.model().isCommitting() && idle(), 8000);
    EXPECT_EQ(count("/body/diet/pending/card-9/commit"), 1u);

    // The parsed card is gone; the dashboard's card shows again, read-only; the day followed.
    ASSERT_TRUE(view->todayWorkspace());
    // Fetched from the page again, so the checks do not rely on the page having kept the same
    // workspace object through the reload.
    DietTodayExecutionView& after = *view->todayWorkspace();
    ASSERT_TRUE(after.preview());
    EXPECT_FALSE(after.preview()->confirmButton());
    // 2000 - 1760 = 240, which shows that the deck uses the reloaded day and not the totals from
    // before the commit.
    EXPECT_EQ(after.deck()->tiles()[0]->value(), QStringLiteral("240"));
}

// Takes one failure of each request. The sentence survives a failed parse and the card survives a
// failed commit, so the user can try again without typing anew.
TEST_F(DietTodayExecutionViewScripted, FailuresShowUnderTheInputRowAndKeepWhatWasThere)
{
    DietTodayExecutionView& w = today();
    DietQuickRecordCard* quick = w.quickRecord();
    // Remembered now and compared after the 401, so the check holds whether or not the app has a
    // token in this setup.
    const bool hadToken = app->hasToken();
    server.on("POST", "/body/diet/parse", detail(401, "token expired"));
    type(quick, QStringLiteral("一碗牛肉面"));
    QTest::mouseClick(quick->submitButton(), Qt::LeftButton);
    WAIT_TRUE(!w.model().isParsing(), 5000);
    EXPECT_TRUE(quick->errorRow()->isVisible());
    // The page's own message for a 401, not the server's "token expired".
    EXPECT_EQ(quick->errorLabel()->text(), QStringLiteral("Bearer token 失效，请重新输入"));
    EXPECT_EQ(quick->field()->text(), QStringLiteral("一碗牛肉面"));
    EXPECT_FALSE(app->authFailedAt()) << "shown as text; nobody is signed out";
    EXPECT_EQ(app->hasToken(), hadToken);
    shots(QStringLiteral("error"));

    // A failed commit: its message in the same place, the card kept with its buttons, one request.
    server.on("POST", "/body/diet/parse", FakeReply::json(dump(parsedCard("一碗牛肉面", Json::array()))));
    server.on("POST", "/body/diet/pending/card-9/commit", detail(500, "数据库忙"));
    // Clicked without typing: the sentence is still in the field from the failed parse.
    QTest::mouseClick(quick->submitButton(), Qt::LeftButton);
    WAIT_TRUE(!w.model().isParsing(), 5000);
    EXPECT_FALSE(quick->errorRow()->isVisible()) << "a new parse clears the message";
    ASSERT_TRUE(w.preview());
    // The second card comes with an empty list of missing fields, so the label is absent
    // altogether.
    EXPECT_FALSE(w.preview()->missingLabel());
    // Drops the earlier requests, so the count below covers this commit alone.
    server.clearRequests();
    QTest::mouseClick(w.preview()->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!w.model().isCommitting(), 8000);
    // Time for an unwanted second commit to arrive; counting right after the first failure would
    // miss it.
    QTest::qWait(300);
    EXPECT_EQ(count("/body/diet/pending/card-9/commit"), 1u) << "never retried";
    EXPECT_EQ(quick->errorLabel()->text(), QStringLiteral("数据库忙"));
    ASSERT_TRUE(w.preview());
    EXPECT_TRUE(w.preview()->confirmButton()->isEnabled());
    EXPECT_EQ(w.preview()->confirmButton()->text(), QStringLiteral("确认写入"));

    // "撤销" drops card and message at once, without a request.
    server.clearRequests();
    QTest::mouseClick(w.preview()->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(quick->errorRow()->isVisible());
    ASSERT_TRUE(w.preview());
    EXPECT_FALSE(w.preview()->confirmButton()) << "the dashboard's card, read-only";
    // Requests are sent asynchronously, so a short wait comes before counting that none were made.
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(), 0u);
}

// The typed text lives in the workspace's model and goes with it. After the change to the plan and
// back, the workspace is fetched from the page anew and the old reference is not used again.
TEST_F(DietTodayExecutionViewScripted, LeavingTheWorkspaceDropsItsState)
{
    DietTodayExecutionView& w = today();
    type(w.quickRecord(), QStringLiteral("半个西瓜"));
    EXPECT_EQ(w.model().quickText(), QStringLiteral("半个西瓜"));
    view->model().select(DietWorkspace::Plan);
    view->model().select(DietWorkspace::Today);
    ASSERT_TRUE(view->todayWorkspace());
    EXPECT_EQ(view->todayWorkspace()->model().quickText(), QString());
    EXPECT_EQ(view->todayWorkspace()->quickRecord()->field()->text(), QString());
}

TEST_F(DietTodayExecutionViewScripted, WithoutTheDayTheDeckCountsNothingEaten)
{
    // Replaces the day's answer before today() builds the page, so the very first load already
    // fails.
    server.on("GET", "/body/diet", detail(404, "no such day"));
    DietTodayExecutionView& w = today();
    // A day that cannot be loaded counts as zero totals and not as an error on the deck: 2000 - 0
    // gives "2,000", and an intake of zero at noon asks for the first record.
    EXPECT_EQ(w.model().totals(), NutritionTotals::zero());
    EXPECT_EQ(w.deck()->tiles()[0]->value(), QStringLiteral("2,000"));
    EXPECT_EQ(w.deck()->nextActionLabel()->text(), DietToday::firstRecordAdvice());
}

} // namespace
} // namespace kovalt::test::diettodayview
