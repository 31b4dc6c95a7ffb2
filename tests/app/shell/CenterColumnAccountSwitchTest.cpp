// SPDX-License-Identifier: MIT
// A switch from the owner to the member while a page of the owner's data is on screen: the diet
// workbench's food library, the fitness week, the metrics grid, the report viewer, a server's host
// page and the mail workbench. Whatever the page showed, had asked for or had open in a sheet, the
// member's page shows only the member's data, no error for an answer the switch dropped, and a
// sheet of the owner's closes without sending anything.
#include "app/body/diet/BodyDietModel.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/diet/DietWorkspaceSwitcher.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "app/servers/ServersView.h"
#include "app/servers/host/HostDetailView.h"
#include "app/shell/CenterColumn.h"
#include "app/shell/RootViewModel.h"
#include "core/chat/SessionsStore.h"
#include "core/records/DietV1Seed.h"
#include "core/records/Json.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/app/mail/MailJson.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QPointer>
#include <QUrlQuery>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

using Json = nlohmann::json;

// Runs one test body over a table of page sections, crossed with the situations a switch can meet.
// A Section holds callbacks that script the fake server, bring the page into position and tell
// whose data is on it, so the body needs no knowledge of a particular page. The fixture tells the
// users apart by bearer token and can hold the owner's answers at a gate, which lets a test switch
// accounts while a load is still pending. The scripted data carries a mark, weight or id that
// differs per user, and the shownUsers callbacks turn it back into user names.
const QString kOwner = QStringLiteral("owner");
const QString kMember = QStringLiteral("member");

// The same text is stored as the credential and compared with the authorization header in serve()
// and ownerAsked(), so those places must keep using this function.
QString tokenOf(const QString& user)
{
    return QStringLiteral("tok-") + user;
}

//! What each user's data is named by: the owner's things are 林's, the member's 周's.
QString mark(const QString& user)
{
    return user == kOwner ? QStringLiteral("林") : QStringLiteral("周");
}

QByteArray dump(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The mark comes first here and in the other names, because usersIn() recognises a user by how a
// text starts.
QString foodOf(const QString& user)
{
    return mark(user) + QStringLiteral("家卤牛肉");
}
QString workoutOf(const QString& user)
{
    return mark(user) + QStringLiteral("的晨跑");
}
// A measurement has no text to carry a mark, so the number itself names the user. Both are whole
// numbers that a double holds exactly, which makes the == in kMetrics reliable.
double weightOf(const QString& user)
{
    return user == kOwner ? 71 : 51;
}
QString hostOf(const QString& user)
{
    return mark(user) + QStringLiteral("的服务器");
}
// The ids differ so that a selection left over from the owner can be recognised by its id alone.
std::int64_t mailIdOf(const QString& user)
{
    return user == kOwner ? 101 : 201;
}
QString mailTitleOf(const QString& user)
{
    return mark(user) + QStringLiteral("的账单");
}

Json targetsJson()
{
    return Json{{"calorie_target_kcal", 2000}, {"protein_target_g", 130}, {"carb_target_g", 220},
                {"fat_target_g", 65},          {"step_target", 8000},    {"exercise_target_min", 30}};
}

// Holds zeros and empty lists besides the targets, so it names neither user and can be served to
// both. kDiet also takes its diet_totals as the totals of an empty day.
Json overviewJson()
{
    return Json{{"date", "2026-03-10"},
                {"diet_totals", {{"calories_kcal", 0}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}},
                {"targets", targetsJson()},
                {"today_metrics", Json::object()},
                {"today_fitness", Json::array()},
                {"weight_series", Json::array()},
                {"energy_balance", {{"in_kcal", 0}, {"out_kcal", 0}, {"net_kcal", 0}}}};
}

Json workoutJson(const QString& user)
{
    return Json{{"id", user == kOwner ? 11 : 21}, {"date", "2026-03-10"},           {"workout_type", utf8(workoutOf(user))},
                {"duration_min", 30},            {"source", "manual"},             {"created_at", "2026-03-10T08:00:00Z"},
                {"intensity", "medium"}};
}

// The page title is the same for both users; the heading has the mark, as in "林的日报", and that is
// what kReportViewer searches for.
FakeReply reportPage(const QString& user)
{
    FakeReply r;
    r.body = (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>日报</title></head><body><h1>") +
              mark(user) + QStringLiteral("的日报</h1></body></html>"))
                 .toUtf8();
    r.contentType = "text/html; charset=utf-8";
    return r;
}

// Declared ahead because the types refer to each other: the callbacks of Section take the fixture,
// the fixture is parameterized on Case, and Case points to a Section.
class CenterColumnAccountSwitchScripted;
using Answer = std::function<FakeReply(const QString& user, const ReceivedRequest& request)>;

//! One section of the table: where it is, what it serves, how it is read.
struct Section {
    const char* name;
    OrganID organ;
    const char* sub;
    //! The request of the page's own load, which the cold case holds.
    const char* coldPath;
    //! Scripts the section's routes, for each user.
    std::function<void(CenterColumnAccountSwitchScripted&)> serve;
    //! Brings the page to where the owner left it; `loaded` says whether its data is in.
    std::function<void(CenterColumnAccountSwitchScripted&, QWidget* page, bool loaded)> prepare;
    //! The users whose data the page shows.
    std::function<QStringList(CenterColumnAccountSwitchScripted&, QWidget* page)> shownUsers;
    //! The message the page shows, for a section that shows its own.
    std::function<std::optional<QString>(QWidget* page)> error;
    //! Opens the page's editor sheet, for a section that has one.
    std::function<QWidget*(QWidget* page)> openEditor;
};

// ColdLoadHeld switches while the page's first answer is still held at the gate. The other two
// switch after the owner's data has arrived, EditorOpen with a sheet on top of it.
enum class Situation { DataShown, ColdLoadHeld, EditorOpen };
// Indexed by the value of a Situation, so the names must stay in the order of the enumerators.
constexpr std::array<const char*, 3> kSituationNames{"DataShown", "ColdLoadHeld", "EditorOpen"};

// Keeps a plain pointer, which holds because the sections are constants at namespace scope and
// outlive the tests.
struct Case {
    const Section* section;
    Situation situation;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it the output would be the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.section->name << ' ' << kSituationNames[std::size_t(c.situation)];
}

// The fixture scripts routes by user, opens the shell's middle pane on a section and reads the
// server's request log. The gate starts closed: until release() is called, no answer registered
// through serve() goes out to the owner, while the member's are not held.
class CenterColumnAccountSwitchScripted : public FakeBackendTest, public ::testing::WithParamInterface<Case> {
public:
    CenterColumnAccountSwitchScripted()
    {
        await(credentials.storeUser(kOwner, tokenOf(kOwner), QStringLiteral("林知远"), true));
        await(credentials.storeUser(kMember, tokenOf(kMember), QStringLiteral("周若溪"), false));
        // The clock is fixed so that the dates in the scripted answers stay right on any day the
        // test runs. The report viewer's path, for example, has 2026-03-09, the day before this
        // one.
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
        connectTo(server.baseUrl());
        // The common routes go through serve() as well, so in the held case the owner's answers to
        // these wait along with the page's own.
        serve("GET", "/auth/me", [](const QString& user, const ReceivedRequest&) {
            return FakeReply::json(dump(Json{{"id", user == kOwner ? 1 : 2}, {"username", utf8(user)},
                                             {"display_name", utf8(mark(user))}, {"role", utf8(user)}}));
        });
        // What every body page and the start-up of the member ask besides their own.
        serve("GET", "/body/overview", [](const QString&, const ReceivedRequest&) { return FakeReply::json(dump(overviewJson())); });
        serve("GET", "/body/targets", [](const QString&, const ReceivedRequest&) { return FakeReply::json(dump(targetsJson())); });
        serve("GET", "/body/metrics/latest", [](const QString& user, const ReceivedRequest&) {
            const Json weight{{"id", user == kOwner ? 31 : 41}, {"date", "2026-03-10"}, {"metric_type", "weight_kg"},
                              {"value", weightOf(user)},        {"unit", "kg"},         {"source", "manual"},
                              {"recorded_at", "2026-03-10T07:00:00Z"}};
            return FakeReply::json(dump(Json{{"metrics", Json::array({weight})}, {"as_of", "2026-03-10"}}));
        });
    }
    // The gate opens first, because a test that failed early may leave the owner's answers waiting
    // at it. The column goes before the model it was built on.
    ~CenterColumnAccountSwitchScripted() override
    {
        m_held->open();
        column.reset();
        model.reset();
    }

    //! Answers METHOD + PATH with `answer` for the user whose token the request carries; the
    //! owner's answers wait while the gate is closed.
    void serve(const QByteArray& method, const QByteArray& path, Answer answer)
    {
        // The handler keeps its own share of the gate, so the gate stays valid for as long as the
        // server holds the handler, even once the fixture's member is gone.
        server.on(method, path, [held = m_held, answer = std::move(answer)](const ReceivedRequest& r) {
            // Anything but the owner's exact bearer header is answered as the member, including a
            // request with no such header.
            const QString user = r.header("authorization") == "Bearer " + tokenOf(kOwner).toUtf8() ? kOwner : kMember;
            // The wait comes before the answer is built, so a held request has already been logged
            // by the server but has no reply yet.
            if (user == kOwner)
                held->wait();
            return answer(user, r);
        });
    }
    void release() { m_held->open(); }

    //! The shell's middle pane on the section's page, as the owner.
    QWidget* open(const Section& section)
    {
        // The column takes a reference to the model, so the model has to exist first.
        model = std::make_unique<RootViewModel>(*app);
        column = std::make_unique<CenterColumn>(*model, clock);
        column->resize(1200, 800);
        column->show();
        model->setRoute(KovaltRoute::organRoute(section.organ, QString::fromLatin1(section.sub)));
        return page();
    }
    // Asked for anew each time, since the switch may put another page in place and a pointer kept
    // from before could be stale.
    QWidget* page() const { return column->currentPage(); }
    QStringList shown(const Section& section) { return section.shownUsers(*this, page()); }
    // Checks the token as well as the path, so a request the member makes to the same path does
    // not count.
    bool ownerAsked(const char* path) const
    {
        for (const ReceivedRequest& r : server.requests())
            if (r.path == path && r.header("authorization") == "Bearer " + tokenOf(kOwner).toUtf8())
                return true;
        return false;
    }
    std::vector<QByteArray> writes() const
    {
        // Every method other than GET counts as a write, kept as "METHOD path". The log is cleared
        // before the switch, so the result covers what was sent from then on.
        std::vector<QByteArray> sent;
        for (const ReceivedRequest& r : server.requests())
            if (r.method != "GET")
                sent.push_back(r.method + ' ' + r.path);
        return sent;
    }
    bool idle() const { return client->requestsInFlight() == 0; }
    AppState& state() const { return *app; }

    // Declared before the column so that default destruction, too, would remove the column first.
    std::unique_ptr<RootViewModel> model;
    std::unique_ptr<CenterColumn> column;

private:
    std::shared_ptr<Gate> m_held = std::make_shared<Gate>();
};

template <class View>
View* find(QWidget* page)
{
    // The page may be the view itself or contain it. A null page gives null, but the section
    // callbacks use the result unchecked and so need a page of their own kind.
    if (auto* self = qobject_cast<View*>(page))
        return self;
    return page ? page->findChild<View*>() : nullptr;
}

//! The users named in `texts`.
QStringList usersIn(const QStringList& texts)
{
    // A user appears at most once, the owner always before the member. Comparing the result with a
    // list of one user therefore also requires that the other has nothing on the page.
    QStringList users;
    for (const QString& user : {kOwner, kMember}) {
        if (std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(mark(user)); }))
            users << user;
    }
    return users;
}

const Section kDiet{
    "DietFoodLibrary", OrganID::Health, "diet", "/body/diet/dashboard",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/body/diet", [](const QString&, const ReceivedRequest& r) {
            // The day echoes the date asked for and has no entries, so the food library is the one
            // place of this section with a user's mark.
            const std::string date = utf8(QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("date")));
            return FakeReply::json(dump(Json{{"date", date},
                                             {"entries", Json::array()},
                                             {"totals", overviewJson()["diet_totals"]}}));
        });
        t.serve("GET", "/body/diet/dashboard", [](const QString& user, const ReceivedRequest&) {
            // Both users get the same seeded board; renaming its first food is what tells them
            // apart, so the seed must hold at least one.
            DietDashboardV2 board = DietV1Seed::dashboard(QStringLiteral("2026-03-10"));
            board.food_items.front().name = foodOf(user);
            return FakeReply::json(encode(board));
        });
    },
    [](CenterColumnAccountSwitchScripted&, QWidget* page, bool) {
        // The library is a workspace of the diet page, reached through its switcher. It can be
        // opened before the data is in, so the loaded flag is not needed.
        find<BodyDietView>(page)->switcher()->button(DietWorkspace::Library)->click();
    },
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        QStringList names;
        for (const DietFoodItem& food : find<BodyDietView>(page)->model().dashboard().food_items)
            names << food.name;
        return usersIn(names);
    },
    [](QWidget* page) { return find<BodyDietView>(page)->model().errorText(); },
    [](QWidget* page) -> QWidget* {
        BodyDietView* view = find<BodyDietView>(page);
        // The click is what makes the sheet, so editor() is read after it.
        view->addButton()->click();
        return view->editor();
    },
};

const Section kFitness{
    "FitnessWeek", OrganID::Health, "fitness", "/body/fitness/summary",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/body/fitness",
                [](const QString& user, const ReceivedRequest&) { return FakeReply::json(dump(Json::array({workoutJson(user)}))); });
        t.serve("GET", "/body/fitness/summary", [](const QString& user, const ReceivedRequest&) {
            const Json byType{{"workout_type", utf8(workoutOf(user))}, {"count", 1}, {"duration_min", 30}};
            return FakeReply::json(dump(Json{{"days", Json::array()}, {"total_min", 30}, {"total_kcal", nullptr},
                                             {"total_count", 1}, {"by_type", Json::array({byType})}}));
        });
    },
    [](CenterColumnAccountSwitchScripted&, QWidget*, bool) {},
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        BodyFitnessModel& model = find<BodyFitnessView>(page)->model();
        // The model keeps workouts in three places: the summary by type, the streak entries and
        // the day groups. All are gathered, so an owner's workout left behind in one of them is
        // enough to fail the test.
        QStringList types;
        // There is no summary before the first answer, as in the held case.
        if (model.summary())
            for (const FitnessTypeStat& stat : model.summary()->by_type)
                types << stat.workout_type;
        for (const FitnessEntry& entry : model.streakEntries())
            types << entry.workout_type;
        for (const FitnessEntryGroup& group : model.groups())
            for (const FitnessEntry& entry : group.entries)
                types << entry.workout_type;
        return usersIn(types);
    },
    [](QWidget* page) { return find<BodyFitnessView>(page)->model().errorText(); },
    [](QWidget* page) -> QWidget* {
        BodyFitnessView* view = find<BodyFitnessView>(page);
        view->addButton()->click();
        return view->editor();
    },
};

const Section kMetrics{
    "MetricsGrid", OrganID::Health, "metrics", "/body/metrics/latest",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/body/metrics/series", [](const QString& user, const ReceivedRequest&) {
            // Both points have the user's weight, so a series of 71 and 71 reads as the owner and
            // 51 and 51 as the member.
            const Json points = Json::array({Json{{"date", "2026-03-09"}, {"value", weightOf(user)}},
                                             Json{{"date", "2026-03-10"}, {"value", weightOf(user)}}});
            return FakeReply::json(dump(Json{{"metric_type", "weight_kg"}, {"unit", "kg"}, {"points", points}}));
        });
    },
    [](CenterColumnAccountSwitchScripted&, QWidget*, bool) {},
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        BodyMetricsModel& model = find<BodyMetricsView>(page)->model();
        QStringList users;
        // A null pointer means no series for this metric yet; it counts as nobody's data, and the
        // waits in the test go on.
        if (const std::vector<SeriesPoint>* points = model.sparkPoints(QStringLiteral("weight_kg"))) {
            for (const QString& user : {kOwner, kMember})
                if (std::any_of(points->begin(), points->end(), [&](const SeriesPoint& p) { return p.value == weightOf(user); }))
                    users << user;
        }
        return users;
    },
    [](QWidget* page) { return find<BodyMetricsView>(page)->model().statusError(); },
    [](QWidget* page) -> QWidget* {
        BodyMetricsView* view = find<BodyMetricsView>(page);
        view->entryButton()->click();
        return view->entryEditor();
    },
};

const Section kReportViewer{
    "ReportViewer", OrganID::Reports, "viewer", "/reports/daily/2026-03-09",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/reports/daily/2026-03-09", [](const QString& user, const ReceivedRequest&) { return reportPage(user); });
    },
    [](CenterColumnAccountSwitchScripted&, QWidget*, bool) {},
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        // The html is empty until a report has loaded, which gives an empty list of users and not
        // an error.
        const std::optional<QString>& html = find<ReportsViewerView>(page)->model().html();
        QStringList users;
        for (const QString& user : {kOwner, kMember})
            if (html && html->contains(mark(user) + QStringLiteral("的日报")))
                users << user;
        return users;
    },
    [](QWidget* page) { return find<ReportsViewerView>(page)->model().loadError(); },
    nullptr,
};

const Section kHostPage{
    "ServerHostPage", OrganID::Servers, "overview", "/servers/overview",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/servers/overview", [](const QString& user, const ReceivedRequest&) {
            return FakeReply::json(servers::test::overviewJson(servers::test::hostJson(hostOf(user).toUtf8().constData(), "ok")));
        });
    },
    [](CenterColumnAccountSwitchScripted& t, QWidget* page, bool loaded) {
        // A host can be opened only once the overview has arrived; in the held case there is
        // neither an overview nor a first host to dereference, and the page stays on the list.
        if (loaded)
            find<servers::ServersView>(page)->openHost(t.state().servers().overview()->hosts->front());
    },
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        // Cards and open host pages are both collected, since a detail page opened by the owner
        // could remain although the cards behind it are already the member's.
        QStringList names;
        for (const servers::HostCard& card : servers::test::hostCards(page))
            names << card.name;
        for (const servers::HostDetailView* detail : page->findChildren<servers::HostDetailView*>())
            names << detail->host().name;
        return usersIn(names);
    },
    nullptr,
    nullptr,
};

const Section kMail{
    "MailWorkbench", OrganID::Reports, "mail", "/mail",
    [](CenterColumnAccountSwitchScripted& t) {
        t.serve("GET", "/mail", [](const QString& user, const ReceivedRequest& r) {
            Json mail = mailJson(mailIdOf(user));
            mail["title"] = utf8(mailTitleOf(user));
            // The marked mail is in the list without ads; the request that includes ads gets an
            // empty page.
            return FakeReply::json(r.query.contains("include_ads=true") ? mailPage({}) : mailPage({mail}));
        });
        for (const QString& user : {kOwner, kMember}) {
            // The answer follows the user who asks and not the id in the path, so a reply to the
            // member never has the owner's title.
            t.serve("GET", "/mail/" + QByteArray::number(mailIdOf(user)), [](const QString& asking, const ReceivedRequest&) {
                Json mail = mailJson(mailIdOf(asking));
                // The detail answer leaves out these two fields, which the list entry keeps.
                mail.erase("importance_score");
                mail.erase("ai_analyzed");
                mail["title"] = utf8(mailTitleOf(asking));
                return FakeReply::json(dump(mail));
            });
        }
    },
    [](CenterColumnAccountSwitchScripted&, QWidget* page, bool loaded) {
        // Selecting needs the list to be loaded. The selection is then the state that must not
        // survive the switch.
        if (loaded)
            find<MailReportView>(page)->workbench()->model().select(mailIdOf(kOwner));
    },
    [](CenterColumnAccountSwitchScripted&, QWidget* page) {
        MailWorkbenchMac* workbench = find<MailReportView>(page)->workbench();
        QStringList titles;
        for (const MailItem& item : workbench->model().shownItems())
            titles << item.title;
        // A selection left on mail 101 adds the owner even when the list is already the member's.
        // The result is then owner and member, which the final wait for the member alone does not
        // accept.
        QStringList users = usersIn(titles);
        // The detail column of a mail the member does not have is the owner's still.
        if (workbench->model().selectedId() == mailIdOf(kOwner) && !users.contains(kOwner))
            users.prepend(kOwner);
        return users;
    },
    nullptr,
    nullptr,
};

// The owner's page is brought into its situation, the account is switched, and the page is read
// twice: straight after the switch, when nothing of the owner's may be left, and again once the
// late answers are through, when the member's data must stand alone.
TEST_P(CenterColumnAccountSwitchScripted, TheMembersPageShowsOnlyTheMembersData)
{
    const Section& section = *GetParam().section;
    const Situation situation = GetParam().situation;
    // The routes have to be in place before the page opens, because opening it starts the load.
    section.serve(*this);
    if (situation != Situation::ColdLoadHeld)
        release();
    open(section);
    const bool loaded = situation != Situation::ColdLoadHeld;
    if (loaded) {
        // Waiting for an idle client as well makes sure that no request of the owner's is still
        // under way, which keeps this situation apart from the held one.
        WAIT_TRUE(shown(section) == QStringList{kOwner} && idle(), 20000);
    } else {
        // The request must have reached the server before the switch; otherwise there would be no
        // pending answer to drop.
        WAIT_TRUE(ownerAsked(section.coldPath), 10000);
    }
    section.prepare(*this, page(), loaded);
    if (loaded) {
        // Checked again because prepare may have changed the page, for example to the library or
        // to a host's own page.
        ASSERT_EQ(shown(section), QStringList{kOwner});
    }
    // A QPointer turns null when the widget is deleted, so the sheet can be looked at after the
    // switch although it may no longer exist.
    QPointer<QWidget> editor;
    if (situation == Situation::EditorOpen) {
        editor = section.openEditor(page());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->isVisible());
    }
    // Forgets the requests of the set-up, so that writes() reports nothing from before the switch.
    server.clearRequests();

    await(app->switchUser(kMember));
    ASSERT_EQ(app->sessions().account(), kMember);
    // The member's data may not have arrived yet, so this asks for the absence of the owner's and
    // nothing more.
    EXPECT_FALSE(shown(section).contains(kOwner)) << "the owner's data stays on the member's screen";
    if (situation == Situation::EditorOpen) {
        EXPECT_TRUE(!editor || !editor->isVisible()) << "the owner's sheet is open over the member's page";
        // The sheet must be hidden or gone at once, but its deletion may come a little later,
        // within two seconds.
        WAIT_TRUE(!editor, 2000);
        EXPECT_TRUE(writes().empty()) << "the owner's sheet sent " << writes().size() << " writes";
    }

    // In the held case the owner's answers go out only now, after the switch, and the page has to
    // ignore them. In the other situations the gate is already open.
    release();
    // An idle client is part of the condition: a late owner's answer still in flight could
    // otherwise change the page after the check.
    WAIT_TRUE(shown(section) == QStringList{kMember} && idle(), 20000);
    // A section given nullptr here has an empty function, which tests as false and is skipped.
    if (section.error) {
        const std::optional<QString> error = section.error(page());
        // The message is evaluated only when the expectation fails, that is when there is an
        // error, so the dereference has a value.
        EXPECT_FALSE(error) << "the page shows " << error->toStdString();
    }
    EXPECT_TRUE(writes().empty());
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Section* section : {&kDiet, &kFitness, &kMetrics, &kReportViewer, &kHostPage, &kMail}) {
        all.push_back({section, Situation::DataShown});
        all.push_back({section, Situation::ColdLoadHeld});
        // Sections without a sheet would have nothing to open. Diet, fitness and metrics have one,
        // so the six sections give 6 x 2 + 3 = 15 cases.
        if (section->openEditor)
            all.push_back({section, Situation::EditorOpen});
    }
    return all;
}

// GoogleTest accepts letters, digits and underscores in these names and needs them unique, hence
// "ReportViewer_ColdLoadHeld" here and a space in PrintTo.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.section->name) + "_" + kSituationNames[std::size_t(info.param.situation)];
}

INSTANTIATE_TEST_SUITE_P(Sections, CenterColumnAccountSwitchScripted, ::testing::ValuesIn(cases()), caseName);

} // namespace
} // namespace kovalt::test
