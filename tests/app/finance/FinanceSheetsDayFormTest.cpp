// SPDX-License-Identifier: MIT
// The new and the edit sheet send a transaction's day as the ledger sheets write it, "dd/MM/yyyy",
// whatever form the backend then stores it in.
#include "app/finance/FinanceViewModel.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Async.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <functional>

namespace kovalt::test {
namespace {

// Holds a signed-in app, a fixed clock and a server that knows one transaction. The test opens a
// sheet, saves a changed draft through it, and sentDay then reads the day out of the request that
// reached the server.
class FinanceSheetsDayForm : public FakeBackendTest {
protected:
    FinanceSheetsDayForm()
    {
        // Stored before connectTo, so the account is already signed in when the app is connected.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        kept.id = 1;
        // Kept in year-first form on purpose, so the edit sheet cannot pass by sending the stored
        // text back unchanged.
        kept.date = QStringLiteral("2026-03-09");
        kept.amount = 12;
        kept.currency = QStringLiteral("AUD");
        kept.category = QStringLiteral("餐饮");
        kept.desc_cn = QStringLiteral("午饭");
        server.on("GET", "/finance/categories", FakeReply::json("[]"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        server.on("GET", "/finance/transactions", FakeReply::json(encode(std::vector<Transaction>{kept})));
        server.on("POST", "/finance/transactions", FakeReply::json(R"({"ok":true,"id":2})"));
        server.on("PUT", "/finance/transactions/1", FakeReply::json(R"({"ok":true})"));
    }

    //! The "date" of the first `method` request to `path` once it has arrived.
    std::string sentDay(const QByteArray& method, const QByteArray& path)
    {
        // Returns a copy of the request, or nothing while it has not arrived, so the same search
        // serves the wait and the reading.
        const auto sent = [&]() -> std::optional<ReceivedRequest> {
            for (const ReceivedRequest& r : server.requests())
                if (r.method == method && r.path == path)
                    return r;
            return std::nullopt;
        };
        // A missing request or date comes back as a marker text, which then shows in the failed
        // comparison.
        if (!waitUntil([&] { return sent().has_value(); }, std::chrono::seconds(10)))
            return "(not sent)";
        // Parsing without exceptions turns a malformed body into a value that is no object, which
        // ends as "(no date)".
        const nlohmann::json body = nlohmann::json::parse(sent()->body.toStdString(), nullptr, false);
        return body.is_object() && body.contains("date") ? body["date"].get<std::string>() : "(no date)";
    }

    Transaction kept;
};

TEST_F(FinanceSheetsDayForm, TheNewAndTheEditSheetSendTheDayDayFirst)
{
    await(app->finance().refreshAll());
    FinanceViewModel model(*app, FinanceScreenContext{&clock, nullptr});
    const struct {
        const char* name;
        // A function, so each sheet is opened in its own round and not while the table is built.
        std::function<TransactionEditSheetWrapper()> open;
        QByteArray method;
        QByteArray path;
    } cases[] = {
        {"the new sheet", [&] { return model.newTransactionSheet(); }, "POST", "/finance/transactions"},
        {"the edit sheet", [&] { return model.transactionEditSheet(kept); }, "PUT", "/finance/transactions/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TransactionEditSheetWrapper sheet = c.open();
        FinanceDraft draft = sheet.draft;
        draft.amount = 5;
        draft.description = QStringLiteral("退款");
        draft.category = QStringLiteral("餐饮");
        // Differs from both the clock's 10 March and the stored 9 March, so the day sent must come
        // from the draft. Swapping day and month would give 03/05/2026 and fail.
        draft.date = QStringLiteral("2026-03-05");
        EXPECT_TRUE(sheet.onSaveResult(draft));
        EXPECT_EQ(sentDay(c.method, c.path), "05/03/2026");
    }
}

} // namespace
} // namespace kovalt::test
