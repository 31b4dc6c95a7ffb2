// SPDX-License-Identifier: MIT
// The owner's seeded pending item (咖啡 5.5, no account) edited and confirmed through the card against the
// stand-in started in this process.
#include "app/review/PendingCardView.h"
#include "app/kit/theme/Paint.h"
#include "core/finance/FinanceStore.h"
#include "tests/app/StandinChatFixture.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace kovalt::standin::test {
namespace {

class PendingCardStandin : public StandinChatFixture {
protected:
    PendingItem seeded()
    {
        const auto items = run(client->listPending(QStringLiteral("pending"), QStringLiteral("finance")));
        for (const auto& item : items)
            if (item.source_text == u"咖啡 5.5")
                return item;
        ADD_FAILURE() << "the seeded item is missing";
        return {};
    }
};

TEST_F(PendingCardStandin, TheSeededCoffeeIsEditedKeepingEveryUntouchedKeyThenConfirmedOnce)
{
    const PendingItem item = seeded();
    ASSERT_FALSE(item.id.isEmpty());
    EXPECT_FALSE(item.payload.contains(QStringLiteral("account")));

    FinanceStore finance(StoreContext{client.get()});
    run(finance.refreshAccountModel(QStringLiteral("2025-03"), false));
    ASSERT_FALSE(finance.accounts().empty());

    KovaltChatStore& chat = openStore(QStringLiteral("default"), false);

    PendingCardView card(item, *item.source_text, QString(), false, PendingEditContext::of(&finance, nullptr, &chat));
    card.show();
    // The host takes over the saved item, as the chat view does.
    QObject::connect(&card, &PendingCardView::edited, &card, [&card](const PendingItem& saved) { card.setItem(saved); });
    QSignalSpy edited(&card, &PendingCardView::edited);
    QSignalSpy confirms(&card, &PendingCardView::confirmRequested);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("待审核 · 财务"));
    EXPECT_EQ(card.model().headlineText(), QStringLiteral("AUD 5.50"));

    QTest::mouseClick(card.editButton(), Qt::LeftButton);
    PendingEditSheet* sheet = card.editSheet();
    ASSERT_TRUE(sheet);
    // The card promises the currency's default account; the sheet starts from the open account
    // that stands for, so the save books what the card showed.
    EXPECT_EQ(card.model().accountDisplay(), QStringLiteral("CommBank"));
    const QString chosen = QStringLiteral("CommBank 日常账户");
    EXPECT_EQ(sheet->accountPicker()->currentData().toString(), chosen);
    QLineEdit* amount = sheet->textField(QStringLiteral("amount"));
    amount->selectAll();
    amount->del();
    amount->insert(QStringLiteral("6"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    WAIT_EQ(edited.count(), 1, 10000);
    EXPECT_FALSE(card.editSheet());
    EXPECT_EQ(confirms.count(), 0);
    EXPECT_EQ(card.model().headlineText(), QStringLiteral("AUD 6.00"));

    AnyDict expected = item.payload;
    expected[QStringLiteral("account")] = chosen;
    expected[QStringLiteral("amount")] = std::int64_t(6); // 6.0 travels as a JSON number and reads back whole
    const PendingItem stored = run(client->getPending(item.id));
    EXPECT_EQ(stored.payload, expected);
    EXPECT_EQ(stored.payload.at(QStringLiteral("note")), AnyCodableValue(QString())) << "an empty note stays";

    // Save and confirm: saves first, then asks the host to confirm, once.
    card.openEditSheet();
    sheet = card.editSheet();
    ASSERT_TRUE(sheet);
    sheet->textField(QStringLiteral("description"))->selectAll();
    sheet->textField(QStringLiteral("description"))->insert(QStringLiteral("Long black"));
    QTest::mouseClick(sheet->saveAndConfirmButton(), Qt::LeftButton);
    WAIT_EQ(confirms.count(), 1, 10000);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(run(client->getPending(item.id)).payload.at(QStringLiteral("description")), AnyCodableValue("Long black"));
    QApplication::processEvents();
    EXPECT_EQ(confirms.count(), 1);
}

} // namespace
} // namespace kovalt::standin::test
