// SPDX-License-Identifier: MIT
// The confirmation cards over the stand-in's demo segments: what a confirmation writes, when the
// card closes and how often the time store's change counter rises.
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace kovalt::test {
namespace {

// Drives the two confirmation cards as a user would and then checks what reached the store. A test
// picks a demo segment by activity, date and start time, builds a card on the app's time store,
// and presses child widgets found by object name. It waits for the card to hide or to change,
// because the outcome appears some time after the press. The stored entry is then read back
// through the client, while signal spies and the store's change counter show how often the card
// finished and wrote. The counter has to be read before the first press, since the checks compare
// differences.
QString sw(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// These strings are lookup keys for the demo segments, so they must match the days in the demo
// data and not the real calendar.
const QString kToday = QStringLiteral("2025-03-12");
const QString kYesterday = QStringLiteral("2025-03-11");
const QString kTwoDaysAgo = QStringLiteral("2025-03-10");

class TimeConfirmCardStandinTest : public TimeShellStandinTest {
protected:
    // The starting value depends on what the store did earlier, so tests compare it with a value
    // read shortly before the press.
    std::int64_t version() { return app->time().directTimeChangeVersion(); }
};

// Follows a typed note from the text field through the card's model into the stored activity, with
// the quick button supplying the category.
TEST_F(TimeConfirmCardStandinTest, NoteBecomesTheActivityOfAQuickConfirmation)
{
    const TimeEntry entry = demoSegment(*app, QStringLiteral("Visual Studio Code"), kToday, QStringLiteral("09:10"));
    TimeConfirmCardInput input{entry, sw(u"推进"), std::nullopt, std::nullopt, appBreakdownText(entry.raw_note), std::nullopt};
    TimeConfirmCard card(app->time(), input);
    QSignalSpy done(&card, &TimeConfirmCard::confirmed);
    QSignalSpy edits(&card, &TimeConfirmCard::editRequested);
    card.resize(700, 400);
    card.show();
    // Read after show(), so that a change made while the card is being set up would not count as
    // part of the confirmation.
    const std::int64_t before = version();

    typeText(cardChild<QPlainTextEdit>(card, QStringLiteral("timeConfirmNotePlainTextEdit")), sw(u" 读论文 "));
    // The model holds the blanks around the note. They are gone in the stored activity checked
    // below, so trimming belongs to the confirmation and not to typing.
    EXPECT_EQ(card.model().activityNote(), sw(u" 读论文 ")) << "kept as typed";
    cardShots(card, QStringLiteral("confirm-card-open"));
    press(card, sw(u"timeQuickConfirm_学习"));
    WAIT_TRUE(card.isHidden(), 5000);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(edits.count(), 0);
    // Confirmed flag, category and activity arrive as one change; writing them separately would
    // raise the counter more than once.
    EXPECT_EQ(version(), before + 1);

    const auto stored = storedEntry(*client, entry);
    // The ASSERT ends the test here if the entry is missing, as the lines below dereference the
    // optional.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->confirmed, 1);
    EXPECT_EQ(stored->category_id, 2);
    EXPECT_EQ(stored->activity, sw(u"读论文"));
}

// A leisure confirmation takes two writes. The quick button stores the category and swaps the
// actions for the rest quality row; the answer stores the quality with a new activity, and then
// the card closes and reports once.
TEST_F(TimeConfirmCardStandinTest, LeisureHandsOverToTheRestQualityRow)
{
    const TimeEntry entry = demoSegment(*app, QStringLiteral("YouTube"), kToday, QStringLiteral("09:50"));
    TimeConfirmCard card(app->time(), TimeConfirmCardInput{entry, sw(u"消遣"), std::nullopt, std::nullopt, std::nullopt,
                                                           sw(u"可能是离屏时误采")});
    QSignalSpy done(&card, &TimeConfirmCard::confirmed);
    card.resize(700, 400);
    card.show();
    const std::int64_t before = version();
    EXPECT_TRUE(shows(card, QStringLiteral("timeConfirmCategoryHintLabel")));
    EXPECT_TRUE(shows(card, QStringLiteral("timeConfirmReviewHintLabel")));

    press(card, sw(u"timeQuickConfirm_娱乐"));
    // The card stays visible after this press, so the row's appearance is the event to wait for,
    // not the card hiding.
    WAIT_TRUE(shows(card, QStringLiteral("restQualityRow")), 5000);
    EXPECT_FALSE(shows(card, QStringLiteral("timeConfirmActions")));
    EXPECT_FALSE(shows(card, QStringLiteral("timeConfirmCategoryHintLabel"))) << "hints give way to the row";
    EXPECT_FALSE(shows(card, QStringLiteral("timeConfirmReviewHintLabel")));
    EXPECT_EQ(done.count(), 0) << "open until the row is done";
    EXPECT_EQ(version(), before + 1);
    tapCard(card); // ignored while the row shows
    EXPECT_TRUE(shows(card, QStringLiteral("restQualityRow")));
    cardShots(card, QStringLiteral("confirm-card-rest-quality"));

    press(card, QStringLiteral("restQuality_activeButton"));
    WAIT_TRUE(card.isHidden(), 5000);
    EXPECT_EQ(done.count(), 1);
    // One rise for the category and one for the rest quality, both counted from the same starting
    // value.
    EXPECT_EQ(version(), before + 2);
    const auto stored = storedEntry(*client, entry);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->category_id, 7);
    EXPECT_EQ(stored->rest_quality, QStringLiteral("active"));
    // The expected name comes from the same rule the app uses, so this line fixes the added label
    // and not the wording of the display name.
    EXPECT_EQ(stored->activity,
              TimePendingConfirmationRules::leisureReviewDisplayName(entry) + sw(u"（主动休息）"));
}

// Two segments of the same app and day get the same category. The first confirmation reports no
// habit, the second one does.
TEST_F(TimeConfirmCardStandinTest, ASecondSameConfirmationReportsTheLearnedHabit)
{
    const TimeEntry first = demoSegment(*app, sw(u"Xcode · Kovalt.xcodeproj"), kToday, QStringLiteral("10:05"));
    // Activity and date equal those of the first segment, so the start time alone tells the two
    // apart.
    const TimeEntry second = demoSegment(*app, sw(u"Xcode · Kovalt.xcodeproj"), kToday, QStringLiteral("10:36"));
    TimeConfirmCard a(app->time(), TimeConfirmCardInput{first, sw(u"推进"), {}, {}, {}, {}});
    TimeConfirmCard b(app->time(), TimeConfirmCardInput{second, sw(u"推进"), {}, {}, {}, {}});
    a.show();
    b.show();
    press(a, sw(u"timeQuickConfirm_工作"));
    // The first confirmation has to finish before the second card is pressed, otherwise it would
    // be open which of them counts as the second.
    WAIT_TRUE(a.isHidden(), 5000);
    EXPECT_FALSE(a.model().habitLearned());
    press(b, sw(u"timeQuickConfirm_工作"));
    WAIT_TRUE(b.isHidden(), 5000);
    EXPECT_TRUE(b.model().habitLearned());
}

// Runs one table through both ways of labelling an offscreen segment, a quick button or text typed
// into the sheet, and expects the same stored result for the same label.
TEST_F(TimeConfirmCardStandinTest, OffscreenLabels)
{
    struct Case {
        const char* name;
        QString date;
        QString start;
        QString activity;      //!< of the demo segment
        QString press;         //!< a quick label's button, or empty for "其他…"
        QString typed;         //!< typed into the label sheet
        // No value means the entry ends up confirmed but without a category, as for a typed label
        // that matches no preset.
        std::optional<std::int64_t> category;
        // Kept apart from the category, since sleep and rest both store 6 and only rest brings up
        // the row.
        bool restRow;
    };
    const Case cases[] = {
        {"meal closes at once", kToday, QStringLiteral("11:36"), sw(u"离屏"), sw(u"吃饭"), {}, 3, false},
        {"rest asks for the rest quality", kYesterday, QStringLiteral("14:40"), sw(u"离屏"), sw(u"休息"), {}, 6, true},
        {"sleep shares the category, not the row", kTwoDaysAgo, QStringLiteral("00:30"), sw(u"离屏"), sw(u"睡觉"), {}, 6,
         false},
        {"typed label without a preset", kYesterday, QStringLiteral("14:55"), QString(), {}, sw(u"散步"), std::nullopt,
         false},
        {"typed rest behaves like the button", kTwoDaysAgo, QStringLiteral("12:50"), sw(u"离屏"), {}, sw(u"休息"), 6,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeEntry entry = demoSegment(*app, c.activity, c.date, c.start);
        TimeOffscreenConfirmCard card(app->time(), entry, std::nullopt);
        QSignalSpy done(&card, &TimeOffscreenConfirmCard::confirmed);
        card.resize(700, 300);
        card.show();
        const std::int64_t before = version();
        if (!c.press.isEmpty()) {
            press(card, QStringLiteral("timeOffscreenLabel_") + c.press);
        } else {
            press(card, QStringLiteral("timeOffscreenOtherButton"));
            QLineEdit* field = nullptr;
            // The condition assigns the field on each try, because the sheet may not exist yet
            // right after the press.
            WAIT_TRUE((field = card.findChild<QLineEdit*>(QStringLiteral("offscreenLabelLineEdit"))) != nullptr, 2000);
            // The added blanks must not reach the store: the activity is compared with the bare
            // label at the end.
            typeText(field, QLatin1Char(' ') + c.typed + QLatin1Char(' '));
            // The field is found below the card in the object tree, but its confirm button is
            // looked up from the window that holds the field.
            press(*field->window(), QStringLiteral("offscreenLabelConfirmButton"));
        }
        if (c.restRow) {
            WAIT_TRUE(shows(card, QStringLiteral("restQualityRow")), 5000);
            EXPECT_EQ(done.count(), 0);
            // Skipping closes the card without a second write, so the counter check below holds
            // for rows with and without the rest quality step.
            press(card, QStringLiteral("restQualitySkipButton"));
        }
        WAIT_TRUE(card.isHidden(), 5000);
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(version(), before + 1) << "the label's write; a skipped rest quality writes nothing";
        const auto stored = storedEntry(*client, entry);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->confirmed, 1);
        EXPECT_EQ(stored->category_id, c.category);
        EXPECT_EQ(stored->activity, c.press.isEmpty() ? c.typed : c.press);
    }
}

} // namespace
} // namespace kovalt::test
