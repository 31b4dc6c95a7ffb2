// SPDX-License-Identifier: MIT
// The today workspace over the stand-in started in this process, as the demo owner on Wednesday
// 12 March 2025: a typed sentence parsed, written as an entry of the day and the demo card shown
// read-only again; a card without food refused by the stand-in. The client reaches the stand-in
// through a pass-through server that can take the foods off a parsed card on its way back.
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietPendingPreviewCard.h"
#include "app/body/diet/DietQuickRecordCard.h"
#include "app/body/diet/DietTodayExecutionView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "core/body/BodyStore.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>

namespace kovalt::standin::test::diettodaystandin {
namespace {

using Json = nlohmann::json;

class DietTodayExecutionViewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the handler below captures server.port() at the
        // moment it is registered.
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        proxy.fallback([this, port = server.port()](const kovalt::test::ReceivedRequest& r) {
            httplib::Client to = kovalt::standin::test::standinClient(port);
            httplib::Request request;
            request.method = r.method.toStdString();
            request.path = r.target.toStdString();
            request.body = r.body.toStdString();
            // These headers belong to one connection or message, so they are left for the
            // forwarding client to set itself. Passing on accept-encoding would also ask for a
            // compression the handler did not choose, and it parses the body as JSON below. The
            // comparison is exact and counts on lower-case names.
            for (const auto& [name, value] : r.headers)
                if (name != "host" && name != "content-length" && name != "connection" && name != "accept-encoding")
                    request.headers.emplace(name.toStdString(), value.toStdString());
            const httplib::Result result = to.send(request);
            // Without a result there is no status or body to read. The 502 gives the page an
            // ordinary failed reply to handle.
            if (!result)
                return kovalt::test::FakeReply::json(R"({"detail":"upstream gone"})", 502);
            QByteArray body = QByteArray::fromStdString(result->body);
            if (dropFoods && r.path == "/body/diet/parse" && result->status == 200) {
                Json card = Json::parse(result->body);
                card["line_items"] = Json::array();
                body = QByteArray::fromStdString(card.dump());
            }
            return kovalt::test::FakeReply::json(body, result->status);
        });
        OrvaneAPIClientOptions o;
        o.baseURL = proxy.baseUrl();
        o.credentials = &credentials;
        proxied = std::make_unique<OrvaneAPIClient>(std::move(o));
        // The store gets plain pointers to the client and the clock, so both must outlive it.
        store = std::make_unique<BodyStore>(StoreContext{proxied.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        // Set before the page is built, so that the page starts on the pinned day and the today
        // workspace can be selected.
        clock.set(pinnedNow());
        view = std::make_unique<BodyDietView>(*store, BodyScreenContext{&clock, QTimeZone(QByteArrayLiteral("Australia/Melbourne"))});
        view->resize(900, 1000);
        view->show();
        // The first load ends before the workspace is chosen, so the tests start from a settled
        // page.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return idle(); }));
        view->model().select(DietWorkspace::Today);
    }
    void TearDown() override
    {
        // The page goes first, as it was built on a reference to the store. Requests still open
        // are then waited for while the store and the client exist, and after that the store goes
        // before the client it points to.
        view.reset();
        Theme::shared().setOverride(Appearance::Light);
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return proxied->requestsInFlight() == 0; }));
        store.reset();
        proxied.reset();
        StandinClientFixture::TearDown();
    }
    // Both parts are needed: the page's loading flag says nothing by itself about other requests
    // the client may still have open.
    bool idle() const { return !view->model().loading() && proxied->requestsInFlight() == 0; }
    // Dereferences without a check, so it may be called just while the page is on today with this
    // workspace selected.
    DietTodayExecutionView& today() const { return *view->todayWorkspace(); }
    // Goes through the field and the Return key as a user would, then waits until the parse has
    // ended, whether with a card or an error. A failed ASSERT here ends this helper, not the test
    // that called it.
    void submit(const QString& sentence)
    {
        DietQuickRecordCard* quick = today().quickRecord();
        quick->field()->setFocus();
        kovalt::test::typeText(quick->field(), sentence);
        QTest::keyClick(quick->field(), Qt::Key_Return);
        ASSERT_TRUE(kovalt::test::waitUntil([this] { return !today().model().isParsing(); }));
    }

    kovalt::test::FakeServer proxy;
    // Atomic, so that the test can switch it while the proxy's handler may be reading it from
    // another thread.
    std::atomic<bool> dropFoods = false;
    kovalt::test::TestClock clock;
    std::unique_ptr<OrvaneAPIClient> proxied;
    std::unique_ptr<BodyStore> store;
    std::unique_ptr<BodyDietView> view;
};

TEST_F(DietTodayExecutionViewStandin, ASentenceIsWrittenAsAnEntryAndTheDemoCardShowsAgain)
{
    ASSERT_TRUE(view->todayWorkspace());
    ASSERT_TRUE(today().preview());
    EXPECT_EQ(today().preview()->sentenceLabel()->text(), QStringLiteral("“下午吃了一个苹果和一杯拿铁”"));
    EXPECT_FALSE(today().preview()->confirmButton()) << "the demo card is read-only here";
    // Read through the fixture's own client, past the page and its store, so the count is
    // independent of what they hold.
    const std::size_t before = run(client->bodyDiet(QStringLiteral("2025-03-12"))).entries.size();

    // The blanks at both ends must be gone from the card's raw_text, while those around the 6
    // stay.
    submit(QStringLiteral("  早餐吃了酸奶加 6 个夏威夷果 "));
    ASSERT_FALSE(today().model().quickError()) << today().model().quickError()->toStdString();
    ASSERT_TRUE(today().model().parsedCard());
    EXPECT_EQ(today().model().parsedCard()->raw_text, QStringLiteral("早餐吃了酸奶加 6 个夏威夷果"));
    ASSERT_TRUE(today().preview());
    ASSERT_TRUE(today().preview()->confirmButton());
    EXPECT_FALSE(today().preview()->itemRows().empty());

    QTest::mouseClick(today().preview()->confirmButton(), Qt::LeftButton);
    // The end of the commit is not enough: the store's entry count is compared below, so the
    // reload of the day must have finished too.
    ASSERT_TRUE(kovalt::test::waitUntil([this] { return !today().model().isCommitting() && idle(); }));
    EXPECT_FALSE(today().model().quickError());
    EXPECT_FALSE(today().model().parsedCard());
    const DietDay day = run(client->bodyDiet(QStringLiteral("2025-03-12")));
    EXPECT_EQ(day.entries.size(), before + 1);
    ASSERT_TRUE(store->diet());
    EXPECT_EQ(store->diet()->entries.size(), before + 1) << "the store reloaded the day";
    ASSERT_TRUE(today().preview());
    // With the parsed card gone, the preview falls back to the demo card seen at the start, again
    // without a confirm button.
    EXPECT_EQ(today().preview()->sentenceLabel()->text(), QStringLiteral("“下午吃了一个苹果和一杯拿铁”"));
    EXPECT_FALSE(today().preview()->confirmButton());
}

// The emptied card still gets its confirm button, so the refusal comes as the answer to the commit
// and not from a blocked click.
TEST_F(DietTodayExecutionViewStandin, ACardWithoutFoodIsRefusedAndStays)
{
    dropFoods = true;
    submit(QStringLiteral("午饭一碗牛肉面"));
    ASSERT_TRUE(today().model().parsedCard());
    EXPECT_TRUE(today().model().parsedCard()->line_items.empty());
    ASSERT_TRUE(today().preview());
    EXPECT_TRUE(today().preview()->itemRows().empty());
    // Counted after the parse and just before the click, so an equal count afterwards shows that
    // the refused commit wrote nothing.
    const std::size_t before = run(client->bodyDiet(QStringLiteral("2025-03-12"))).entries.size();
    QTest::mouseClick(today().preview()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(kovalt::test::waitUntil([this] { return !today().model().isCommitting(); }));
    ASSERT_TRUE(today().model().quickError());
    EXPECT_EQ(*today().model().quickError(), QStringLiteral("卡片没有食物，无法记录"));
    EXPECT_EQ(today().quickRecord()->errorLabel()->text(), QStringLiteral("卡片没有食物，无法记录"));
    ASSERT_TRUE(today().model().parsedCard()) << "the card stays to be tried again";
    EXPECT_TRUE(today().preview()->confirmButton()->isEnabled());
    EXPECT_EQ(run(client->bodyDiet(QStringLiteral("2025-03-12"))).entries.size(), before);

    // A sentence the stand-in finds no food in is its refusal, and the sentence stays.
    dropFoods = false;
    // The earlier parse left the field empty, so what is typed here is the whole sentence. The
    // message now comes from the parse and not from the commit, and the field keeps its text
    // because no card was made.
    submit(QStringLiteral("。。。"));
    ASSERT_TRUE(today().model().quickError());
    EXPECT_EQ(*today().model().quickError(), QStringLiteral("没有识别出食物"));
    EXPECT_EQ(today().quickRecord()->field()->text(), QStringLiteral("。。。"));
}

} // namespace
} // namespace kovalt::standin::test::diettodaystandin
