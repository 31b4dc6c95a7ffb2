// SPDX-License-Identifier: MIT
// The accounts screens against the stand-in's demo household, signed in as its owner.
#include "tests/app/login/AccountScreenFixture.h"

#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLocale>

namespace kovalt::test {
namespace {

class DemoAccounts : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base comes first, as signing in and refreshing both need what it prepares. The
        // refresh comes last because it loads the data of the signed-in user.
        StandinBackendTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        signIn(QStringLiteral("owner"));
        await(app->finance().refreshAll());
    }
    static std::vector<QString> names(const FinanceAccountsView& view)
    {
        std::vector<QString> out;
        for (const Account& a : view.listModel()->accounts())
            out.push_back(a.name);
        return out;
    }
    static void shots(QWidget& widget, const QString& name, QSize size)
    {
        for (const bool dark : {false, true})
            screenshot(&widget, QStringLiteral("finance"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       ShotOptions{dark, 1.0, size});
        // The loop ends on the dark picture, and the theme is shared by the process, so it is set
        // back to light for whatever follows.
        Theme::shared().setOverride(Appearance::Light);
    }
};

TEST_F(DemoAccounts, EachOwnerTabListsItsDemoAccounts)
{
    FinanceAccountsView view(app->finance());
    view.resize(720, 760);
    view.show();
    WAIT_TRUE(!app->finance().accountState().isLoading && !app->finance().accounts().empty(), 10000);
    struct Case {
        AccountOwnerTab tab;
        std::vector<QString> names;
    };
    // The names are compared as lists, so their order counts too. The other tests rely on it when
    // they take row 0.
    for (const Case& c : {Case{AccountOwnerTab::Arvel, {QStringLiteral("CommBank 日常账户"), QStringLiteral("ANZ 信用卡")}},
                          Case{AccountOwnerTab::Selka, {QStringLiteral("招商银行")}},
                          Case{AccountOwnerTab::Shared, {QStringLiteral("支付宝"), QStringLiteral("现金")}}}) {
        view.selectOwner(c.tab);
        EXPECT_EQ(names(view), c.names) << AccountOwnerTabs::label(c.tab).toStdString();
        EXPECT_EQ(view.ownerTabs()->selection().toInt(), int(c.tab));
    }
    // Back to the first tab, since the subtitle and the picture below belong to its first account.
    view.selectOwner(AccountOwnerTab::Arvel);
    // The rows tell this month's flow and how the balance is kept.
    const QString subtitle = view.listModel()->index(0).data(AccountListModel::SubtitleRole).toString();
    EXPECT_TRUE(subtitle.startsWith(QStringLiteral("本月"))) << subtitle.toStdString();
    EXPECT_TRUE(subtitle.contains(QStringLiteral(" · 上次校准 "))) << subtitle.toStdString();
    shots(view, QStringLiteral("FinanceAccountsView"), QSize(720, 560));
}

TEST_F(DemoAccounts, TheCommBankDetailEmbedsTheReconcileScreen)
{
    // The view is given a factory for the reconcile screen. This one returns a plain label with an
    // object name, by which the test later recognises the embedded widget.
    const auto factory = [] {
        auto* screen = new QLabel(QStringLiteral("银行账单对账"));
        screen->setAlignment(Qt::AlignCenter);
        screen->setObjectName(QStringLiteral("reconcileScreen"));
        return screen;
    };
    FinanceAccountsView view(app->finance(), factory);
    view.resize(720, 760);
    view.show();
    // Waits for the rows of the list and not just for the store, because the click below needs a
    // row to land on.
    WAIT_TRUE(!app->finance().accountState().isLoading && !view.listModel()->accounts().empty(), 10000);
    const QModelIndex first = view.listModel()->index(0);
    ASSERT_EQ(first.data(Qt::DisplayRole).toString(), QStringLiteral("CommBank 日常账户"));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(first).center());
    ASSERT_NE(view.detailView(), nullptr);
    FinanceAccountDetailView* detail = view.detailView();
    EXPECT_EQ(detail->title(), QStringLiteral("CommBank 日常账户"));
    EXPECT_EQ(view.detailSheet()->size(), QSize(540, 620));
    shots(*view.detailSheet(), QStringLiteral("FinanceAccountDetailView-overview"), QSize(540, 620));
    detail->tabButton(AccountDetailTab::Csv)->click();
    ASSERT_NE(detail->reconcileScreen(), nullptr);
    EXPECT_EQ(detail->reconcileScreen()->objectName(), QStringLiteral("reconcileScreen"));
    shots(*view.detailSheet(), QStringLiteral("FinanceAccountDetailView-csv"), QSize(540, 620));
    detail->closeButton()->click();
    // Either outcome is accepted after closing: the sheet is gone, or it still exists but is
    // hidden.
    EXPECT_FALSE(view.detailSheet() && view.detailSheet()->isVisible());
}

TEST_F(DemoAccounts, TheWalletsGapIsParkedForReview)
{
    FinanceAccountsView view(app->finance());
    view.show();
    WAIT_TRUE(!app->finance().accountState().isLoading && !app->finance().accounts().empty(), 10000);
    view.selectOwner(AccountOwnerTab::Shared);
    // The account is reached through its id, so openDetail needs no click on the row.
    const std::int64_t wallet = view.listModel()->index(0).data(AccountListModel::IdRole).toLongLong();
    view.openDetail(wallet);
    FinanceAccountDetailView* detail = view.detailView();
    detail->tabButton(AccountDetailTab::Balance)->click();
    // The button must be there before it is clicked. It depends on the gap between the recorded
    // and the reported balance.
    ASSERT_NE(detail->parkButton(), nullptr) << "the demo wallet is 37.50 short";
    shots(*view.detailSheet(), QStringLiteral("FinanceAccountDetailView-gap"), QSize(540, 620));
    // Counted before the click, so the check is for one entry more and doesn't depend on how many
    // the demo data holds.
    const std::size_t pendingBefore = app->finance().pendingImports().size();
    detail->parkButton()->click();
    // The label may not exist yet, so it is tested before its text is read. The pending list is
    // awaited separately because it may change after the message.
    WAIT_TRUE(detail->actionMessageLabel() && detail->actionMessageLabel()->text().endsWith(QStringLiteral("已挂入待审核 ✓")), 10000);
    WAIT_TRUE(app->finance().pendingImports().size() == pendingBefore + 1, 10000);
}

TEST_F(DemoAccounts, TheTransactionSheetShowsTheDemoGroceriesItems)
{
    std::optional<Transaction> groceries;
    // There is no break, so the last transaction with items is the one used.
    for (const Transaction& t : app->finance().transactions())
        if (t.items_count && *t.items_count > 0)
            groceries = t;
    ASSERT_TRUE(groceries.has_value());
    FinanceDraft draft;
    draft.amount = groceries->amount;
    draft.currency = groceries->currency;
    draft.category = groceries->category;
    draft.spender = groceries->spender;
    draft.date = groceries->date;
    draft.description = groceries->desc_cn;
    // The draft carries no items of its own. The sheet gets the transaction's id and the store,
    // and the wait below covers the time until the four items are in the title.
    TransactionEditSheet sheet(draft, app->finance().categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), true, groceries->id},
                               &app->finance());
    sheet.show();
    WAIT_EQ(sheet.itemsSection()->title(), QStringLiteral("细分项 · 4"), 10000);
    shots(sheet, QStringLiteral("TransactionEditSheet-demo"), QSize(580, 760));
}

} // namespace
} // namespace kovalt::test
