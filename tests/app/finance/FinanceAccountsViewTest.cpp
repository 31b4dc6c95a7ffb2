// SPDX-License-Identifier: MIT
// The accounts list, the account sheets and the account detail against a scripted server: what
// the user sees, and what each action sends.
#include "tests/app/finance/FinanceAccountsFixture.h"

#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/page/SectionStatus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace kovalt::test {
namespace {

// Drives the accounts list, the account sheets and the detail view through their own widgets,
// while the store behind them talks to a scripted server. A test scripts replies and loads
// accounts, then clicks, types or hands over a drop, and compares the widgets, the store and the
// recorded requests. Replies arrive asynchronously, so outcomes that depend on the server are
// waited for, and a view's own first reload has to land before requests are cleared and counted.
// The AccountDetail tests build on the same helpers with an account that starts with a gap.
class AccountsScreen : public FinanceScreenTest {
protected:
    //! Five of Arvel's accounts, all with sort_order 0 (so in id order), and one of Selka's.
    QByteArray fiveAccounts() const
    {
        return list({accountRow(1, "钱包一", "Arvel", "AUD", 0, 10), accountRow(2, "钱包二", "Arvel", "AUD", 0, 20),
                     accountRow(3, "钱包三", "Arvel", "AUD", 0, 30), accountRow(4, "钱包四", "Arvel", "AUD", 0, 40),
                     accountRow(5, "钱包五", "Arvel", "AUD", 0, 50), accountRow(6, "Selka 卡", "Selka", "CNY", 0, 60)});
    }

    //! Drops `rows` of the list's current tab at `pos` (viewport coordinates).
    static void drop(AccountReorderList* list, const QList<int>& rows, QPoint pos, const QString& owner = {})
    {
        // The cast is unchecked: it relies on the list being fed by an AccountListModel.
        auto* model = static_cast<AccountListModel*>(list->model());
        QModelIndexList indexes;
        for (int r : rows)
            indexes.append(model->index(r));
        // mimeData hands ownership to its caller, so the pointer frees it once the drop is
        // handled.
        std::unique_ptr<QMimeData> data(model->mimeData(indexes));
        if (!owner.isEmpty()) {
            // A drag that began on another tab carries that tab's owner.
            AccountListModel other;
            // This model gets the same accounts and one blank text per row, so the owner is what
            // sets this payload apart from the first. The payload is an object of its own and
            // stays valid after the model is gone.
            other.setRows(owner, model->accounts(), std::vector<QString>(model->accounts().size()));
            data.reset(other.mimeData(indexes));
        }
        // The handler is called directly, so no mouse drag has to be simulated and its effect on
        // the list can be checked as soon as it returns.
        list->handleDrop(data.get(), pos);
    }

    // Reads the ids from the list's model, which means the current tab in displayed order and not
    // the store's full set.
    std::vector<std::int64_t> shownIds(const FinanceAccountsView& view) const
    {
        std::vector<std::int64_t> ids;
        for (const Account& a : view.listModel()->accounts())
            ids.push_back(a.id);
        return ids;
    }
};

TEST_F(AccountsScreen, DraggingTheLastRowToTheTopRenumbersTheTab)
{
    loadAccounts(fiveAccounts());
    // No reply is scripted for the individual PUT paths, so this one answers the renumbering.
    server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
    FinanceAccountsView view(*store);
    // The drop position is taken from a row's rectangle, which needs a list that has been sized
    // and laid out.
    view.resize(640, 700);
    view.show();
    // The screen reloads the account model when it appears; let that land first.
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    ASSERT_EQ(shownIds(view), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // From here on the log holds what the drag causes, without the loading traffic.
    server.clearRequests();

    AccountReorderList* list = view.list();
    // Row index 4 is account 5. The point lies 5 pixels below the top edge of the first row, near
    // enough to that edge to mean insertion before it.
    drop(list, {4}, list->visualRect(list->model()->index(0, 0)).topLeft() + QPoint(20, 5));

    // Checked before any waiting: the list shows the new order at once and does not depend on the
    // server's answer.
    EXPECT_EQ(shownIds(view), (std::vector<std::int64_t>{5, 1, 2, 3, 4}));
    // Account 4 ends up last, so its request arriving means the ones sent before it are in the log
    // too.
    WAIT_EQ(requestsTo("PUT", "/finance/accounts/4").size(), 1u, 5000);
    std::vector<std::pair<QByteArray, int>> sent;
    for (const ReceivedRequest& r : server.requests())
        if (r.method == "PUT")
            sent.emplace_back(r.path, bodyOf(r).value("sort_order").toInt());
    // Numbers are ten times the one-based position, 10 to 50, and are sent in the new order. All
    // five rows started at 0, so each of them needs a new number.
    EXPECT_EQ(sent, (std::vector<std::pair<QByteArray, int>>{{"/finance/accounts/5", 10},
                                                             {"/finance/accounts/1", 20},
                                                             {"/finance/accounts/2", 30},
                                                             {"/finance/accounts/3", 40},
                                                             {"/finance/accounts/4", 50}}));
    // Selka's account keeps its number.
    for (const Account& a : store->accounts())
        if (a.id == 6) {
            EXPECT_EQ(a.sort_order, 0);
        }
}

TEST_F(AccountsScreen, ADragFromAnotherTabMovesNothing)
{
    loadAccounts(fiveAccounts());
    FinanceAccountsView view(*store);
    view.resize(640, 700);
    view.show();
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    server.clearRequests();
    // The payload names Selka while the view shows Arvel's tab. Row index 4 is account 5, which is
    // why a PUT for that account is looked for below.
    drop(view.list(), {4}, QPoint(20, 5), QStringLiteral("Selka"));
    EXPECT_EQ(shownIds(view), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(requestsTo("PUT", "/finance/accounts/5").empty());
}

TEST_F(AccountsScreen, EmptyTabsExplainThemselvesUnlessTheBannerSpeaks)
{
    loadAccounts(list({accountRow(1, "钱包一", "Arvel", "AUD", 0, 10)}));
    FinanceAccountsView view(*store);
    view.show();
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    EXPECT_EQ(view.emptyState(), nullptr);
    EXPECT_TRUE(view.list()->isVisibleTo(&view));

    // No account has owner split, so this tab has nothing to list. The card then takes the list's
    // place, and both halves of that swap are checked.
    view.selectOwner(AccountOwnerTab::Shared);
    ASSERT_NE(view.emptyState(), nullptr);
    QStringList texts;
    // The card holds more than one text, so all its labels are collected, and the joined texts are
    // printed if the expected one is absent.
    for (const QLabel* l : view.emptyState()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("公有账户是两人共用的（owner = split），暂时还没有。"))) << texts.join('|').toStdString();
    EXPECT_FALSE(view.list()->isVisibleTo(&view));
    // The sheet can be reached right after the click, so opening it must not block in a modal
    // loop. It is dismissed before the next step so that it does not stay open over the reload.
    view.emptyState()->actionButton()->click();
    ASSERT_NE(view.createSheet(), nullptr);
    view.createSheet()->reject();

    // A failed load: the banner shows its message and the tab no empty card.
    server.on("GET", "/finance/accounts", status(500, "账户服务不可用"));
    // The view is still on the empty Shared tab. The card would therefore return if the load error
    // did not take precedence over it.
    view.refresh();
    WAIT_TRUE(store->accountState().errorMessage.has_value(), 5000);
    EXPECT_EQ(view.emptyState(), nullptr);
    EXPECT_EQ(view.banner()->row(), SectionStatusRow::Error);
}

TEST_F(AccountsScreen, CreateSendsTheTrimmedNameAndClosesOnSuccess)
{
    loadAccounts(list({}));
    server.on("POST", "/finance/accounts", FakeReply::json(R"({"ok":true,"id":31})"));
    AccountEditSheet sheet(*store, std::nullopt);
    sheet.show();
    // A new sheet has no name yet, and that alone must keep the button off.
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    commitText(sheet.nameField(), QStringLiteral("  旅行钱包  "));
    ASSERT_TRUE(sheet.confirmButton()->isEnabled());
    // The pictures are taken before the click because success hides the sheet.
    screenshots(sheet, QStringLiteral("AccountEditSheet-create"));
    sheet.confirmButton()->click();
    // The click merely starts the request. The sheet closes when the reply arrives, so its result
    // is read after the wait.
    WAIT_TRUE(!sheet.isVisible(), 5000);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const QJsonObject body = bodyOf(firstRequestTo("POST", "/finance/accounts"));
    // The spaces typed around the name are gone. The values below were never touched in the sheet,
    // so they are the defaults of a new account.
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("旅行钱包"));
    EXPECT_EQ(body.value("kind").toString(), QStringLiteral("wallet"));
    EXPECT_EQ(body.value("currency").toString(), QStringLiteral("CNY"));
    EXPECT_EQ(body.value("owner").toString(), QStringLiteral("Arvel"));
    EXPECT_EQ(body.value("icon").toString(), QString());
    EXPECT_EQ(body.value("color").toString(), QStringLiteral("#6366F1"));
    EXPECT_EQ(body.value("capture_hint").toString(), QStringLiteral("manual"));
}

TEST_F(AccountsScreen, AnInvalidColourWarnsAndBlocksSaving)
{
    AccountEditSheet sheet(*store, std::nullopt);
    sheet.show();
    // The name is made valid first, so that the colour is the one thing left that can block
    // saving.
    commitText(sheet.nameField(), QStringLiteral("旅行钱包"));
    EXPECT_FALSE(sheet.colorWarning()->isVisible());
    QLineEdit* hex = sheet.colorRow()->field();
    // Selecting the old value makes the typed text replace it. G is no hexadecimal digit, but the
    // field lets it in and the warning reports it.
    hex->selectAll();
    QTest::keyClicks(hex, QStringLiteral("#GGGGGG"));
    EXPECT_TRUE(sheet.colorWarning()->isVisible());
    EXPECT_EQ(sheet.colorWarning()->text(), QStringLiteral("颜色需是 #RRGGBB 格式（如 #6366F1）"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    screenshots(sheet, QStringLiteral("AccountEditSheet-colorWarning"));
}

TEST_F(AccountsScreen, AFailedCreateKeepsTheSheetWithTheStoresMessage)
{
    loadAccounts(list({}));
    server.on("POST", "/finance/accounts", status(409, "名称已存在"));
    AccountEditSheet sheet(*store, std::nullopt);
    sheet.show();
    commitText(sheet.nameField(), QStringLiteral("旅行钱包"));
    sheet.confirmButton()->click();
    WAIT_TRUE(sheet.errorLabel()->isVisible(), 5000);
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_TRUE(store->accountState().errorMessage.has_value());
    // Compared with the store's own message and not with a fixed text, so the sheet may not word
    // the error itself.
    EXPECT_EQ(sheet.errorLabel()->text(), *store->accountState().errorMessage);
    // The typed name and an enabled button are what make a second attempt possible without
    // starting over.
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("旅行钱包"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    screenshots(sheet, QStringLiteral("AccountEditSheet-failed"));

    // Pressing again sends again, and a success closes the sheet.
    server.on("POST", "/finance/accounts", FakeReply::json(R"({"ok":true,"id":31})"));
    sheet.confirmButton()->click();
    WAIT_TRUE(!sheet.isVisible(), 5000);
    // One request from the failed attempt and one from the retry.
    EXPECT_EQ(requestsTo("POST", "/finance/accounts").size(), 2u);
}

TEST_F(AccountsScreen, EditingShowsTheHistoricalOwnerAndKeepsAnUnlistedCurrency)
{
    // The account is passed straight to the sheet and is not loaded into the store, which is
    // enough as nothing is saved here.
    Account a;
    a.id = 8;
    a.name = QStringLiteral("旧卡");
    a.kind = QStringLiteral("bank");
    a.currency = QStringLiteral("USD");
    a.owner = QStringLiteral("公共");
    a.capture_hint = QStringLiteral("sms");
    AccountEditSheet sheet(*store, a);
    EXPECT_EQ(sheet.ownerPicker()->currentText(), QStringLiteral("共有（历史）"));
    // USD is not among the offered currencies. The picker then selects nothing, where falling back
    // to its first entry would quietly change the account.
    EXPECT_EQ(sheet.currencyPicker()->currentIndex(), -1);
    EXPECT_EQ(sheet.capturePicker()->currentText(), QStringLiteral("交易短信自动入账"));
    sheet.ownerPicker()->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand to make the sheet take the new owner.
    emit sheet.ownerPicker()->activated(2);
    EXPECT_EQ(sheet.model().owner, QStringLiteral("split"));
    EXPECT_EQ(sheet.ownerPicker()->count(), 3);
}

TEST_F(AccountsScreen, ReportingABalanceFarFromTheBooksRaisesTheGapAlert)
{
    // Books and last report both stand at 820, so the gap has to come from the figure typed below.
    loadAccounts(list({accountRow(7, "CommBank 日常账户", "Arvel", "AUD", 0, 820, 820)}));
    server.on("POST", "/finance/accounts/7/snapshots", FakeReply::json(R"({"ok":true,"id":3})"));
    // Fixes the day that goes into as_of_date. At 09:00 UTC the calendar date is the same in time
    // zones from UTC-9 to UTC+14, so the machine's zone does not matter there.
    clock.set(QDateTime(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC));
    ReportBalanceSheet sheet(*store, store->accounts().front());
    sheet.show();
    // A grouping comma makes the figure invalid, while the spaces around 700 further down are
    // accepted.
    QTest::keyClicks(sheet.balanceField(), QStringLiteral("1,234.5"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    // keyClicks adds to what is in the field, so the rejected figure has to be removed first.
    sheet.balanceField()->clear();
    QTest::keyClicks(sheet.balanceField(), QStringLiteral(" 700 "));
    commitText(sheet.noteField(), QStringLiteral("  月底  "));
    ASSERT_TRUE(sheet.confirmButton()->isEnabled());
    screenshots(sheet, QStringLiteral("ReportBalanceSheet"));
    sheet.confirmButton()->click();
    WAIT_TRUE(sheet.gapAlert() != nullptr, 5000);
    EXPECT_EQ(sheet.gapAlert()->windowTitle(), QStringLiteral("余额差额较大"));
    // The gap is 820 - 700 = 120, and the text names both balances as well as the difference.
    EXPECT_EQ(sheet.gapAlert()->text(),
              QStringLiteral("你的记录显示 A$820，实际报的是 A$700——差 A$120。可能有消费忘记录了，去「待审核」导账单查明细。"));
    const QJsonObject body = bodyOf(firstRequestTo("POST", "/finance/accounts/7/snapshots"));
    EXPECT_EQ(body.value("balance").toDouble(), 700);
    EXPECT_EQ(body.value("source").toString(), QStringLiteral("manual"));
    EXPECT_EQ(body.value("note").toString(), QStringLiteral("月底"));
    EXPECT_EQ(body.value("as_of_date").toString(), QStringLiteral("2025-03-12")) << "today of the store's clock";
    // The balance has already been sent, yet the sheet waits under the alert. Dismissing the alert
    // is what closes it.
    EXPECT_TRUE(sheet.isVisible());
    sheet.gapAlert()->buttons().front()->click();
    WAIT_TRUE(!sheet.isVisible(), 5000);
}

TEST_F(AccountsScreen, SheetsKeepTheirSizeUnlessTheWindowIsTooNarrow)
{
    struct Case {
        const char* name;
        int hostWidth; // 0: no host window
        bool compact;
    };
    for (const Case& c : {Case{"no host", 0, false}, Case{"wide host", 1200, false}, Case{"narrow host", 420, true}}) {
        // The host is declared before the sheets and so destroyed after them. In the other order
        // it would try to delete children that live on the stack.
        QWidget host;
        host.resize(c.hostWidth, 700);
        AccountEditSheet edit(*store, std::nullopt, c.hostWidth ? &host : nullptr);
        EXPECT_EQ(edit.isCompact(), c.compact) << c.name;
        // At 420 the host is narrower than the 460 and 440 the sheets normally take. The edit
        // sheet then shrinks to the host's width.
        if (c.compact) {
            EXPECT_EQ(edit.width(), 420) << c.name;
        } else {
            EXPECT_EQ(edit.size(), QSize(460, 520)) << c.name;
        }
        // A default account will do, as the size does not depend on its contents.
        Account a;
        ReportBalanceSheet report(*store, a, c.hostWidth ? &host : nullptr);
        EXPECT_EQ(report.isCompact(), c.compact) << c.name;
        if (!c.compact) {
            EXPECT_EQ(report.size(), QSize(440, 440)) << c.name;
        }
    }
}

// ---- account detail ---------------------------------------------------------------------------

class AccountDetail : public AccountsScreen {
protected:
    void SetUp() override
    {
        AccountsScreen::SetUp();
        // The books say 120 and the last report 150, so the account starts with a gap of 120 - 150
        // = -30. The log is cleared afterwards, which lets a test expect a count of exactly zero.
        loadAccounts(list({accountRow(7, "ANZ 储蓄", "Arvel", "AUD", 0, 120, 150)}));
        server.clearRequests();
    }
    // The label does not exist while there is no message. Mapping that to an empty text lets the
    // waiting conditions poll it without a null check.
    static QString message(const FinanceAccountDetailView& view)
    {
        return view.actionMessageLabel() ? view.actionMessageLabel()->text() : QString();
    }
};

TEST_F(AccountDetail, ParkingTheGapSendsItSignedAndIgnoringSendsNothing)
{
    server.on("POST", "/finance/accounts/7/gap-to-review", FakeReply::json(R"({"ok":true,"pending_id":12})"));
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    FinanceAccountDetailView view(*store, 7, false);
    view.resize(540, 620);
    view.show();
    view.tabButton(AccountDetailTab::Balance)->click();
    ASSERT_NE(view.parkButton(), nullptr);
    EXPECT_EQ(view.tabPage()->findChild<QLabel*>(QStringLiteral("gapHeadline"))->text(), QStringLiteral("差额 A$30，挑一种处理："));
    screenshots(view, QStringLiteral("FinanceAccountDetailView-balance"));

    view.ignoreButton()->click();
    EXPECT_TRUE(message(view).endsWith(QStringLiteral("已忽略 ✓")));
    // Ignoring twice must leave the same line, and the request count below shows that it is
    // handled without the server.
    view.ignoreButton()->click();
    EXPECT_TRUE(message(view).endsWith(QStringLiteral("已忽略 ✓")));
    EXPECT_EQ(server.requestCount(), 0u);

    view.parkButton()->click();
    // The reply cannot be processed before the event loop runs again, so the in-flight state is
    // certain to be seen here.
    EXPECT_TRUE(view.model().actionInFlight());
    EXPECT_FALSE(view.parkButton()->isEnabled()); // both cards wait for the answer
    WAIT_TRUE(message(view).endsWith(QStringLiteral("已挂入待审核 ✓")), 5000);
    const QJsonObject body = bodyOf(firstRequestTo("POST", "/finance/accounts/7/gap-to-review"));
    // The sign is books minus reported balance, 120 - 150. The headline shows A$30, but the server
    // gets -30 and can tell the direction.
    EXPECT_EQ(body.value("gap_amount").toDouble(), -30);
    EXPECT_EQ(body.value("currency").toString(), QStringLiteral("AUD"));
    EXPECT_EQ(body.value("note").toString(), QString());
    EXPECT_FALSE(body.contains("baseline_id"));

    // Another tab clears the line.
    view.tabButton(AccountDetailTab::Overview)->click();
    EXPECT_EQ(view.actionMessageLabel(), nullptr);
}

TEST_F(AccountDetail, AFailedParkShowsTheStoresMessage)
{
    server.on("POST", "/finance/accounts/7/gap-to-review", status(500, "挂账失败"));
    FinanceAccountDetailView view(*store, 7, false);
    view.show();
    view.tabButton(AccountDetailTab::Balance)->click();
    view.parkButton()->click();
    WAIT_TRUE(message(view).contains(QStringLiteral("✗ ")), 5000);
    ASSERT_TRUE(store->accountState().errorMessage.has_value());
    EXPECT_TRUE(message(view).endsWith(QStringLiteral("✗ ") + *store->accountState().errorMessage));
    // The failure ends the in-flight state, so the gap can be parked again.
    EXPECT_TRUE(view.parkButton()->isEnabled());
}

TEST_F(AccountDetail, DeletingClosesAtOnceWhileTheServerIsStillAsked)
{
    // Holds back the server's answer until open() is called. Whatever is observed before that
    // cannot be a result of the reply.
    Gate gate;
    server.on("DELETE", "/finance/accounts/7", gate.hold(FakeReply::json(R"({"ok":true})")));
    FinanceAccountsView list(*store);
    list.openDetail(7);
    ASSERT_NE(list.detailView(), nullptr);
    EXPECT_EQ(list.detailView()->title(), QStringLiteral("ANZ 储蓄"));
    list.detailView()->askDelete();
    QMessageBox* confirm = list.detailView()->deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("删除这个账户？"));
    ASSERT_TRUE(confirm->defaultButton());
    EXPECT_EQ(confirm->defaultButton()->text(), QStringLiteral("取消")) << "Return keeps the account";
    // The button is found by its text because QMessageBox orders its buttons differently from
    // platform to platform.
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* b : confirm->buttons())
        if (b->text() == QStringLiteral("删除"))
            remove = b;
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The sheet may be gone or just hidden, and either counts as closed. The store has dropped the
    // account by now too, without waiting for the server.
    EXPECT_TRUE(list.detailSheet() == nullptr || !list.detailSheet()->isVisible());
    EXPECT_TRUE(store->accounts().empty());
    // The request has to reach the server before the gate opens, which proves the deletion was
    // really asked for.
    WAIT_EQ(requestsTo("DELETE", "/finance/accounts/7").size(), 1u, 5000);
    gate.open();
}

TEST_F(AccountDetail, AMissingAccountDisablesTheMenu)
{
    // The store holds account 7 alone, so 99 finds nothing. The title falls back to a general
    // word, and closing stays possible while editing and deleting do not.
    FinanceAccountDetailView view(*store, 99, false);
    EXPECT_TRUE(view.showsMissingAccount());
    EXPECT_EQ(view.title(), QStringLiteral("账户"));
    EXPECT_FALSE(view.editAction()->isEnabled());
    EXPECT_FALSE(view.deleteAction()->isEnabled());
    ASSERT_NE(view.closeButton(), nullptr);
    screenshots(view, QStringLiteral("FinanceAccountDetailView-missing"), QSize(540, 620));
}

TEST_F(AccountDetail, TheCsvTabEmbedsTheHostsReconcileScreenOnlyForParsableAccounts)
{
    // Replaces the account from SetUp with a pair that differs in what matters here: the name of 8
    // passes the statement-reconcile test and that of 7 does not.
    loadAccounts(list({accountRow(7, "ANZ 储蓄", "Arvel", "AUD", 0, 120, 150),
                       accountRow(8, "CommBank 日常账户", "Arvel", "AUD", 1, 10, 10)}));
    // Counts how often the factory runs, so that a rebuilt screen can be told from one that was
    // kept.
    int built = 0;
    const auto factory = [&built] {
        ++built;
        auto* screen = new QLabel(QStringLiteral("对账屏"));
        screen->setObjectName(QStringLiteral("reconcileScreen"));
        return screen;
    };
    FinanceAccountDetailView commbank(*store, 8, false, factory);
    commbank.show();
    commbank.tabButton(AccountDetailTab::Csv)->click();
    ASSERT_NE(commbank.reconcileScreen(), nullptr);
    EXPECT_EQ(commbank.reconcileScreen()->objectName(), QStringLiteral("reconcileScreen"));
    EXPECT_TRUE(commbank.reconcileScreen()->isVisibleTo(&commbank));
    // At least 320 high as laid out (a minimum height of its own would keep it from growing).
    commbank.resize(540, 620);
    // Lets the pending resize and layout events run, without which the height would be out of
    // date.
    QApplication::processEvents();
    EXPECT_GE(commbank.reconcileScreen()->height(), 320);
    // A store change redraws the tab but keeps the same screen (its own state survives).
    QWidget* first = commbank.reconcileScreen();
    emit store->changed();
    EXPECT_EQ(commbank.reconcileScreen(), first);
    // An equal pointer alone is weak evidence, since a new widget could reuse the old address. The
    // count settles it.
    EXPECT_EQ(built, 1);

    FinanceAccountDetailView anz(*store, 7, false, factory);
    anz.show();
    anz.tabButton(AccountDetailTab::Csv)->click();
    EXPECT_EQ(anz.reconcileScreen(), nullptr);
    ASSERT_NE(anz.goToBalanceButton(), nullptr);
    screenshots(anz, QStringLiteral("FinanceAccountDetailView-csvHint"), QSize(540, 620));
    // Sets the message through the model because the ignore button belongs to the balance tab,
    // which is not showing. Clicking a tab button clears such a line, so the hint's button has to
    // switch tabs by a different route.
    anz.model().ignoreGap();
    anz.goToBalanceButton()->click();
    EXPECT_EQ(anz.model().selectedTab(), AccountDetailTab::Balance);
    EXPECT_TRUE(message(anz).endsWith(QStringLiteral("已忽略 ✓"))); // the hint's button keeps the line
}

} // namespace
} // namespace kovalt::test
