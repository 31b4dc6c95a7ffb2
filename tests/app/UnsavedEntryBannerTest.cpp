// SPDX-License-Identifier: MIT
// The sheets that close as soon as the user saves, against a backend that then refuses the
// write (gone: connection refused, or answering 500): the page names the entry that was not
// saved, lists nothing of it, and opens its sheet again with what was typed from "重新编辑",
// reached by Tab; once the backend takes writes again, one save sends the entry once and it is
// listed once. A write the backend takes is listed once and names nothing.
#include "app/body/BodyViewModel.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/deadlines/list/DDLItemCard.h"
#include "app/deadlines/list/DDLView.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/finance/FinanceView.h"
#include "app/finance/accounts/FinanceAccountDetailView.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/accounts/TransferSheet.h"
#include "app/finance/analysis/FinanceAnalysisView.h"
#include "app/finance/ledger/TransactionListModel.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "app/time/analysis/TimeAnalysisCards.h"
#include "app/time/analysis/TimeAnalysisView.h"
#include "app/time/day/TimeDayView.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "core/store/Detach.h"
#include "core/time/TimeCache.h"
#include "tests/app/Screenshots.h"
#include "tests/app/body/DietEditorDriver.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"
#include "tests/support/Zones.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

//! Text arriving as an input method commits it (the way Chinese is typed into a text box).
void commit(QWidget* field, const QString& text)
{
    // `sendEvent` delivers at once, so the event can live on the stack and the text is in the
    // field when this returns. A committed string takes the place of a selection, which is why the
    // edit cases select the old text before they call this.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// Selecting the whole text first makes what is typed replace the old value; without it, a duration
// of 30 retyped as 50 would end up holding both numbers.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    typeText(field, text);
}

// A key missing from the query gives an empty string, which the `/time/list` route reads as "no
// filter on the date".
QString queryItem(const ReceivedRequest& r, const char* key)
{
    return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QString::fromLatin1(key));
}

FakeReply json(const Json& j)
{
    return FakeReply::json(QByteArray::fromStdString(j.dump()));
}

//! What the scripted backend has stored, read and written on the server's threads.
struct Backend {
    // Guards `rows` and `next`: the server's threads read and write them while the test thread may
    // be seeding. `failing` is atomic because the write handler reads it before it takes this
    // lock.
    std::mutex lock;
    std::vector<Json> rows;
    // New ids count up from here, so the first created row gets 101 and cannot meet a seeded one
    // (1, 2, 5, 9, 11 and 21).
    std::int64_t next = 100;
    //! Writes are answered 500 while this holds.
    std::atomic<bool> failing{false};
};

// `ConnectionRefused` stops the server, so the write never arrives and is not counted;
// `ServerError` leaves it listening, so the write is counted and answered 500. The expectations on
// the request count differ for that reason.
enum class Failure { ConnectionRefused, ServerError };

//! A create the backend takes: what was sent with its new id and `stamp`, stored and answered.
std::function<FakeReply(Backend&, const Json&)> storedAsSent(Json stamp)
{
    // `stamp` is captured by value because the returned function outlives this call. It runs with
    // the backend's lock already held by `serveWrite`, so it may touch `rows` and `next` but must
    // not lock again.
    return [stamp](Backend& b, const Json& body) {
        Json row = body;
        row["id"] = ++b.next;
        // The stamp is merged last and wins over a field of the same name in the body; it supplies
        // what a server would add, such as `created_at`.
        row.update(stamp);
        b.rows.push_back(row);
        return json(row);
    };
}

// Declared ahead because the callbacks of `SheetCase` take the fixture by reference, while the
// fixture's own `writes` takes a `SheetCase`.
class UnsavedEntryBannerBackend;

// One sheet, described by callbacks that the tests run in a fixed order: `serve`, `page`, a wait
// for `ready`, then `enter`. The refused write goes on with `resend`. `listed` is asked in between
// and has to be 0 before `enter` in that test, so an edit case must recognise the new value and
// not the seeded one.
struct SheetCase {
    // Becomes part of the test's name and of the screenshot's file name, so it must be unique
    // among the cases and made of letters and digits, as GoogleTest asks of parameter names.
    const char* key;
    // `writes` compares method and path exactly with the requests received, so both must equal
    // what the case passes to `serveWrite`.
    QByteArray method; //!< of the write
    QByteArray path;
    //! How the page names the entry.
    QString name;
    //! The routes the page reads, and the write, which answers through `accept` unless failing.
    std::function<void(UnsavedEntryBannerBackend&)> serve;
    // Called after `serve`, as a page may start loading as soon as it exists. The fixture keeps
    // the result in its own `page`, which is destroyed ahead of the application state.
    std::function<std::unique_ptr<QWidget>(UnsavedEntryBannerBackend&)> page;
    //! Opens the sheet, types the entry and saves; the sheet is closed afterwards.
    std::function<void(AppState&, QWidget*)> enter;
    //! The sheet open again: it holds what was typed; then its save.
    std::function<void(AppState&, QWidget*)> resend;
    //! How many of the store's rows show the entry as typed.
    std::function<int(AppState&)> listed;
    //! The page has loaded what the sheet edits (none: nothing to wait for).
    std::function<bool(AppState&)> ready = {};
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.key;
}

//! The owner signed in on Tuesday 10 March 2026 over a scripted backend, and a page over it.
class UnsavedEntryBannerBackend : public FakeBackendTest {
public:
    using FakeBackendTest::app;
    using FakeBackendTest::clock;
    using FakeBackendTest::client;

    UnsavedEntryBannerBackend()
    {
        // The sign-in is stored, and waited for, before `connectTo`, so whatever that call sets up
        // finds the owner already there.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        // Noon in Melbourne on this day is 01:00 UTC, as daylight time puts it 11 hours ahead. The
        // rows of the cases are dated 2026-03-10, so they belong to the day the pages take as
        // today.
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(12, 0), melbourne()));
    }
    ~UnsavedEntryBannerBackend() override
    {
        // Members are destroyed after this body has run, so without the explicit reset the page
        // would still be alive, with its references into the application state, during
        // `disconnect`.
        page.reset();
        disconnect();
    }

    //! The write of the case: 500 while the backend fails, else `accept`'s answer.
    void serveWrite(const QByteArray& method, const QByteArray& path,
                    std::function<FakeReply(Backend&, const Json& body)> accept)
    {
        // The handler holds its own shared pointer to the backend. It runs on a server thread, and
        // `backend` is destroyed before the base class's `server`, so a captured `this` could be
        // used too late.
        server.on(method, path, [b = backend, accept](const ReceivedRequest& r) {
            // Tested before anything is parsed or stored: a refused write leaves `rows` as they
            // were, though the server has still recorded the request. The `detail` text is what
            // the banner is later expected to quote.
            if (b->failing)
                return FakeReply::json(R"({"detail":"服务器忙"})", 500);
            // Held while `accept` runs, so a case's callback changes the rows without locking.
            // `std::mutex` is not recursive: a callback that locked again would hang.
            std::lock_guard lock(b->lock);
            // Parsing an empty text throws in nlohmann, so a write without a body is read as an
            // empty object.
            return accept(*b, Json::parse(r.body.isEmpty() ? QByteArray("{}") : r.body));
        });
    }
    //! The stored rows, as `shape` makes a reply of them.
    void serveList(const QByteArray& path, std::function<FakeReply(const std::vector<Json>&, const ReceivedRequest&)> shape)
    {
        // Reads do not look at `failing`. While writes are refused the lists keep loading, so an
        // entry missing from the page is one that was not stored, not one that could not be read.
        server.on("GET", path, [b = backend, shape](const ReceivedRequest& r) {
            std::lock_guard lock(b->lock);
            return shape(b->rows, r);
        });
    }
    // Can be called before or after the routes are set up, because the list handlers look at the
    // rows when a request comes in. It has to come before the page loads, or the first load misses
    // the row.
    void seed(Json row)
    {
        std::lock_guard lock(backend->lock);
        backend->rows.push_back(std::move(row));
    }

    // Fixed replies for the side data of the finance pages. None of them follows the stored rows,
    // so after a write only the ledger or the account list served by the caller changes.
    void serveFinance()
    {
        // One category is served. The new transaction case never picks one, yet expects 餐饮 in the
        // reopened sheet.
        server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#F97316"}])"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/physical-assets", FakeReply::json("[]"));
        server.on("GET", "/finance/financial-assets", FakeReply::json(R"({"value":0,"currency":"AUD","updated":"2026-03-01"})"));
        server.on("GET", "/finance/net-worth",
                  FakeReply::json(R"({"net_worth_aud":1,"cash_aud":1,"financial_aud":0,"physical_aud":0,"fx_cny_aud":0.2})"));
        server.on("GET", "/finance/cash-flow",
                  FakeReply::json(R"({"month":"2026-03","inflow":0,"outflow":0,"net":0})"));
    }
    void serveLedger()
    {
        // The ledger answers with the stored rows as they are, without looking at their kind, so a
        // case built on it should store transactions alone.
        serveFinance();
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        // Parentheses matter here: `Json(rows)` converts the vector to an array, while
        // `Json{rows}` can be taken as an initializer list and wrap that array in another one.
        serveList("/finance/transactions", [](const std::vector<Json>& rows, const ReceivedRequest&) { return json(Json(rows)); });
    }
    //! The analysis page's cards for March; its list is the ledger's.
    void serveFinanceAnalysis()
    {
        // The totals agree with the one seeded transaction: 4.5 spent, one expense, net -4.5. They
        // are not worked out again after a write, which is enough because the case types a new
        // description and leaves the amount.
        server.on("GET", "/analysis/finance",
                  json(Json{{"start", "2026-03-01"}, {"end", "2026-03-10"}, {"label", "三月"}, {"total_expense", 4.5},
                            {"total_income", 0}, {"net", -4.5}, {"self_income", 0}, {"self_sufficiency_pct", 0},
                            {"my_expense", 4.5}, {"arvel_expense", 4.5}, {"selka_expense", 0}, {"shared_expense", 0},
                            {"by_nature", Json::array()}, {"by_group", Json::array()}, {"by_cat", Json::array()},
                            {"by_income_cat", Json::array()}, {"by_day_expense", Json::array()}, {"expense_count", 1},
                            {"income_count", 0}}));
    }
    void serveBody()
    {
        // Meals, workouts and measurements share one vector, so each route picks its rows by a
        // field that marks the kind: `food_name` here, `workout_type` and `metric_type` further
        // down. A meal must also match the asked date exactly, so a query without a date finds
        // none.
        serveList("/body/diet", [](const std::vector<Json>& rows, const ReceivedRequest& r) {
            Json entries = Json::array();
            double kcal = 0;
            for (const Json& row : rows)
                if (row.contains("food_name") && QString::fromStdString(row["date"]) == queryItem(r, "date")) {
                    entries.push_back(row);
                    // The energy total is summed from the matching rows so that it agrees with
                    // them: one stored meal of 105 gives 105, no meal gives 0. A meal row must
                    // carry a numeric `calories_kcal`, since reading an absent key from a const
                    // `Json` is undefined.
                    kcal += row["calories_kcal"].get<double>();
                }
            return json(Json{{"date", queryItem(r, "date").toStdString()},
                             {"entries", entries},
                             {"totals", {{"calories_kcal", kcal}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}}});
        });
        // Answered 404, so the diet cases rest on the `/body/diet` list.
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        serveList("/body/fitness", [](const std::vector<Json>& rows, const ReceivedRequest&) {
            Json list = Json::array();
            for (const Json& row : rows)
                if (row.contains("workout_type"))
                    list.push_back(row);
            // With no workout stored this is an empty array, not null, because `list` starts as
            // `Json::array()`.
            return json(list);
        });
        server.on("GET", "/body/fitness/summary", FakeReply::json(R"({"total_min":0,"total_count":0,"days":[],"by_type":[]})"));
        // Kept in a variable because two routes answer with it, `/body/targets` and the overview,
        // which have to agree.
        const QByteArray targets = R"({"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                                   R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})";
        const QByteArray nothing = R"({"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0})";
        // The overview stays at zero whatever is stored; the cases look for their entry in the
        // lists and in the latest metrics instead.
        server.on("GET", "/body/overview",
                  FakeReply::json(R"({"date":"2026-03-10","diet_totals":)" + nothing + R"(,"targets":)" + targets +
                                  R"(,"today_metrics":{},"today_fitness":[],"weight_series":[],)"
                                  R"("energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})"));
        server.on("GET", "/body/targets", FakeReply::json(targets));
        serveList("/body/metrics/latest", [](const std::vector<Json>& rows, const ReceivedRequest&) {
            // The answer when no measurement is stored: 72 kg from the day before. It differs from
            // the 72.9 the weight case types, so that case starts with nothing listed.
            Json latest = Json{{"id", 7},          {"date", "2026-03-09"},  {"metric_type", "weight_kg"},
                               {"value", 72},      {"unit", "kg"},          {"source", "manual"},
                               {"recorded_at", "2026-03-09T01:00:00Z"}};
            // The last stored measurement replaces the default, whatever its type, so the reply
            // holds exactly one metric: 72 before the save and 72.9 after it.
            for (const Json& row : rows)
                if (row.contains("metric_type"))
                    latest = row;
            return json(Json{{"metrics", Json::array({latest})}, {"as_of", "x"}});
        });
        server.on("GET", "/body/metrics/series", FakeReply::json(R"({"metric_type":"weight_kg","unit":"kg","points":[]})"));
    }
    void serveTime()
    {
        // No timer is running, so the lists below are the one source of entries.
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/categories", FakeReply::json(R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"}])"));
        server.on("GET", "/time/summary",
                  FakeReply::json(R"({"from":"2026-03-10","to":"2026-03-10","days":[],"category_totals":[],"total_min":0,"entry_count":0})"));
        server.on("GET", "/pending", FakeReply::json("[]"));
        serveList("/time/list", [](const std::vector<Json>& rows, const ReceivedRequest& r) {
            Json list = Json::array();
            // The stored entries are confirmed ones, so a request for unconfirmed entries gets an
            // empty list. Without this the same entry could come back from both requests and be
            // counted twice.
            if (queryItem(r, "confirmed") == u"0")
                return json(list);
            // An empty date means that the request did not ask for a single day, and it then gets
            // the entries of all days.
            const QString date = queryItem(r, "date");
            for (const Json& row : rows)
                if (date.isEmpty() || QString::fromStdString(row["date"]) == date)
                    list.push_back(row);
            return json(list);
        });
    }
    //! "时间分析" of the stored entries, without its insight.
    void serveTimeAnalysis()
    {
        // Gives the stored entries in the shape of the analysis route, where `start_time` becomes
        // `start` and `end_time` becomes `end`. The range is echoed and not applied, so every
        // stored row is returned whichever period the page asks for.
        serveList("/analysis/time", [](const std::vector<Json>& rows, const ReceivedRequest& r) {
            Json entries = Json::array();
            // The 60 minutes are fixed and fit the seeded entry, 09:00 to 10:00; a row of another
            // length would need its own figure. Category and colour repeat the one category from
            // `/time/categories`.
            for (const Json& row : rows)
                entries.push_back(Json{{"id", row["id"]}, {"date", row["date"]}, {"start", row["start_time"]},
                                       {"end", row["end_time"]}, {"duration_min", 60}, {"activity", row["activity"]},
                                       {"category_id", 1}, {"category_name", "工作"}, {"value_dim", "推进"},
                                       {"color", "#4F46E5"}});
            return json(Json{{"start", queryItem(r, "start").toStdString()}, {"end", queryItem(r, "end").toStdString()},
                             {"label", "本周"}, {"total_min", 60}, {"awake_min", 60}, {"sleep_min", 0},
                             {"polaris_pct", 100}, {"push_min", 60}, {"by_dim", Json::array()},
                             {"by_cat", Json::array()}, {"daily", Json::array()}, {"entries", entries},
                             {"count", entries.size()}});
        });
        server.on("GET", "/analysis/time/attribution", FakeReply::json(R"({"detail":"not here"})", 404));
    }
    // Both accounts are in AUD, so a transfer between them needs no exchange rate. A transfer of
    // 50 takes the balances from 100 and 20 to 50 and 70.
    void serveAccounts()
    {
        serveFinance();
        server.on("GET", "/finance/transactions", FakeReply::json("[]"));
        serveList("/finance/accounts", [](const std::vector<Json>& rows, const ReceivedRequest&) { return json(Json(rows)); });
        // The balances are written as doubles so that both tuples have the same type, which a
        // braced list in a range-for needs. The rows are read when a request arrives, so seeding
        // after the routes are set is in time.
        for (const auto& [id, name, balance] : {std::tuple{1, "钱包一", 100.0}, std::tuple{2, "钱包二", 20.0}})
            seed(Json{{"id", id},           {"name", name},         {"kind", "bank"},          {"currency", "AUD"},
                      {"owner", "Arvel"},   {"icon", ""},           {"color", "#4F46E5"},      {"capture_hint", "manual"},
                      {"sort_order", id},   {"system_balance", balance}, {"has_baseline", false}});
    }

    //! The page's row naming the unsaved entry, when it shows.
    QWidget* banner() const
    {
        // Found by object name, so the same lookup serves pages of different classes. It gives
        // null both when the page has no such row and when the row is hidden; `page` must be set.
        auto* b = page->findChild<QWidget*>(QStringLiteral("unsavedEntryBanner"));
        return b && b->isVisibleTo(page.get()) ? b : nullptr;
    }
    QString bannerText() const
    {
        // The visible labels are joined in child order with nothing between them, so separators
        // seen in the result are part of the labels' own text. Without a banner the text is empty.
        QString text;
        if (QWidget* b = banner())
            for (const QLabel* label : b->findChildren<QLabel*>())
                if (label->isVisibleTo(b))
                    text += label->text();
        return text;
    }
    std::size_t writes(const QByteArray& method, const QByteArray& path) const
    {
        // Counts over all the requests the server still has on record, so the tests take a number
        // beforehand and compare the difference.
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    std::size_t writes(const SheetCase& c) const { return writes(c.method, c.path); }
    // True at a moment when nothing is in flight, which is also the case before a request has
    // started. The waits therefore mostly pair it with a visible effect, such as the banner or a
    // listed row.
    bool settled() const { return client->requestsInFlight() == 0; }

    // Shared with the route handlers, which keep it alive for as long as the server may call them.
    std::shared_ptr<Backend> backend = std::make_shared<Backend>();
    std::unique_ptr<QWidget> page;
    // Owned here because the application's time store and the page use it through a raw pointer
    // after the callback that makes it has returned. Cases without time entries leave it null.
    std::unique_ptr<TimeCache> timeCache;
};

class UnsavedEntryBannerRefusedWrite : public UnsavedEntryBannerBackend,
                                       public testing::WithParamInterface<std::tuple<SheetCase, Failure>> {};

//! A page shown at 1100 × 900.
template <class View, class... Args>
std::unique_ptr<QWidget> shownPage(Args&&... args)
{
    // Built as the concrete view and returned as a plain `QWidget`; the cases cast it back with
    // `static_cast`, which is valid as long as a case keeps to the view its own `page` made.
    auto view = std::make_unique<View>(std::forward<Args>(args)...);
    view->resize(1100, 900);
    view->show();
    return view;
}

// Looks for a sheet among the page's descendants, however deep, so one opened from a detail view
// is found too. A closed sheet that is not yet deleted is still a child, hence the test for
// visibility. Null means that none is showing.
template <class Sheet>
Sheet* shownSheet(QWidget* page)
{
    for (Sheet* sheet : page->findChildren<Sheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

//! Waits for the sheet the page opens, and gives it.
template <class Sheet>
Sheet* waitForSheet(QWidget* page)
{
    // The outcome of the wait is dropped on purpose; the second look decides. On a timeout the
    // failure recorded here is not fatal and null is returned, so a caller must assert on the
    // pointer before using it.
    waitUntil([&] { return shownSheet<Sheet>(page) != nullptr; });
    Sheet* sheet = shownSheet<Sheet>(page);
    EXPECT_TRUE(sheet) << "no sheet open";
    return sheet;
}

// Satisfied by a sheet that is hidden as well as by one already destroyed, since the search is
// repeated from the page on each check and no pointer to the sheet is kept.
template <class Sheet>
void waitClosed(QWidget* page)
{
    EXPECT_TRUE(waitUntil([&] { return shownSheet<Sheet>(page) == nullptr; }, std::chrono::milliseconds(2000)))
        << "the sheet closes as the user saves";
}

//! Tabs from the page's first widget until `target` has the focus, as a keyboard user reaches it;
//! false when Tab goes round the page without reaching it.
bool tabTo(QWidget* page, QWidget* target)
{
    // Qt gives the keyboard focus within the active window, so the page's window has to be made
    // active before `setFocus` can take effect.
    QApplication::setActiveWindow(page->window());
    page->setFocus(Qt::OtherFocusReason);
    // An upper limit for one trip round the page: a page with 40 descendants gets at most 41
    // presses. Without it the loop would run forever when `target` is not in the tab order.
    std::size_t stops = page->findChildren<QWidget*>().size() + 1;
    while (!target->hasFocus() && stops-- > 0) {
        // Each key goes to the widget that has the focus now, as a real key press would; the page
        // takes it when nothing has the focus.
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : page, Qt::Key_Tab);
    }
    return target->hasFocus();
}

// Callers must name `Row`, as in `countOf<Transaction>(...)`: a lambda is not a `std::function`,
// so the type cannot be deduced from it.
template <class Row>
int countOf(const std::vector<Row>& rows, const std::function<bool(const Row&)>& holds)
{
    return int(std::count_if(rows.begin(), rows.end(), holds));
}

// Shared by the steps that type the text, check it in the reopened sheet and look for it in the
// store, so the three cannot drift apart.
const QString kLunch = QStringLiteral("工作午餐");
const QString kCake = QStringLiteral("咖啡和蛋糕");

// Builds the table that both parameterised tests run through. The helper lambdas below are copied
// into the callbacks that use them, so nothing in the returned cases refers back to this call.
std::vector<SheetCase> sheetCases()
{
    using Fixture = UnsavedEntryBannerBackend;
    auto financeView = [](Fixture& f) -> std::unique_ptr<QWidget> {
        auto view = shownPage<FinanceView>(*f.app, FinanceScreenContext{&f.clock, nullptr});
        // The load is started by hand here, after the view is shown; the cases that need a row
        // then wait for the store to hold it.
        static_cast<FinanceView*>(view.get())->model().refresh();
        return view;
    };
    auto dietPage = [](Fixture& f) { return shownPage<BodyDietView>(f.app->body(), BodyScreenContext{&f.clock, melbourne()}); };
    auto fitnessPage = [](Fixture& f) {
        return shownPage<BodyFitnessView>(f.app->body(), BodyScreenContext{&f.clock, melbourne()});
    };
    auto metricsPage = [](Fixture& f) {
        return shownPage<BodyMetricsView>(f.app->body(), BodyScreenContext{&f.clock, melbourne()});
    };
    auto deadlinesPage = [](Fixture& f) { return shownPage<DDLView>(f.app->ddl()); };
    auto timeDay = [](Fixture& f) {
        // The cache is made and handed to the time store before the view exists, so the view's
        // first load already goes through it.
        f.timeCache = std::make_unique<TimeCache>(f.client.get(), &f.clock);
        f.app->time().setCache(f.timeCache.get());
        return shownPage<TimeDayView>(*f.app, TimeScreenContext{&f.clock, nullptr, melbourne()});
    };
    auto accountsView = [](Fixture& f) { return shownPage<FinanceAccountsView>(f.app->finance()); };
    // Turns what a transaction write sends into a row as the ledger lists it. Five fields are
    // copied and the date is fixed at the clock's day, so a date in the body is ignored. The body
    // must hold those five, which is why the seeded transactions spell them all out.
    auto transactionRow = [](std::int64_t id, const Json& body) {
        return Json{{"id", id},
                    {"date", "2026-03-10"},
                    {"amount", body["amount"]},
                    {"currency", body["currency"]},
                    {"category", body["category"]},
                    {"spender", body["spender"]},
                    {"description_cn", body["description_cn"]}};
    };
    // Applies a partial update to the row whose `key` equals `id`. The reference it returns points
    // into `rows` and stays valid only while the caller holds the lock; the handlers turn it into
    // a reply or drop it before they return.
    auto patched = [](Backend& b, const char* key, const Json& id, const Json& body) -> Json& {
        for (Json& row : b.rows)
            if (row[key] == id) {
                // Merges at the top level: a field that was sent replaces the stored one, and a
                // field that was not sent keeps its value. An edit of the description thus leaves
                // the amount of 4.5 in place.
                for (auto it = body.begin(); it != body.end(); ++it)
                    row[it.key()] = it.value();
                return row;
            }
        // There is no row to refer to, so it throws; an edit case must therefore seed the row that
        // its path names.
        throw std::runtime_error("no such row");
    };

    // The fields follow the order of `SheetCase`. The cases that create an entry end after
    // `listed`, which leaves `ready` empty: they have no row to wait for before the sheet opens.
    return {
        {"NewTransaction", "POST", "/finance/transactions", kLunch,
         [transactionRow](Fixture& f) {
             f.serveLedger();
             f.serveWrite("POST", "/finance/transactions", [transactionRow](Backend& b, const Json& body) {
                 // The id is taken once and used for both the stored row and the reply, which must
                 // agree. In this case it is 101.
                 const std::int64_t id = ++b.next;
                 b.rows.push_back(transactionRow(id, body));
                 return json(Json{{"ok", true}, {"id", id}});
             });
         },
         financeView,
         [](AppState&, QWidget* page) {
             QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("newTransactionButton")), Qt::LeftButton);
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             // The amount goes through the keyboard and the description through an input method,
             // so both ways of entering text are used in one entry.
             retype(sheet->amountField(), QStringLiteral("33.33"));
             sheet->descriptionField()->setFocus();
             commit(sheet->descriptionField(), kLunch);
             // `click()` does nothing on a disabled button. Asserting here points at the
             // incomplete form, where the test would otherwise stop later with a sheet that never
             // closes.
             ASSERT_TRUE(sheet->saveButton()->isEnabled());
             sheet->saveButton()->click();
             waitClosed<TransactionEditSheet>(page);
         },
         [](AppState&, QWidget* page) {
             // The test has already pressed the banner's button, so this waits for the sheet that
             // it opens and does not open one itself.
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("33.33"));
             EXPECT_EQ(sheet->descriptionField()->toPlainText(), kLunch);
             // The category was never typed; it shows that the whole draft was kept and not just
             // the text fields.
             EXPECT_EQ(sheet->draft().category, QStringLiteral("餐饮"));
             // There is no wait for closing here: the test goes on to wait for `listed` to become
             // 1, which covers the rest.
             sheet->saveButton()->click();
         },
         [](AppState& app) {
             // Both the description and the amount must match, so a row saved with one of them
             // lost is not counted. The exact comparison expects 33.33 to come back as it was
             // sent, with no arithmetic done to it.
             return countOf<Transaction>(app.finance().transactions(), [](const Transaction& t) {
                 return t.desc_cn == kLunch && t.amount == 33.33;
             });
         }},
        {"EditTransaction", "PUT", "/finance/transactions/5", kCake,
         [transactionRow, patched](Fixture& f) {
             f.serveLedger();
             // The seeded description is a different text from the one typed later, so `listed` is
             // 0 until the edit is stored.
             f.seed(transactionRow(5, Json{{"amount", 4.5}, {"currency", "AUD"}, {"category", "餐饮"}, {"spender", "Arvel"},
                                           {"description_cn", "咖啡"}}));
             f.serveWrite("PUT", "/finance/transactions/5", [patched](Backend& b, const Json& body) {
                 patched(b, "id", 5, body);
                 return json(Json{{"ok", true}});
             });
         },
         financeView,
         [](AppState&, QWidget* page) {
             auto* view = static_cast<FinanceView*>(page);
             // `front()` of an empty vector is undefined, so the edit is not requested before the
             // store holds the row.
             WAIT_TRUE(!view->model().store().transactions().empty(), 10000);
             view->model().requestEdit(view->model().store().transactions().front());
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             sheet->descriptionField()->setFocus();
             // Without the selection the committed text would be inserted beside 咖啡 and the
             // description would hold both.
             sheet->descriptionField()->selectAll();
             commit(sheet->descriptionField(), kCake);
             sheet->saveButton()->click();
             waitClosed<TransactionEditSheet>(page);
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->descriptionField()->toPlainText(), kCake);
             // This field was not touched by the edit: 4.5 from the backend shows with two
             // decimals, as 4.50.
             EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("4.50"));
             sheet->saveButton()->click();
         },
         [](AppState& app) {
             // The id is checked along with the text, so the match is the seeded row changed in
             // place and not a second one beside it.
             return countOf<Transaction>(app.finance().transactions(),
                                         [](const Transaction& t) { return t.id == 5 && t.desc_cn == kCake; });
         },
         [](AppState& app) { return !app.finance().transactions().empty(); }},
        // The analysis page edits the ledger's rows in the same sheet.
        {"EditTransactionFromAnalysis", "PUT", "/finance/transactions/5", kCake,
         [transactionRow, patched](Fixture& f) {
             f.serveLedger();
             // The page takes its figures from this route and its rows from the ledger, so both
             // have to be served.
             f.serveFinanceAnalysis();
             f.seed(transactionRow(5, Json{{"amount", 4.5}, {"currency", "AUD"}, {"category", "餐饮"}, {"spender", "Arvel"},
                                           {"description_cn", "咖啡"}}));
             f.serveWrite("PUT", "/finance/transactions/5", [patched](Backend& b, const Json& body) {
                 patched(b, "id", 5, body);
                 return json(Json{{"ok", true}});
             });
         },
         [](Fixture& f) {
             // The finance store is filled from outside the view. The load runs on its own, and
             // the case's `ready` holds the test until the transaction has arrived.
             detach(f.app->finance().refreshAll(), "the ledger the page lists");
             return shownPage<FinanceAnalysisView>(*f.app, f.clock);
         },
         [](AppState&, QWidget* page) {
             auto* view = static_cast<FinanceAnalysisView*>(page);
             // The cast gives null when the list is on a model of another class, which the
             // assertion reports before the pointer is used.
             auto* rows = qobject_cast<TransactionListModel*>(view->list()->model());
             ASSERT_TRUE(rows);
             // The store being filled is not enough: the list model has to show the row too, since
             // the edit takes its transaction from row 0 of that model.
             WAIT_TRUE(rows->rowCount() == 1, 10000);
             view->openEdit(rows->row(0).tx);
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             sheet->descriptionField()->setFocus();
             sheet->descriptionField()->selectAll();
             commit(sheet->descriptionField(), kCake);
             sheet->saveButton()->click();
             waitClosed<TransactionEditSheet>(page);
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<TransactionEditSheet>(page);
             ASSERT_TRUE(sheet);
             // The number in the title tells that the reopened sheet still edits transaction 5; a
             // sheet that had become a new entry would have the same text in its fields.
             EXPECT_EQ(sheet->windowTitle(), QStringLiteral("编辑交易 · #5"));
             EXPECT_EQ(sheet->descriptionField()->toPlainText(), kCake);
             sheet->saveButton()->click();
         },
         [](AppState& app) {
             return countOf<Transaction>(app.finance().transactions(),
                                         [](const Transaction& t) { return t.id == 5 && t.desc_cn == kCake; });
         },
         [](AppState& app) { return !app.finance().transactions().empty(); }},
        {"AddMeal", "POST", "/body/diet", QStringLiteral("牛肉面"),
         [](Fixture& f) {
             f.serveBody();
             // The sent body is stored whole, so it is the body's own `food_name` and `date` that
             // let the diet route find the meal again.
             f.serveWrite("POST", "/body/diet", storedAsSent({{"created_at", "2026-03-10T01:00:00Z"}}));
         },
         dietPage,
         [](AppState&, QWidget* page) {
             addMealByHand(static_cast<BodyDietView*>(page), QStringLiteral("牛肉面"), QStringLiteral("105"));
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyDietView*>(page);
             // The view owns the editor and gives null while none is open, so the pointer is
             // tested before its visibility.
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             DietEntryEditor* e = v->editor();
             EXPECT_EQ(e->nameField()->text(), QStringLiteral("牛肉面"));
             EXPECT_EQ(e->numberField(DietEntryEditorModel::NumberField::Calories)->text(), QStringLiteral("105"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             // The day's diet is absent until it has been loaded; that counts as nothing listed.
             if (!app.body().diet())
                 return 0;
             return countOf<DietEntry>(app.body().diet()->entries, [](const DietEntry& e) {
                 return e.food_name == u"牛肉面" && e.calories_kcal == 105;
             });
         }},
        {"EditMeal", "PATCH", "/body/diet/9", QStringLiteral("皮蛋瘦肉粥"),
         [patched](Fixture& f) {
             f.serveBody();
             f.seed(Json{{"id", 9}, {"date", "2026-03-10"}, {"meal", "breakfast"}, {"food_name", "粥"},
                         {"calories_kcal", 200}, {"source", "manual"}, {"created_at", "2026-03-10T00:00:00Z"}});
             // Answers with the whole row after the merge, while the transaction and time edits
             // answer a bare `ok`.
             f.serveWrite("PATCH", "/body/diet/9", [patched](Backend& b, const Json& body) { return json(patched(b, "id", 9, body)); });
         },
         dietPage,
         [](AppState& app, QWidget* page) {
             auto* v = static_cast<BodyDietView*>(page);
             // Taking `front()` is sound because this case's `ready` has seen exactly one meal
             // before `enter` is called.
             v->openEditor(app.body().diet()->entries.front());
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             retype(v->editor()->nameField(), QStringLiteral("皮蛋瘦肉粥"));
             QTest::mouseClick(v->editor()->saveButton(), Qt::LeftButton);
             // The sheet counts as closed when the view has let go of its editor, so later calls
             // to `editor()` can give the reopened one only.
             WAIT_TRUE(!v->editor(), 5000);
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyDietView*>(page);
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             EXPECT_EQ(v->editor()->titleLabel()->text(), QStringLiteral("编辑食物"));
             EXPECT_EQ(v->editor()->nameField()->text(), QStringLiteral("皮蛋瘦肉粥"));
             // The 200 comes from the seeded meal and was not retyped: reopening has to bring back
             // the untouched fields as well as the changed one.
             EXPECT_EQ(v->editor()->numberField(DietEntryEditorModel::NumberField::Calories)->text(), QStringLiteral("200"));
             QTest::mouseClick(v->editor()->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             if (!app.body().diet())
                 return 0;
             // The id ties the new name to the meal that was seeded as 粥.
             return countOf<DietEntry>(app.body().diet()->entries,
                                       [](const DietEntry& e) { return e.id == 9 && e.food_name == u"皮蛋瘦肉粥"; });
         },
         [](AppState& app) { return app.body().diet() && app.body().diet()->entries.size() == 1; }},
        {"EditWorkout", "PATCH", "/body/fitness/21", QStringLiteral("跑步"),
         [patched](Fixture& f) {
             f.serveBody();
             f.seed(Json{{"id", 21}, {"date", "2026-03-10"}, {"workout_type", "跑步"}, {"duration_min", 30},
                         {"source", "manual"}, {"created_at", "2026-03-10T02:00:00Z"}});
             f.serveWrite("PATCH", "/body/fitness/21",
                          [patched](Backend& b, const Json& body) { return json(patched(b, "id", 21, body)); });
         },
         fitnessPage,
         [](AppState& app, QWidget* page) {
             auto* v = static_cast<BodyFitnessView*>(page);
             v->openEditor(app.body().fitness().front());
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             // Only the duration changes, from 30 to 50, so `listed` recognises the edit by it,
             // while the banner still names the workout by its type, 跑步.
             retype(v->editor()->durationField(), QStringLiteral("50"));
             QTest::mouseClick(v->editor()->saveButton(), Qt::LeftButton);
             WAIT_TRUE(!v->editor(), 5000);
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyFitnessView*>(page);
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             EXPECT_EQ(v->editor()->windowTitle(), QStringLiteral("编辑训练"));
             EXPECT_EQ(v->editor()->durationField()->text(), QStringLiteral("50"));
             QTest::mouseClick(v->editor()->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             return countOf<FitnessEntry>(app.body().fitness(),
                                          [](const FitnessEntry& e) { return e.id == 21 && e.duration_min == 50; });
         },
         [](AppState& app) { return app.body().fitness().size() == 1; }},
        {"AddWorkout", "POST", "/body/fitness", QStringLiteral("攀岩"),
         [](Fixture& f) {
             f.serveBody();
             f.serveWrite("POST", "/body/fitness", storedAsSent({{"created_at", "2026-03-10T02:00:00Z"}}));
         },
         fitnessPage,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyFitnessView*>(page);
             QTest::mouseClick(v->addButton(), Qt::LeftButton);
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             FitnessEntryEditor* e = v->editor();
             // The last chip is pressed before `customField` is used; the text typed there is what
             // `listed` expects to find as `workout_type`.
             QTest::mouseClick(e->chips().back(), Qt::LeftButton);
             e->customField()->setFocus();
             typeText(e->customField(), QStringLiteral("攀岩"));
             // Nothing is selected first, so this relies on the field starting empty; digits
             // already in it would remain beside the 45.
             QTest::keyClicks(e->durationField(), QStringLiteral("45"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             WAIT_TRUE(!v->editor(), 5000);
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyFitnessView*>(page);
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             FitnessEntryEditor* e = v->editor();
             EXPECT_EQ(e->customField()->text(), QStringLiteral("攀岩"));
             EXPECT_EQ(e->durationField()->text(), QStringLiteral("45"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             // The type and the duration are both matched, so a workout that lost its free-text
             // type on the way is not counted.
             return countOf<FitnessEntry>(app.body().fitness(), [](const FitnessEntry& e) {
                 return e.workout_type == u"攀岩" && e.duration_min == 45;
             });
         }},
        {"AddWeight", "POST", "/body/metrics", QStringLiteral("72.9"),
         [](Fixture& f) {
             f.serveBody();
             f.serveWrite("POST", "/body/metrics", storedAsSent({{"recorded_at", "2026-03-10T02:00:00Z"}}));
         },
         metricsPage,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyMetricsView*>(page);
             // The accessor can give null while the page is still without its button, so the
             // button is waited for before it is clicked.
             WAIT_TRUE(v->entryButton(), 5000);
             QTest::mouseClick(v->entryButton(), Qt::LeftButton);
             WAIT_TRUE(v->entryEditor() && v->entryEditor()->isVisible(), 5000);
             // The editor may be deleted when it closes. A `QPointer` becomes null then, so the
             // wait below can look at it without touching freed memory, whether the editor is
             // hidden or destroyed.
             QPointer<MetricEntryEditor> e = v->entryEditor();
             QTest::keyClicks(e->valueField(), QStringLiteral("72.9"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             WAIT_TRUE(!e || !e->isVisible(), 5000);
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<BodyMetricsView*>(page);
             WAIT_TRUE(v->entryEditor() && v->entryEditor()->isVisible(), 5000);
             MetricEntryEditor* e = v->entryEditor();
             EXPECT_EQ(e->valueField()->text(), QStringLiteral("72.9"));
             // The type was not chosen by hand; the reopened editor has to keep the one it was
             // saved with.
             EXPECT_EQ(e->typeBox()->currentData().toString(), QStringLiteral("weight_kg"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             // The comparison is on the value alone: the default reply carries 72, so 72.9 can
             // match nothing before the save.
             return countOf<BodyMetric>(app.body().metricsLatest(), [](const BodyMetric& m) { return m.value == 72.9; });
         }},
        {"AddDeadline", "POST", "/ddl", QStringLiteral("交实验报告"),
         [](Fixture& f) {
             f.serveList("/ddl", [](const std::vector<Json>& rows, const ReceivedRequest&) { return json(Json{{"items", rows}}); });
             f.serveWrite("POST", "/ddl", [](Backend& b, const Json& body) {
                 // `storedAsSent` would give a number as the id, while deadlines use texts such as
                 // `manual-101`, so the row is put together here. `days_left` is fixed at 0 and
                 // not derived from the due date.
                 Json item = body;
                 item["id"] = "manual-" + std::to_string(++b.next);
                 item["source"] = "manual";
                 item["status"] = "open";
                 item["days_left"] = 0;
                 b.rows.push_back(item);
                 return json(item);
             });
         },
         deadlinesPage,
         [](AppState&, QWidget* page) {
             QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("ddlAddButton")), Qt::LeftButton);
             auto* sheet = waitForSheet<DDLAddSheet>(page);
             ASSERT_TRUE(sheet);
             sheet->titleField()->setFocus();
             typeText(sheet->titleField(), QStringLiteral("交实验报告"));
             QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
             waitClosed<DDLAddSheet>(page);
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<DDLAddSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("交实验报告"));
             QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             return countOf<DDLItem>(app.ddl().items(), [](const DDLItem& i) { return i.title == u"交实验报告"; });
         }},
        {"EditDeadline", "PATCH", "/ddl/manual-a", QStringLiteral("交论文终稿"),
         [patched](Fixture& f) {
             // Four days left is the distance from the clock's 10 March to the due date of 14
             // March. The row is seeded before the routes exist, which works because they read it
             // on request.
             f.seed(Json{{"id", "manual-a"}, {"title", "交论文"}, {"source", "manual"}, {"due_at", "2026-03-14"},
                         {"kind", "personal"}, {"status", "open"}, {"days_left", 4}});
             f.serveList("/ddl", [](const std::vector<Json>& rows, const ReceivedRequest&) { return json(Json{{"items", rows}}); });
             f.serveWrite("PATCH", "/ddl/manual-a",
                          [patched](Backend& b, const Json& body) { return json(patched(b, "id", "manual-a", body)); });
         },
         deadlinesPage,
         [](AppState& app, QWidget* page) {
             auto* v = static_cast<DDLView*>(page);
             // Waits for the list's own model to show the row and not just for the store, since
             // the edit starts from that list.
             WAIT_TRUE(v->openList()->rows()->rowCount() == 1, 10000);
             // Calls the list's edit callback directly with the stored item, so the case does not
             // depend on how a card offers editing.
             v->openList()->onEdit(app.ddl().items().front());
             auto* sheet = waitForSheet<DDLEditSheet>(page);
             ASSERT_TRUE(sheet);
             retype(sheet->titleField(), QStringLiteral("交论文终稿"));
             QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
             waitClosed<DDLEditSheet>(page);
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<DDLEditSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("交论文终稿"));
             QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             // Compared as a whole: the old title 交论文 is the beginning of the new one, and a test
             // for containing it would match before the edit.
             return countOf<DDLItem>(app.ddl().items(), [](const DDLItem& i) { return i.title == u"交论文终稿"; });
         },
         [](AppState& app) { return app.ddl().items().size() == 1; }},
        {"AddTimeEntry", "POST", "/time/manual", QStringLiteral("写周报"),
         [](Fixture& f) {
             f.serveTime();
             f.serveWrite("POST", "/time/manual", [](Backend& b, const Json& body) {
                 // The body is stored and completed with an id and the confirmed mark. The reply
                 // does not contain the entry; `/time/list` is where it can be read with its id.
                 Json entry = body;
                 entry["id"] = ++b.next;
                 entry["confirmed"] = 1;
                 b.rows.push_back(entry);
                 return json(Json{{"ok", true}, {"duration_min", 60}});
             });
         },
         timeDay,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<TimeDayView*>(page);
             // The sheet is opened for a given day, the one the clock stands at, so the saved
             // entry falls on the day that the page lists.
             v->openEditor(TimeEditorMode::create(QDate(2026, 3, 10)));
             auto* e = waitForSheet<TimeEntryEditor>(page);
             ASSERT_TRUE(e);
             e->activityField()->setFocus();
             typeText(e->activityField(), QStringLiteral("写周报"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             waitClosed<TimeEntryEditor>(page);
         },
         [](AppState&, QWidget* page) {
             auto* e = waitForSheet<TimeEntryEditor>(page);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->activityField()->text(), QStringLiteral("写周报"));
             // The date was set by the mode and not typed; a reopened sheet that had started
             // afresh on another day would fail here.
             EXPECT_EQ(e->dateField()->date(), QDate(2026, 3, 10));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             return countOf<TimeEntry>(app.time().entries(), [](const TimeEntry& t) { return t.activity == u"写周报"; });
         }},
        {"EditTimeEntry", "PATCH", "/time/11", QStringLiteral("开周会"),
         [patched](Fixture& f) {
             f.serveTime();
             f.seed(Json{{"id", 11}, {"date", "2026-03-10"}, {"start_time", "09:00"}, {"end_time", "10:00"},
                         {"activity", "开会"}, {"category_id", 1}, {"source", "app"}, {"confirmed", 1}});
             f.serveWrite("PATCH", "/time/11", [patched](Backend& b, const Json& body) {
                 patched(b, "id", 11, body);
                 return json(Json{{"ok", true}});
             });
         },
         timeDay,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<TimeDayView*>(page);
             WAIT_TRUE(v->model().store().entries().size() == 1, 10000);
             // The mode takes the entry from the page's own store, after the wait has made sure
             // that there is one.
             v->openEditor(TimeEditorMode::edit(v->model().store().entries().front()));
             auto* e = waitForSheet<TimeEntryEditor>(page);
             ASSERT_TRUE(e);
             retype(e->activityField(), QStringLiteral("开周会"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             waitClosed<TimeEntryEditor>(page);
         },
         [](AppState&, QWidget* page) {
             auto* e = waitForSheet<TimeEntryEditor>(page);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->activityField()->text(), QStringLiteral("开周会"));
             // An editor without an entry gives 0 here, so a sheet reopened in create mode fails
             // the comparison and no null pointer is followed.
             EXPECT_EQ(e->model().mode().entry() ? e->model().mode().entry()->id : 0, 11);
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             return countOf<TimeEntry>(app.time().entries(), [](const TimeEntry& t) { return t.activity == u"开周会"; });
         },
         [](AppState& app) { return app.time().entries().size() == 1; }},
        // The analysis page opens the same editor from its list of entries.
        {"EditTimeEntryFromAnalysis", "PATCH", "/time/11", QStringLiteral("开周会"),
         [patched](Fixture& f) {
             f.serveTime();
             // Two sources are needed: the rows the page draws come from the analysis route, while
             // `listed` and `ready` look at the store filled by `/time/list`. Both are answered
             // from the same seeded entry.
             f.serveTimeAnalysis();
             f.seed(Json{{"id", 11}, {"date", "2026-03-10"}, {"start_time", "09:00"}, {"end_time", "10:00"},
                         {"activity", "开会"}, {"category_id", 1}, {"source", "app"}, {"confirmed", 1}});
             f.serveWrite("PATCH", "/time/11", [patched](Backend& b, const Json& body) {
                 patched(b, "id", 11, body);
                 return json(Json{{"ok", true}});
             });
         },
         [](Fixture& f) {
             f.timeCache = std::make_unique<TimeCache>(f.client.get(), &f.clock);
             f.app->time().setCache(f.timeCache.get());
             // Loads the store apart from the page. The label names the purpose: the editor's
             // change is applied to these entries, so `ready` waits for them before the sheet is
             // opened.
             detach(f.app->time().refresh(), "the entries the editor patches");
             return shownPage<TimeAnalysisView>(*f.app, TimeScreenContext{&f.clock, nullptr, melbourne()});
         },
         [](AppState&, QWidget* page) {
             auto* v = static_cast<TimeAnalysisView*>(page);
             // The rows are widgets made after the analysis has loaded, so they are searched for
             // again on each check; `front()` below needs at least one.
             WAIT_TRUE(!page->findChildren<TimeAnalysisEntryRow*>().empty(), 10000);
             QTest::mouseClick(page->findChildren<TimeAnalysisEntryRow*>().front(), Qt::LeftButton);
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             retype(v->editor()->activityField(), QStringLiteral("开周会"));
             QTest::mouseClick(v->editor()->saveButton(), Qt::LeftButton);
             waitClosed<TimeEntryEditor>(page);
         },
         [](AppState&, QWidget* page) {
             auto* e = waitForSheet<TimeEntryEditor>(page);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->activityField()->text(), QStringLiteral("开周会"));
             // The id of the editor names entry 11, which shows that the reopened sheet is still
             // an edit of it.
             EXPECT_EQ(e->editorId(), QStringLiteral("edit-11"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
         },
         [](AppState& app) {
             return countOf<TimeEntry>(app.time().entries(), [](const TimeEntry& t) { return t.activity == u"开周会"; });
         },
         [](AppState& app) { return app.time().entries().size() == 1; }},
        {"Transfer", "POST", "/finance/accounts/transfer", QStringLiteral("钱包一"),
         [](Fixture& f) {
             f.serveAccounts();
             f.serveWrite("POST", "/finance/accounts/transfer", [](Backend& b, const Json& body) {
                 // Moves the amount within the seeded rows and adds none. With 50 sent, account 1
                 // goes from 100 to 50 and account 2 from 20 to 70. A transfer sent twice would
                 // leave 0 on the first account, and `listed`, which looks for 50, would not count
                 // it.
                 for (Json& row : b.rows) {
                     if (row["id"] == body["from_account_id"])
                         row["system_balance"] = row["system_balance"].get<double>() - body["from_amount"].get<double>();
                     // The amount taken is also the amount given, which is right only because both
                     // accounts hold the same currency.
                     if (row["id"] == body["to_account_id"])
                         row["system_balance"] = row["system_balance"].get<double>() + body["from_amount"].get<double>();
                 }
                 // The balances in the reply are fixed at 0; the real ones are in the account
                 // list.
                 return json(Json{{"ok", true}, {"transfer_group_id", "g"}, {"from_tx_id", 1}, {"to_tx_id", 2},
                                  {"from_balance", 0}, {"to_balance", 0}});
             });
         },
         accountsView,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<FinanceAccountsView*>(page);
             WAIT_TRUE(v->listModel()->accounts().size() == 2, 10000);
             QTest::mouseClick(v->transferButton(), Qt::LeftButton);
             auto* sheet = waitForSheet<TransferSheet>(page);
             ASSERT_TRUE(sheet);
             // A choice rebuilds both menus: nothing of the old one is touched after it.
             auto choose = [](QToolButton* picker, const QString& name) {
                 for (QAction* a : picker->menu()->actions())
                     if (a->text().contains(name)) {
                         a->trigger();
                         return;
                     }
                 // This does not stop the case by itself; an account left unchosen can still be
                 // caught by the assertion on the confirm button.
                 ADD_FAILURE() << "no menu entry " << name.toStdString();
             };
             choose(sheet->fromPicker(), QStringLiteral("钱包一"));
             choose(sheet->toPicker(), QStringLiteral("钱包二"));
             retype(sheet->amountField(), QStringLiteral("50"));
             // `QLineEdit` emits this signal on Return or when it loses the focus, and neither
             // happens here, so it is emitted by hand before the button is looked at.
             emit sheet->amountField()->editingFinished();
             ASSERT_TRUE(sheet->confirmButton()->isEnabled());
             sheet->confirmButton()->click();
             waitClosed<TransferSheet>(page);
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<TransferSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("50"));
             // Both accounts are asserted first because the ids below are read through these
             // pointers.
             ASSERT_TRUE(sheet->model().fromAccount() && sheet->model().toAccount());
             EXPECT_EQ(sheet->model().fromAccount()->id, 1);
             EXPECT_EQ(sheet->model().toAccount()->id, 2);
             sheet->confirmButton()->click();
         },
         [](AppState& app) {
             // The source account's balance stands for the transfer: 100 at the start, so 0 rows
             // match, and 50 once it has been stored.
             return countOf<Account>(app.finance().accounts(),
                                     [](const Account& a) { return a.id == 1 && a.system_balance == 50; });
         },
         [](AppState& app) { return app.finance().accounts().size() == 2; }},
        {"EditAccount", "PUT", "/finance/accounts/1", QStringLiteral("日常卡"),
         [patched](Fixture& f) {
             f.serveAccounts();
             f.serveWrite("PUT", "/finance/accounts/1", [patched](Backend& b, const Json& body) {
                 patched(b, "id", 1, body);
                 return json(Json{{"ok", true}, {"id", 1}});
             });
         },
         accountsView,
         [](AppState&, QWidget* page) {
             auto* v = static_cast<FinanceAccountsView*>(page);
             WAIT_TRUE(v->listModel()->accounts().size() == 2, 10000);
             v->openDetail(1);
             // The edit sheet is opened from the detail view, so that view must exist before it
             // can be asked for it.
             WAIT_TRUE(v->detailView(), 5000);
             v->detailView()->openEdit();
             auto* sheet = waitForSheet<AccountEditSheet>(page);
             ASSERT_TRUE(sheet);
             retype(sheet->nameField(), QStringLiteral("日常卡"));
             sheet->confirmButton()->click();
             waitClosed<AccountEditSheet>(page);
             // Closes the detail sheet from which the edit was opened, so the test goes on with
             // the page itself, where the banner is looked for and Tab has to reach its button.
             v->detailSheet()->reject();
         },
         [](AppState&, QWidget* page) {
             auto* sheet = waitForSheet<AccountEditSheet>(page);
             ASSERT_TRUE(sheet);
             EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("日常卡"));
             EXPECT_EQ(sheet->windowTitle(), QStringLiteral("编辑账户"));
             sheet->confirmButton()->click();
         },
         [](AppState& app) {
             // The seeded name is 钱包一, so the new name on account 1 can come only from the edit.
             return countOf<Account>(app.finance().accounts(),
                                     [](const Account& a) { return a.id == 1 && a.name == u"日常卡"; });
         },
         [](AppState& app) { return app.finance().accounts().size() == 2; }},
    };
}

TEST_P(UnsavedEntryBannerRefusedWrite, TheEntryIsNamedKeptAndSentOnceMoreByOneSave)
{
    const auto& [c, failure] = GetParam();
    // The routes must be in place before the page is made, or its first requests would find
    // nothing to answer them.
    c.serve(*this);
    page = c.page(*this);
    ASSERT_TRUE(waitUntil([&] { return (!c.ready || c.ready(*app)) && settled(); }, std::chrono::milliseconds(15000)));
    // Starting from 0 is what gives the later count its meaning: the single row listed at the end
    // was put there by the resent write.
    ASSERT_EQ(c.listed(*app), 0);

    // The backend fails only after the page has loaded, so the write is what is refused and the
    // data to edit is already there.
    if (failure == Failure::ConnectionRefused)
        server.stop();
    else
        backend->failing = true;
    const std::size_t before = writes(c);
    c.enter(*app, page.get());
    // An ASSERT inside a callback returns from that callback alone. The test has to look for it,
    // or it would go on with a sheet that never opened.
    if (HasFatalFailure())
        return;

    // The write fails after the sheet has gone: the page names the entry, and lists none of it.
    ASSERT_TRUE(waitUntil([&] { return banner() && settled(); }, std::chrono::milliseconds(15000)))
        << "no row names the entry that was not saved";
    const QString text = bannerText();
    EXPECT_TRUE(text.contains(c.name)) << text.toStdString();
    // A refused connection has no reply to quote, so the banner gives a network error; a 500 shows
    // the `detail` text that `serveWrite` sent.
    EXPECT_TRUE(text.contains(failure == Failure::ConnectionRefused ? QStringLiteral("网络错误") : QStringLiteral("服务器忙")))
        << text.toStdString();
    EXPECT_EQ(c.listed(*app), 0) << "nothing is shown as saved";
    // With the server stopped the request never gets there and the count stays; with a 500 it
    // grows by exactly one, so the write is not repeated unasked.
    EXPECT_EQ(writes(c), failure == Failure::ConnectionRefused ? before : before + 1);
    // Taken for one kind of failure because the file name carries the case and not the failure;
    // the second run would write over the first.
    if (failure == Failure::ServerError)
        for (const bool dark : {false, true})
            screenshot(page.get(), QStringLiteral("unsaved"), QString::fromLatin1(c.key) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, page->size()});
    // `screenshot` leaves its appearance set, dark after the last pass, so light is put back for
    // what follows.
    Theme::shared().setOverride(Appearance::Light);

    // The backend is back: "重新编辑" opens the sheet with what was typed, one save sends it.
    if (failure == Failure::ConnectionRefused)
        server.start();
    else
        backend->failing = false;
    // Counted afresh once the backend answers again, so the check below measures the resend alone,
    // whatever was recorded before the failure.
    const std::size_t sent = writes(c);
    auto* reopen = banner()->findChild<QAbstractButton*>(QStringLiteral("unsavedEntryButton"));
    ASSERT_TRUE(reopen);
    EXPECT_EQ(reopen->text(), QStringLiteral("重新编辑"));
    // The button must be reachable by keyboard, so the test moves the focus there and presses
    // Space instead of calling `click()`.
    ASSERT_TRUE(tabTo(page.get(), reopen)) << "Tab never reaches 重新编辑";
    QTest::keyClick(reopen, Qt::Key_Space);
    // Checked straight after the key press, with no wait: the entry leaves the banner as its sheet
    // opens, so it is never offered in two places.
    EXPECT_FALSE(banner()) << "the sheet holds the entry now";
    c.resend(*app, page.get());
    if (HasFatalFailure())
        return;
    // Waiting for the client to be idle as well lets a reload finish, so a row that would be
    // listed twice has had time to appear.
    ASSERT_TRUE(waitUntil([&] { return c.listed(*app) == 1 && settled(); }, std::chrono::milliseconds(15000)))
        << "listed " << c.listed(*app) << " times";
    EXPECT_EQ(writes(c), sent + 1) << "sent once";
    EXPECT_EQ(c.listed(*app), 1);
    EXPECT_FALSE(banner());
}

class UnsavedEntryBannerTakenWrite : public UnsavedEntryBannerBackend, public testing::WithParamInterface<SheetCase> {};

TEST_P(UnsavedEntryBannerTakenWrite, TheEntryIsSentOnceListedOnceAndNothingIsNamed)
{
    const SheetCase& c = GetParam();
    c.serve(*this);
    page = c.page(*this);
    ASSERT_TRUE(waitUntil([&] { return (!c.ready || c.ready(*app)) && settled(); }, std::chrono::milliseconds(15000)));
    // Edits and creations alike are judged by the difference from this count, so it is taken
    // before the sheet is opened.
    const std::size_t before = writes(c);
    c.enter(*app, page.get());
    if (HasFatalFailure())
        return;
    // The row must be listed with the client idle, so the checks on the count and the banner look
    // at the outcome after the write has been answered.
    ASSERT_TRUE(waitUntil([&] { return c.listed(*app) == 1 && settled(); }, std::chrono::milliseconds(15000)))
        << "listed " << c.listed(*app) << " times";
    EXPECT_EQ(writes(c), before + 1);
    EXPECT_FALSE(banner()) << bannerText().toStdString();
    EXPECT_EQ(c.listed(*app), 1);
}

using UnsavedEntryBannerSeveralRefused = UnsavedEntryBannerBackend;

TEST_F(UnsavedEntryBannerSeveralRefused, EachIsKeptAndTheOldestIsNamedFirst)
{
    serveList("/ddl", [](const std::vector<Json>& rows, const ReceivedRequest&) { return json(Json{{"items", rows}}); });
    // Set from the start and never lifted. The page still opens normally because reads are
    // answered all the same.
    backend->failing = true;
    // The route has to exist for the 500 to be given, but while `failing` holds this callback is
    // not reached.
    serveWrite("POST", "/ddl", [](Backend&, const Json&) { return FakeReply::json("{}"); });
    page = shownPage<DDLView>(app->ddl());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));

    // One after the other: the entries are kept in the order they were refused.
    std::size_t sent = 0;
    // Each round waits for its own refusal before the next sheet is opened; two writes under way
    // together could fail in either order.
    for (const QString& title : {QStringLiteral("交实验报告"), QStringLiteral("复习期中")}) {
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("ddlAddButton")), Qt::LeftButton);
        auto* sheet = waitForSheet<DDLAddSheet>(page.get());
        ASSERT_TRUE(sheet);
        sheet->titleField()->setFocus();
        typeText(sheet->titleField(), title);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        waitClosed<DDLAddSheet>(page.get());
        ++sent;
        // In the second round the banner is already showing from the first, so the request count
        // is what tells that the new write has arrived, and the idle client that its answer has
        // been taken in.
        ASSERT_TRUE(waitUntil([&] { return settled() && writes("POST", "/ddl") == sent && banner(); }));
    }
    // Two entries are kept and one is named, so the text ends with one more: 2 - 1 = 1.
    EXPECT_EQ(bannerText(), QStringLiteral("未保存：交实验报告 · 服务器忙 · 另有 1 条"));
    EXPECT_TRUE(app->ddl().items().empty());

    // The oldest opens first; let go with "取消", it is gone and the other is named.
    QTest::mouseClick(banner()->findChild<QAbstractButton*>(QStringLiteral("unsavedEntryButton")), Qt::LeftButton);
    auto* sheet = waitForSheet<DDLAddSheet>(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("交实验报告"));
    // The opened entry has left the banner and one remains, so the part that counts the others is
    // gone.
    EXPECT_EQ(bannerText(), QStringLiteral("未保存：复习期中 · 服务器忙"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    waitClosed<DDLAddSheet>(page.get());
    // Cancelling drops the entry for good: it does not return to the banner, and the check below
    // finds the two writes from the loop and no third.
    EXPECT_EQ(bannerText(), QStringLiteral("未保存：复习期中 · 服务器忙"));
    EXPECT_EQ(writes("POST", "/ddl"), 2u);

    // Sent again while the backend still refuses: it is kept and named once more.
    QTest::mouseClick(banner()->findChild<QAbstractButton*>(QStringLiteral("unsavedEntryButton")), Qt::LeftButton);
    sheet = waitForSheet<DDLAddSheet>(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("复习期中"));
    // The sheet now holds the last kept entry, so there is nothing left to name.
    EXPECT_FALSE(banner());
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    waitClosed<DDLAddSheet>(page.get());
    // The third write is the resend. The banner was hidden while the sheet was open, so its return
    // shows that the entry was put back after this refusal.
    ASSERT_TRUE(waitUntil([&] { return settled() && writes("POST", "/ddl") == 3 && banner(); }));
    EXPECT_EQ(bannerText(), QStringLiteral("未保存：复习期中 · 服务器忙"));
    EXPECT_TRUE(app->ddl().items().empty());
}

// The case's key is the test's name, so one sheet can be picked with a filter, such as `AddMeal`.
INSTANTIATE_TEST_SUITE_P(Sheets, UnsavedEntryBannerTakenWrite, testing::ValuesIn(sheetCases()),
                         [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.key); });

// Pairs each of the 15 cases with both failures, which makes 30 tests. The failure is added to the
// key to keep the names apart, as in `AddMeal_ServerError`.
INSTANTIATE_TEST_SUITE_P(
    Sheets, UnsavedEntryBannerRefusedWrite,
    testing::Combine(testing::ValuesIn(sheetCases()), testing::Values(Failure::ConnectionRefused, Failure::ServerError)),
    [](const testing::TestParamInfo<UnsavedEntryBannerRefusedWrite::ParamType>& info) {
        return std::string(std::get<0>(info.param).key) +
               (std::get<1>(info.param) == Failure::ConnectionRefused ? "_ConnectionRefused" : "_ServerError");
    });

} // namespace
} // namespace kovalt::test
