// SPDX-License-Identifier: MIT
// The conversation's pure rules: when the history scrolls, the old values of an update proposal,
// the texts of the bubbles and the live row, the query rows and the zoom magnification.
#include "app/chat/ChatBubbleModel.h"
#include "app/chat/ChatHistoryScroll.h"
#include "app/review/ChatOldValues.h"
#include "app/chat/ImageZoomModel.h"
#include "app/chat/QueryResultModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// Checks conversation logic on plain values, without building a widget. The scroll tests first ask
// for single decisions, then feed one ChatHistoryScroll a sequence of snapshots in which each step
// builds on the one before. The others compare inputs with expected results: the old values looked
// up for an update proposal, bubble and live row texts, query result rows, and the zoom scale
// across pinches, double clicks and wheel turns. The two ids below stand for the last event and
// the open card in the scroll tests.
const QUuid kLast = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000009}"));
const QUuid kPending = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000003}"));

// The idle baseline for the scroll tests: nine events with a known last one, and the other values
// at their defaults. A case changes only the values its condition depends on.
ChatHistoryValues someEvents()
{
    ChatHistoryValues v;
    v.eventCount = 9;
    v.lastEventId = kLast;
    return v;
}

// decide() is called without an instance, so a decision depends on the trigger and the values
// alone. What changed since the last snapshot is the business of observe(), tested below.
TEST(ChatHistoryScrollRules, EachTriggerScrollsOnlyUnderItsCondition)
{
    // The four requests the rules can give here. followText carries no event id because its target
    // is the live row, which is not a stored event; the others name the last event or the open
    // card.
    const ScrollRequest toLast{kLast, ScrollAnchor::bottom, ScrollCurve::none, 0};
    const ScrollRequest followTurn{kLast, ScrollAnchor::bottom, ScrollCurve::easeOut, 180};
    const ScrollRequest followText{std::nullopt, ScrollAnchor::bottom, ScrollCurve::linear, 50};
    const ScrollRequest jump{kPending, ScrollAnchor::center, ScrollCurve::easeInOut, 300};
    const ChatHistoryValues empty;
    // Following streamed text needs both an active turn and some text. running has both,
    // runningSilent lacks the text and textAfterTurn lacks the turn, so a rule that drops either
    // half fails one of the cases.
    ChatHistoryValues running = someEvents();
    running.agentLoopActive = true;
    running.streamingText = QStringLiteral("记一笔");
    ChatHistoryValues runningSilent = someEvents();
    runningSilent.agentLoopActive = true;
    ChatHistoryValues textAfterTurn = someEvents();
    textAfterTurn.streamingText = QStringLiteral("残留");
    ChatHistoryValues replaying = someEvents();
    replaying.isLoadingHistory = true;
    ChatHistoryValues openCard = someEvents();
    openCard.firstPendingEventID = kPending;
    const struct {
        const char* name;
        ScrollTrigger trigger;
        ChatHistoryValues values;
        std::optional<ScrollRequest> expected;
    } cases[] = {
        {"appearing with events goes to the end", ScrollTrigger::appeared, someEvents(), toLast},
        {"appearing empty stays", ScrollTrigger::appeared, empty, std::nullopt},
        {"a submission follows the end", ScrollTrigger::newTurn, someEvents(), followTurn},
        {"a submission into nothing stays", ScrollTrigger::newTurn, empty, std::nullopt},
        {"a finished turn ends on its last row", ScrollTrigger::turnEnded, someEvents(), followTurn},
        {"a finished turn without rows stays", ScrollTrigger::turnEnded, empty, std::nullopt},
        {"streamed text follows the live row", ScrollTrigger::streamingText, running, followText},
        {"an emptied stream does not scroll", ScrollTrigger::streamingText, runningSilent, std::nullopt},
        {"text without a turn does not scroll", ScrollTrigger::streamingText, textAfterTurn, std::nullopt},
        {"an append during a replay keeps to the end", ScrollTrigger::eventCount, replaying, toLast},
        {"an append outside a replay stays", ScrollTrigger::eventCount, someEvents(), std::nullopt},
        {"a finished replay goes to the end", ScrollTrigger::historyLoaded, someEvents(), toLast},
        {"a replay that found nothing stays", ScrollTrigger::historyLoaded, empty, std::nullopt},
        {"a jump centres the first open card", ScrollTrigger::jumpToPending, openCard, jump},
        {"a jump without an open card does nothing", ScrollTrigger::jumpToPending, someEvents(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatHistoryScroll::decide(c.trigger, c.values), c.expected) << c.name;
}

// The steps share one scroll object and one v, so their order matters: an assertion holds only
// against the snapshot left by the previous call.
TEST(ChatHistoryScrollRules, OnlyChangedValuesFireAndNothingBeforeTheHistoryIsShown)
{
    ChatHistoryScroll scroll;
    ChatHistoryValues v = someEvents();
    v.jumpToPendingTick = 4;
    v.firstPendingEventID = kPending;
    // v already differs from a default snapshot and even has an open card to jump to, yet
    // observe() must stay silent until appear() has been called.
    EXPECT_TRUE(scroll.observe(v).empty()) << "not shown yet";
    v.jumpToPendingTick = 5;
    EXPECT_TRUE(scroll.observe(v).empty()) << "still not shown";

    // Showing the history gives the one unanimated scroll to the end and makes v the baseline. The
    // tick that went from 4 to 5 beforehand is not made up for later: the next observe() with the
    // same v returns nothing.
    EXPECT_EQ(scroll.appear(v), (ScrollRequest{kLast, ScrollAnchor::bottom, ScrollCurve::none, 0}));
    EXPECT_TRUE(scroll.observe(v).empty()) << "nothing changed since it was shown";

    using Fired = std::vector<ScrollTrigger>;
    // Keeps only the triggers, since the requests are covered by the test above. A call also moves
    // the baseline to next, so calling it twice with the same values would give nothing the second
    // time.
    const auto fired = [&](const ChatHistoryValues& next) {
        Fired out;
        for (const auto& [trigger, request] : scroll.observe(next))
            out.push_back(trigger);
        return out;
    };
    // A submission: the anchor and the count change together; both fire, in rule order.
    v.newTurnScrollAnchor = 1;
    v.eventCount = 10;
    // Without the loading flag the change of eventCount from 9 to 10 would be dropped, because an
    // append scrolls only during a replay. With it both triggers pass, newTurn first.
    v.isLoadingHistory = true;
    EXPECT_EQ(fired(v), (Fired{ScrollTrigger::newTurn, ScrollTrigger::eventCount}));
    // The turn runs, then ends with its card appended: the end of the turn follows it.
    v.isLoadingHistory = false;
    v.agentLoopActive = true;
    // Neither the start of a turn nor the loading flag going back to false is a trigger. The end
    // of a replay is announced by historyDidLoad, changed at the end of this test.
    EXPECT_EQ(fired(v), Fired{});
    v.agentLoopActive = false;
    v.eventCount = 11;
    // The count goes from 10 to 11 in the same snapshot, but outside a replay it asks for no
    // scroll, so only turnEnded is left.
    EXPECT_EQ(fired(v), Fired{ScrollTrigger::turnEnded});
    // An answer appended outside a turn and a replay, and a card changed in place: nothing.
    v.eventCount = 12;
    EXPECT_EQ(fired(v), Fired{});
    v.firstPendingEventID.reset();
    EXPECT_EQ(fired(v), Fired{});
    // A jump request with the card gone does nothing; with it back it centres.
    v.jumpToPendingTick = 6;
    // The tick changed, but with no open card there is no request, and observe() leaves out
    // triggers without one. The tick is used up all the same, so the jump below needs a new value,
    // 7.
    EXPECT_EQ(fired(v), Fired{});
    v.firstPendingEventID = kPending;
    v.jumpToPendingTick = 7;
    EXPECT_EQ(fired(v), Fired{ScrollTrigger::jumpToPending});
    v.historyDidLoad = 1;
    EXPECT_EQ(fired(v), Fired{ScrollTrigger::historyLoaded});
}

// ---- old values ---------------------------------------------------------------------------------

PendingItem proposal(const char* domain, AnyDict payload)
{
    PendingItem item;
    item.id = QStringLiteral("p1");
    item.domain = QString::fromLatin1(domain);
    item.status = QStringLiteral("pending");
    item.payload = std::move(payload);
    return item;
}

// Entries and transactions deliberately overlap in id 12, so a lookup in the wrong list returns
// the wrong fields instead of nothing. Id 20 exists only among the transactions and id 77 in
// neither list.
TEST(ChatOldValuesRules, TheTargetRecordIsFoundByDomainAndItsFieldsAreCopied)
{
    TimeEntry coding;
    coding.id = 12;
    coding.date = QStringLiteral("2025-03-11");
    coding.start_time = QStringLiteral("09:00");
    coding.end_time = QStringLiteral("10:30");
    coding.activity = QStringLiteral("写代码");
    coding.category_id = 2;
    TimeEntry walk;
    walk.id = 13;
    walk.date = QStringLiteral("2025-03-11");
    walk.start_time = QStringLiteral("18:00");
    walk.activity = QStringLiteral("散步");
    // No category has id 99, so the lookup of the name fails and the old value falls back to
    // "#99".
    walk.category_id = 99;
    TimeEntry nap;
    nap.id = 14;
    nap.date = QStringLiteral("2025-03-12");
    nap.start_time = QStringLiteral("13:00");
    nap.activity = QStringLiteral("午睡");
    TimeCategory work;
    work.id = 2;
    work.name = QStringLiteral("工作");
    Transaction lunch;
    lunch.id = 12;
    lunch.date = QStringLiteral("2025-03-04");
    lunch.amount = 12.5;
    lunch.category = QStringLiteral("餐饮");
    lunch.desc = QStringLiteral("Lunch");
    lunch.desc_cn = QStringLiteral("午饭");
    lunch.spender = QStringLiteral("Arvel");
    // Set but empty, which is not the same as unset: lunch gives a "note" key with an empty value,
    // while bare below, which sets no note, gives no such key.
    lunch.note = QString();
    Transaction bare;
    bare.id = 20;
    bare.date = QStringLiteral("2025-03-05");
    // Amounts are written with two decimals and keep their sign: -3 becomes "-3.00", and 12.5
    // above becomes "12.50".
    bare.amount = -3;
    const std::vector<TimeEntry> entries{coding, walk, nap};
    const std::vector<TimeCategory> categories{work};
    const std::vector<Transaction> transactions{lunch, bare};

    const OldValues lunchOld{{"amount", "12.50"},       {"date", "2025-03-04"}, {"category", "餐饮"},
                             {"description", "Lunch"}, {"description_cn", "午饭"}, {"spender", "Arvel"},
                             {"note", ""}};
    const OldValues codingOld{{"date", "2025-03-11"}, {"start_time", "09:00"}, {"end_time", "10:30"},
                              {"activity", "写代码"}, {"category", "工作"}};
    // The id keeps the type it is passed with, so an integer, a double and a text reach the
    // payload as different kinds of value. Converting them here would make those cases test the
    // same thing.
    const auto update = [](auto id) { return AnyDict{{"_kind", "update"}, {"id", id}}; };
    // A double id is truncated, so 12.9 finds record 12. Infinity, NaN and 1e19 have no 64-bit
    // signed value (the maximum is about 9.22e18), and converting them in C++ is undefined, so
    // they must give nothing rather than reach the cast.
    const struct {
        const char* name;
        PendingItem item;
        std::optional<OldValues> expected;
    } cases[] = {
        {"finance by integer id", proposal("finance", update(12)), lunchOld},
        {"a floating id 12.0 matches 12", proposal("finance", update(12.0)), lunchOld},
        {"a floating id is truncated toward zero", proposal("finance", update(12.9)), lunchOld},
        {"an id given as text gets nothing", proposal("finance", update("12")), std::nullopt},
        {"any domain but time looks among the transactions", proposal("diet", update(12)), lunchOld},
        {"a transaction without optional fields gives only what it has", proposal("transfer", update(20)),
         OldValues{{"amount", "-3.00"}, {"date", "2025-03-05"}}},
        {"time by id, with the category's name", proposal("time", update(12)), codingOld},
        {"time with an unknown category shows its number", proposal("time", update(13)),
         OldValues{{"date", "2025-03-11"}, {"start_time", "18:00"}, {"activity", "散步"}, {"category", "#99"}}},
        {"time without end or category", proposal("time", update(14)),
         OldValues{{"date", "2025-03-12"}, {"start_time", "13:00"}, {"activity", "午睡"}}},
        {"time never looks among the transactions", proposal("time", update(20)), std::nullopt},
        {"an entry the store has not loaded", proposal("time", update(77)), std::nullopt},
        {"a creation", proposal("finance", AnyDict{{"_kind", "create"}, {"id", 12}}), std::nullopt},
        {"a deletion", proposal("finance", AnyDict{{"_kind", "delete"}, {"id", 12}}), std::nullopt},
        {"no kind", proposal("finance", AnyDict{{"id", 12}}), std::nullopt},
        {"a kind that is not text", proposal("finance", AnyDict{{"_kind", 1}, {"id", 12}}), std::nullopt},
        {"no id", proposal("finance", AnyDict{{"_kind", "update"}}), std::nullopt},
        {"empty payload", proposal("finance", AnyDict{}), std::nullopt},
        {"an infinite id", proposal("finance", update(std::numeric_limits<double>::infinity())), std::nullopt},
        {"a NaN id", proposal("finance", update(std::nan(""))), std::nullopt},
        {"an id beyond 64 bits", proposal("finance", update(1e19)), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oldValuesForUpdate(c.item, entries, categories, transactions), c.expected) << c.name;
}

// ---- bubbles ------------------------------------------------------------------------------------

TEST(ChatBubbleRules, LongTextsCountCharactersAsTheUserSeesThem)
{
    const QString family = QStringLiteral("👨‍👩‍👧"); // one character of eight UTF-16 units
    // The limit is 1500 characters inclusive, counted as grapheme clusters. 1500 family emoji are
    // 12000 UTF-16 units and still short, so counting with QString::size() would fail here; 1501
    // accented letters are 3002 units but count as 1501.
    const struct {
        const char* name;
        QString text;
        int characters;
        bool isLong;
    } cases[] = {
        {"1500 letters stay short", QString(1500, u'字'), 1500, false},
        {"1501 letters are long", QString(1501, u'字'), 1501, true},
        {"1500 emoji of many units stay short", family.repeated(1500), 1500, false},
        {"1501 emoji are long", family.repeated(1501), 1501, true},
        {"a letter with a combining mark counts once", QStringLiteral("e\u0301").repeated(1501), 1501, true},
        {"empty", QString(), 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChatBubbleModel::characterCount(c.text), c.characters) << c.name;
        EXPECT_EQ(ChatBubbleModel::isLongText(c.text), c.isLong) << c.name;
    }
    EXPECT_EQ(ChatBubbleModel::longTextHeader(1501), QStringLiteral("长内容 · 1501 字符"));
}

TEST(ChatBubbleRules, TheLiveRowNamesTheToolAndTheIteration)
{
    // The thinking label leaves the iteration out below 2, while the streaming label shows it even
    // at 0. A tool that is present but empty still counts as a tool, which leaves the trailing
    // space in the last case; only nullopt drops that part.
    const struct {
        std::optional<QString> tool;
        std::int64_t iteration;
        QString thinking;
        QString streamingIteration;
        std::optional<QString> streamingTool;
    } cases[] = {
        {std::nullopt, 0, QStringLiteral("思考中"), QStringLiteral("iter 0"), std::nullopt},
        {std::nullopt, 1, QStringLiteral("思考中"), QStringLiteral("iter 1"), std::nullopt},
        {std::nullopt, 2, QStringLiteral("思考中 · iter 2"), QStringLiteral("iter 2"), std::nullopt},
        {QStringLiteral("spawn_subagent"), 3, QStringLiteral("思考中 · 调 spawn_subagent · iter 3"),
         QStringLiteral("iter 3"), QStringLiteral("· 调用 spawn_subagent")},
        {QString(), 1, QStringLiteral("思考中 · 调 "), QStringLiteral("iter 1"), QStringLiteral("· 调用 ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChatBubbleModel::thinkingLabel(c.tool, c.iteration), c.thinking);
        EXPECT_EQ(ChatBubbleModel::streamingIteration(c.iteration), c.streamingIteration);
        EXPECT_EQ(ChatBubbleModel::streamingTool(c.tool), c.streamingTool);
    }
}

TEST(ChatBubbleRules, OnlyTheImageOnlyTextWithThumbnailsHidesTheBubble)
{
    // Both conditions are needed to hide the bubble: the text is nothing but the image marker, and
    // thumbnails are there to show instead. A marker behind the user's own words, as in the next
    // line, keeps the bubble.
    EXPECT_FALSE(ChatBubbleModel::showsUserTextBubble(QStringLiteral("📎 [2 张图]"), true));
    EXPECT_TRUE(ChatBubbleModel::showsUserTextBubble(QStringLiteral("看看这张 📎×1"), true));
    EXPECT_TRUE(ChatBubbleModel::showsUserTextBubble(QStringLiteral("📎 [2 张图]"), false))
        << "thumbnails are gone after a restart: the text stands in for them";
    EXPECT_TRUE(ChatBubbleModel::showsUserTextBubble(QStringLiteral("今天午餐 50"), false));
}

// ---- query rows ---------------------------------------------------------------------------------

TEST(QueryResultRules, EachDomainHasItsSymbolAccentAndRowFormat)
{
    using Row = QueryResultModel::Row;
    // A missing id or date shows as "?", but other missing fields leave their separators behind.
    // With only an amount of 8 and a desc, category and spender are empty between three double
    // spaces, hence the six spaces before the dot. The optional tail, desc for finance and
    // category for time, disappears together with its dot.
    const struct {
        const char* name;
        const char* domain;
        Row row;
        QString line;
    } cases[] = {
        {"finance, full", "finance",
         Row{{"id", "42"}, {"date", "2025-03-11"}, {"amount", "-25.5"}, {"category", "餐饮"}, {"spender", "Arvel"}, {"desc", "午饭"}},
         QStringLiteral("#42 2025-03-11  -25.5  餐饮  Arvel  · 午饭")},
        {"finance, only amount and desc", "finance", Row{{"amount", "8"}, {"desc", "咖啡"}},
         QStringLiteral("#? ?  8      · 咖啡")},
        {"finance, empty desc leaves no dot", "finance", Row{{"id", "1"}, {"date", "d"}, {"amount", "2"}, {"desc", ""}},
         QStringLiteral("#1 d  2    ")},
        {"time, full", "time",
         Row{{"id", "7"}, {"date", "2025-03-11"}, {"time", "09:00-10:30"}, {"activity", "写代码"}, {"duration", "90m"}, {"category", "工作"}},
         QStringLiteral("#7 2025-03-11 09:00-10:30  写代码  90m  · 工作")},
        {"time, an em dash category is left out", "time",
         Row{{"id", "7"}, {"date", "2025-03-11"}, {"time", "t"}, {"activity", "a"}, {"duration", "d"}, {"category", "\u2014"}},
         QStringLiteral("#7 2025-03-11 t  a  d")},
        {"time, missing pieces", "time", Row{}, QStringLiteral("#? ?     ")},
        {"other domains join their pairs", "vault", Row{{"a", "1"}, {"b", "x y"}}, QStringLiteral("a=1 · b=x y")},
        {"an empty row of another domain", "mail", Row{}, QString()},
        {"the domain is compared exactly", "Finance", Row{{"id", "1"}}, QStringLiteral("id=1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryResultModel::rowSummary(QString::fromLatin1(c.domain), c.row), c.line) << c.name;

    // Only "time" and "vault" have looks of their own. Any other domain tried here gets the credit
    // card, including "Time", because the comparison is case sensitive.
    const struct {
        const char* domain;
        const char* symbol;
        QueryResultModel::Accent accent;
    } looks[] = {
        {"time", "clock", QueryResultModel::Accent::indigo},
        {"vault", "books.vertical", QueryResultModel::Accent::gray700},
        {"finance", "creditcard", QueryResultModel::Accent::income},
        {"diet", "creditcard", QueryResultModel::Accent::income},
        {"Time", "creditcard", QueryResultModel::Accent::income},
    };
    for (const auto& l : looks) {
        const QueryResultModel model(QueryResultBlock{QString::fromLatin1(l.domain), {}, {}, {}, {}});
        EXPECT_EQ(model.symbol(), QString::fromLatin1(l.symbol)) << l.domain;
        EXPECT_EQ(model.accent(), l.accent) << l.domain;
    }
}

// The last field of the block is the summary. When it is empty the title is the headline and there
// is no second line; when it is filled it takes the headline and the title moves down to the
// second line.
TEST(QueryResultRules, TheHeadlineIsTheSummaryWhenThereIsOneAndOnlyRowsOpen)
{
    const QueryResultModel titled(QueryResultBlock{QStringLiteral("finance"), QStringLiteral("本月餐饮"), {}, {}, QString()});
    EXPECT_EQ(titled.headline(), QStringLiteral("本月餐饮"));
    EXPECT_EQ(titled.secondLine(), std::nullopt);
    // Expanding depends on the rows alone. A block without rows has no chevron at all, rather than
    // a closed one.
    EXPECT_FALSE(titled.canExpand());
    EXPECT_EQ(titled.chevron(false), std::nullopt);

    const QueryResultModel summarised(QueryResultBlock{QStringLiteral("finance"), QStringLiteral("本月餐饮"),
                                                       {{{QStringLiteral("id"), QStringLiteral("1")}}}, QString(),
                                                       QStringLiteral("23 笔，合计 A$412.60")});
    EXPECT_EQ(summarised.headline(), QStringLiteral("23 笔，合计 A$412.60"));
    EXPECT_EQ(summarised.secondLine(), QStringLiteral("本月餐饮"));
    EXPECT_TRUE(summarised.canExpand());
    EXPECT_EQ(summarised.chevron(false), QStringLiteral("chevron.right"));
    EXPECT_EQ(summarised.chevron(true), QStringLiteral("chevron.down"));
}

// ---- zoom ---------------------------------------------------------------------------------------

TEST(ImageZoomRules, PinchesMultiplyDoubleClicksToggleAndNoPinchStartsBelowOne)
{
    ImageZoomModel zoom;
    // The return value tells whether the scale changed. A step from 1 to 1.005 is too small to
    // report, and the scale itself stays at 1.
    EXPECT_FALSE(zoom.pinchChanged(1.005)) << "below the reporting step";
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    EXPECT_TRUE(zoom.pinchChanged(1.5));
    EXPECT_DOUBLE_EQ(zoom.scale(), 1.5);
    EXPECT_DOUBLE_EQ(zoom.lastScale(), 1) << "the start of the pinch stays until it ends";
    zoom.pinchEnded();
    EXPECT_DOUBLE_EQ(zoom.lastScale(), 1.5);
    // The pinch factor is relative to the scale at which the pinch started: 1.5 was stored by
    // pinchEnded(), so a factor of 2 gives 3. Without that call the result would be 2.
    EXPECT_TRUE(zoom.pinchChanged(2));
    EXPECT_DOUBLE_EQ(zoom.scale(), 3) << "no upper limit";
    zoom.pinchEnded();

    // A pinch that ends at half size stays there, and the next one starts from 1.
    ImageZoomModel shrunk;
    shrunk.pinchChanged(0.5);
    shrunk.pinchEnded();
    EXPECT_DOUBLE_EQ(shrunk.scale(), 0.5);
    // The shown scale and the start of the next pinch part here: 0.5 stays visible, but the start
    // is raised to 1. The next factor of 0.9 therefore gives 0.9, not 0.45.
    EXPECT_DOUBLE_EQ(shrunk.lastScale(), 1);
    shrunk.pinchChanged(0.9);
    EXPECT_DOUBLE_EQ(shrunk.scale(), 0.9);
    shrunk.pinchEnded();

    const struct {
        double before;
        double after;
    } toggles[] = {{1, 2}, {1.2, 2}, {1.21, 1}, {3, 1}, {0.5, 2}};
    // The toggle switches at 1.2 inclusive: up to there a double click zooms to 2, above it back
    // to 1. It also sets lastScale, so that a following pinch starts from the new scale and not
    // from the one before the click.
    for (const auto& t : toggles) {
        ImageZoomModel m;
        m.pinchChanged(t.before);
        m.pinchEnded();
        m.doubleClicked();
        EXPECT_DOUBLE_EQ(m.scale(), t.after) << t.before;
        EXPECT_DOUBLE_EQ(m.lastScale(), t.after) << t.before;
    }

    ImageZoomModel wheel;
    // A wheel turn stores its result as the next start, so two turns give 1.1 * 1.1 = 1.21. If it
    // did not, the second would start from 1 again and end at 1.1.
    wheel.wheelZoom(1.1);
    wheel.wheelZoom(1.1);
    EXPECT_NEAR(wheel.scale(), 1.21, 1e-9) << "each turn is a pinch from the last one";
}

} // namespace
} // namespace kovalt::test
