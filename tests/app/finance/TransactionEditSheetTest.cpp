// SPDX-License-Identifier: MIT
// The transaction edit sheet as the user drives it: the draft it hands back, its editors, and the
// line items of a stored transaction loaded from a scripted server.
#include "tests/app/finance/FinanceAccountsFixture.h"

#include "app/finance/ledger/TransactionEditSheet.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace kovalt::test {
namespace {

// Ids count up from 1 in the order of the names, so a category's id is its position plus one.
std::vector<FinanceCategory> categories()
{
    std::vector<FinanceCategory> list;
    std::int64_t id = 0;
    for (const char* name : {"餐饮", "买菜", "交通", "房租", "订阅", "医疗", "娱乐", "教育"}) {
        FinanceCategory c;
        c.id = ++id;
        c.name = QString::fromUtf8(name);
        // Every third category has no colour: ids 3 and 6 of the eight. The chips are thus built
        // from both coloured and colourless categories.
        c.color = id % 3 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("#EF4444"));
        list.push_back(c);
    }
    return list;
}

// The draft the editing tests start from. The tests lean on its values: 26.5 is what the line
// items are compared with, and the description is what makes the sheet savable until it is
// cleared.
FinanceDraft groceries()
{
    FinanceDraft d;
    d.amount = 26.5;
    d.currency = QStringLiteral("AUD");
    d.category = QStringLiteral("买菜");
    d.spender = QStringLiteral("公共");
    d.date = QStringLiteral("2025-03-03");
    d.description = QStringLiteral("超市买菜");
    // No editor is driven for this value, so it has to travel through the sheet and come back as
    // it was.
    d.confidence = 0.87;
    return d;
}

class TransactionSheet : public FinanceScreenTest {};

// One sheet is driven from start to end: first what it shows on opening, then one edit after
// another through its widgets, then a save, a delete and an emptied description. Each step builds
// on the state the one before it left.
TEST_F(TransactionSheet, EditsComeBackInTheSavedDraft)
{
    // With the third option true the sheet has a delete button, clicked below; the new entry
    // passes false and gets none. The last one is the stored transaction's id, absent here, so no
    // line items are scripted.
    TransactionEditSheet sheet(groceries(), categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), true, std::nullopt},
                               store.get());
    // Kept in a list rather than a single draft, so that a click which saves twice is noticed by
    // the size check.
    std::vector<FinanceDraft> saved;
    QObject::connect(&sheet, &TransactionEditSheet::saved, [&](const FinanceDraft& d) { saved.push_back(d); });
    int deletes = 0;
    QObject::connect(&sheet, &TransactionEditSheet::deleteRequested, [&] { ++deletes; });
    sheet.show();
    EXPECT_EQ(sheet.amountField()->text(), QStringLiteral("26.50"));
    EXPECT_EQ(sheet.dateField()->date(), QDate(2025, 3, 3));
    EXPECT_EQ(sheet.heroAmount()->text(), QStringLiteral("A$26.50"));
    // "公共" lights the split pill, but only "split" itself shows the note.
    EXPECT_FALSE(sheet.splitNote()->isVisibleTo(&sheet));
    screenshots(sheet, QStringLiteral("TransactionEditSheet-edit"));

    sheet.spenderPill(QStringLiteral("split"))->click();
    EXPECT_EQ(sheet.draft().spender, QStringLiteral("split"));
    EXPECT_TRUE(sheet.splitNote()->isVisibleTo(&sheet));
    // The chip is found by its label. If none carried it, nothing would be clicked and the check
    // below would still find "买菜".
    for (QAbstractButton* chip : sheet.categoryChips())
        if (chip->text() == QStringLiteral("交通"))
            chip->click();
    EXPECT_EQ(sheet.draft().category, QStringLiteral("交通"));
    sheet.amountField()->selectAll();
    // The old amount is selected first, so the typed text replaces it. The sign goes before the
    // currency sign and two decimals are filled in: "-8" reads "-A$8.00".
    QTest::keyClicks(sheet.amountField(), QStringLiteral("-8"));
    EXPECT_EQ(sheet.heroAmount()->text(), QStringLiteral("-A$8.00"));
    // Picked by position, so this relies on CNY being the menu's first entry.
    sheet.currencyMenu()->menu()->actions().at(0)->trigger(); // "¥ CNY"
    EXPECT_EQ(sheet.draft().currency, QStringLiteral("CNY"));
    EXPECT_EQ(sheet.currencyMenu()->text(), QStringLiteral("¥ CNY"));
    sheet.dateField()->setDate(QDate(2025, 3, 9));
    sheet.descriptionField()->selectAll();
    commitText(sheet.descriptionField(), QStringLiteral("打车"));
    // A disabled button ignores clicks; stopping here tells that apart from a save that was never
    // reported.
    ASSERT_TRUE(sheet.saveButton()->isEnabled());
    sheet.saveButton()->click();
    // Must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(saved.size(), 1u);
    const FinanceDraft& d = saved.back();
    EXPECT_EQ(d.amount, -8);
    EXPECT_EQ(d.currency, QStringLiteral("CNY"));
    EXPECT_EQ(d.category, QStringLiteral("交通"));
    EXPECT_EQ(d.spender, QStringLiteral("split"));
    EXPECT_EQ(d.date, QStringLiteral("2025-03-09"));
    EXPECT_EQ(d.description, QStringLiteral("打车"));
    EXPECT_EQ(d.confidence, 0.87);

    sheet.deleteButton()->click();
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(sheet.isVisible()); // the host decides what deleting means

    // The other fields are still filled, so the empty description alone is enough to block saving.
    sheet.descriptionField()->clear();
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
}

// The same open sheet is looked at before and after the switch, so its button has to pick up the
// new colour without being built again.
TEST_F(TransactionSheet, AnOpenSheetFollowsALiveChangeOfAppearance)
{
    Theme::shared().setOverride(Appearance::Light);
    TransactionEditSheet sheet(groceries(), categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), true, std::nullopt},
                               store.get());
    sheet.show();
    ASSERT_TRUE(sheet.saveButton()->isEnabled());
    // A save that works is filled with the full indigo, in either appearance; one that does not
    // is faded.
    const auto fill = [&sheet] {
        // Each call renders the button anew, so it shows the appearance in force at that moment.
        const QImage shot = sheet.saveButton()->grab().toImage();
        // Sampled halfway across and just under the top edge, to meet the fill and not the label.
        return shot.pixelColor(shot.width() / 2, 2);
    };
    EXPECT_EQ(fill(), DSColor::indigo.light());
    Theme::shared().setOverride(Appearance::Dark);
    EXPECT_EQ(fill(), DSColor::indigo.dark());
    sheet.descriptionField()->clear();
    ASSERT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_NE(fill(), DSColor::indigo.dark());
    // QLabel derives from QFrame, so the search returns the labels too; they pass as long as they
    // are not shaped as lines.
    for (const QFrame* frame : sheet.findChildren<QFrame*>())
        EXPECT_NE(frame->frameShape(), QFrame::HLine) << "a QFrame line is drawn in the text colour, white when dark";
    // The override lives in the shared theme and outlasts the sheet; left dark, it would carry
    // over into whatever runs next in this process.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(TransactionSheet, ANewEntryStartsEmptyAndCannotBeSaved)
{
    // The sheet is given only a pointer to the clock, so the clock is declared first and outlives
    // it. The fixed time makes the default date predictable.
    const TestClock sheetClock(QDateTime(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC));
    // An empty draft with no transaction id and no store: there is nothing to load, and the line
    // items stay hidden.
    TransactionEditSheet sheet(FinanceDraft{}, categories(),
                               {QStringLiteral("记一笔"), QStringLiteral("添加"), false, std::nullopt, &sheetClock}, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.deleteButton(), nullptr);
    EXPECT_EQ(sheet.heroAmount()->text(), QStringLiteral("A$0.00"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.itemsSection()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.draft().date, QStringLiteral("2025-03-12")) << "today of the sheet's clock";
    screenshots(sheet, QStringLiteral("TransactionEditSheet-new"));
}

TEST_F(TransactionSheet, AStoredTransactionShowsItsLineItemsAndTheirTotal)
{
    // The reply is scripted before the sheet is made, because the sheet asks for the items of
    // transaction 42 by itself.
    server.on("GET", "/finance/transactions/42/items",
              FakeReply::json(R"({"items":[{"id":1,"transaction_id":42,"name":"牛奶","amount":4.5,"amount_cents":450,"sort_order":0},
                                           {"id":2,"transaction_id":42,"name":"鸡蛋","amount":6.2,"amount_cents":620,"sort_order":1},
                                           {"id":3,"transaction_id":42,"name":"蔬菜","amount":18.0,"amount_cents":1800,"sort_order":2}]})"));
    TransactionEditSheet sheet(groceries(), categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), true, 42}, store.get());
    sheet.show();
    // The items arrive later than show(). The count in the title marks their arrival, and only
    // then are the labels looked up.
    WAIT_EQ(sheet.itemsSection()->title(), QStringLiteral("细分项 · 3"), 5000);
    const auto* verdict = sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsVerdict"));
    ASSERT_NE(verdict, nullptr);
    // The items add up to 4.50 + 6.20 + 18.00 = 28.70, which is 2.20 or about 8.3 % too much. The
    // text therefore names the 5 % bound that was passed, not the difference itself.
    EXPECT_EQ(verdict->text(), QStringLiteral("(超出 5%)")); // 28.70 against 26.50
    EXPECT_EQ(sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsSum"))->text(), QStringLiteral("A$28.70"));
    screenshots(sheet, QStringLiteral("TransactionEditSheet-items"));
}

TEST_F(TransactionSheet, AFailedItemLoadShowsItsMessage)
{
    server.on("GET", "/finance/transactions/42/items", status(500));
    TransactionEditSheet sheet(groceries(), categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), false, 42}, store.get());
    sheet.show();
    WAIT_TRUE(sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsError")) != nullptr, 5000);
    // Only the opening words are checked here; the parameterised test below compares the whole
    // message.
    EXPECT_TRUE(sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsError"))->text().startsWith(QStringLiteral("无法加载细分项：")));
    // Without loaded items the title carries no count.
    EXPECT_EQ(sheet.itemsSection()->title(), QStringLiteral("细分项"));
}

// One failing reply and what must follow from it. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct ItemLoadFailure {
    const char* name;
    FakeReply reply;
    const char* shown;
    std::size_t signOuts;
};

// The screen fixture is already a test class, so only the parameter interface is added to it.
class TransactionSheetItemFailures : public FinanceScreenTest, public ::testing::WithParamInterface<ItemLoadFailure> {};

// The line items come through the finance store: its Chinese message, and a rejected token signs out.
TEST_P(TransactionSheetItemFailures, AFailedLoadReadsInChineseAndARejectedTokenSignsOut)
{
    server.on("GET", "/finance/transactions/42/items", GetParam().reply);
    TransactionEditSheet sheet(groceries(), categories(), {QStringLiteral("编辑交易"), QStringLiteral("保存"), false, 42}, store.get());
    sheet.show();
    WAIT_TRUE(sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsError")) != nullptr, 5000);
    EXPECT_EQ(sheet.itemsSection()->findChild<QLabel*>(QStringLiteral("itemsError"))->text(), QString::fromUtf8(GetParam().shown));
    // Read after the error label has appeared, when the reply has been handled: one sign-out for
    // the 401, none for the 500.
    EXPECT_EQ(authFailures.size(), GetParam().signOuts);
}

INSTANTIATE_TEST_SUITE_P(
    Finance, TransactionSheetItemFailures,
    ::testing::Values(ItemLoadFailure{"ServerError", status(500), "无法加载细分项：服务端错误（500）— 稍后重试", 0},
                      ItemLoadFailure{"RejectedToken", status(401), "无法加载细分项：Bearer token 失效，请重新输入", 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
