// SPDX-License-Identifier: MIT
// The whole story of a backend that goes away and comes back, against the real stand-in: signed
// in and every page loaded; the stand-in stopped (connections refused), a transaction saved from
// its sheet and the timer started; the stand-in started again by hand on the same port and data
// folder, and the user's retries; then a start with the stand-in down again, from the snapshots.
#include "app/finance/FinanceViewModel.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/page/UnsavedEntryModel.h"
#include "core/records/Json.h"
#include "tests/app/PageLoadCases.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/standin/StandinFixture.h"
#include "tests/support/Wait.h"
#include "tests/support/Zones.h"

#include <QAbstractButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

// Neither text is on the backend before the outage, which the test asserts first, so counting
// exact matches later tells a write that was lost (0) from one sent once (1) or twice (2).
const QString kOfflineLunch = QStringLiteral("断网时记的午饭");
const QString kOfflineTimer = QStringLiteral("断网时开始的计时");

//! What a store holds, as its JSON text, for one part of each section.
struct Held {
    // Printed when a comparison after the restart fails, to say which part differs.
    const char* name;
    // Takes the state as an argument instead of capturing one, so the same list reads both the
    // first AppState and the one built after the restart.
    std::function<QString(const AppState&)> text;
};

template <class T>
QString jsonText(const T& value)
{
    return QString::fromUtf8(kovalt::encode(value));
}
// Chosen over the overload above for an optional because it is the more specialised template. An
// empty optional becomes "none", so "nothing held" compares like a value: equal to another "none",
// different from a record's JSON.
template <class T>
QString jsonText(const std::optional<T>& value)
{
    return value ? jsonText(*value) : QStringLiteral("none");
}

// The order matters: the test stores one text per part and pairs the two lists by index after the
// restart.
const std::vector<Held>& heldParts()
{
    static const std::vector<Held> parts = {
        {"transactions", [](const AppState& a) { return jsonText(a.finance().transactions()); }},
        {"ledger categories", [](const AppState& a) { return jsonText(a.finance().categories()); }},
        {"pending imports", [](const AppState& a) { return jsonText(a.finance().pendingImports()); }},
        {"accounts", [](const AppState& a) { return jsonText(a.finance().accounts()); }},
        {"timer", [](const AppState& a) { return jsonText(a.time().current()); }},
        {"time entries", [](const AppState& a) { return jsonText(a.time().entries()); }},
        {"time categories", [](const AppState& a) { return jsonText(a.time().categories()); }},
        {"body metrics", [](const AppState& a) { return jsonText(a.body().metricsLatest()); }},
        {"body targets", [](const AppState& a) { return jsonText(a.body().targets()); }},
        {"deadlines", [](const AppState& a) { return jsonText(a.ddl().items()); }},
        {"mail", [](const AppState& a) { return jsonText(a.mail().items()); }},
        {"servers", [](const AppState& a) { return jsonText(a.servers().overview()); }},
        {"assets", [](const AppState& a) { return jsonText(a.assets().items()); }},
        {"report history", [](const AppState& a) { return jsonText(a.reports().historyItems()); }},
    };
    return parts;
}

int timesListed(const std::vector<Transaction>& rows, const QString& description)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const Transaction& t) { return t.desc_cn == description; }));
}

class AppStateBackendRestart : public StandinBackendTest {
protected:
    //! On ports that stay free while the stand-in is down, so that it comes back where it was.
    standin::StandinOptions standinOptions() const override
    {
        // Built on the base options so that just the ports differ. GoogleTest calls SetUp() after
        // the constructor, so `ports` is already set when a start asks for them.
        standin::StandinOptions o = StandinBackendTest::standinOptions();
        o.port = ports.first;
        o.relayPort = ports.second;
        return o;
    }

    void SetUp() override
    {
        StandinBackendTest::SetUp();
        // An ASSERT that fails in the base SetUp() returns from that function alone, so the
        // failure has to be looked at here before the clock and the sign-in are used.
        if (HasFatalFailure())
            return;
        // Noon in Melbourne on this date is 01:00 UTC of the same date (UTC+11), so the local day
        // and the UTC day agree.
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), melbourne()));
        signIn(QStringLiteral("owner"));
    }

    //! Every page open, and no request of the client travelling.
    bool settled() const
    {
        // The conditions have to hold in one and the same check. After the restart `pages` is
        // empty, and all_of over nothing is true, so then the client and the time store decide
        // alone.
        return client->requestsInFlight() == 0 && app->time().currentMutationInFlight() == 0 &&
               app->time().writesInFlight() == 0 &&
               std::all_of(pages.begin(), pages.end(), [](const PageUnderTest& p) { return p.idle(); });
    }
    // Returns void because ASSERT_TRUE needs it; `after` names the step that did not come to rest.
    void settle(const char* after)
    {
        ASSERT_TRUE(waitUntil([this] { return settled(); }, std::chrono::seconds(30))) << "still busy after " << after;
    }
    //! Every page's message, by the page's name.
    std::vector<std::pair<std::string, QString>> messagesShown() const
    {
        std::vector<std::pair<std::string, QString>> shown;
        // `pages` is filled by one walk over outageCases(), so index i is the same case in both
        // lists. Once the pages are cleared the loop adds nothing.
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (const std::optional<QString> m = pages[i].message())
                shown.emplace_back(outageCases()[i].name, *m);
        if (const std::optional<QString> m = unsavedEntryText(unsavedEntries(app->finance(), unsavedSheets)))
            shown.emplace_back("the ledger's unsaved entry", *m);
        // The stores' own errors are read beside the pages' messages, so an error counts here even
        // if no page shows it. The pairs need one common type, or the braced list would not
        // compile.
        for (const auto& [name, m] : {std::pair{"time", app->time().state().errorMessage},
                                      std::pair{"time stop", app->time().stopErrorMessage()},
                                      std::pair{"ledger", app->finance().state().errorMessage}})
            if (m)
                shown.emplace_back(name, *m);
        return shown;
    }

    //! What the stand-in answers the owner, read through its own API.
    Json backend(const std::string& path)
    {
        httplib::Client to = standin::test::standinClient(standin.port());
        if (backendToken.empty()) {
            const Json login{{"username", "owner"}, {"password", kDemoPassword}};
            const httplib::Result r = to.Post("/auth/login", login.dump(), "application/json");
            EXPECT_TRUE(r && r->status == 200);
            // Without an answer the token stays empty, so the next call tries the login again.
            backendToken = r ? Json::parse(r->body, nullptr, false).value("token", std::string()) : std::string();
        }
        const httplib::Result r = to.Get(path, httplib::Headers{{"Authorization", "Bearer " + backendToken}});
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(r && r->status == 200) << path;
        // No answer gives a null Json, over which the counting helpers walk zero rows; the EXPECT
        // above has failed the test by then.
        return r ? Json::parse(r->body, nullptr, false) : Json();
    }
    int transactionsOnTheBackend(const QString& description)
    {
        const Json rows = backend("/finance/transactions");
        return int(std::count_if(rows.begin(), rows.end(), [&](const Json& row) {
            return row.value("description_cn", std::string()) == description.toStdString();
        }));
    }
    // The test takes 0 here, while the timer runs, to mean that nothing stopped the timer and
    // turned it into an entry.
    int entriesOnTheBackend(const QString& activity)
    {
        const Json rows = backend("/time/list?limit=5000");
        return int(std::count_if(rows.begin(), rows.end(), [&](const Json& row) {
            return row.value("activity", std::string()) == activity.toStdString();
        }));
    }

    const std::pair<int, int> ports = standin::test::fixedPorts();
    // Handed to the banner and to the checks alike, so both look at the same sheets' entries.
    const std::vector<QString> unsavedSheets{ledger::kUnsavedNew, ledger::kUnsavedEdit};
    // The models in here refer to the stores of `app`, so the list has to be cleared before `app`
    // is replaced.
    std::vector<PageUnderTest> pages;
    std::string backendToken;
};

TEST_F(AppStateBackendRestart, EverySectionIsBackOnceAndTheNextStartShowsTheLastConfirmedState)
{
    // The names are copied out because this AppState is gone by the time they are compared.
    ASSERT_TRUE(app->currentUser());
    const QString displayName = app->currentUser()->display_name;
    const QString username = app->currentUser()->username;

    // Every page as the user opens it, and the ledger with its sheet and its unsaved-entry row.
    const Screen screen{*app, clock};
    for (const OutageCase& c : outageCases())
        pages.push_back(c.open(screen));
    auto ledgerPage = std::make_unique<FinanceViewModel>(*app, FinanceScreenContext{&clock});
    ledgerPage->appear();
    std::optional<TransactionEditSheetWrapper> sheet;
    // `sheet` stays empty until the page asks for one, so finding it set later proves that the
    // click on the row reached the page.
    QObject::connect(ledgerPage.get(), &FinanceViewModel::sheetRequested, ledgerPage.get(),
                     [&sheet](const TransactionEditSheetWrapper& asked) { sheet = asked; });
    // The row's callback keeps this bare pointer, which is why the row is destroyed before the
    // page at the end.
    FinanceViewModel* reopening = ledgerPage.get();
    auto unsavedRow = std::make_unique<UnsavedEntryBanner>(
        app->finance(), unsavedSheets, [reopening](const UnsavedEntry& e) { return reopening->requestUnsaved(e); },
        SectionStatusLook::section());
    unsavedRow->show();
    settle("the first loads");
    // A clean baseline: messages found after the stop come from the outage.
    ASSERT_EQ(messagesShown(), (std::vector<std::pair<std::string, QString>>{}));
    ASSERT_EQ(transactionsOnTheBackend(kOfflineLunch), 0);
    ASSERT_NE(backend("/time/current").value("activity", std::string()), kOfflineTimer.toStdString());
    // The whole record as text, so that taking back the refused start is checked on its fields and
    // not just on the activity.
    const QString timerBefore = jsonText(app->time().current());

    // The backend goes away: nothing listens on its port.
    standin.stop();
    TransactionEditSheetWrapper newTransaction = ledgerPage->newTransactionSheet();
    FinanceDraft typed = newTransaction.draft;
    typed.amount = 23.5;
    typed.description = kOfflineLunch;
    // True says that the sheet may close, not that the entry was stored: the refusal comes later
    // and leaves the unsaved entry checked below.
    ASSERT_TRUE(newTransaction.onSaveResult(typed)) << "the sheet closes as the user saves";
    app->time().start(kOfflineTimer, std::nullopt);
    // `again` and not `failing`: some cases' `failing` restarts the app or deletes a snapshot,
    // which would reach beyond their own page in this shared AppState.
    for (const PageUnderTest& page : pages)
        page.again();
    settle("the refused writes");
    ASSERT_EQ(unsavedEntries(app->finance(), unsavedSheets).size(), 1u) << "the refused entry is kept";
    ASSERT_EQ(jsonText(app->time().current()).toStdString(), timerBefore.toStdString())
        << "the refused start is taken back";
    // Without this the empty list expected after the retries would prove nothing.
    ASSERT_NE(messagesShown(), (std::vector<std::pair<std::string, QString>>{}));

    // Started again by hand, over the same data, where it was.
    standin.start(standinOptions());
    ASSERT_EQ(standin.port(), ports.first);
    // The user's retries, the entry's sheet opened again from its row and saved as it was, and
    // the timer started again.
    for (const PageUnderTest& page : pages)
        page.again();
    settle("the retries");
    auto* reopen = unsavedRow->findChild<QAbstractButton*>(QStringLiteral("unsavedEntryButton"));
    ASSERT_TRUE(reopen);
    // The click runs through the banner's callback to requestUnsaved(), whose sheetRequested
    // signal fills `sheet`.
    QTest::mouseClick(reopen, Qt::LeftButton);
    ASSERT_TRUE(sheet) << "the entry's sheet opens again";
    ASSERT_EQ(sheet->draft.description, kOfflineLunch);
    ASSERT_TRUE(sheet->onSaveResult(sheet->draft));
    app->time().start(kOfflineTimer, std::nullopt);
    settle("the entry and the timer were sent again");

    EXPECT_EQ(messagesShown(), (std::vector<std::pair<std::string, QString>>{}));
    EXPECT_EQ(transactionsOnTheBackend(kOfflineLunch), 1) << "sent once";
    // A 2 here with 1 on the backend would mean that a local row was left beside the confirmed
    // one.
    EXPECT_EQ(timesListed(app->finance().transactions(), kOfflineLunch), 1) << "listed once";
    const Json timer = backend("/time/current");
    EXPECT_TRUE(timer.value("active", false));
    EXPECT_EQ(timer.value("activity", std::string()), kOfflineTimer.toStdString());
    EXPECT_EQ(entriesOnTheBackend(kOfflineTimer), 0) << "one timer, never stopped";
    ASSERT_TRUE(app->time().current());
    EXPECT_TRUE(app->time().current()->active);
    EXPECT_EQ(app->time().current()->activity, kOfflineTimer);
    for (const PageUnderTest& page : pages) {
        // Some cases give no `shown`, and calling an empty std::function throws.
        if (page.shown) {
            EXPECT_FALSE(page.shown().isEmpty());
        }
    }

    // Quit, and start with the stand-in down: each store shows what the backend last confirmed.
    std::vector<QString> confirmed;
    // Kept as text, since the state they are read from is destroyed next.
    for (const Held& part : heldParts())
        confirmed.push_back(part.text(*app));
    // Users go before what they use: the pages, the row that calls into the ledger page, that
    // page, and then the state whose stores they refer to.
    pages.clear();
    unsavedRow.reset();
    ledgerPage.reset();
    app.reset();
    // Stopped before the new state exists, so none of its loads can be answered and what it shows
    // has to come from this machine.
    standin.stop();
    app = std::make_unique<AppState>(AppStateOptions{client.get(), &credentials, &clock});
    await(app->bootstrap());
    // The end of bootstrap() is not taken as the end of the ledger's restoring, which is waited
    // for separately.
    ASSERT_TRUE(waitUntil([this] { return !app->finance().isRestoringLedger() && settled(); }));
    // An unreachable backend must not sign the user out.
    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->storedDisplayName(username), displayName);
    for (std::size_t i = 0; i < heldParts().size(); ++i)
        EXPECT_EQ(heldParts()[i].text(*app).toStdString(), confirmed[i].toStdString()) << heldParts()[i].name;
    EXPECT_EQ(timesListed(app->finance().transactions(), kOfflineLunch), 1);
    ASSERT_TRUE(app->time().current());
    EXPECT_TRUE(app->time().current()->active);
    EXPECT_EQ(app->time().current()->activity, kOfflineTimer);
}

} // namespace
} // namespace kovalt::test
