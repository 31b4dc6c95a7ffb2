// SPDX-License-Identifier: MIT
// The dashboard's rate card against a scripted server (first quote, odd rates, failures, the
// refresh while on and off screen) and on the right pane over the stand-in with two accounts.
#include "app/finance/dashboard/FXRateCard.h"
#include "app/shell/RightDashboard.h"
#include "tests/app/ShownToolTip.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/finance/FxRateFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QTest>

#include <atomic>
#include <memory>

namespace kovalt::test {
namespace {

// The rate is pasted in without quotes, so it arrives as a JSON number with exactly the digits
// given. Without a source the key is left out entirely, not set to null: liveQuote("5") ends in
// "rate":5}.
QByteArray liveQuote(const char* rate, const char* source = nullptr)
{
    QByteArray body = QByteArray(R"({"from":"AUD","to":"CNY","rate":)") + rate;
    if (source)
        body += QByteArray(R"(,"source":")") + source + '"';
    return body + '}';
}

// A widget that does not exist counts as not shown. Because visibility is asked relative to the
// card, this also works before the card itself is shown.
bool cardShows(FXRateCard& card, const char* name)
{
    auto* w = card.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&card);
}

// Reads the label even while it is hidden, so a check of the text alone does not prove that it is
// on screen. The named label must exist.
QString cardText(FXRateCard& card, const char* name)
{
    return card.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

void cardShots(FXRateCard& card, const QString& state)
{
    // The height depends on which lines the current state shows, so the card is resized to fit
    // before each picture; only the width of 336 is fixed.
    card.adjustSize();
    financeShots(card, QStringLiteral("FXRateCard-") + state, QSize(336, card.sizeHint().height()));
}

class RateCard : public FxOwnerFakeTest {
protected:
    // Counts requests as the server receives them, whether or not they have been answered. Tests
    // that need the result also wait for loading to end.
    std::size_t quotesAsked() const { return sentTo("GET", "/fx/live").size(); }
};

TEST_F(RateCard, WithoutSnapshotItLoadsThenShowsBothLinesSourceAndTimeAndWritesTheSnapshot)
{
    // The gate holds the answer back, so the loading state can be examined for as long as needed
    // before gate.open() lets the quote through.
    Gate gate;
    server.on("GET", "/fx/live", gate.hold(FakeReply::json(liveQuote("4.56789", "market"))));
    // A fixed clock makes both the time line and the saved updatedAt predictable. The card shows
    // 21:07 without the seconds, while the snapshot keeps the 30.
    clock.set(QDateTime(QDate(2025, 3, 12), QTime(21, 7, 30), Qt::UTC));
    FXRateCard card(app->finance());
    card.resize(336, card.sizeHint().height());
    card.show();
    WAIT_EQ(quotesAsked(), std::size_t(1), 5000);
    EXPECT_TRUE(card.model().state().loading);
    EXPECT_TRUE(cardShows(card, "fxPlaceholder"));
    EXPECT_EQ(cardText(card, "fxPlaceholder"), QStringLiteral("加载中…"));
    EXPECT_FALSE(cardShows(card, "fxSource"));
    EXPECT_FALSE(cardShows(card, "fxTime"));
    EXPECT_FALSE(cardShows(card, "fxErrorMark"));
    cardShots(card, QStringLiteral("loading"));

    gate.open();
    WAIT_TRUE(cardShows(card, "fxRate"), 5000);
    // The rate is rounded to three decimals, 4.56789 to 4.568. The inverse has four and follows
    // from 1 / 4.56789 = 0.21892, shown as 0.2189.
    EXPECT_EQ(cardText(card, "fxRate"), QStringLiteral("¥4.568"));
    EXPECT_EQ(cardText(card, "fxInverse"), QStringLiteral("¥1 = A$0.2189"));
    EXPECT_EQ(cardText(card, "fxSource"), QStringLiteral("市场价"));
    EXPECT_EQ(cardText(card, "fxTime"), QStringLiteral("21:07")); // the device's zone is UTC in tests
    EXPECT_FALSE(cardShows(card, "fxPlaceholder"));
    EXPECT_EQ(card.findChild<QWidget*>("fxRefresh")->toolTip(), QStringLiteral("刷新"));
    const QJsonObject saved = snapshotObject(FXRateCardModel::kSnapshotKey);
    // The snapshot stores the full rate, not the rounded one on screen.
    EXPECT_EQ(saved.value("rate").toDouble(), 4.56789);
    EXPECT_EQ(saved.value("source").toString(), QStringLiteral("market"));
    EXPECT_DOUBLE_EQ(saved.value("updatedAt").toDouble(),
                     fxSecondsSince2001(QDateTime(QDate(2025, 3, 12), QTime(21, 7, 30), Qt::UTC)));
    cardShots(card, QStringLiteral("rate"));
}

TEST_F(RateCard, ZeroAndNegativeRatesMarkTheCardAndKeepTheOldQuoteAndItsFile)
{
    // updatedAt counts seconds from the start of 2001: 763506000 is 8836 days and 21 hours, hence
    // the 21:00 expected below.
    writeSnapshot(FXRateCardModel::kSnapshotKey, R"({"rate":4.5,"updatedAt":763506000,"source":"ecb"})");
    // The raw bytes are kept so that even a rewrite with equal values but different formatting
    // would be noticed.
    const std::optional<QByteArray> before = snapshotBytes(FXRateCardModel::kSnapshotKey);
    server.on("GET", "/fx/live", std::vector{FakeReply::json(liveQuote("0", "market")), FakeReply::json(liveQuote("-1"))});
    FXRateCard card(app->finance());
    // The snapshot shows at once, before any answer.
    EXPECT_EQ(cardText(card, "fxRate"), QStringLiteral("¥4.500"));
    EXPECT_EQ(cardText(card, "fxSource"), QStringLiteral("参考价"));
    EXPECT_EQ(cardText(card, "fxTime"), QStringLiteral("21:00"));
    card.show();
    // The first round is the refresh that showing the card starts and gets the rate 0. The second
    // is started by the button and gets -1.
    for (std::size_t asked : {std::size_t(1), std::size_t(2)}) {
        if (asked == 2)
            QTest::mouseClick(card.findChild<QAbstractButton*>("fxRefresh"), Qt::LeftButton);
        // Both conditions are needed: the count rises when the request arrives, but the mark is
        // set only once the answer has been handled.
        WAIT_TRUE(quotesAsked() == asked && !card.model().state().loading, 5000);
        EXPECT_TRUE(cardShows(card, "fxErrorMark"));
        EXPECT_EQ(shownToolTip(card.findChild<QWidget*>("fxErrorMark")->toolTip()),
                  QStringLiteral("最近一次刷新失败：返回汇率无效"));
        EXPECT_EQ(cardText(card, "fxRate"), QStringLiteral("¥4.500"));
        EXPECT_EQ(cardText(card, "fxTime"), QStringLiteral("21:00"));
        EXPECT_EQ(snapshotBytes(FXRateCardModel::kSnapshotKey), before);
    }
}

TEST_F(RateCard, AFailureWithoutAQuoteSaysUnavailableAndAGoodRefreshClearsTheMark)
{
    // The first request fails and the second, sent by the button, gets a valid quote.
    server.on("GET", "/fx/live",
              std::vector{FakeReply::json(R"({"detail":"<b>行情源</b> 超时"})", 502),
                          FakeReply::json(liveQuote("5", "ECB"))});
    FXRateCard card(app->finance());
    card.resize(336, card.sizeHint().height());
    card.show();
    WAIT_TRUE(quotesAsked() == 1 && !card.model().state().loading, 5000);
    // No snapshot was written beforehand, so there is no older quote to fall back on and the
    // placeholder changes from loading to unavailable.
    EXPECT_EQ(cardText(card, "fxPlaceholder"), QStringLiteral("汇率暂不可用"));
    EXPECT_TRUE(cardShows(card, "fxErrorMark"));
    // The server's text is shown as written, never as markup.
    EXPECT_EQ(shownToolTip(card.findChild<QWidget*>("fxErrorMark")->toolTip()),
              QStringLiteral("最近一次刷新失败：<b>行情源</b> 超时"));
    EXPECT_FALSE(snapshotBytes(FXRateCardModel::kSnapshotKey));
    EXPECT_FALSE(app->authFailedAt());
    cardShots(card, QStringLiteral("error"));

    QTest::mouseClick(card.findChild<QAbstractButton*>("fxRefresh"), Qt::LeftButton);
    WAIT_TRUE(cardShows(card, "fxRate"), 5000);
    EXPECT_EQ(cardText(card, "fxRate"), QStringLiteral("¥5.000"));
    EXPECT_EQ(cardText(card, "fxInverse"), QStringLiteral("¥1 = A$0.2000"));
    EXPECT_FALSE(cardShows(card, "fxErrorMark"));
    EXPECT_FALSE(cardShows(card, "fxSource")) << "ECB in capitals has no label";
    // The source is saved as received even though the card has no label for it.
    EXPECT_EQ(snapshotObject(FXRateCardModel::kSnapshotKey).value("source").toString(), QStringLiteral("ECB"));
}

TEST_F(RateCard, AQuoteWithoutSourceHidesTheLabelAndWritesNoSourceKey)
{
    // The old snapshot has a source on purpose: a new quote without one must remove the label and
    // the key, not inherit "market" from before.
    writeSnapshot(FXRateCardModel::kSnapshotKey, R"({"rate":4.5,"updatedAt":763506000,"source":"market"})");
    server.on("GET", "/fx/live", FakeReply::json(liveQuote("4.61")));
    FXRateCard card(app->finance());
    EXPECT_TRUE(cardShows(card, "fxSource"));
    card.show();
    WAIT_EQ(cardText(card, "fxRate"), QStringLiteral("¥4.610"), 5000);
    EXPECT_FALSE(cardShows(card, "fxSource"));
    EXPECT_FALSE(snapshotObject(FXRateCardModel::kSnapshotKey).contains("source"));
}

TEST_F(RateCard, ARejectedTokenIsOnlyTheTooltipAndTheUserStaysSignedIn)
{
    server.on("GET", "/fx/live", FakeReply::json(R"({"detail":"expired"})", 401));
    FXRateCard card(app->finance());
    card.show();
    WAIT_TRUE(quotesAsked() == 1 && !card.model().state().loading, 5000);
    // For a 401 the tooltip shows a fixed text about the token instead of the server's own
    // "expired".
    EXPECT_EQ(shownToolTip(card.findChild<QWidget*>("fxErrorMark")->toolTip()),
              QStringLiteral("最近一次刷新失败：Bearer token 失效，请重新输入"));
    EXPECT_TRUE(credentials.hasToken());
    // A 401 from this route does not count as a failed sign-in for the app, so a rate refresh
    // cannot sign the user out.
    EXPECT_FALSE(app->authFailedAt());
}

TEST_F(RateCard, ItRefreshesAfterEachPauseWhileShownAndNotAtAllWhileHidden)
{
    server.on("GET", "/fx/live", FakeReply::json(liveQuote("4.6", "market")));
    FXRateCard card(app->finance());
    EXPECT_EQ(card.model().isWaiting(), false);
    EXPECT_EQ(quotesAsked(), 0u) << "nothing before the card is on screen";
    // The short pause is set before the card is shown, so several scheduled refreshes fit well
    // within the five-second wait.
    card.model().setInterval(std::chrono::milliseconds(20));
    card.show();
    // The first refresh at once, then one after each pause.
    WAIT_TRUE(quotesAsked() >= 3, 5000);

    card.hide();
    WAIT_TRUE(!card.model().state().loading, 5000);
    EXPECT_FALSE(card.model().isWaiting()) << "a hidden card waits for nothing";
    // Taken only after the last request has ended and no pause is running, so the number cannot
    // move while the card is hidden.
    const std::size_t hiddenAt = quotesAsked();

    // Back on screen: a refresh at once, even with a long pause.
    card.model().setInterval(FXRateCardModel::kRefreshInterval);
    card.show();
    // With the long pause restored, the one extra request can only come from showing the card. At
    // 20 ms the count could run past this value before it was read.
    WAIT_EQ(quotesAsked(), hiddenAt + 1, 5000);
    WAIT_TRUE(card.model().isWaiting(), 5000);
    // A button press does not move the schedule: the pause still runs.
    QTest::mouseClick(card.findChild<QAbstractButton*>("fxRefresh"), Qt::LeftButton);
    WAIT_EQ(quotesAsked(), hiddenAt + 2, 5000);
    EXPECT_TRUE(card.model().isWaiting());
}

TEST_F(RateCard, TwoQuickPressesSendTwoRequestsAndTheFirstAnswerEndsLoading)
{
    Gate first;
    Gate second;
    const FakeServer::Handler firstAnswer = first.hold(FakeReply::json(liveQuote("4.1")));
    const FakeServer::Handler secondAnswer = second.hold(FakeReply::json(liveQuote("4.2")));
    // The counter is held by a shared pointer so that copies of the handler count together, and it
    // is atomic in case requests are handled on different threads. The first request gets the 4.1
    // answer, any later one 4.2, each behind its own gate.
    server.on("GET", "/fx/live",
              FakeServer::Handler([firstAnswer, secondAnswer, n = std::make_shared<std::atomic<int>>(0)](
                                      const ReceivedRequest& r) { return ++*n == 1 ? firstAnswer(r) : secondAnswer(r); }));
    FXRateCard card(app->finance());
    // The card is never shown in this test, so these two calls are the only source of requests.
    // The second is sent although the first is still open.
    card.model().refreshNow();
    card.model().refreshNow();
    WAIT_EQ(quotesAsked(), std::size_t(2), 5000);
    EXPECT_TRUE(card.model().state().loading);
    first.open();
    WAIT_EQ(card.model().state().rate, std::optional(4.1), 5000);
    // The first answer ends loading even though the second request is still held back; its answer
    // is applied all the same when it arrives.
    EXPECT_FALSE(card.model().state().loading);
    second.open();
    WAIT_EQ(card.model().state().rate, std::optional(4.2), 5000);
}

//! The right pane over the stand-in, with both demo people stored on this device.
class RateCardOnDashboard : public StandinBackendTest {};

TEST_F(RateCardOnDashboard, TheCardReplacesThePlaceholderAndKeepsEachAccountsQuoteApart)
{
    // The owner signs in last and is therefore the current account, while the member stays stored
    // on the device for the switch below.
    signIn(QStringLiteral("member"));
    signIn(QStringLiteral("owner"));
    RootViewModel root(*app);
    RightDashboard pane(root);
    auto* card = pane.findChild<FXRateCard*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(showsText(&pane, QStringLiteral("汇率卡片待接入")));
    pane.resize(360, 900);
    pane.show();
    WAIT_TRUE(card->model().state().rate.has_value(), 10000);
    EXPECT_EQ(cardText(*card, "fxSource"), QStringLiteral("市场价"));
    EXPECT_TRUE(WidgetCache::loadSync<FXRateCardCache>(QStringLiteral("owner"), FXRateCardModel::kSnapshotKey));
    // Snapshots are kept per account under the same key, so loading the owner's quote must leave
    // the member without one.
    EXPECT_FALSE(WidgetCache::loadSync<FXRateCardCache>(QStringLiteral("member"), FXRateCardModel::kSnapshotKey));

    // Another account while the pane is away: the owner's quote leaves the card at once.
    pane.hide();
    // A request still running is allowed to finish before the switch, so that a late answer for
    // the owner cannot blur what is checked afterwards.
    WAIT_TRUE(!card->model().state().loading, 10000);
    await(app->switchUser(QStringLiteral("member")));
    EXPECT_FALSE(card->model().state().rate);
    // The member has no snapshot yet and a hidden card does not refresh, so there is nothing to
    // show until the pane returns.
    EXPECT_EQ(cardText(*card, "fxPlaceholder"), QStringLiteral("汇率暂不可用"));
    pane.show();
    WAIT_TRUE(card->model().state().rate.has_value(), 10000);
    // Showing the pane fetches a quote for the member, which is now saved under the member's own
    // name.
    EXPECT_TRUE(WidgetCache::loadSync<FXRateCardCache>(QStringLiteral("member"), FXRateCardModel::kSnapshotKey));
}

} // namespace
} // namespace kovalt::test
