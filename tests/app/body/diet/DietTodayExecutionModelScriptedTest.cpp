// SPDX-License-Identifier: MIT
// The today workspace's model over a scripted server on Wednesday 4 March 2026 in Melbourne: what
// the parse sends, the state after each answer, one request at a time, the dashboard's card in the
// preview, and nothing applied once the model is gone.
#include "app/body/diet/DietTodayExecutionModel.h"
#include "core/body/BodyStore.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QTest>
#include <QTimeZone>

#include <memory>

#include <nlohmann/json.hpp>

namespace kovalt::test::diettodayroad {
namespace {

using Json = nlohmann::json;

// Has to agree with the clock set in the fixture and with the dates in the scripted replies,
// because the model counts a day's totals only when its date is the viewed one.
const QString kToday = QStringLiteral("2026-03-04");

// The IANA name matters as well as the offset: the parse request is expected to carry this exact
// text as its timezone.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

NutritionTotals intake(double kcal)
{
    NutritionTotals t;
    t.calories_kcal = kcal;
    return t;
}

// The id must match the one in the scripted commit path, so a test that confirms its card uses
// card-1. The default is a complete card with one line of rice.
Json card(const char* id, const char* raw = "一碗饭", Json lines = Json::array())
{
    // An empty array is replaced by the rice line, so this helper cannot build a card without
    // food; the tests script that refusal as a 422 instead.
    if (lines.empty())
        lines.push_back({{"id", "line-1"}, {"food_name", "米饭"}, {"quantity_desc", "1 碗"},
                         {"nutrition", {{"calories_kcal", 230}, {"protein_g", 4}, {"carb_g", 50}, {"fat_g", 0.5},
                                        {"fiber_g", 0.6}, {"sodium_mg", 2}}},
                         {"source", "llm_estimate"}, {"confidence", 0.8}});
    return Json{{"id", id},     {"date", "2026-03-04"}, {"meal", "lunch"},         {"raw_text", raw},
                {"status", "pending"}, {"confidence", 0.72}, {"line_items", lines}, {"missing_fields", Json::array()},
                {"safety_note", "确认后才会写入饮食记录"}};
}

// nlohmann's dump writes UTF-8 and leaves Chinese text unescaped, so the bytes can go out as the
// reply body unchanged.
QByteArray dump(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

//! What a commit refreshes after the day: the overview, the latest metrics and the targets.
void serveRefresh(FakeServer& server)
{
    // The totals stay at zero whatever was committed. These bodies are there to answer the
    // refresh, and no test here compares their numbers.
    server.on("GET", "/body/overview",
              FakeReply::json(R"({"date":"2026-03-04",)"
                              R"("diet_totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0},)"
                              R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                              R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30},)"
                              R"("today_metrics":{},"today_fitness":[],"weight_series":[],)"
                              R"("energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})"));
    server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"x"})"));
    server.on("GET", "/body/targets",
              FakeReply::json(R"({"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                              R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})"));
}

// The shape of a backend refusal. The model is expected to show the detail text for 422, 500 and
// 503, but its own sentence for 401.
FakeReply detail(int status, const char* text)
{
    return FakeReply::json(dump(Json{{"detail", text}}), status);
}

// The default routes describe a day on which everything succeeds. A test that needs a failure or a
// delay registers the same route again, and the newer reply is the one used.
class DietTodayExecutionModelScripted : public FakeBackendTest {
protected:
    DietTodayExecutionModelScripted()
    {
        // The signed-in user is stored first, then the clock is set, the app connected and the
        // routes registered. The model comes last because it is built on the app's body store.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        // Noon in Melbourne is 01:00 UTC on the same date, as daylight time is 11 hours ahead.
        clock.set(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        server.on("POST", "/body/diet/parse", FakeReply::json(dump(card("card-1"))));
        server.on("POST", "/body/diet/pending/card-1/commit",
                  FakeReply::json(R"({"id":7,"date":"2026-03-04","meal":"lunch","food_name":"米饭","calories_kcal":230,)"
                                  R"("source":"llm_estimate","created_at":"2026-03-04T01:00:00Z"})"));
        server.on("GET", "/body/diet",
                  FakeReply::json(R"({"date":"2026-03-04","entries":[],"totals":{"calories_kcal":230,"protein_g":4,)"
                                  R"("carb_g":50,"fat_g":0.5,"fiber_g":0.6,"sodium_mg":2}})"));
        serveRefresh(server);
        // The model gets the clock by pointer, so a test can move the time later without building
        // a new model.
        model = std::make_unique<DietTodayExecutionModel>(app->body(), BodyScreenContext{&clock, melbourne()});
        // A null day stands for one with nothing recorded, so the tests start from zero totals.
        model->setDay(kToday, nullptr, BodyTargets::defaults());
    }
    ~DietTodayExecutionModelScripted() override
    {
        // The model goes first, then the requests still under way are waited for while the server
        // and client exist. The order makes every test also check that nothing stays in flight.
        model.reset();
        EXPECT_TRUE(waitUntil([this] { return client->requestsInFlight() == 0; }));
    }

    // Matches by path alone, whatever the method. The requests are copied, so a result stays valid
    // after clearRequests.
    std::vector<ReceivedRequest> requestsTo(const QByteArray& path) const
    {
        std::vector<ReceivedRequest> out;
        for (const ReceivedRequest& r : server.requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    std::size_t commits() const { return requestsTo("/body/diet/pending/card-1/commit").size(); }
    //! Types and submits `sentence`, and waits for the answer.
    void parse(const QString& sentence)
    {
        // Relies on submit raising the parsing flag before it returns. If the flag came later, the
        // wait would end at once and the test would read the state from before the answer.
        model->setQuickText(sentence);
        model->submit();
        WAIT_TRUE(!model->isParsing(), 5000);
    }
    void commit()
    {
        // Needs a waiting card. The limit is longer than for a parse because a commit is followed
        // by reloading the day and the other refreshed data.
        model->confirm();
        WAIT_TRUE(!model->isCommitting(), 8000);
    }

    // Held by pointer so that a test can destroy the model in the middle of a request. Resetting
    // it again in the destructor then does nothing.
    std::unique_ptr<DietTodayExecutionModel> model;
};

TEST_F(DietTodayExecutionModelScripted, TheSentenceIsSentTrimmedOnceWithTheDayAndMelbourne)
{
    struct Case {
        const char* name;
        QString typed;
        QString sent;
    };
    // Blanks are trimmed at the ends and kept inside, and the ideographic space U+3000 counts as a
    // blank. The last row shows that a long sentence is not cut.
    const std::vector<Case> cases = {
        {"blanks and a line break around", QStringLiteral("  早餐吃了酸奶 \n"), QStringLiteral("早餐吃了酸奶")},
        {"blanks inside stay", QStringLiteral("\t酸奶  加 6 个夏威夷果\r\n"), QStringLiteral("酸奶  加 6 个夏威夷果")},
        {"ideographic blanks around", QStringLiteral("\u3000午饭一碗面\u3000"), QStringLiteral("午饭一碗面")},
        {"a 2,000-character sentence whole", QString(2000, QChar(u'饭')), QString(2000, QChar(u'饭'))},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the count of one below belongs to this sentence alone.
        server.clearRequests();
        // Drops the card of the previous case. Every reply has the id card-1, so an old card left
        // waiting could pass for the new one.
        model->clear();
        parse(c.typed);
        const auto sent = requestsTo("/body/diet/parse");
        ASSERT_EQ(sent.size(), 1u) << c.name;
        const Json body = Json::parse(sent[0].body.toStdString());
        EXPECT_EQ(QString::fromStdString(body["raw_text"].get<std::string>()), c.sent) << c.name;
        EXPECT_EQ(body["date"], "2026-03-04") << c.name;
        EXPECT_EQ(body["timezone"], "Australia/Melbourne") << c.name;
        EXPECT_EQ(model->quickText(), QString()) << c.name << ": the field empties";
        ASSERT_TRUE(model->parsedCard()) << c.name;
        EXPECT_EQ(model->parsedCard()->id, QStringLiteral("card-1")) << c.name;
        EXPECT_FALSE(model->quickError()) << c.name;
        EXPECT_TRUE(model->preview().actionable) << c.name;
    }
}

TEST_F(DietTodayExecutionModelScripted, ABlankSentenceSendsNothing)
{
    // Empty, plain spaces, mixed line breaks and tabs, and the ideographic space all count as no
    // sentence, matching what trimming removes.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\n \r\n\t"), QStringLiteral("\u3000")}) {
        model->setQuickText(blank);
        EXPECT_FALSE(model->hasSentence());
        EXPECT_FALSE(model->canSubmit());
        model->submit();
        EXPECT_FALSE(model->isParsing());
        EXPECT_EQ(model->quickText(), blank) << "the field keeps what was typed";
    }
    // Gives a request sent by mistake time to reach the server; checked at once, the list could be
    // empty just because the request was still on its way.
    QTest::qWait(50);
    EXPECT_TRUE(requestsTo("/body/diet/parse").empty());
}

TEST_F(DietTodayExecutionModelScripted, AFailedParseKeepsTheSentenceAndTheWaitingCardAndSignsNobodyOut)
{
    // Puts card-1 in place before the failures, so each case can show that a failed parse leaves
    // it alone.
    parse(QStringLiteral("一碗饭"));
    ASSERT_TRUE(model->parsedCard());
    const bool hadToken = app->hasToken();
    struct Case {
        const char* name;
        FakeReply reply;
        QString message;
    };
    // An empty message marks the reply that is valid JSON but lacks the card's fields. Its text
    // continues with the decoder's own details, so just the prefix is compared.
    const std::vector<Case> cases = {
        {"the backend's refusal", detail(422, "没有识别出食物"), QStringLiteral("没有识别出食物")},
        {"a refused token", detail(401, "token expired"), QStringLiteral("Bearer token 失效，请重新输入")},
        {"a body that does not decode", FakeReply::json(R"({"id":"x"})"), QString()},
        {"a server error, not retried", detail(503, "维护中"), QStringLiteral("维护中")},
    };
    for (const Case& c : cases) {
        server.on("POST", "/body/diet/parse", c.reply);
        server.clearRequests();
        // The blanks around the sentence matter: after a failure the field must hold what was
        // typed, not the trimmed form that was sent.
        parse(QStringLiteral(" 两个包子 "));
        // Exactly one request, also for the 503, shows that a failed parse is not repeated
        // automatically.
        EXPECT_EQ(requestsTo("/body/diet/parse").size(), 1u) << c.name;
        ASSERT_TRUE(model->quickError()) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(model->quickError()->startsWith(QStringLiteral("JSON 解析失败："))) << c.name;
        } else {
            EXPECT_EQ(*model->quickError(), c.message) << c.name;
        }
        EXPECT_EQ(model->quickText(), QStringLiteral(" 两个包子 ")) << c.name;
        ASSERT_TRUE(model->parsedCard()) << c.name << ": the card waiting before stays";
        EXPECT_EQ(model->parsedCard()->id, QStringLiteral("card-1")) << c.name;
    }
    EXPECT_FALSE(app->authFailedAt()) << "a refused parse signs nobody out";
    // Compared with the value from before the loop, so the check is that the refused token changed
    // nothing.
    EXPECT_EQ(app->hasToken(), hadToken);

    // A new parse clears the message as it starts.
    Gate gate;
    // The held reply keeps the request open, so the state between the start and the answer can be
    // looked at.
    server.on("POST", "/body/diet/parse", gate.hold(FakeReply::json(dump(card("card-1")))));
    // No text is set first: the sentence from the last failure is still in the field, so it can
    // simply be submitted again.
    model->submit();
    EXPECT_TRUE(model->isParsing());
    EXPECT_FALSE(model->quickError());
    gate.open();
    WAIT_TRUE(!model->isParsing(), 5000);
}

TEST_F(DietTodayExecutionModelScripted, ASecondSubmitOrConfirmWhileOneIsOutSendsNothing)
{
    Gate parsing;
    server.on("POST", "/body/diet/parse", parsing.hold(FakeReply::json(dump(card("card-1")))));
    model->setQuickText(QStringLiteral("一碗饭"));
    model->submit();
    EXPECT_TRUE(model->isParsing()) << "set before the request leaves";
    EXPECT_FALSE(model->canSubmit());
    model->submit();
    // Editing the text during a parse must not open the way for a second request; the flag blocks
    // it, not a comparison of sentences.
    model->setQuickText(QStringLiteral("一碗饭和汤"));
    model->submit();
    parsing.open();
    WAIT_TRUE(!model->isParsing(), 5000);
    EXPECT_EQ(requestsTo("/body/diet/parse").size(), 1u);
    ASSERT_TRUE(model->parsedCard());

    Gate committing;
    server.on("POST", "/body/diet/pending/card-1/commit",
              committing.hold(FakeReply::json(R"({"id":7,"date":"2026-03-04","meal":"lunch","food_name":"米饭",)"
                                              R"("calories_kcal":230,"source":"llm_estimate","created_at":"x"})")));
    // Read before the commit, because the meal written is expected to raise this version. The
    // check is for greater, not for one more, so the size of the step is left open.
    const std::int64_t before = app->body().directBodyChangeVersion();
    model->confirm();
    EXPECT_TRUE(model->isCommitting());
    // Two more calls while the first commit is held. Without the guard the same meal would be
    // posted three times.
    model->confirm();
    model->confirm();
    // The flags are apart: a new sentence may be parsed while the commit is out.
    EXPECT_FALSE(model->isParsing());
    // The flag stays up until the reply is released, so the calls above certainly ran during the
    // commit.
    committing.open();
    WAIT_TRUE(!model->isCommitting(), 8000);
    EXPECT_EQ(commits(), 1u);
    EXPECT_FALSE(model->parsedCard()) << "a written card goes";
    EXPECT_FALSE(model->quickError());
    EXPECT_GT(app->body().directBodyChangeVersion(), before);
}

TEST_F(DietTodayExecutionModelScripted, CommitOutcomes)
{
    struct Case {
        const char* name;
        FakeReply reply;
        bool written;
        QString message;
    };
    // Any refusal must keep the card, so the user can try again or clear it; success alone removes
    // it.
    const std::vector<Case> cases = {
        {"written", FakeReply::json(R"({"id":7,"date":"2026-03-04","meal":"lunch","food_name":"米饭","calories_kcal":230,)"
                                    R"("source":"llm_estimate","created_at":"x"})"),
         true, QString()},
        {"a card without food is refused", detail(422, "卡片没有食物，无法记录"), false, QStringLiteral("卡片没有食物，无法记录")},
        {"a server error is not retried: the meal could be stored twice", detail(500, "数据库忙"), false,
         QStringLiteral("数据库忙")},
        {"a refused token", detail(401, "expired"), false, QStringLiteral("Bearer token 失效，请重新输入")},
    };
    for (const Case& c : cases) {
        server.on("POST", "/body/diet/parse", FakeReply::json(dump(card("card-1"))));
        server.on("POST", "/body/diet/pending/card-1/commit", c.reply);
        parse(QStringLiteral("一碗饭"));
        ASSERT_TRUE(model->parsedCard()) << c.name;
        // Placed after the parse, so the counts and the request body below belong to the commit.
        server.clearRequests();
        commit();
        EXPECT_EQ(commits(), 1u) << c.name;
        EXPECT_EQ(model->parsedCard().has_value(), !c.written) << c.name;
        // No message and an empty message compare equal here, so the written case needs no branch
        // of its own.
        EXPECT_EQ(model->quickError().value_or(QString()), c.message) << c.name;
        if (!c.written) {
            const Json sent = Json::parse(requestsTo("/body/diet/pending/card-1/commit")[0].body.toStdString());
            EXPECT_EQ(sent["card"]["id"], "card-1") << c.name << ": the whole card goes back";
        }
        // Removes the card and message a refused commit leaves behind, so the next case starts
        // clean.
        model->clear();
    }
    EXPECT_FALSE(app->authFailedAt()) << "a refused commit signs nobody out";
}

TEST_F(DietTodayExecutionModelScripted, ClearDropsCardAndMessageWithoutARequest)
{
    // A refused commit leaves both a card and a message, the two things clear has to remove.
    server.on("POST", "/body/diet/pending/card-1/commit", detail(422, "卡片没有食物，无法记录"));
    parse(QStringLiteral("一碗饭"));
    commit();
    ASSERT_TRUE(model->parsedCard());
    ASSERT_TRUE(model->quickError());
    server.clearRequests();
    model->clear();
    EXPECT_FALSE(model->parsedCard());
    EXPECT_FALSE(model->quickError());
    // No dashboard was set, so without a card of its own the model has nothing to preview.
    EXPECT_FALSE(model->preview().card);
    // Waits before counting, so a request sent by clear would have time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DietTodayExecutionModelScripted, TheDashboardsFirstCardIsReadOnlyUntilACardOfItsOwnWaits)
{
    DietDashboardV2 dashboard;
    DietPendingCard first;
    first.id = QStringLiteral("dash-1");
    DietPendingCard second;
    second.id = QStringLiteral("dash-2");
    dashboard.pending_cards = {first, second};
    DietRescuePlan a;
    a.id = QStringLiteral("a");
    DietRescuePlan b;
    b.id = QStringLiteral("b");
    dashboard.rescue_plans = {a, b};
    model->setDashboard(dashboard);
    ASSERT_TRUE(model->preview().card);
    EXPECT_EQ(model->preview().card->id, QStringLiteral("dash-1"));
    // The model did not parse this card itself, so it can be looked at but not confirmed.
    EXPECT_FALSE(model->preview().actionable);
    ASSERT_TRUE(model->rescuePlan());
    EXPECT_EQ(model->rescuePlan()->id, QStringLiteral("a")) << "only the first plan";

    parse(QStringLiteral("一碗饭"));
    // A card the model parsed itself takes precedence over the dashboard's, and becomes the one
    // that can be confirmed.
    EXPECT_EQ(model->preview().card->id, QStringLiteral("card-1"));
    EXPECT_TRUE(model->preview().actionable);
    commit();
    // The dashboard was hidden, not replaced: once the model's own card is written, the same first
    // card comes back.
    EXPECT_EQ(model->preview().card->id, QStringLiteral("dash-1")) << "read-only again after the commit";
    EXPECT_FALSE(model->preview().actionable);

    // An empty dashboard replaces the old one completely, so no card or plan from it may linger.
    model->setDashboard(DietDashboardV2{});
    EXPECT_FALSE(model->preview().card);
    EXPECT_FALSE(model->rescuePlan());
}

TEST_F(DietTodayExecutionModelScripted, ACardParsedWhileACommitRunsIsNotDroppedByThatCommit)
{
    parse(QStringLiteral("一碗饭"));
    Gate committing;
    server.on("POST", "/body/diet/pending/card-1/commit",
              committing.hold(FakeReply::json(R"({"id":7,"date":"2026-03-04","meal":"lunch","food_name":"米饭",)"
                                              R"("calories_kcal":230,"source":"llm_estimate","created_at":"x"})")));
    // The commit for card-1 is now held open. The parse route is then changed to return card-2,
    // which becomes the waiting card before the commit is answered.
    model->confirm();
    server.on("POST", "/body/diet/parse", FakeReply::json(dump(card("card-2", "一杯豆浆"))));
    parse(QStringLiteral("一杯豆浆"));
    ASSERT_EQ(model->parsedCard()->id, QStringLiteral("card-2"));
    committing.open();
    WAIT_TRUE(!model->isCommitting(), 8000);
    // The finished commit may drop just the card it was sent for. Clearing whatever card is
    // waiting would lose card-2, which was never stored.
    ASSERT_TRUE(model->parsedCard()) << "the new card was never written";
    EXPECT_EQ(model->parsedCard()->id, QStringLiteral("card-2"));
}

TEST_F(DietTodayExecutionModelScripted, AnAnswerAfterTheWorkspaceWentIsDropped)
{
    Gate parsing;
    server.on("POST", "/body/diet/parse", parsing.hold(FakeReply::json(dump(card("card-1")))));
    model->setQuickText(QStringLiteral("一碗饭"));
    model->submit();
    // Makes sure the request has reached the server before the model goes. Otherwise the test
    // might cancel it early and never see a late answer.
    WAIT_TRUE(!requestsTo("/body/diet/parse").empty(), 5000);
    model.reset();
    parsing.open();
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    // Lets the event loop deliver whatever is still queued. There is nothing to compare
    // afterwards: a callback that touched the destroyed model would show itself as a crash.
    QTest::qWait(20);
}

TEST_F(DietTodayExecutionModelScripted, TheDeckCountsTheDayOfTheViewedDateOnlyAndReadsTheClockInThePagesZone)
{
    DietDay other;
    other.date = QStringLiteral("2026-03-03");
    other.totals = intake(900);
    // The viewed date is the 4th while the day passed in is dated the 3rd, as can happen when the
    // page has moved on and the old day is still loaded.
    model->setDay(kToday, &other, BodyTargets::defaults());
    EXPECT_EQ(model->totals(), NutritionTotals::zero()) << "a day of another date counts as nothing eaten";
    EXPECT_EQ(model->nextActionText(), DietToday::firstRecordAdvice());
    // The same 900 kcal now count, because the date matches. At noon with something eaten the
    // advice turns to eating out.
    DietDay today = other;
    today.date = kToday;
    model->setDay(kToday, &today, BodyTargets::defaults());
    EXPECT_EQ(model->totals().calories_kcal, 900);
    EXPECT_EQ(model->nextActionText(), DietToday::eatingOutAdvice());
    // 10:30 UTC is 21:30 in Melbourne (daylight time).
    clock.set(QDateTime(QDate(2026, 3, 4), QTime(10, 30), QTimeZone(QByteArrayLiteral("UTC"))));
    // setDay is not called again, so the hour has to be read from the clock at each call and not
    // stored. The clock holds a UTC time, and an hour taken without converting it would be 10.
    EXPECT_EQ(model->hour(), 21);
    EXPECT_EQ(model->nextActionText(), DietToday::nightAdvice());
}

} // namespace
} // namespace kovalt::test::diettodayroad
