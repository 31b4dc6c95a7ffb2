// SPDX-License-Identifier: MIT
// Every snapshot a start paints from, against the stand-in: a change the backend took is in the
// snapshot, so that the stores built again over the same cache while the backend is down show it.
#include "core/appstate/AppState.h"
#include "core/chat/KovaltChatStore.h"
#include "core/store/WidgetCache.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TestClock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

namespace kovalt::standin::test {
namespace {

using kovalt::test::waitUntil;

const QString kSeedDay = QStringLiteral("2025-03-12");
// The text that the add and rename cases write and then look for. It must not occur in the
// starting data, or the check before the change fails.
const QString kChanged = QStringLiteral("离线前改的");

//! The stores of one start: the application state's and the default chat's.
struct Stores {
    // These refer to objects the fixture owns in `apps` and `chats`, or to its clients, so a
    // Stores is valid only until TearDown clears those lists.
    OrvaneAPIClient& api;
    AppState& app;
    KovaltChatStore* chat; //!< made only for the cases of the pending list
};

//! What a case picked from the data it started from.
struct Picked {
    // One struct serves all cases, and each fills only what it needs. This is the numeric id of
    // the row to change, and it stays 0 when the list to pick from was empty.
    std::int64_t id = 0;
    // Either the string id of a deadline or pending item, or the overview's date in the diet case.
    QString text;
    PendingImport pending;
    BodyTargets targets;
    double kcal = 0; //!< the diet total of the overview's day
};

// The steps are coroutines, so the lambdas stored here capture nothing: captures live in the
// closure object and not in the coroutine frame, while the parameters refer to objects that the
// test keeps alive until the step has run.
struct SnapshotCase {
    const char* name;
    //! Loads what the change starts from.
    std::function<QCoro::Task<void>(Stores&, Picked&)> prepare;
    //! The change, through the store as a screen makes it.
    std::function<QCoro::Task<void>(Stores&, Picked&)> change;
    //! Whether the stores show the change.
    std::function<bool(Stores&, const Picked&)> shows;
    // When false, start() makes no chat store and Stores::chat is null, so a case that touches
    // s.chat has to set this.
    bool chat = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// output would be a dump of the struct's bytes.
void PrintTo(const SnapshotCase& c, std::ostream* out)
{
    *out << c.name;
}

// Callers name T themselves, as in holds<TimeEntry>(...), because it cannot be deduced from a
// lambda passed for a std::function. An empty list gives false.
template <class T>
bool holds(const std::vector<T>& list, std::function<bool(const T&)> is)
{
    return std::any_of(list.begin(), list.end(), is);
}

QCoro::Task<void> loadTime(Stores& s, Picked&)
{
    co_await s.app.time().refresh();
}

QCoro::Task<void> pickEntry(Stores& s, Picked& p)
{
    co_await s.app.time().refresh();
    // With no entries the id stays 0. The deletion case then stops at the check before its change,
    // since an entry with id 0 is already absent.
    if (!s.app.time().entries().empty())
        p.id = s.app.time().entries().front().id;
}

QCoro::Task<void> pickTimeCategory(Stores& s, Picked& p)
{
    co_await s.app.time().refresh();
    if (!s.app.time().categories().empty())
        p.id = s.app.time().categories().back().id;
}

QCoro::Task<void> loadLedger(Stores& s, Picked& p)
{
    // One load serves the transaction, pending-row and category-adding cases, so it picks both a
    // transaction and a pending row; each case reads the one it needs.
    co_await s.app.finance().refreshAll();
    if (!s.app.finance().transactions().empty())
        p.id = s.app.finance().transactions().front().id;
    if (!s.app.finance().pendingImports().empty())
        p.pending = s.app.finance().pendingImports().front();
}

QCoro::Task<void> loadBody(Stores& s, Picked& p)
{
    co_await s.app.body().refresh(std::nullopt);
    // The latest weight is the row that the metric cases change or delete, and they look for it
    // again by id in metricsLatest().
    if (const std::optional<BodyMetric> weight = s.app.body().latest(MetricType::weight()))
        p.id = weight->id;
    // Kept whole, so that the targets case can send back every other target as it was loaded.
    p.targets = s.app.body().targets();
    if (const std::optional<BodyOverview>& overview = s.app.body().overview()) {
        // The diet case writes to this date and not to kSeedDay, so that the total it compares
        // belongs to the day the overview shows.
        p.text = overview->date;
        p.kcal = overview->diet_totals.calories_kcal;
    }
}

QCoro::Task<void> loadDeadlines(Stores& s, Picked& p)
{
    co_await s.app.ddl().refresh();
    if (const std::vector<DDLItem> open = s.app.ddl().openItems(); !open.empty())
        p.text = open.front().id;
}

QCoro::Task<void> pickManualDeadline(Stores& s, Picked& p)
{
    co_await s.app.ddl().refresh();
    // The loop does not stop at the first match, so the last manual deadline is the one picked.
    // With none, the text stays empty and the deletion case fails its first check.
    for (const DDLItem& d : s.app.ddl().items())
        if (d.isManual())
            p.text = d.id;
}

QCoro::Task<void> pickLedgerCategory(Stores& s, Picked& p)
{
    co_await s.app.finance().refreshAll();
    if (!s.app.finance().categories().empty())
        p.id = s.app.finance().categories().back().id;
}

QCoro::Task<void> loadMail(Stores& s, Picked& p)
{
    co_await s.app.mail().refresh();
    if (!s.app.mail().items().empty())
        p.id = s.app.mail().items().front().id;
}

QCoro::Task<void> pickPendingItem(Stores& s, Picked& p)
{
    // Nothing is loaded here: start() has already waited for the chat store's first load to end,
    // so the list is as full as it will get.
    if (!s.chat->aggregatedPending().empty())
        p.text = s.chat->aggregatedPending().front().id;
    // The body awaits nothing, so this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<void> nothing(Stores&, Picked&)
{
    // For the cases whose change is itself the load: their stores must still be empty when the
    // check before the change runs.
    co_return;
}

bool timerRuns(const TimeStore& time)
{
    // A timer record can be present and inactive, so both parts are needed. The stop cases also
    // ask for current() on its own, so that a store that knows of no timer does not pass as one
    // that has stopped.
    return time.current() && time.current()->active;
}

std::vector<SnapshotCase> snapshotCases()
{
    // The fields follow SnapshotCase: name, prepare, change, shows, and a final true where the
    // chat store is needed. The quoted names between the entries tell which snapshot the cases
    // below them cover.
    return {
        // "time-store"
        {"TimerStopped",
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // The timer is started through the client and then loaded, so the store sees it
             // running and the check before the change is false as required.
             OrvaneAPIClient& api = s.api;
             TimeStartRequest start{QStringLiteral("写代码"), std::nullopt, std::nullopt, QStringLiteral("app"), std::nullopt};
             co_await api.timeStart(std::move(start));
             co_await loadTime(s, p);
         },
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             // The call is not awaited. Its request may still be on the way when this coroutine
             // ends, and the test's settle() waits for it, as it does for the other changes that
             // end in a bare co_return.
             s.app.time().stop(std::nullopt);
             co_return;
         },
         [](Stores& s, const Picked&) { return s.app.time().current() && !timerRuns(s.app.time()); }},
        {"TimerStarted", loadTime,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             s.app.time().start(kChanged, std::nullopt);
             co_return;
         },
         [](Stores& s, const Picked&) { return timerRuns(s.app.time()) && s.app.time().current()->activity == kChanged; }},
        {"TimerStoppedElsewhereSeenByThePoll",
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // The order matters: the store loads between the start and the stop, so it still
             // believes the timer runs while the backend has ended it. Only refreshCurrent() can
             // then bring the two together.
             OrvaneAPIClient& api = s.api;
             TimeStartRequest start{QStringLiteral("写代码"), std::nullopt, std::nullopt, QStringLiteral("app"), std::nullopt};
             co_await api.timeStart(std::move(start));
             co_await loadTime(s, p);
             TimeStopRequest stop{};
             co_await api.timeStop(std::move(stop));
         },
         [](Stores& s, Picked&) -> QCoro::Task<void> { co_await s.app.time().refreshCurrent(); },
         [](Stores& s, const Picked&) { return s.app.time().current() && !timerRuns(s.app.time()); }},
        {"TimerStoppedByTheAgent",
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             OrvaneAPIClient& api = s.api;
             TimeStartRequest start{QStringLiteral("写代码"), std::nullopt, std::nullopt, QStringLiteral("app"), std::nullopt};
             co_await api.timeStart(std::move(start));
             co_await loadTime(s, p);
         },
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             // What the chat's agent reports after it stopped the timer on the backend.
             OrvaneAPIClient& api = s.api;
             // The stop goes to the backend past the store, which learns of it only from the
             // effect applied next.
             TimeStopRequest stop{};
             co_await api.timeStop(std::move(stop));
             s.app.time().applyChatEffect({TimeActivityEffect::Kind::stopped, std::nullopt, std::nullopt});
         },
         [](Stores& s, const Picked&) { return s.app.time().current() && !timerRuns(s.app.time()); }},
        {"EntryCorrected", pickEntry,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // Only the activity is set in the patch. The check asks for the same id with the new
             // text, so a new entry with that text would not do.
             TimeEntryUpdateRequest patch;
             patch.activity = kChanged;
             s.app.time().updateEntry(p.id, std::move(patch), {});
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return holds<TimeEntry>(s.app.time().entries(),
                                     [&](const TimeEntry& e) { return e.id == p.id && e.activity == kChanged; });
         }},
        {"EntryDeleted", pickEntry,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.time().deleteEntry(p.id, std::nullopt);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<TimeEntry>(s.app.time().entries(), [&](const TimeEntry& e) { return e.id == p.id; });
         }},
        {"EntryAddedByHand", loadTime,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             s.app.time().addManualEntry(TimeManualRequest{kSeedDay, QStringLiteral("07:00"), QStringLiteral("07:30"), kChanged,
                                                           std::nullopt, QStringLiteral("manual"), std::nullopt});
             co_return;
         },
         [](Stores& s, const Picked&) {
             // The case does not know the new row's id, so it looks for the text; the other adding
             // cases that write kChanged do the same.
             return holds<TimeEntry>(s.app.time().entries(), [](const TimeEntry& e) { return e.activity == kChanged; });
         }},
        {"TimeCategoryAdded", loadTime,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             s.app.time().addCategory(kChanged, QStringLiteral("#123456"));
             co_return;
         },
         [](Stores& s, const Picked&) {
             return holds<TimeCategory>(s.app.time().categories(), [](const TimeCategory& c) { return c.name == kChanged; });
         }},
        {"TimeCategoryRenamed", pickTimeCategory,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             TimeCategoryUpdateRequest patch;
             patch.name = kChanged;
             s.app.time().updateCategory(p.id, std::move(patch));
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return holds<TimeCategory>(s.app.time().categories(),
                                        [&](const TimeCategory& c) { return c.id == p.id && c.name == kChanged; });
         }},
        {"TimeCategoryDeleted", pickTimeCategory,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.time().deleteCategory(p.id);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<TimeCategory>(s.app.time().categories(), [&](const TimeCategory& c) { return c.id == p.id; });
         }},
        // "finance-store"
        {"TransactionChanged", loadLedger,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // The ledger's writes are awaited, unlike the timer's. The request calls the field
             // description_cn, while the transaction read back has it as desc_cn.
             UpdateTransactionRequest change;
             change.description_cn = kChanged;
             co_await s.app.finance().updateTransaction(p.id, std::move(change));
         },
         [](Stores& s, const Picked& p) {
             return holds<Transaction>(s.app.finance().transactions(),
                                       [&](const Transaction& t) { return t.id == p.id && t.desc_cn == kChanged; });
         }},
        {"TransactionDeleted", loadLedger,
         [](Stores& s, Picked& p) -> QCoro::Task<void> { co_await s.app.finance().deleteTransaction(p.id); },
         [](Stores& s, const Picked& p) {
             return !holds<Transaction>(s.app.finance().transactions(), [&](const Transaction& t) { return t.id == p.id; });
         }},
        {"TransactionBooked", loadLedger,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             // As the new-transaction sheet does: the write, then the ledger's changes.
             CreateTransactionRequest request{kSeedDay, 33.33, kChanged, kChanged, QStringLiteral("餐饮"), QStringLiteral("Arvel"),
                                              QString(), 1, QStringLiteral("AUD"), std::nullopt};
             co_await s.app.finance().createTransaction(std::move(request));
             co_await s.app.finance().refreshTransactions();
         },
         [](Stores& s, const Picked&) {
             return holds<Transaction>(s.app.finance().transactions(), [](const Transaction& t) { return t.desc_cn == kChanged; });
         }},
        {"PendingRowSkipped", loadLedger,
         [](Stores& s, Picked& p) -> QCoro::Task<void> { co_await s.app.finance().skipPending(p.pending); },
         [](Stores& s, const Picked& p) {
             return !holds<PendingImport>(s.app.finance().pendingImports(),
                                          [&](const PendingImport& r) { return r.id == p.pending.id; });
         }},
        {"PendingRowConfirmed", loadLedger,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // A request with no field set: the row is confirmed without any correction from this
             // case.
             const ConfirmPendingRequest asListed;
             co_await s.app.finance().confirmPending(p.pending, asListed);
         },
         [](Stores& s, const Picked& p) {
             return !holds<PendingImport>(s.app.finance().pendingImports(),
                                          [&](const PendingImport& r) { return r.id == p.pending.id; });
         }},
        {"LedgerCategoryAdded", loadLedger,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             const QString color = QStringLiteral("#123456");
             co_await s.app.finance().createCategory(kChanged, color);
         },
         [](Stores& s, const Picked&) {
             return holds<FinanceCategory>(s.app.finance().categories(),
                                           [](const FinanceCategory& c) { return c.name == kChanged; });
         }},
        {"LedgerCategoryRenamed", pickLedgerCategory,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             UpdateCategoryRequest change;
             change.name = kChanged;
             co_await s.app.finance().updateCategory(p.id, std::move(change));
         },
         [](Stores& s, const Picked& p) {
             return holds<FinanceCategory>(s.app.finance().categories(),
                                           [&](const FinanceCategory& c) { return c.id == p.id && c.name == kChanged; });
         }},
        {"LedgerCategoryDeleted", pickLedgerCategory,
         [](Stores& s, Picked& p) -> QCoro::Task<void> { co_await s.app.finance().deleteCategory(p.id); },
         [](Stores& s, const Picked& p) {
             return !holds<FinanceCategory>(s.app.finance().categories(),
                                            [&](const FinanceCategory& c) { return c.id == p.id; });
         }},
        // "finance-accounts"
        {"AccountRenamed",
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             const QString month = QStringLiteral("2025-03");
             // The accounts come from their own load for one month, so this case does not go
             // through loadLedger.
             co_await s.app.finance().refreshAccountModel(month, false);
             if (!s.app.finance().accounts().empty())
                 p.id = s.app.finance().accounts().front().id;
         },
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             UpdateAccountRequest change;
             change.name = kChanged;
             s.app.finance().updateAccount(p.id, std::move(change));
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return holds<Account>(s.app.finance().accounts(),
                                   [&](const Account& a) { return a.id == p.id && a.name == kChanged; });
         }},
        // "body-store"
        {"MetricAdded", loadBody,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             // The new row has to become the latest weight, since the check asks latest() for it
             // and not the list.
             s.app.body().addMetric(CreateMetricRequest{kSeedDay, QStringLiteral("weight_kg"), 72.9, QStringLiteral("kg")});
             co_return;
         },
         [](Stores& s, const Picked&) {
             const std::optional<BodyMetric> weight = s.app.body().latest(MetricType::weight());
             // 72.9 has no exact binary form, so this comparison also requires that the backend
             // and the snapshot give back the very same double.
             return weight && weight->value == 72.9;
         }},
        {"MetricChanged", loadBody,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             UpdateMetricRequest change;
             change.value = 80.25;
             s.app.body().updateMetric(p.id, std::move(change));
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return holds<BodyMetric>(s.app.body().metricsLatest(),
                                      [&](const BodyMetric& m) { return m.id == p.id && m.value == 80.25; });
         }},
        {"MetricDeleted", loadBody,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.body().deleteMetric(p.id);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<BodyMetric>(s.app.body().metricsLatest(), [&](const BodyMetric& m) { return m.id == p.id; });
         }},
        {"TargetsSaved", loadBody,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // A changed copy of what was loaded, so that saving alters the step target alone.
             BodyTargets targets = p.targets;
             targets.step_target = 12345;
             s.app.body().saveTargets(targets);
             co_return;
         },
         [](Stores& s, const Picked&) { return s.app.body().targets().step_target == 12345; }},
        {"DietAddedToday", loadBody,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // The overview of the day follows the diet log: it is loaded again after the write.
             s.app.body().addDiet(CreateDietRequest{p.text, QStringLiteral("lunch"), kChanged, std::nullopt, 777,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt});
             co_return;
         },
         [](Stores& s, const Picked& p) {
             const std::optional<BodyOverview>& overview = s.app.body().overview();
             // The old total is the base: 1500 kcal before must read 2277 after. The margin
             // absorbs rounding in the sum, and before the change the two sides differ by 777, so
             // the check is false then.
             return overview && overview->date == p.text && std::abs(overview->diet_totals.calories_kcal - (p.kcal + 777)) < 0.01;
         }},
        // "ddl-store"
        {"DeadlineAdded", loadDeadlines,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             s.app.ddl().addManual(kChanged, QStringLiteral("2025-03-20"), QStringLiteral("personal"));
             co_return;
         },
         [](Stores& s, const Picked&) {
             // A row whose id begins with "manual-temp-" does not count even when its title fits,
             // so the check holds only for a row under another id.
             return holds<DDLItem>(s.app.ddl().items(), [](const DDLItem& d) {
                 return d.title == kChanged && !d.id.startsWith(QStringLiteral("manual-temp-"));
             });
         }},
        {"DeadlineDone", loadDeadlines,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.ddl().markDone(p.text, true);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             // Looked for in items() and not in openItems(), because the check needs the row
             // itself with its new status.
             return holds<DDLItem>(s.app.ddl().items(),
                                   [&](const DDLItem& d) { return d.id == p.text && d.status == QStringLiteral("done"); });
         }},
        {"DeadlineChanged", pickManualDeadline,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.ddl().updateManual(p.text, kChanged);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return holds<DDLItem>(s.app.ddl().items(), [&](const DDLItem& d) { return d.id == p.text && d.title == kChanged; });
         }},
        {"DeadlineDeleted", pickManualDeadline,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.ddl().deleteManual(p.text);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<DDLItem>(s.app.ddl().items(), [&](const DDLItem& d) { return d.id == p.text; });
         }},
        // "mail-store"
        {"MailArchived", loadMail,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.mail().setStatus(p.id, QStringLiteral("archived"));
             co_return;
         },
         [](Stores& s, const Picked& p) {
             // Archiving is not a removal here: the mail must still be in the list, with its
             // status changed.
             return holds<MailItem>(s.app.mail().items(), [&](const MailItem& m) {
                 return m.id == p.id && m.status == QStringLiteral("archived");
             });
         }},
        {"MailMarkedAsAdvertising", loadMail,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.app.mail().setAd(p.id, true);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             // The check reads adItems(), a different list from the one the mail was picked from.
             return holds<MailItem>(s.app.mail().adItems(), [&](const MailItem& m) { return m.id == p.id; });
         }},
        // "servers-overview", "assets-store", "reports-history", "report-…": written by their loads
        {"ServersLoaded", nothing, [](Stores& s, Picked&) -> QCoro::Task<void> { co_await s.app.servers().refresh(); },
         [](Stores& s, const Picked&) { return s.app.servers().overview().has_value(); }},
        {"AssetsLoaded", nothing, [](Stores& s, Picked&) -> QCoro::Task<void> { co_await s.app.assets().refresh(); },
         [](Stores& s, const Picked&) { return !s.app.assets().items().empty(); }},
        {"ReportHistoryLoaded", nothing,
         [](Stores& s, Picked&) -> QCoro::Task<void> { co_await s.app.reports().refreshHistory(); },
         [](Stores& s, const Picked&) { return !s.app.reports().historyItems().empty(); }},
        {"ReportLoaded", nothing,
         [](Stores& s, Picked&) -> QCoro::Task<void> {
             // The same period and key are used in the check, which asks for the page under
             // exactly this pair.
             const QString period = QStringLiteral("daily");
             const QString key = QStringLiteral("2025-03-11");
             co_await s.app.reports().load(period, key, true);
         },
         [](Stores& s, const Picked&) {
             return s.app.reports().cachedHTML(QStringLiteral("daily"), QStringLiteral("2025-03-11")).has_value();
         }},
        // "pending-aggregated"
        {"PendingItemConfirmed", pickPendingItem,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.chat->confirm(p.text);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<PendingItem>(s.chat->aggregatedPending(), [&](const PendingItem& i) { return i.id == p.text; });
         },
         true},
        {"PendingItemEdited", pickPendingItem,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             // As the edit sheet does: the payload to the backend, then its answer into the store.
             AnyDict payload = s.chat->aggregatedPending().front().payload;
             // The payload is a copy of the listed one, so the other fields go back as they were
             // and only the amount differs.
             payload[QStringLiteral("amount")] = AnyCodableValue(6.5);
             StoreReply<PendingItem> saved = co_await s.chat->updatePending(p.text, std::move(payload));
             // If the backend gives no item back, nothing is applied, and the check after the
             // change reports it.
             if (saved.value)
                 s.chat->applyEditedPending(*saved.value);
         },
         [](Stores& s, const Picked& p) {
             return holds<PendingItem>(s.chat->aggregatedPending(), [&](const PendingItem& i) {
                 const auto amount = i.payload.find(QStringLiteral("amount"));
                 // The payload is free-form, so the amount may be absent; the comparison with
                 // end() has to come before the value is read.
                 return i.id == p.text && amount != i.payload.end() && amount->second == AnyCodableValue(6.5);
             });
         },
         true},
        {"PendingItemRejected", pickPendingItem,
         [](Stores& s, Picked& p) -> QCoro::Task<void> {
             s.chat->reject(p.text);
             co_return;
         },
         [](Stores& s, const Picked& p) {
             return !holds<PendingItem>(s.chat->aggregatedPending(), [&](const PendingItem& i) { return i.id == p.text; });
         },
         true},
    };
}

// Owns the stores of both starts, so that the live ones still exist while the offline ones are
// built, and the dead backend that the second start talks to.
class StoreSnapshotsOfflineStart : public StandinClientFixture, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
    }
    // Work still running uses the stores and clients, so it is waited for first. The stores go
    // next, while the clients, credentials and clock they were given pointers to still exist, and
    // the base fixture is torn down last.
    void TearDown() override
    {
        settle();
        chats.clear();
        apps.clear();
        StandinClientFixture::TearDown();
    }

    //! The stores of a start over `api`.
    Stores start(OrvaneAPIClient& api, bool withChat)
    {
        // Each AppState is held by pointer, so the reference handed out for the live start stays
        // valid when the offline start makes the vector grow.
        apps.push_back(std::make_unique<AppState>(AppStateOptions{&api, &credentials, &clock}));
        KovaltChatStore* chat = nullptr;
        if (withChat) {
            ChatStoreOptions o;
            o.client = &api;
            // Both starts get the same agent, which points at the dead port, so a chat case never
            // reaches a running agent, even in its live half.
            o.agent = &agent;
            o.clock = &clock;
            o.account = QStringLiteral("owner");
            chats.push_back(std::make_unique<KovaltChatStore>(QStringLiteral("default"), true, o));
            chat = chats.back().get();
            // Waits for both starts, the refused one too: the first load has to be over before a
            // case reads the pending list.
            EXPECT_TRUE(waitUntil([&] { return chat->historyDidLoad() == 1 && !chat->hasBackgroundWork(); }));
        }
        return Stores{api, *apps.back(), chat};
    }

    //! Until every store's exchange with the backend has ended and its snapshot is on disk.
    void settle()
    {
        EXPECT_TRUE(waitUntil([&] {
            const auto busy = [](const auto& app) {
                return app->time().currentMutationInFlight() > 0 || app->time().writesInFlight() > 0;
            };
            const auto chatBusy = [](const auto& chat) { return chat->hasBackgroundWork(); };
            // All of these must be idle in the same poll, because the end of one exchange can
            // start another.
            return client->requestsInFlight() == 0 && refusing.requestsInFlight() == 0 &&
                   std::none_of(apps.begin(), apps.end(), busy) && std::none_of(chats.begin(), chats.end(), chatBusy);
        }));
        // Comes after the wait, since an answer that arrives late may still change what is to be
        // saved.
        WidgetCache::finishJobs();
    }

    kovalt::test::TestClock clock{pinnedNow()};
    //! A backend that is down: nothing listens on its port.
    OrvaneAPIClient refusing{[this] {
        // The port is one that was free when asked for, so connections are refused at once and the
        // offline start does not have to wait for a timeout.
        OrvaneAPIClientOptions o;
        o.baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(kovalt::test::FakeServer::unusedPort()));
        o.credentials = &credentials;
        return o;
    }()};
    // Declared after `refusing`, whose address it reads while being constructed; members are
    // initialised in the order of their declaration.
    AgentClient agent{[this] {
        AgentClientOptions o;
        o.baseURL = refusing.baseURL();
        o.credentials = &credentials;
        return o;
    }()};
    // Declared after the clients and the clock, so these are destroyed before what they point to,
    // even if TearDown did not empty them.
    std::vector<std::unique_ptr<AppState>> apps;
    std::vector<std::unique_ptr<KovaltChatStore>> chats;
};

TEST_P(StoreSnapshotsOfflineStart, AStartWithoutTheBackendShowsTheChangeItTook)
{
    const SnapshotCase& c = GetParam();
    Stores live = start(*client, c.chat);
    // Filled once by the live start and used for the offline check as well, because the rows keep
    // their ids across the two.
    Picked picked;
    run(c.prepare(live, picked));
    // Loading may leave work behind. Waiting here keeps a late answer to it from being taken for
    // the effect of the change.
    settle();
    ASSERT_FALSE(c.shows(live, picked)) << "the change is not there before it is made";

    run(c.change(live, picked));
    settle();
    // Separates the two halves: a change that never reached the live stores stops here and is not
    // reported as a fault of the snapshot.
    ASSERT_TRUE(c.shows(live, picked)) << "the backend took the change";
    // A change can appear in a store before the backend has answered, so the time and finance
    // stores must also have ended without an error.
    ASSERT_FALSE(live.app.time().state().errorMessage);
    ASSERT_FALSE(live.app.finance().state().errorMessage);

    // Built over the cache the live stores have just written, with a client that can load nothing,
    // so what shows() finds must come from the snapshots.
    Stores offline = start(refusing, c.chat);
    // The ledger is restored in the background after construction, so the check has to wait for
    // it.
    EXPECT_TRUE(waitUntil([&] { return !offline.app.finance().isRestoringLedger(); }));
    EXPECT_TRUE(c.shows(offline, picked));
}

// The case name becomes the last part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EverySnapshot, StoreSnapshotsOfflineStart, ::testing::ValuesIn(snapshotCases()),
                         [](const ::testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::standin::test
