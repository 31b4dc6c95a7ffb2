// SPDX-License-Identifier: MIT
// The confirmation cards against a scripted server: the exact requests, slow and failing answers,
// the two-click deletion and the answer's habit flag.
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "core/records/Json.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>

#include <atomic>

namespace kovalt::test {
namespace {

QString fw(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Input for a card whose suggestion is leisure category 7. Confirming it does not close the card:
// the rest-quality row follows, which the skip and habit tests depend on. The fourth value, the
// suggested activity, stays empty, so a confirmation without a note has no activity to send.
TimeConfirmCardInput leisureInput(std::int64_t id)
{
    TimeCategory suggested;
    suggested.id = 7;
    suggested.name = fw(u"娱乐");
    suggested.value_dim = fw(u"消遣");
    const TimeEntry entry = scriptedSegment(id, QStringLiteral("YouTube"));
    return {entry, fw(u"消遣"), suggested, std::nullopt, appBreakdownText(entry.raw_note), std::nullopt};
}

nlohmann::json cardRequestBody(const ReceivedRequest& request)
{
    return nlohmann::json::parse(request.body.toStdString());
}

// Joins the app and scripted server of the base fixture with two probes: the store's change
// counter and the requests seen for one entry. Tests read the counter before an action and compare
// the difference, so its starting value doesn't matter.
class TimeConfirmCardFakeTest : public TimeShellFakeTest {
protected:
    std::int64_t version() { return app->time().directTimeChangeVersion(); }
    //! The requests to /time/<id> so far.
    std::vector<ReceivedRequest> writes(std::int64_t id)
    {
        std::vector<ReceivedRequest> out;
        // Matches on the path alone, so PATCH and DELETE requests to the same entry both count; a
        // test that cares about the method has to check it.
        for (const ReceivedRequest& r : server.requests())
            if (r.path == "/time/" + QByteArray::number(id))
                out.push_back(r);
        return out;
    }
};

TEST_F(TimeConfirmCardFakeTest, QuickConfirmationSendsTheTrimmedNote)
{
    server.on("PATCH", "/time/5", FakeReply::json(R"({"ok":true})"));
    TimeConfirmCard card(app->time(), TimeConfirmCardInput{scriptedSegment(5, QStringLiteral("Zotero")), fw(u"推进"),
                                                           {}, {}, {}, {}});
    card.show();
    typeText(cardChild<QPlainTextEdit>(card, QStringLiteral("timeConfirmNotePlainTextEdit")), fw(u" 读论文 "));
    press(card, fw(u"timeQuickConfirm_学习"));
    // The card hides once the successful answer is in, so after this wait the request has been
    // received and can be counted.
    WAIT_TRUE(card.isHidden(), 5000);
    ASSERT_EQ(writes(5).size(), 1u);
    EXPECT_EQ(writes(5)[0].method, "PATCH");
    // Compares the whole body, so an extra field fails as well as a missing one. The category
    // comes from the pressed button, and the spaces around the typed note are gone.
    EXPECT_EQ(cardRequestBody(writes(5)[0]), (nlohmann::json{{"confirmed", 1}, {"category_id", 2}, {"activity", "读论文"}}));
}

TEST_F(TimeConfirmCardFakeTest, SuggestionSendsItsActivityUnlessANoteIsTyped)
{
    server.on("PATCH", "/time/5", FakeReply::json(R"({"ok":true})"));
    server.on("PATCH", "/time/6", FakeReply::json(R"({"ok":true})"));
    TimeCategory work;
    work.id = 1;
    work.name = fw(u"工作");
    work.value_dim = fw(u"推进");
    // Both cards get the same suggestion and differ only in entry id, so the typed note alone
    // explains the difference between the two bodies.
    const auto input = [&](std::int64_t id) {
        return TimeConfirmCardInput{scriptedSegment(id, QStringLiteral("Word")), fw(u"推进"), work,
                                    QStringLiteral("MGMT90141 essay.docx"), {}, {}};
    };
    TimeConfirmCard blank(app->time(), input(5));
    TimeConfirmCard noted(app->time(), input(6));
    blank.show();
    noted.show();
    // Spaces alone count as no note, so this card must fall back to the suggested activity; the
    // other card's note must replace it.
    typeText(cardChild<QPlainTextEdit>(blank, QStringLiteral("timeConfirmNotePlainTextEdit")), QStringLiteral("  "));
    typeText(cardChild<QPlainTextEdit>(noted, QStringLiteral("timeConfirmNotePlainTextEdit")), fw(u"写作业"));
    press(blank, QStringLiteral("timeConfirmSuggestedButton"));
    press(noted, QStringLiteral("timeConfirmSuggestedButton"));
    WAIT_TRUE(blank.isHidden() && noted.isHidden(), 5000);
    EXPECT_EQ(cardRequestBody(writes(5).at(0)),
              (nlohmann::json{{"confirmed", 1}, {"category_id", 1}, {"activity", "MGMT90141 essay.docx"}}));
    EXPECT_EQ(cardRequestBody(writes(6).at(0)), (nlohmann::json{{"confirmed", 1}, {"category_id", 1}, {"activity", "写作业"}}));
}

// "跳过" while the answer is out closes the card once and writes nothing; the late answer raises
// the store's change version but neither reports the card done again nor touches the card the host
// has freed meanwhile.
TEST_F(TimeConfirmCardFakeTest, SkipOvertakingASlowAnswerEndsTheCardOnce)
{
    Gate gate;
    std::atomic<int> patches{0};
    // The first PATCH, the confirmation, is answered at once. The second, carrying the rest
    // quality, is held until the gate opens, which keeps its answer out for as long as the test
    // needs. The counter is atomic so that handler and test body may use it from different
    // threads.
    server.on("PATCH", "/time/5", [&](const ReceivedRequest& r) {
        return ++patches == 1 ? FakeReply::json(R"({"ok":true})") : gate.hold(FakeReply::json(R"({"ok":true})"))(r);
    });
    // Allocated on the heap because the handler below frees the card through deleteLater. QPointer
    // turns null when that happens, which is what the later wait observes.
    QPointer<TimeConfirmCard> card = new TimeConfirmCard(app->time(), leisureInput(5));
    int doneCount = 0;
    QObject::connect(card, &TimeConfirmCard::confirmed, [&] {
        ++doneCount;
        card->deleteLater(); // as a host removes a done card
    });
    card->show();
    const std::int64_t before = version();
    press(*card, QStringLiteral("timeConfirmSuggestedButton"));
    WAIT_TRUE(shows(*card, QStringLiteral("restQualityRow")), 5000);
    EXPECT_EQ(version(), before + 1);

    press(*card, QStringLiteral("restQuality_lostButton"));
    // Waits until the server has the second request. Without this the skip could come before the
    // request was received, and the test would no longer cover a skip overtaking an answer.
    WAIT_TRUE(patches.load() == 2, 5000);
    EXPECT_FALSE(cardChild(*card, QStringLiteral("restQuality_activeButton"))->isEnabled());
    press(*card, QStringLiteral("restQualitySkipButton")); // stays enabled while the answer is out
    EXPECT_EQ(doneCount, 1);
    EXPECT_EQ(version(), before + 1) << "a skip writes nothing";
    // deleteLater takes effect only when events are processed. The card must be gone before the
    // gate opens, so that the late answer arrives with no card left.
    WAIT_TRUE(card.isNull(), 2000);

    gate.open();
    // With the card gone, the store's version is the remaining sign that the answer has come in.
    // Checking doneCount before this wait would prove nothing about a second report.
    WAIT_EQ(version(), before + 2, 5000);
    EXPECT_EQ(doneCount, 1);
    // The second request carries only the rest quality and the activity with the chosen answer
    // appended; it does not repeat the confirmation or the category.
    EXPECT_EQ(cardRequestBody(writes(5).at(1)), (nlohmann::json{{"activity", "YouTube（没忍住）"}, {"rest_quality", "lost"}}));
}

TEST_F(TimeConfirmCardFakeTest, TwoClickDeletion)
{
    std::atomic<int> deletes{0};
    // The first deletion fails and the second succeeds, so one card goes through both the failed
    // and the completed path.
    server.on("DELETE", "/time/5", [&](const ReceivedRequest&) {
        return ++deletes == 1 ? FakeReply::json(R"({"detail":"数据库忙"})", 500) : FakeReply::json(R"({"ok":true})");
    });
    TimeConfirmCard card(app->time(), TimeConfirmCardInput{scriptedSegment(5, QStringLiteral("Finder")), fw(u"应付"),
                                                           {}, {}, {}, {}});
    QSignalSpy done(&card, &TimeConfirmCard::confirmed);
    QSignalSpy edits(&card, &TimeConfirmCard::editRequested);
    card.resize(700, 400);
    card.show();
    const QString deleteButton = QStringLiteral("timeConfirmDeleteButton");

    // The first click only arms the button: its text changes and the notice appears. That no
    // request has gone out is checked after the disarming tap.
    press(card, deleteButton);
    EXPECT_EQ(cardChild(card, deleteButton)->text(), fw(u"确认删除"));
    EXPECT_EQ(cardChild<QLabel>(card, QStringLiteral("timeConfirmArmedNoticeLabel"))->text(),
              fw(u"再点一次「确认删除」才会删除这条自动捕获；点卡片可取消。"));
    EXPECT_TRUE(shows(card, QStringLiteral("timeConfirmArmedNoticeLabel")));
    cardShots(card, QStringLiteral("confirm-card-armed"));
    tapCard(card);
    EXPECT_EQ(edits.count(), 0) << "a tap on an armed card only disarms";
    EXPECT_EQ(cardChild(card, deleteButton)->text(), fw(u"删除记录"));
    EXPECT_FALSE(shows(card, QStringLiteral("timeConfirmArmedNoticeLabel")));
    EXPECT_EQ(server.requestCount(), 0u);

    // The tap disarmed the card, so two clicks are needed again: one to arm, one to send the
    // deletion.
    press(card, deleteButton);
    press(card, deleteButton);
    WAIT_TRUE(shows(card, QStringLiteral("timeConfirmErrorLabel")), 5000);
    EXPECT_TRUE(cardChild<QLabel>(card, QStringLiteral("timeConfirmErrorLabel"))->text().startsWith(fw(u"确认失败：")));
    EXPECT_EQ(cardChild(card, deleteButton)->text(), fw(u"确认删除")) << "a failed deletion stays armed";
    EXPECT_EQ(done.count(), 0);
    const std::int64_t before = version();

    // One click is enough this time because the failure left the button armed. The version was
    // read after that failure, so the expected rise of one belongs to this deletion alone.
    press(card, deleteButton);
    WAIT_TRUE(card.isHidden(), 5000);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(version(), before + 1);
    EXPECT_EQ(deletes.load(), 2);

    // Unarmed, a tap asks the host to edit.
    TimeConfirmCard other(app->time(), TimeConfirmCardInput{scriptedSegment(6, QStringLiteral("Notes")), {}, {}, {}, {}, {}});
    QSignalSpy otherEdits(&other, &TimeConfirmCard::editRequested);
    other.show();
    tapCard(other);
    // Must stop the test when no signal came, since the next line reads the first argument of the
    // first recorded signal.
    ASSERT_EQ(otherEdits.count(), 1);
    EXPECT_EQ(otherEdits.at(0).at(0).value<TimeEntry>().id, 6);
}

TEST_F(TimeConfirmCardFakeTest, FailedConfirmationsShowTheirMessageAndKeepTheNote)
{
    struct Case {
        const char* name;
        FakeReply reply;
        const char16_t* message; //!< empty: only the prefix is checked
    };
    // A reply can fail without an error status: the second case is a normal answer whose ok is
    // false, and the card must treat it as a failure with a fixed message.
    const Case cases[] = {
        {"server error", FakeReply::json(R"({"detail":"数据库忙"})", 500), u""},
        {"refusal is no success", FakeReply::json(R"({"ok":false})"), u"确认失败：服务端未完成该操作"},
        {"rejected token is shown, not signed out", FakeReply::json(R"({"detail":"token expired"})", 401), u""},
    };
    int authFailures = 0;
    app->time().setOnAuthFailure([&](const AuthFailure&) { ++authFailures; });
    std::int64_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id for each case, 11 to 13, keeps each scripted reply on its own path, apart
        // from the handlers of earlier cases.
        ++id;
        // Holding the reply keeps the card in its working state, so colour and disabled buttons
        // can be checked before the failure arrives.
        Gate gate;
        server.on("PATCH", "/time/" + QByteArray::number(id), gate.hold(c.reply));
        TimeConfirmCard card(app->time(), TimeConfirmCardInput{scriptedSegment(id, QStringLiteral("YouTube")),
                                                               fw(u"消遣"), {}, {}, {}, {}});
        card.resize(700, 400);
        card.show();
        typeText(cardChild<QPlainTextEdit>(card, QStringLiteral("timeConfirmNotePlainTextEdit")), fw(u"看书"));
        const std::int64_t before = version();
        press(card, fw(u"timeQuickConfirm_学习"));
        // The card starts with a different guessed dimension, so the change made by the pressed
        // button is visible here, and so is the return to the guess after the failure.
        EXPECT_EQ(card.model().accentDim(), fw(u"推进")) << "the chosen colour shows while working";
        EXPECT_TRUE(card.model().isWorking());
        for (const char16_t* name : {u"timeQuickConfirm_工作", u"timeConfirmDeleteButton"})
            EXPECT_FALSE(cardChild(card, fw(name))->isEnabled());
        if (id == 11)
            cardShots(card, QStringLiteral("confirm-card-working"));
        gate.open();
        WAIT_TRUE(shows(card, QStringLiteral("timeConfirmErrorLabel")), 5000);
        const QString line = cardChild<QLabel>(card, QStringLiteral("timeConfirmErrorLabel"))->text();
        EXPECT_TRUE(line.startsWith(fw(u"确认失败："))) << line.toStdString();
        // An empty literal starts with the terminating zero, so this skips the exact comparison
        // when no message is given.
        if (*c.message) {
            EXPECT_EQ(line, fw(c.message));
        }
        EXPECT_EQ(card.model().accentDim(), fw(u"消遣")) << "back to the guessed colour";
        EXPECT_EQ(cardChild<QPlainTextEdit>(card, QStringLiteral("timeConfirmNotePlainTextEdit"))->toPlainText(), fw(u"看书"));
        EXPECT_TRUE(cardChild(card, fw(u"timeQuickConfirm_工作"))->isEnabled());
        // A failed write must leave the store's version alone, even when the server answered
        // without an error status.
        EXPECT_EQ(version(), before);
        EXPECT_EQ(authFailures, 0) << "a card only shows an authentication failure";
    }
}

TEST_F(TimeConfirmCardFakeTest, HabitNotice)
{
    struct Case {
        const char* name;
        QByteArray reply;
        bool learned;
    };
    // A reply without the flag must behave exactly like one where it is false: the confirmation
    // succeeds and no notice appears.
    const Case cases[] = {
        {"learned", R"({"ok":true,"habit_learned":true})", true},
        {"not learned", R"({"ok":true,"habit_learned":false})", false},
        {"absent", R"({"ok":true})", false},
    };
    std::int64_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        server.on("PATCH", "/time/" + QByteArray::number(id), FakeReply::json(c.reply));
        TimeConfirmCard card(app->time(), leisureInput(id));
        card.resize(700, 400);
        card.show();
        press(card, fw(u"timeQuickConfirm_娱乐"));
        // The leisure category keeps the card open for the rest-quality question, so waiting for
        // that row shows that the answer was handled before the notice is looked for.
        WAIT_TRUE(shows(card, QStringLiteral("restQualityRow")), 5000);
        EXPECT_EQ(shows(card, QStringLiteral("timeConfirmHabitNotice")), c.learned);
        EXPECT_EQ(cardRequestBody(writes(id).at(0)), (nlohmann::json{{"confirmed", 1}, {"category_id", 7}}))
            << "a quick confirmation without a note sends no activity";
        if (c.learned)
            cardShots(card, QStringLiteral("confirm-card-habit"));
    }
}

TEST_F(TimeConfirmCardFakeTest, OffscreenDeletionAndFailures)
{
    std::atomic<int> deletes{0};
    Gate gate;
    // The confirmation's failure is held back so the working state can be checked first; the
    // deletion handler again fails once and then succeeds.
    server.on("PATCH", "/time/5", gate.hold(FakeReply::json(R"({"detail":"维护中"})", 503)));
    server.on("DELETE", "/time/5", [&](const ReceivedRequest&) {
        return ++deletes == 1 ? FakeReply::json(R"({"detail":"数据库忙"})", 500) : FakeReply::json(R"({"ok":true})");
    });
    TimeEntry entry = scriptedSegment(5, fw(u"离屏"));
    // 75 minutes appear in the headline as 1h15m, and the place "gym" appears under its translated
    // label.
    entry.duration_min = 75;
    entry.end_time = QStringLiteral("11:20");
    entry.place = QStringLiteral("gym");
    // The hint is present but empty, which differs from the nullopt passed in the next test: its
    // label must still be shown.
    TimeOffscreenConfirmCard card(app->time(), entry, QString());
    QSignalSpy done(&card, &TimeOffscreenConfirmCard::confirmed);
    card.resize(700, 300);
    card.show();
    EXPECT_EQ(cardChild<QLabel>(card, QStringLiteral("timeOffscreenHeadlineLabel"))->text(), fw(u"离屏 · 1h15m"));
    EXPECT_EQ(cardChild<QLabel>(card, QStringLiteral("timeOffscreenPlaceLabel"))->text(), fw(u"系统定位：健身房"));
    EXPECT_TRUE(shows(card, QStringLiteral("timeOffscreenReviewHintLabel"))) << "an empty hint still takes its line";
    cardShots(card, QStringLiteral("offscreen-card-open"));

    press(card, QStringLiteral("timeOffscreenDeleteButton"));
    EXPECT_EQ(cardChild<QLabel>(card, QStringLiteral("timeOffscreenArmedNoticeLabel"))->text(),
              fw(u"再点一次「确认删除」才会删除这条离屏记录；点卡片可取消。"));
    cardShots(card, QStringLiteral("offscreen-card-armed"));

    // A confirmation disarms; its failure leaves the delete button disarmed.
    press(card, fw(u"timeOffscreenLabel_吃饭"));
    EXPECT_FALSE(cardChild(card, QStringLiteral("timeOffscreenOtherButton"))->isEnabled());
    EXPECT_EQ(cardChild(card, QStringLiteral("timeOffscreenDeleteButton"))->text(), fw(u"删除记录"));
    cardShots(card, QStringLiteral("offscreen-card-working"));
    gate.open();
    WAIT_TRUE(shows(card, QStringLiteral("timeOffscreenErrorLabel")), 5000);
    EXPECT_TRUE(cardChild<QLabel>(card, QStringLiteral("timeOffscreenErrorLabel"))->text().startsWith(fw(u"确认失败：")));
    EXPECT_TRUE(cardChild(card, fw(u"timeOffscreenLabel_吃饭"))->isEnabled());

    press(card, QStringLiteral("timeOffscreenDeleteButton"));
    // This also matters for the wait below: if the old message stayed visible, that wait would
    // pass at once, before the failed deletion had been answered.
    EXPECT_FALSE(shows(card, QStringLiteral("timeOffscreenErrorLabel"))) << "arming clears the message";
    press(card, QStringLiteral("timeOffscreenDeleteButton"));
    WAIT_TRUE(shows(card, QStringLiteral("timeOffscreenErrorLabel")), 5000);
    EXPECT_EQ(cardChild(card, QStringLiteral("timeOffscreenDeleteButton"))->text(), fw(u"确认删除"));
    const std::int64_t before = version();
    // The failed deletion left the button armed, so a single press sends the second request. The
    // version is read just before it, after both failures, and must rise by exactly one.
    press(card, QStringLiteral("timeOffscreenDeleteButton"));
    WAIT_TRUE(card.isHidden(), 5000);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(version(), before + 1);
}

TEST_F(TimeConfirmCardFakeTest, OffscreenRestRowShot)
{
    server.on("PATCH", "/time/5", FakeReply::json(R"({"ok":true})"));
    TimeOffscreenConfirmCard card(app->time(), scriptedSegment(5, fw(u"离屏")), std::nullopt);
    card.resize(700, 300);
    card.show();
    press(card, fw(u"timeOffscreenLabel_休息"));
    WAIT_TRUE(shows(card, QStringLiteral("restQualityRow")), 5000);
    // The pressed label supplies both the category and the activity text. The card stays open
    // afterwards because resting, too, leads to the rest-quality question.
    EXPECT_EQ(cardRequestBody(writes(5).at(0)), (nlohmann::json{{"confirmed", 1}, {"category_id", 6}, {"activity", "休息"}}));
    cardShots(card, QStringLiteral("offscreen-card-rest-quality"));
}

} // namespace
} // namespace kovalt::test
