// SPDX-License-Identifier: MIT
// The month ledger of an application started while the backend was down: whose each row is
// follows the signed-in user's profile, which comes only once the backend answers again.
#include "app/finance/FinanceView.h"
#include "app/finance/ledger/TransactionRow.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

class FinanceViewOfflineStart : public AccountScreenTest {
protected:
    FinanceViewOfflineStart()
    {
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        connectTo(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    }
    ~FinanceViewOfflineStart() override { disconnect(); }

    //! The backend, on the port the application was started against, with the owner's ledger of
    //! two rows: one of the owner's ledger name and one of the member's.
    void backendComesUp()
    {
        backend = std::make_unique<FakeServer>(port);
        backend->on("GET", "/auth/me",
                    FakeReply::json(R"({"id":1,"username":"owner","display_name":"林知远"})"));
        backend->on("GET", "/finance/transactions",
                    FakeReply::json(R"([{"id":2,"date":"2026-03-09","amount":12,"currency":"AUD","category":"餐饮",)"
                                    R"("description_cn":"午饭","owner":"Selka"},)"
                                    R"({"id":1,"date":"2026-03-08","amount":30,"currency":"AUD","category":"餐饮",)"
                                    R"("description_cn":"晚饭","owner":"Arvel"}])"));
    }

    //! The owner tag of each row the list shows, in its order.
    static std::vector<std::string> ownerTags(FinanceView& view)
    {
        std::vector<std::string> tags;
        if (TransactionList* list = view.transactionList(); list && list->isVisibleTo(&view))
            for (const TransactionListModel::Row& row : list->rows()->rows())
                tags.push_back(row.owner ? row.owner->label.toStdString() : "<none>");
        return tags;
    }

    const int port = FakeServer::unusedPort();
    std::unique_ptr<FakeServer> backend;
};

TEST_F(FinanceViewOfflineStart, TheOwnerTagsFollowTheProfileThatComesWithTheBackend)
{
    await(app->bootstrap());
    ASSERT_FALSE(app->currentUser());
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();

    backendComesUp();
    // The window coming to the front asks for what changed in the ledger.
    await(app->finance().refreshTransactions());
    WAIT_TRUE(app->currentUser().has_value(), 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    // Seen from the owner, both rows are someone else's of the same ledger: named, not "老婆".
    EXPECT_EQ(ownerTags(view), (std::vector<std::string>{"Selka", "Arvel"}));
}

} // namespace
} // namespace kovalt::test
