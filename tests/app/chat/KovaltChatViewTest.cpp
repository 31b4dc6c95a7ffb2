// SPDX-License-Identifier: MIT
// The conversation view over a chat store whose agent is a scripted server: the live row of a
// slow turn, rows kept in place, long answers, thumbnails and the zoom sheet, query cards and
// the scroll rules as the user sees them.
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "app/chat/ChatBubbles.h"
#include "app/chat/ImageZoomView.h"
#include "app/chat/KovaltChatView.h"
#include "app/review/PendingCardView.h"
#include "app/chat/QueryResultCard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "core/appstate/AppState.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

//! An agent reply that trickles in: `early` events, then after a pause `late` ones, then the end.
FakeReply slowReply(const std::vector<SseEvent>& early, const std::vector<SseEvent>& late,
                    std::vector<std::function<void()>> holds)
{
    // Three equal pieces, each held back by its entry of `holds`; padding comments place `early`
    // in the first piece and `late` in the second, so the test sees each state before the next.
    const std::string pad = ": " + std::string(3000, 'x') + "\n\n";
    std::string body = sse(early, false).toStdString() + pad;
    // The 8 characters cut off are the length of ": ping" with its blank line, so the opening
    // comment stays only at the start of the joined body. Each `pad` is 3004 characters long and
    // far outweighs the events, which puts the cuts inside the padding. With events of 200, 400
    // and 100 characters the body has 6708, the cuts fall at 2236 and 4472, and the paddings cover
    // 200 to 3204 and 3604 to 6608.
    body += sse(late, false).toStdString().substr(std::string(": ping\n\n").size()) + pad;
    // The closing result event follows the second padding, so it arrives with the third piece and
    // ends the turn only when that piece is let go.
    body += sse({{"result", Json{{"reason", "end_turn"}, {"iterations", 1}}}}).toStdString().substr(std::string(": ping\n\n").size());
    FakeReply r{200, QByteArray::fromStdString(body), "text/event-stream"};
    r.trickle = std::chrono::milliseconds(1);
    r.pieces = 3;
    // The callbacks are moved into the lambda and live as long as the reply does. A piece without
    // an entry in `holds` goes out unheld, so a shorter list is allowed.
    r.beforePiece = [holds = std::move(holds)](int piece) {
        if (piece < int(holds.size()))
            holds[std::size_t(piece)]();
    };
    return r;
}

// Makes a JPEG in memory with a white top left quarter, 60 × 40 of the default 120 × 80, so that
// the picture is not one flat colour.
QByteArray jpeg(QColor color, QSize size = {120, 80})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    // The painter is finished with the image before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

//! Part of `w` lies inside the history's viewport.
bool inViewport(const KovaltChatView& view, const QWidget* w)
{
    const QWidget* viewport = view.history()->viewport();
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    return r.intersects(viewport->rect());
}

// Fixture for a view over a store whose agent talks to the scripted `server`. A test scripts the
// replies first, then makes the store with makeStore() and the view with open(), and only then
// submits.
class ChatViewTest : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        // The agent needs the server's address, and the app takes plain pointers to the client,
        // credentials, clock and agent, so all of these must exist before the app and outlive it.
        agent = agentFor(server.baseUrl());
        AppStateOptions o;
        o.client = &client;
        o.credentials = &credentials;
        o.clock = &clock;
        o.agent = agent.get();
        app = std::make_unique<AppState>(o);
    }
    void TearDown() override
    {
        view.reset();
        // With the view gone, requests still on their way are given up to a minute to finish
        // before the base fixture is torn down. The app is released after that, so it is still
        // there while the base cleans up.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }, std::chrono::seconds(60)));
        ChatStoreTest::TearDown();
        app.reset();
    }
    KovaltChatView& open(KovaltChatStore& store, QSize size = {1100, 720})
    {
        view = std::make_unique<KovaltChatView>(store, *app, nullptr);
        view->resize(size);
        view->show();
        return *view;
    }
    // Keeps the list's order, so index 0 is the oldest row of type W and back() the newest.
    template <class W>
    std::vector<W*> rowsOf(const KovaltChatView& v) const
    {
        std::vector<W*> out;
        for (QWidget* w : v.rows())
            if (auto* typed = qobject_cast<W*>(w))
                out.push_back(typed);
        return out;
    }

    // Members are destroyed in reverse order, so the agent, to which the app holds a plain
    // pointer, is declared before the app, and the view, built over the app, comes last.
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<AppState> app;
    std::unique_ptr<KovaltChatView> view;
};

TEST_F(ChatViewTest, ASlowTurnShowsThinkingThenItsTextThenItsRowsAndAnErrorKeepsTheEarlierRows)
{
    const Json card = pendingJson("p1", "finance", {{"_kind", "create"}, {"amount", 50}, {"currency", "AUD"}, {"category", "餐饮"}});
    // The same JSON serves the request for the item and the card event below, so the card reads
    // alike whichever of the two it is filled from.
    server.on("GET", "/pending/p1", FakeReply::json(QByteArray::fromStdString(card.dump())));
    // The gates hold the reply's three pieces in turn: the thinking row stands until the first
    // opens, the streamed text until the second, and the end of the turn waits for the third.
    Gate textGate, cardGate, endGate;
    // The replies are used in order: the first submission gets the slow turn, the second the
    // error.
    server.on("POST", "/agent/chat",
              std::vector<FakeReply>{
                  slowReply({{"text_delta", {{"text", "记一笔支出："}}}, {"text_delta", {{"text", "午饭 AUD 50.00"}}}},
                            {{"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", card["payload"]},
                                               {"source_text", "今天午餐 50"}}}},
                            {textGate.waiter(), cardGate.waiter(), endGate.waiter()}),
                  sseReply({{"error", {{"code", "agent_error"}, {"message", "代理出错了"}}}, {"result", Json::object()}})});
    auto* store = makeStore(*agent);
    KovaltChatView& v = open(*store);
    EXPECT_TRUE(v.emptyHint()->isVisible());
    EXPECT_EQ(v.liveRow(), nullptr);

    store->submit(QStringLiteral("今天午餐 50"));
    // The user's row is there as soon as submit() returns, before the agent has answered anything.
    ASSERT_EQ(v.rows().size(), 1u);
    auto* user = qobject_cast<UserMessageRow*>(v.rows()[0]);
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->textLabel());
    EXPECT_EQ(user->textLabel()->text(), QStringLiteral("今天午餐 50"));
    // Plain text keeps markup typed by the user from being interpreted by the label.
    EXPECT_EQ(user->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(v.emptyHint()->isVisible());

    WAIT_TRUE(v.liveRow() && v.liveRow() == v.thinkingRow(), 30000);
    EXPECT_EQ(v.thinkingRow()->label()->text(), QStringLiteral("思考中"));
    textGate.open();
    WAIT_TRUE(v.liveRow() && v.liveRow() == v.streamingBubble(), 30000);
    // Two text events arrived, and the bubble shows them joined in order as one text.
    EXPECT_EQ(v.streamingBubble()->textLabel()->text(), QStringLiteral("记一笔支出：午饭 AUD 50.00"));
    EXPECT_EQ(v.streamingBubble()->iterationLabel()->text(), QStringLiteral("iter ") + QString::number(store->currentLoopIteration()));
    EXPECT_FALSE(v.thinkingRow()->isVisible());
    ASSERT_TRUE(v.lastScroll());
    EXPECT_TRUE(v.lastScroll()->targetsStreamingRow()) << "the list follows the streamed text";
    // Remembered to show after the turn that the bubble is the same widget, although it is no
    // longer the live row.
    QWidget* const streamingRow = v.streamingBubble();
    // Nothing is checked between the card and the end of the turn, so both gates open together.
    cardGate.open();
    endGate.open();

    WAIT_TRUE(idle(*store) && !rowsOf<PendingCardView>(v).empty(), 30000);
    EXPECT_EQ(v.liveRow(), nullptr) << "the live row goes away with the turn";
    EXPECT_EQ(v.streamingBubble(), streamingRow) << "kept for the next turn, not rebuilt";
    EXPECT_EQ(rowsOf<PendingCardView>(v)[0]->model().item().id, QStringLiteral("p1"));
    EXPECT_FALSE(rowsOf<PendingCardView>(v)[0]->isWorking());
    EXPECT_EQ(v.rows().size(), store->events().size());

    const std::vector<QWidget*> before = v.rows();
    store->submit(QStringLiteral("再来一笔"));
    WAIT_TRUE(idle(*store) && !rowsOf<ErrorRow>(v).empty(), 30000);
    const std::vector<QWidget*> after = v.rows();
    // std::equal with three iterators reads as many entries from `after` as `before` has, so the
    // longer length is asserted first.
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "earlier rows stay, the same widgets";
    // The row is compared with the message kept in the store's event, so a shortened or reworded
    // row would be noticed.
    const auto* error = std::get_if<chatevent::ErrorMessage>(&store->events().back());
    ASSERT_TRUE(error);
    EXPECT_EQ(rowsOf<ErrorRow>(v).back()->messageLabel()->text(), error->message);
    EXPECT_EQ(rowsOf<ErrorRow>(v).back()->messageLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ChatViewTest, AnswersOver1500CharactersCollapseAndCopyWhole)
{
    const QString shortText = QString(1500, u'账');
    // The tagged opening is 11 characters long, and 11 + 1490 = 1501, one more than the longest
    // text that stays open. The tags also show that an answer is not read as rich text.
    const QString longText = QStringLiteral("<b>不是粗体</b>") + QString(1490, u'长');
    ASSERT_EQ(longText.size(), 1501);
    server.on("POST", "/agent/chat",
              std::vector<FakeReply>{sseReply({{"text_delta", {{"text", shortText.toStdString()}}}, {"result", Json::object()}}),
                                     sseReply({{"text_delta", {{"text", longText.toStdString()}}}, {"result", Json::object()}})});
    auto* store = makeStore(*agent);
    KovaltChatView& v = open(*store);
    store->submit(QStringLiteral("一"));
    WAIT_TRUE(idle(*store) && rowsOf<AssistantTextBubble>(v).size() == 1, 30000);
    store->submit(QStringLiteral("二"));
    WAIT_TRUE(idle(*store) && rowsOf<AssistantTextBubble>(v).size() == 2, 30000);

    const auto bubbles = rowsOf<AssistantTextBubble>(v);
    EXPECT_FALSE(bubbles[0]->isLong());
    EXPECT_EQ(bubbles[0]->textLabel()->text(), shortText);
    EXPECT_EQ(bubbles[0]->copyButton(), nullptr);
    // A wrapped text is as tall as its lines at the width it got: all of it shows, with no gap.
    QLabel* wrapped = bubbles[0]->textLabel();
    // The height depends on the width, which the layout settles only after the row was added, so
    // the match is waited for. The width test keeps an unlaid label from passing.
    WAIT_TRUE(wrapped->width() > 0 && wrapped->height() == wrapped->heightForWidth(wrapped->width()), 30000);
    EXPECT_GT(wrapped->height(), 5 * wrapped->fontMetrics().lineSpacing()) << "1500 characters wrap into many lines";
    ASSERT_TRUE(bubbles[1]->isLong());
    EXPECT_EQ(bubbles[1]->headerLabel()->text(), QStringLiteral("长内容 · 1501 字符"));
    EXPECT_EQ(bubbles[1]->textLabel()->text(), longText) << "never cut";
    EXPECT_EQ(bubbles[1]->textLabel()->textFormat(), Qt::PlainText);
    // The text is complete in the label; only the area around it is limited in height, and it
    // scrolls.
    EXPECT_LE(bubbles[1]->scrollArea()->height(), AssistantTextBubble::kLongMaxHeight);
    EXPECT_EQ(bubbles[1]->copyButton()->toolTip(), QStringLiteral("复制全部"));
    // Old content is put on the clipboard first, so the check below can pass only if the button
    // really copied.
    QApplication::clipboard()->setText(QStringLiteral("旧的"));
    QTest::mouseClick(bubbles[1]->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), longText);
}

TEST_F(ChatViewTest, ThumbnailsOpenTheZoomSheetWhichZoomsAndClosesWithEscape)
{
    server.on("POST", "/agent/chat", sseReply({{"text_delta", {{"text", "收到"}}}, {"result", Json::object()}}));
    auto* store = makeStore(*agent);
    KovaltChatView& v = open(*store);
    const QByteArray picture = jpeg(QColor("#4F46E5"));
    const QByteArray broken = QByteArrayLiteral("not an image");
    // Each image is given twice: as base64 for the agent and as raw bytes for the thumbnails. The
    // second one's raw bytes are no image, which leaves its thumbnail undecoded.
    store->submit(QString(), {VisionImage{QStringLiteral("image/jpeg"), QString::fromLatin1(picture.toBase64())},
                              VisionImage{QStringLiteral("image/jpeg"), QStringLiteral("AAAA")}},
                  {picture, broken});
    store->submit(QStringLiteral("看这张"), {VisionImage{QStringLiteral("image/jpeg"), QString::fromLatin1(picture.toBase64())}},
                  {picture});
    WAIT_TRUE(idle(*store), 30000);

    const auto users = rowsOf<UserMessageRow>(v);
    ASSERT_EQ(users.size(), 2u);
    // Without words the text is made from the number of images, and the row leaves it out beside
    // the thumbnails. With words, as in the second message, a count is added to them and the label
    // stays.
    EXPECT_EQ(users[0]->text(), QStringLiteral("📎 [2 张图]"));
    EXPECT_EQ(users[0]->textLabel(), nullptr) << "the image-only text is not shown beside its thumbnails";
    ASSERT_TRUE(users[0]->thumbnailRow());
    ASSERT_EQ(users[0]->thumbnailRow()->buttons().size(), 2u);
    EXPECT_TRUE(users[0]->thumbnailRow()->buttons()[0]->decoded());
    EXPECT_FALSE(users[0]->thumbnailRow()->buttons()[1]->decoded());
    ASSERT_TRUE(users[1]->textLabel());
    EXPECT_EQ(users[1]->textLabel()->text(), QStringLiteral("看这张 📎×1"));

    QTest::mouseClick(users[0]->thumbnailRow()->buttons()[0], Qt::LeftButton);
    // The view keeps the bytes of the clicked image while the sheet is open and has none once it
    // is closed, so this tells which thumbnail was opened.
    ASSERT_EQ(v.zoomImageData(), picture);
    ImageZoomSheet* sheet = v.zoomSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_GE(sheet->width(), 400);
    EXPECT_GE(sheet->height(), 400);
    EXPECT_EQ(sheet->minimumSize(), QSize(400, 400));
    screenshot(sheet, QStringLiteral("chat"), QStringLiteral("ImageZoomView-light"), {false, 1.0, QSize(400, 400)});
    ImageZoomView* zoom = sheet->view();
    EXPECT_TRUE(zoom->decoded());
    EXPECT_EQ(zoom->closeButton()->toolTip(), QStringLiteral("关闭 (Esc)"));
    const QRectF fitted = zoom->imageRect();
    QTest::mouseDClick(zoom, Qt::LeftButton, {}, zoom->rect().center());
    EXPECT_DOUBLE_EQ(zoom->model().scale(), 2);
    EXPECT_NEAR(zoom->imageRect().width(), fitted.width() * 2, 0.5);
    EXPECT_EQ(zoom->imageRect().center(), fitted.center()) << "magnified about its centre";
    QWheelEvent plainWheel(QPointF(50, 50), zoom->mapToGlobal(QPointF(50, 50)), {}, {0, 120}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zoom, &plainWheel);
    // The model's scale must still be exactly what the double click left.
    EXPECT_DOUBLE_EQ(zoom->model().scale(), 2) << "only Ctrl+wheel zooms";
    QWheelEvent ctrlWheel(QPointF(50, 50), zoom->mapToGlobal(QPointF(50, 50)), {}, {0, 120}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zoom, &ctrlWheel);
    // One notch with Ctrl goes on from the scale of 2: 2 × 1.1 = 2.2.
    EXPECT_NEAR(zoom->model().scale(), 2.2, 1e-9);

    QTest::keyClick(zoom, Qt::Key_Escape);
    // The sheet is gone only after the event loop has run, so its end is waited for and not read
    // right after the key.
    WAIT_TRUE(!v.zoomSheet(), 30000);
    EXPECT_EQ(v.zoomImageData(), std::nullopt);

    // The grey square still opens, and the sheet says the image cannot be shown.
    QTest::mouseClick(users[0]->thumbnailRow()->buttons()[1], Qt::LeftButton);
    ASSERT_TRUE(v.zoomSheet());
    EXPECT_FALSE(v.zoomSheet()->view()->decoded());
    ASSERT_TRUE(v.zoomSheet()->view()->failureLabel());
    EXPECT_EQ(v.zoomSheet()->view()->failureLabel()->text(), QStringLiteral("无法加载图片"));
    QTest::mouseClick(v.zoomSheet()->view()->closeButton(), Qt::LeftButton);
    WAIT_TRUE(!v.zoomSheet(), 30000);
    EXPECT_EQ(v.zoomImageData(), std::nullopt);
}

TEST_F(ChatViewTest, AQueryCardOpensOnlyWhenItHasRowsAndScrollsItsRowsInside)
{
    Json many = Json::array();
    // The day runs from 1 to 9, so the fixed zero before it always gives two digits: row 1 gets
    // 02, row 9 gets 01. Only the first row has a description, to show the line with and without
    // one.
    for (int i = 1; i <= 60; ++i)
        many.push_back({{"id", std::to_string(i)}, {"date", "2025-03-0" + std::to_string(1 + i % 9)}, {"amount", "-12.5"},
                        {"category", "餐饮"}, {"spender", "Arvel"}, {"desc", i == 1 ? "午饭" : ""}});
    server.on("POST", "/agent/chat",
              std::vector<FakeReply>{
                  sseReply({{"query_result", {{"domain", "finance"}, {"title", "本月餐饮"}, {"summary", "60 笔"}, {"rows", many}, {"id_hint", "id"}}},
                            {"result", Json::object()}}),
                  sseReply({{"query_result", {{"domain", "time"}, {"title", "今天"}, {"summary", ""}, {"rows", Json::array()}, {"id_hint", ""}}},
                            {"result", Json::object()}})});
    auto* store = makeStore(*agent);
    KovaltChatView& v = open(*store);
    store->submit(QStringLiteral("这个月花了多少"));
    WAIT_TRUE(idle(*store) && rowsOf<QueryResultCard>(v).size() == 1, 30000);
    store->submit(QStringLiteral("今天记录了多少时间"));
    WAIT_TRUE(idle(*store) && rowsOf<QueryResultCard>(v).size() == 2, 30000);

    QueryResultCard* finance = rowsOf<QueryResultCard>(v)[0];
    EXPECT_FALSE(finance->isExpanded());
    // The summary is the headline and the title goes to the second line. When the summary is
    // empty, as in the second card, the title moves up and there is no second label.
    EXPECT_EQ(finance->headlineLabel()->text(), QStringLiteral("60 笔"));
    ASSERT_TRUE(finance->secondLabel());
    EXPECT_EQ(finance->secondLabel()->text(), QStringLiteral("本月餐饮"));
    QTest::mouseClick(finance->header(), Qt::LeftButton);
    ASSERT_TRUE(finance->isExpanded());
    const auto lines = finance->rowLabels();
    ASSERT_EQ(lines.size(), 60u);
    // The description follows a dot at the end of the line; where it is empty, the line ends with
    // the spender and no dot is left over.
    EXPECT_EQ(lines[0]->text(), QStringLiteral("#1 2025-03-02  -12.5  餐饮  Arvel  · 午饭"));
    EXPECT_EQ(lines[1]->text(), QStringLiteral("#2 2025-03-03  -12.5  餐饮  Arvel"));
    EXPECT_LE(finance->rowsArea()->height(), QueryResultCard::kRowsMaxHeight);
    // The area's height is limited, so sixty rows must give it a scroll range of its own. The
    // range follows the layout and is therefore waited for.
    WAIT_TRUE(finance->rowsArea()->verticalScrollBar()->maximum() > 0, 30000); // sixty rows scroll inside the card
    QTest::mouseClick(finance->header(), Qt::LeftButton);
    EXPECT_FALSE(finance->isExpanded());
    EXPECT_FALSE(finance->rowsArea()->isVisible());

    QueryResultCard* time = rowsOf<QueryResultCard>(v)[1];
    EXPECT_EQ(time->headlineLabel()->text(), QStringLiteral("今天"));
    EXPECT_EQ(time->secondLabel(), nullptr);
    EXPECT_EQ(time->chevronLabel(), nullptr);
    QTest::mouseClick(time->header(), Qt::LeftButton);
    EXPECT_FALSE(time->isExpanded()) << "no rows, nothing to open";
    // For a card without rows the area does not exist at all, unlike the closed card above, where
    // it is only hidden.
    EXPECT_EQ(time->rowsArea(), nullptr);
}

TEST_F(ChatViewTest, TheListKeepsToTheEndOfAReplayFollowsASubmissionAndOtherwiseStays)
{
    {
        // The log is written and closed in a block of its own, so it is complete on disk before
        // the store is made and replays it.
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(QStringLiteral("amy")), QStringLiteral("S1"));
        // Even rows come from the user and odd ones from the assistant. The minute is 10 + i, from
        // 10 to 49, so each entry is later than the one before it.
        for (int i = 0; i < 40; ++i)
            log.appendRaw(QStringLiteral(R"({"id":"R-%1","text":"第 %1 条","ts":"2026-03-10T08:%2:00Z","type":"%3"})")
                              .arg(i)
                              .arg(10 + i, 2, 10, QLatin1Char('0'))
                              .arg(i % 2 ? QStringLiteral("assistant_text") : QStringLiteral("user_message")));
        log.close();
    }
    // The server knows no messages for this session, so all 40 rows come from the local log.
    server.on("GET", "/chat/sessions/S1/messages", FakeReply::json("[]"));
    server.on("POST", "/agent/chat", sseReply({{"text_delta", {{"text", "好的"}}}, {"result", Json::object()}}));
    auto* store = makeStore(*agent, true);
    KovaltChatView& v = open(*store, {600, 400});
    QScrollBar* bar = v.history()->verticalScrollBar();
    WAIT_TRUE(store->historyDidLoad() == 1 && !store->hasBackgroundWork(), 30000);
    ASSERT_EQ(v.rows().size(), 40u);
    EXPECT_GT(bar->maximum(), 0);
    // The last row's bottom meets the viewport's; only the list's bottom padding stays below.
    EXPECT_GE(bar->value(), bar->maximum() - KovaltChatView::kPadding) << "after the replay the list stands at its end";
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(inViewport(v, v.rows().back()));

    // The user reads from the top: a jump without an open card leaves the list where it is.
    bar->setValue(0);
    // No card is open in this session, so the request has no target and must start no scroll.
    store->raiseJumpToPendingTick();
    EXPECT_FALSE(v.isScrolling());
    EXPECT_EQ(bar->value(), 0);

    // A submission brings the end back into view.
    store->submit(QStringLiteral("再记一笔"));
    WAIT_TRUE(idle(*store) && !v.isScrolling(), 30000);
    // The replayed events have the indexes 0 to 39, so 40 is the message just submitted.
    EXPECT_TRUE(inViewport(v, v.rowFor(eventId(store->events()[40]))));
    EXPECT_TRUE(v.lastScroll().has_value());

    // Ending the turn changes no counter the list follows: it stays where the user put it.
    bar->setValue(0);
    // Kept beside the bar's value, because a scroll that ended at the same place would not show in
    // the value.
    const auto scrolled = v.lastScroll();
    store->cancelCurrentTurn();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(v.lastScroll(), scrolled);
}

TEST_F(ChatViewTest, ALongSessionBuildsOnlyTheRowsNearTheViewAndShowsItsEnd)
{
    Json messages = Json::array();
    for (int i = 0; i < 600; ++i) {
        const bool user = i % 2 == 0;
        // The time carries over from seconds to minutes: message 61 is at 08:11:01 and message 599
        // at 08:19:59. The text gets 0 to 80 extra characters, so the rows are not all equally
        // high.
        messages.push_back({{"id", "m-" + std::to_string(i)},
                            {"seq", i + 1},
                            {"role", user ? "user" : "assistant"},
                            {"kind", user ? "user_message" : "assistant_text"},
                            {"content", Json{{"text", (user ? "第 " : "回答 ") + std::to_string(i) + std::string(i % 5 * 20, 'x')}}.dump()},
                            {"ts", QStringLiteral("2026-03-10T08:%1:%2Z").arg(10 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0')).toStdString()}});
    }
    server.on("GET", "/chat/sessions/S1/messages", FakeReply::json(QByteArray::fromStdString(messages.dump())));
    auto* store = makeStore(*agent, true);
    KovaltChatView& v = open(*store, {600, 400});
    WAIT_TRUE(store->historyDidLoad() == 1 && !store->hasBackgroundWork(), 30000);
    ASSERT_EQ(store->events().size(), 600u);
    // Lists the rows that have a widget at this moment, in rising order, so front() is the topmost
    // and back() the lowest. It is evaluated anew at each call, because scrolling changes the
    // answer.
    const auto built = [&] {
        std::vector<int> rows;
        for (int i = 0; i < v.history()->rows()->rowCount(); ++i)
            if (v.history()->builtWidget(v.history()->rows()->key(i)))
                rows.push_back(i);
        return rows;
    };
    QScrollBar* bar = v.history()->verticalScrollBar();
    EXPECT_GE(bar->value(), bar->maximum() - KovaltChatView::kPadding) << "the replay stands at its end";
    // All 600 events are in the store, but only a small part of them may have widgets; the bound
    // leaves room for some rows built beyond the visible ones.
    EXPECT_LT(built().size(), 100u) << "only the rows near the view are built";
    EXPECT_EQ(built().back(), 599);
    QWidget* last = v.history()->builtWidget(v.history()->rows()->key(599));
    EXPECT_TRUE(inViewport(v, last));
    // The height must be the one its text needs at the width it got, not a leftover of an
    // estimate.
    EXPECT_EQ(last->height(), last->heightForWidth(last->width())) << "a built row has its own height";

    // To the top: the first rows are built, the last ones let go; all on screen in order.
    bar->setValue(0);
    // front() and back() on an empty list would be undefined, so this is asserted first.
    ASSERT_FALSE(built().empty());
    EXPECT_EQ(built().front(), 0);
    // The rows around 599 were built a moment ago, so this shows that they were let go.
    EXPECT_LT(built().back(), 300);
    // Starting at -1 lets the first row begin at 0. bottom() is the last pixel inside a row, so
    // each row has to start below it and none may overlap.
    int bottom = -1;
    for (const int row : built()) {
        QWidget* w = v.history()->builtWidget(v.history()->rows()->key(row));
        EXPECT_GT(w->y(), bottom) << "row " << row;
        bottom = w->geometry().bottom();
    }
    auto* first = qobject_cast<UserMessageRow*>(v.rowFor(eventId(store->events()[0])));
    ASSERT_TRUE(first);
    // For message 0 no extra characters are added, so the text is just its number.
    EXPECT_EQ(first->textLabel()->text(), QStringLiteral("第 0"));
    EXPECT_TRUE(inViewport(v, first));
}

// The list places rows that have no widget by these estimates. One that differed from the built
// row's height would make the content shift when the row is built, so the two must be equal and
// not merely close.
TEST(ChatBubblesEstimatedHeight, IsTheHeightTheBuiltRowMeasures)
{
    const QString texts[] = {
        QStringLiteral("好"),
        QStringLiteral("今天午餐 35"),
        QStringLiteral("第一行\n第二行\n第三行"),
        QStringLiteral("已记一笔餐饮支出，金额 35 澳元。本月餐饮合计已超过预算的八成，剩余额度约 120 澳元，请留意。"),
        QStringLiteral("A rather long English sentence, which has to wrap over more than one line in a narrow bubble."),
    };
    // From narrow to wide, the same text goes from several lines to fewer, so both the wrapped and
    // the unwrapped calculation are compared.
    for (const int width : {240, 480, 1000}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << text.toStdString());
            const UserMessageRow user(text, {});
            EXPECT_EQ(UserMessageRow::estimatedHeight(text, width), user.heightForWidth(width));
            const AssistantTextBubble assistant(text);
            EXPECT_EQ(AssistantTextBubble::estimatedHeight(text, width), assistant.heightForWidth(width));
            const ErrorRow error(text);
            EXPECT_EQ(ErrorRow::estimatedHeight(text, width), error.heightForWidth(width));
        }
    }
}

TEST(ChatBubblesEstimatedHeight, WithSizesKeptAcrossWidthsIsTheHeightTheBuiltRowMeasures)
{
    // One text fits a wide row and wraps in a narrow one; the kept size of the wide row's text must
    // not stand for its wrapped height, nor the reverse.
    const QString texts[] = {
        QStringLiteral("今天午餐 35"),
        QStringLiteral("第一行\n第二行"),
        QStringLiteral("已记一笔餐饮支出，金额 35 澳元。本月餐饮合计已超过预算的八成，剩余额度约 120 澳元，请留意。"),
    };
    // One set of sizes is shared by all three row types and all widths, so a size kept for one
    // must not give a wrong height for another.
    BubbleTextSizes sizes;
    // 1000 and 240 come twice, so the second time the estimate meets sizes already kept, after
    // other widths were asked for in between.
    for (const int width : {1000, 240, 480, 1000, 240}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << text.toStdString());
            const UserMessageRow user(text, {});
            EXPECT_EQ(UserMessageRow::estimatedHeight(text, width, &sizes), user.heightForWidth(width));
            const AssistantTextBubble assistant(text);
            EXPECT_EQ(AssistantTextBubble::estimatedHeight(text, width, &sizes), assistant.heightForWidth(width));
            const ErrorRow error(text);
            EXPECT_EQ(ErrorRow::estimatedHeight(text, width, &sizes), error.heightForWidth(width));
        }
    }
}

// Handling an event can post further ones, such as a layout that asks for a repaint. Five rounds
// let such chains run out, so that a paint count read afterwards is the final one.
void processAll()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(SelectableTextPaint, IsPaintedOnceWhenShownOrResizedAndItsSelectionStillShows)
{
    QWidget host;
    host.resize(500, 200);
    // The host is the label's parent and deletes it. The label is placed by hand, with no layout
    // that could resize it and cause paints of its own.
    auto* text = new BubbleText(QStringLiteral("已记一笔餐饮支出，金额 35 澳元。"), Fonts::ui(ds::fontCallout),
                                DSColor::gray700, &host);
    text->setGeometry(10, 10, 400, 60);
    // Set up before the host is shown, so that the very first paint is counted.
    PaintCount count(text);
    host.show();
    // Before the window is exposed nothing need be painted, and the count would be read too early.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    processAll();
    EXPECT_EQ(count.count(), 1) << "laying the text out while painting asks for no second paint";

    text->resize(300, 80);
    processAll();
    // The count runs on from the start: one paint for showing, one for the new size and, below,
    // one for the selection.
    EXPECT_EQ(count.count(), 2);

    // A change outside a paint still repaints the label.
    text->setSelection(0, 2);
    EXPECT_EQ(text->selectedText(), QStringLiteral("已记"));
    processAll();
    EXPECT_EQ(count.count(), 3);
}

TEST_F(ChatViewTest, AfterAWidthChangeEveryRowHasItsHeightAtTheNewWidth)
{
    // Texts repeat, so rows share estimates; the longer answers wrap to more lines when narrow.
    Json messages = Json::array();
    for (int i = 0; i < 300; ++i) {
        const bool user = i % 2 == 0;
        std::string text = user ? "第 " + std::to_string(i % 3) + " 个问题" : "回答 " + std::to_string(i % 4) + "：";
        // An answer repeats the sentence i % 4 + 1 times. Answers have odd numbers, so that is 2
        // or 4 times; with the three different questions the 300 rows hold only five different
        // texts.
        for (int n = 0; !user && n <= i % 4; ++n)
            text += "本月餐饮合计已超过预算的八成，剩余额度约 120 澳元，请留意。";
        messages.push_back({{"id", "m-" + std::to_string(i)},
                            {"seq", i + 1},
                            {"role", user ? "user" : "assistant"},
                            {"kind", user ? "user_message" : "assistant_text"},
                            {"content", Json{{"text", text}}.dump()},
                            {"ts", QStringLiteral("2026-03-10T08:%1:%2Z").arg(10 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0')).toStdString()}});
    }
    server.on("GET", "/chat/sessions/S1/messages", FakeReply::json(QByteArray::fromStdString(messages.dump())));
    auto* store = makeStore(*agent, true);
    KovaltChatView& v = open(*store, {1100, 500});
    WAIT_TRUE(store->historyDidLoad() == 1 && !store->hasBackgroundWork(), 5000);
    ASSERT_EQ(store->events().size(), 300u);
    // Rows without a widget are known only by their key, so their text is looked up here by event
    // id.
    QHash<QUuid, ChatEvent> events;
    for (const ChatEvent& e : store->events())
        events.insert(eventId(e), e);
    ChatHistoryList* list = v.history();
    // Back to a width the list had, as a scroll bar's coming and going does, and on to another.
    for (const int windowWidth : {520, 1100, 520, 760}) {
        SCOPED_TRACE(testing::Message() << "window " << windowWidth);
        // The old width is kept to tell when the resize has reached the list; heights read before
        // that would belong to the old width.
        const int before = list->rowWidth();
        v.resize(windowWidth, 500);
        WAIT_TRUE(list->rowWidth() != before, 2000);
        // Slot heights are read only after this call, when the list has taken up the new width.
        list->settle();
        const int width = list->rowWidth();
        const int rows = list->rows()->rowCount();
        ASSERT_EQ(rows, 300);
        int built = 0;
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            const ChatHistoryModel::Key key = list->rows()->key(row);
            // A slot is higher than its row. The first has the list's padding above it, the last
            // has the padding below it, and all others have the row spacing below. Taking these
            // away leaves the row's own height, so a middle slot is its row plus one spacing.
            const int content = list->slotHeight(row) - (row == 0 ? ChatHistoryList::kPadding : 0) -
                                (row == rows - 1 ? ChatHistoryList::kPadding : ChatHistoryList::kRowSpacing);
            if (QWidget* w = list->builtWidget(key)) {
                ++built;
                // A built row must fill its slot exactly, with the height its text needs at the
                // new width and not at the one before.
                EXPECT_EQ(content, w->heightForWidth(width));
                EXPECT_EQ(w->height(), content);
                continue;
            }
            // A row without a widget must have the estimate for the new width. Only two kinds of
            // message are in this session, so whatever is not from the user is read as an
            // assistant text.
            const ChatEvent& e = events.value(key.id);
            if (const auto* user = std::get_if<chatevent::UserMessage>(&e))
                EXPECT_EQ(content, UserMessageRow::estimatedHeight(user->text, width));
            else
                EXPECT_EQ(content, AssistantTextBubble::estimatedHeight(std::get<chatevent::AssistantText>(e).text, width));
        }
        // Both branches must have run: some rows were built, and fewer than 150 of the 300, so
        // most heights came from estimates.
        EXPECT_GT(built, 0);
        EXPECT_LT(built, rows / 2);
    }
}

} // namespace
} // namespace kovalt::test
