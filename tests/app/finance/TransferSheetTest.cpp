// SPDX-License-Identifier: MIT
// The transfer sheet against a scripted server: one rate request per currency pair, the amount,
// rate and arriving amount kept consistent, late rates for an earlier pair dropped, and one
// transfer per opening of the sheet.
#include "tests/app/finance/FinanceAccountsFixture.h"

#include "app/finance/accounts/TransferSheet.h"
#include "app/kit/buttons/Buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace kovalt::test {
namespace {

// Drives a TransferSheet over the fixture's account store the way a user would: choose() picks
// accounts from the menus, type() fills a field and leaves it, and the checks read the fields, the
// sheet's model and the requests the server received. SetUp loads the accounts that the tests pick
// by name. Handlers for the rate and transfer routes have to be registered before the sheet is
// used, because choosing two accounts of different currencies already asks for a rate. Replies
// arrive asynchronously, so a test waits before it reads anything that depends on one.
class Transfer : public FinanceScreenTest {
protected:
    void SetUp() override
    {
        // The currencies matter more than the balances: 1 and 4 are both AUD, 2 and 3 both CNY, 5
        // is USD. So 1 → 4 needs no rate, 1 → 2 and 1 → 3 share one pair, and 5 → 2 gives a second
        // pair with the same target.
        loadAccounts(list({accountRow(1, "CommBank 日常账户", "Arvel", "AUD", 0, 1000), accountRow(2, "招商银行", "Selka", "CNY", 0, 5000),
                           accountRow(3, "支付宝", "split", "CNY", 0, 800), accountRow(4, "现金", "split", "AUD", 1, 100),
                           accountRow(5, "Chase", "Arvel", "USD", 2, 100)}));
        // Drops what loading the accounts sent, so that the request counts start at zero in the
        // test body.
        server.clearRequests();
    }
    void serveRate(const char* from, double rate)
    {
        // The handler looks the rate up when a request arrives, so a second call adds a currency
        // and keeps the earlier ones. It matches on the source currency alone, whatever the target
        // is.
        rates[QByteArray("from=") + from] = rate;
        server.on("GET", "/finance/fx/rate", [this](const ReceivedRequest& r) {
            for (const auto& [key, value] : rates)
                if (r.query.contains(key))
                    return FakeReply::json(R"({"from":"x","to":"y","date":"2026-03-01","rate":)" + QByteArray::number(value) + "}");
            // A source currency without a rate gets an error and so shows up as a failed rate, not
            // as a wrong number.
            return status(500);
        });
    }
    std::size_t rateRequests() const { return requestsTo("GET", "/finance/fx/rate").size(); }
    //! Chooses an entry of a picker's menu as the user does.
    static void choose(QToolButton* picker, const QString& name)
    {
        // The first entry containing the text wins, so a name must be distinct within the menu.
        // Triggering the action makes the choice without opening the menu.
        for (QAction* a : picker->menu()->actions())
            if (a->text().contains(name)) {
                a->trigger();
                return;
            }
        // Not fatal: the test goes on and its later checks fail too, so this message is the one to
        // read first.
        ADD_FAILURE() << "no menu entry " << name.toStdString();
    }
    static void type(QLineEdit* field, const QString& text)
    {
        // The keys then replace the old content instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        emit field->editingFinished(); // the user leaves the field
    }

    // Query fragment such as "from=AUD" to rate. The server's handler reads it through the
    // captured fixture.
    std::map<QByteArray, double> rates;
};

TEST_F(Transfer, TheGrabBarFollowsALiveChangeOfAppearance)
{
    // Fixes the starting appearance before the sheet is built, so the first colour does not depend
    // on the system's setting.
    Theme::shared().setOverride(Appearance::Light);
    TransferSheet sheet(*store);
    sheet.show();
    QWidget* grab = sheet.findChild<QWidget*>(QStringLiteral("grabBar"));
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->palette().color(QPalette::Window), DSColor::gray300.light());
    Theme::shared().setOverride(Appearance::Dark);
    // The same widget pointer is read again: the bar already on screen has to change its palette.
    EXPECT_EQ(grab->palette().color(QPalette::Window), DSColor::gray300.dark());
    // The theme is shared by the whole process, so the override would otherwise carry over into
    // later tests.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(Transfer, OneRateRequestPerPairAndTheArrivingAmountFollows)
{
    serveRate("AUD", 4.7);
    TransferSheet sheet(*store);
    sheet.show();
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    choose(sheet.fromPicker(), QStringLiteral("CommBank"));
    for (QAction* a : sheet.toPicker()->menu()->actions())
        EXPECT_FALSE(a->text().contains(QStringLiteral("CommBank"))) << "the source is not offered as target";
    // The amount is entered before there is a target, so the arriving amount has to be filled in
    // when the rate comes: 100 × 4.7 = 470.00.
    type(sheet.amountField(), QStringLiteral("100"));
    choose(sheet.toPicker(), QStringLiteral("招商银行"));
    EXPECT_TRUE(sheet.crossSection()->isVisibleTo(&sheet));
    WAIT_EQ(sheet.rateField()->text(), QStringLiteral("4.700000"), 5000);
    EXPECT_EQ(sheet.toAmountField()->text(), QStringLiteral("470.00"));
    EXPECT_EQ(rateRequests(), 1u);

    // Another account of the same currencies: no new request.
    choose(sheet.toPicker(), QStringLiteral("支付宝"));
    EXPECT_EQ(rateRequests(), 1u);

    // Typing the arriving amount gives the rate it implies.
    type(sheet.toAmountField(), QStringLiteral("471"));
    // 471 / 100 = 4.71: here the rate gives way and the typed arriving amount stays.
    EXPECT_EQ(sheet.rateField()->text(), QStringLiteral("4.710000"));
    EXPECT_EQ(sheet.toAmountField()->text(), QStringLiteral("471.00"));
    screenshots(sheet, QStringLiteral("TransferSheet-crossCurrency"));

    // Same currency, then the first pair again: the pair was asked for already.
    choose(sheet.toPicker(), QStringLiteral("现金"));
    EXPECT_FALSE(sheet.crossSection()->isVisibleTo(&sheet));
    // Within one currency the arriving amount is the amount sent, as typed and without the two
    // decimals.
    EXPECT_EQ(sheet.model().toAmountText(), QStringLiteral("100"));
    choose(sheet.toPicker(), QStringLiteral("支付宝"));
    EXPECT_EQ(rateRequests(), 1u);
    // Neither the fetched 4.7 nor the implied 4.71 comes back after the detour; the field is
    // empty.
    EXPECT_EQ(sheet.rateField()->text(), QString());
}

TEST_F(Transfer, ARateForAnEarlierPairIsIgnored)
{
    Gate gate;
    // The AUD answer stays behind the gate until the test opens it, which fixes the order: the
    // later pair is answered first.
    const FakeServer::Handler held = gate.hold(FakeReply::json(R"({"from":"AUD","to":"CNY","date":"d","rate":4.7})"));
    server.on("GET", "/finance/fx/rate", [held](const ReceivedRequest& r) {
        if (r.query.contains("from=AUD"))
            return held(r);
        return FakeReply::json(R"({"from":"USD","to":"CNY","date":"d","rate":7.1})");
    });
    TransferSheet sheet(*store);
    sheet.show();
    choose(sheet.fromPicker(), QStringLiteral("CommBank"));
    type(sheet.amountField(), QStringLiteral("10"));
    choose(sheet.toPicker(), QStringLiteral("招商银行")); // AUD → CNY, held
    EXPECT_TRUE(sheet.model().isFetchingRate());
    choose(sheet.fromPicker(), QStringLiteral("Chase"));   // USD → CNY, answered
    WAIT_EQ(sheet.rateField()->text(), QStringLiteral("7.100000"), 5000);
    gate.open();
    // The held reply has to be in before the checks below mean anything; processEvents then runs
    // whatever it queued.
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.rateField()->text(), QStringLiteral("7.100000"));
    // 10 × 7.1 = 71.00; had the late 4.7 been taken, this would read 47.00.
    EXPECT_EQ(sheet.toAmountField()->text(), QStringLiteral("71.00"));
    EXPECT_FALSE(sheet.model().isFetchingRate());
}

TEST_F(Transfer, AFailedRateAsksTheUserToTypeIt)
{
    server.on("GET", "/finance/fx/rate", status(500));
    TransferSheet sheet(*store);
    sheet.show();
    choose(sheet.fromPicker(), QStringLiteral("CommBank"));
    choose(sheet.toPicker(), QStringLiteral("招商银行"));
    WAIT_TRUE(sheet.rateError()->isVisibleTo(&sheet), 5000);
    EXPECT_EQ(sheet.rateError()->text(), QStringLiteral("汇率获取失败，请手动填写"));
    // The grouping comma is accepted: 1,000 × 4.7 = 4700.00. Leaving the rate field also rewrites
    // 4.7 with six decimals.
    type(sheet.amountField(), QStringLiteral("1,000"));
    type(sheet.rateField(), QStringLiteral("4.7"));
    EXPECT_EQ(sheet.toAmountField()->text(), QStringLiteral("4700.00"));
    EXPECT_EQ(sheet.rateField()->text(), QStringLiteral("4.700000"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
}

TEST_F(Transfer, ADoubleClickSendsOneTransfer)
{
    server.on("POST", "/finance/accounts/transfer",
              FakeReply::json(R"({"ok":true,"transfer_group_id":"g","from_tx_id":1,"to_tx_id":2,"from_balance":0,"to_balance":0})"));
    server.on("GET", "/finance/transactions", FakeReply::json("[]"));
    TransferSheet sheet(*store);
    sheet.show();
    choose(sheet.fromPicker(), QStringLiteral("CommBank"));
    // Both accounts are AUD, so this test needs no rate handler.
    choose(sheet.toPicker(), QStringLiteral("现金"));
    type(sheet.amountField(), QStringLiteral("50"));
    sheet.noteField()->selectAll();
    commitText(sheet.noteField(), QStringLiteral(" 充值 "));
    ASSERT_TRUE(sheet.confirmButton()->isEnabled());
    screenshots(sheet, QStringLiteral("TransferSheet-sameCurrency"));
    sheet.confirmButton()->click();
    // The sheet closes on the click itself, before the test has waited for any answer.
    EXPECT_FALSE(sheet.isVisible());
    // Even after the first transfer has been answered, the same sheet books nothing more.
    WAIT_TRUE(client.requestsInFlight() == 0 && received("POST", "/finance/accounts/transfer"), 5000);
    sheet.confirmButton()->click();
    // Calls the model directly, past the button, so the limit of one transfer must hold there as
    // well.
    sheet.model().submit();
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    const std::vector<ReceivedRequest> sent = requestsTo("POST", "/finance/accounts/transfer");
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = bodyOf(sent.front());
    EXPECT_EQ(body.value("from_account_id").toInt(), 1);
    EXPECT_EQ(body.value("to_account_id").toInt(), 4);
    EXPECT_EQ(body.value("from_amount").toDouble(), 50);
    // A transfer within one currency leaves these keys out altogether instead of sending zero or
    // null.
    EXPECT_FALSE(body.contains("to_amount"));
    EXPECT_FALSE(body.contains("rate"));
    EXPECT_FALSE(body.contains("date"));
    // The note is sent with its outer spaces.
    EXPECT_EQ(body.value("note").toString(), QStringLiteral(" 充值 "));
}

TEST_F(Transfer, ArchivedOrMissingAccountsCountAsNotChosen)
{
    TransferSheet sheet(*store);
    sheet.show();
    choose(sheet.fromPicker(), QStringLiteral("CommBank"));
    choose(sheet.toPicker(), QStringLiteral("现金"));
    type(sheet.amountField(), QStringLiteral("5"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    // The target disappears from the store (archived elsewhere).
    serveAccountModel(list({accountRow(1, "CommBank 日常账户", "Arvel", "AUD", 0, 1000)}));
    // The sheet stays open during the refresh. Its source, account 1, is still in the store, so it
    // is the lost target that disables the button.
    await(store->refreshAccountModel(QStringLiteral("2026-03"), false));
    EXPECT_FALSE(sheet.model().toAccount().has_value());
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
}

} // namespace
} // namespace kovalt::test
