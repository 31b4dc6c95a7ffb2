// SPDX-License-Identifier: MIT
// The tool trail strip: its texts as tables, and the widget following a real chat store fed by a
// scripted agent stream.
#include "app/chat/ToolTrailModel.h"
#include "app/chat/ToolTrailPanel.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QTest>
#include <QVBoxLayout>

namespace kovalt::test {
namespace {

using TrailStatus = ToolTrailEntry::Status;

// A fixed UTC start keeps the expected durations exact: an entry's end is this moment plus a
// number of milliseconds, so no clock reading enters the table tests.
const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// Builds a call that began at kStart. Leaving out endMs leaves endedAt unset, which is how a
// running call looks; leaving out the preview leaves no result text. Each call draws a new id, so
// two built entries are told apart in an expanded set even though their toolUseId and tool are the
// same.
ToolTrailEntry entryOf(TrailStatus status, std::optional<qint64> endMs = std::nullopt,
                       std::optional<QString> preview = std::nullopt, std::int64_t iter = 1)
{
    ToolTrailEntry e;
    e.id = QUuid::createUuid();
    e.iter = iter;
    e.toolUseId = QStringLiteral("tu");
    e.tool = QStringLiteral("read_ledger");
    e.status = status;
    e.startedAt = kStart;
    if (endMs)
        e.endedAt = kStart.addMSecs(*endMs);
    e.resultPreview = std::move(preview);
    return e;
}

// ---- texts and rules -------------------------------------------------------------------------------

struct CountCase {
    // Printed when a check fails, so the failing row of the table can be found.
    const char* name;
    std::size_t count;
    const char* text;
};

TEST(ToolTrailModel, CallCountWordIsSingularOnlyForOne)
{
    // Eleven is here because it ends in the digit 1 yet takes the plural: a rule that looked at
    // the last digit would pass the first three cases and fail this one.
    const CountCase cases[] = {
        {"none", 0, "· 0 calls"}, {"one", 1, "· 1 call"}, {"two", 2, "· 2 calls"}, {"eleven", 11, "· 11 calls"}};
    // The texts begin with a non-ASCII dot, so they are decoded as UTF-8 before being compared.
    for (const auto& c : cases)
        EXPECT_EQ(ToolTrailModel::callCountText(c.count), QString::fromUtf8(c.text)) << c.name;
}

// The first four fields after the name are what goes into the model, the rest what must come out.
// An absent toolText means the header has no tool item at all, while iterText is simply empty when
// the loop items are not shown.
struct HeaderCase {
    const char* name;
    std::size_t entries;
    bool active;
    std::int64_t iteration;
    std::optional<QString> tool;
    bool visible;
    bool showsLoop;
    QString iterText;
    std::optional<QString> toolText;
    QString countText;
};

// Two inputs decide the outcome: the strip is visible when a turn is active or the trail has
// entries, and the loop items show only while the turn is active. The count is given in either
// state, so 4 entries after the turn still yield "· 4 calls".
TEST(ToolTrailModel, HeaderFollowsTheTurn)
{
    const HeaderCase cases[] = {
        {"idle and empty draws nothing", 0, false, 0, std::nullopt, false, false, {}, std::nullopt, "· 0 calls"},
        {"turn started, no call yet", 0, true, 0, std::nullopt, true, true, "· iter 0", std::nullopt, "· 0 calls"},
        {"call running", 1, true, 1, "read_ledger", true, true, "· iter 1", "· read_ledger", "· 1 call"},
        {"result arrived, no tool name", 2, true, 3, std::nullopt, true, true, "· iter 3", std::nullopt, "· 2 calls"},
        {"turn ended keeps rows and count only", 4, false, 0, std::nullopt, true, false, {}, std::nullopt, "· 4 calls"},
        // A stale tool name outside a turn is not shown: the loop items belong to a running turn.
        {"tool outside a turn is not shown", 1, false, 2, "x", true, false, {}, std::nullopt, "· 1 call"},
    };
    for (const auto& c : cases) {
        // The entry is built once and copied, so all copies share an id and the tool name
        // read_ledger. The case with two entries and no current tool still expects no tool text,
        // which shows that the name comes from the tool argument and not from the trail.
        std::vector<ToolTrailEntry> trail(c.entries, entryOf(TrailStatus::ok, 5));
        EXPECT_EQ(ToolTrailModel::visible(trail, c.active), c.visible) << c.name;
        const auto h = ToolTrailModel::header(trail, c.active, c.iteration, c.tool);
        EXPECT_EQ(h.showsLoop, c.showsLoop) << c.name;
        EXPECT_EQ(h.iterText, c.iterText) << c.name;
        EXPECT_EQ(h.toolText, c.toolText) << c.name;
        EXPECT_EQ(h.countText, c.countText) << c.name;
    }
}

// Colours are held as pointers to the palette's own objects, so a case names which colour is meant
// and not the shade it has under one appearance.
struct RowCase {
    const char* name;
    ToolTrailEntry entry;
    bool expanded;
    std::optional<QString> duration;
    bool toggleEnabled;
    bool previewShown;
    const DynamicColor* tint;
    const DynamicColor* previewColor;
    double ringOpacity;
};

TEST(ToolTrailModel, RowsFollowTheirCall)
{
    // Being in the expanded set is not enough to show a preview. The running case and the 20 ms
    // case are both marked expanded, yet neither has preview text, so their toggles are disabled
    // and nothing opens.
    const RowCase cases[] = {
        {"running: no duration, cannot open", entryOf(TrailStatus::running), true, std::nullopt, false, false,
         &DSColor::warning, &DSColor::gray700, 0.7},
        {"ok with preview, closed", entryOf(TrailStatus::ok, 1234, QStringLiteral("3 rows")), false, QStringLiteral("1234ms"),
         true, false, &DSColor::success, &DSColor::gray700, 0.0},
        {"ok with preview, open", entryOf(TrailStatus::ok, 0, QStringLiteral("3 rows")), true, QStringLiteral("0ms"), true,
         true, &DSColor::success, &DSColor::gray700, 0.0},
        {"finished with empty preview cannot open", entryOf(TrailStatus::ok, 20), true, QStringLiteral("20ms"), false, false,
         &DSColor::success, &DSColor::gray700, 0.0},
        {"error preview in the expense colour", entryOf(TrailStatus::error, 7, QStringLiteral("boom")), true,
         QStringLiteral("7ms"), true, true, &DSColor::expense, &DSColor::expense, 0.0},
        {"sub-millisecond end truncates", entryOf(TrailStatus::ok, 0), false, QStringLiteral("0ms"), false, false,
         &DSColor::success, &DSColor::gray700, 0.0},
    };
    for (const auto& c : cases) {
        // A set is made anew for each case and holds at most this entry's id, so no case can open
        // the row of another.
        QSet<QUuid> expanded;
        if (c.expanded)
            expanded.insert(c.entry.id);
        // No end gives no text, while an end equal to the start gives "0ms": the absence of an end
        // marks a running call, not a zero duration.
        EXPECT_EQ(ToolTrailModel::durationText(c.entry), c.duration) << c.name;
        EXPECT_EQ(ToolTrailModel::toggleEnabled(c.entry), c.toggleEnabled) << c.name;
        EXPECT_EQ(ToolTrailModel::previewShown(expanded, c.entry), c.previewShown) << c.name;
        // Addresses are compared, so the functions must return a reference to the palette entry
        // itself. Two colours that happened to share a shade would still be told apart.
        EXPECT_EQ(&ToolTrailColors::statusTint(c.entry.status), c.tint) << c.name;
        EXPECT_EQ(&ToolTrailColors::previewColor(c.entry.status), c.previewColor) << c.name;
        // The ring belongs to a running call: opacity 0.7 there, 0.0 for ok and for error.
        EXPECT_DOUBLE_EQ(ToolTrailModel::ring(c.entry.status).opacity, c.ringOpacity) << c.name;
    }
    EXPECT_EQ(ToolTrailModel::iterLabel(entryOf(TrailStatus::ok, 1, std::nullopt, 12)), QStringLiteral("[12]"));
}

TEST(ToolTrailModel, ToggleAddsThenRemoves)
{
    // The set is changed in place. The second toggle with the same id has to undo the first, which
    // is what lets one click handler both open and close a row.
    QSet<QUuid> expanded;
    const QUuid a = QUuid::createUuid();
    ToolTrailModel::toggle(expanded, a);
    EXPECT_TRUE(expanded.contains(a));
    ToolTrailModel::toggle(expanded, a);
    EXPECT_FALSE(expanded.contains(a));
}

// ---- the strip on a real store ------------------------------------------------------------------

class ToolTrailPanelFlow : public ChatStoreTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the agent below needs its server's address.
        ChatStoreTest::SetUp();
        agent = agentFor(server.baseUrl());
        store = makeStore(*agent);
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The panel is built on the store before any test connects to it. Its own slots therefore
        // run ahead of a test's on the same signal, and the flow test relies on that order to read
        // a strip already redrawn.
        panel = new ToolTrailPanel(*store, host.get());
        column->addWidget(panel);
        // The stretch takes up the spare height of the 400 pixel host, so the panel's height can
        // shrink when its rows are hidden instead of filling the window.
        column->addStretch(1);
        host->resize(520, 400);
        // The host must be shown, because isVisible() is false for every child of a hidden window.
        host->show();
    }
    void TearDown() override
    {
        // Destroying the host deletes the panel while the store it refers to still exists. It also
        // ends connections that have the panel as context, among them one that captured a finished
        // test's locals by reference.
        host.reset();
        // Requests still under way must finish before the base fixture is taken down.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        ChatStoreTest::TearDown();
    }

    // Tool names in the order the panel gives its rows, read from the labels so that the drawn
    // text is checked and not the store's data.
    std::vector<QString> rowTools() const
    {
        std::vector<QString> out;
        for (auto* row : panel->rows())
            out.push_back(row->toolLabel()->text());
        return out;
    }

    std::unique_ptr<AgentClient> agent;
    KovaltChatStore* store = nullptr;
    std::unique_ptr<QWidget> host;
    // Owned by the host through Qt's parent link, so the pointer must not be used once the host is
    // reset.
    ToolTrailPanel* panel = nullptr;
};

TEST_F(ToolTrailPanelFlow, HiddenWhileEmptyAndIdleAndWhileATurnRunsWithoutCalls)
{
    EXPECT_FALSE(panel->isVisible()) << "a fresh session draws nothing";

    Gate gate;
    // The gate holds the reply back, which keeps the turn running while the checks below look at
    // it. Without it the turn could end before they are reached.
    server.on("POST", "/agent/chat",
              gate.hold(sseReply({{"text_delta", {{"text", "没有工具"}}}, {"result", nlohmann::json::object()}})));
    store->submit(QStringLiteral("你好"));
    WAIT_TRUE(store->agentLoopActive(), 2000);
    EXPECT_TRUE(panel->isVisible()) << "a running turn shows the strip before any call";
    EXPECT_TRUE(panel->iterLabel()->isVisible());
    EXPECT_EQ(panel->iterLabel()->text(), QStringLiteral("· iter 0"));
    // The turn runs but no call has named a tool, so this item is hidden while the iteration and
    // the spinner are shown.
    EXPECT_FALSE(panel->toolLabel()->isVisible());
    EXPECT_TRUE(panel->spinner()->isVisible());
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("· 0 calls"));
    EXPECT_TRUE(panel->rowList()->isVisible());
    EXPECT_TRUE(panel->rows().empty());
    for (const bool dark : {false, true})
        screenshot(panel, QStringLiteral("chat"),
                   dark ? QStringLiteral("ToolTrailPanel-started-dark") : QStringLiteral("ToolTrailPanel-started-light"),
                   {dark, 1.0, QSize(520, panel->sizeHint().height())});
    // The dark picture is taken last, so the appearance is set to light for the rest of the test.
    Theme::shared().setOverride(Appearance::Light);

    gate.open();
    WAIT_TRUE(idle(*store), 3000);
    EXPECT_FALSE(panel->isVisible()) << "a turn without calls leaves nothing behind";
}

TEST_F(ToolTrailPanelFlow, FollowsCallsOfARunningTurnAndOpensTheirResults)
{
    // The tool_use_id ties each result to its call. tu-1 and tu-2 overlap, so a result arrives
    // while another call still runs; tu-2 fails; tu-3 succeeds with an empty preview. Together
    // they give the rows every state checked below.
    server.on("POST", "/agent/chat",
              sseReply({
                  {"tool_call_start", {{"tool_use_id", "tu-1"}, {"tool", "read_ledger"}, {"input", nlohmann::json::object()}}},
                  {"tool_call_start", {{"tool_use_id", "tu-2"}, {"tool", "sum_month"}, {"input", nlohmann::json::object()}}},
                  {"tool_result", {{"tool_use_id", "tu-1"}, {"ok", true}, {"preview", "12 rows\nfirst: 午饭 25"}}},
                  {"tool_result", {{"tool_use_id", "tu-2"}, {"ok", false}, {"preview", "division by zero"}}},
                  {"tool_call_start", {{"tool_use_id", "tu-3"}, {"tool", "noop"}, {"input", nlohmann::json::object()}}},
                  {"tool_result", {{"tool_use_id", "tu-3"}, {"ok", true}, {"preview", ""}}},
                  {"text_delta", {{"text", "算好了"}}},
                  {"result", {{"reason", "end_turn"}}},
              }));

    // What the strip showed after each change of the store (the strip redraws first: it
    // connected first).
    struct Seen {
        bool active;
        QString tool;
        // Taken from isHidden(), which reports the label's own hidden state and does not depend on
        // whether its parents are on screen.
        bool toolShown;
        std::vector<QString> rows;
        std::vector<QString> durations;
        std::vector<bool> toggles;
        std::vector<QColor> dots;
    };
    // Filled by reference from the slot below, at each change the store reports. The reply is not
    // gated, so the states in between pass during the wait and have to be recorded to be checked
    // afterwards.
    std::vector<Seen> seen;
    QObject::connect(store, &KovaltChatStore::changed, panel, [&] {
        Seen s{store->agentLoopActive(), panel->toolLabel()->text(), !panel->toolLabel()->isHidden(), rowTools(), {}, {}, {}};
        for (auto* row : panel->rows()) {
            // A dash stands for a hidden duration label, which keeps the three vectors in step
            // with the rows: index 1 is the second call in each of them.
            s.durations.push_back(row->durationLabel()->isHidden() ? QStringLiteral("-") : row->durationLabel()->text());
            s.toggles.push_back(row->toggle()->isEnabled());
            s.dots.push_back(row->dotColor());
        }
        seen.push_back(std::move(s));
    });
    store->submit(QStringLiteral("这个月花了多少"));
    WAIT_TRUE(idle(*store), 3000);

    // The first call, running: its ring, no duration, a closed and disabled toggle, its name in the header.
    const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.rows.size() == 1; });
    // The search may come up empty, and the checks below dereference the iterator, so the test has
    // to stop here in that case.
    ASSERT_NE(first, seen.end());
    EXPECT_TRUE(first->active);
    EXPECT_EQ(first->tool, QStringLiteral("· read_ledger"));
    EXPECT_TRUE(first->toolShown);
    EXPECT_EQ(first->durations, std::vector<QString>{QStringLiteral("-")});
    EXPECT_EQ(first->toggles, std::vector<bool>{false});
    EXPECT_EQ(first->dots, std::vector<QColor>{DSColor::warning()});
    // Two calls started, then the first result: the header loses the tool name at once.
    const auto firstResult = std::find_if(seen.begin(), seen.end(), [](const Seen& s) {
        // The size is tested first, so durations[0] is read only when there are two rows.
        return s.rows.size() == 2 && s.durations[0] != QStringLiteral("-");
    });
    ASSERT_NE(firstResult, seen.end());
    EXPECT_FALSE(firstResult->toolShown) << "any result clears the running tool";
    EXPECT_EQ(firstResult->durations[1], QStringLiteral("-")) << "the second call still runs";
    EXPECT_EQ(firstResult->dots, (std::vector<QColor>{DSColor::success(), DSColor::warning()}));

    // After the turn: rows and count stay, the loop items go.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->iterLabel()->isHidden());
    EXPECT_TRUE(panel->toolLabel()->isHidden());
    EXPECT_TRUE(panel->spinner()->isHidden());
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("· 3 calls"));
    EXPECT_EQ(rowTools(), (std::vector<QString>{QStringLiteral("read_ledger"), QStringLiteral("sum_month"), QStringLiteral("noop")}));
    // These row pointers are used through all the clicks that follow, so opening, closing or
    // hiding rows must keep the same widgets. Rebuilding the rows on a toggle would leave the
    // pointers dangling.
    auto rows = panel->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->iterLabel()->text(), QStringLiteral("[1]"));
    EXPECT_EQ(rows[1]->iterLabel()->text(), QStringLiteral("[2]"));
    // The number goes up with each started call: the third call gets [3] although both earlier
    // calls had finished by then.
    EXPECT_EQ(rows[2]->iterLabel()->text(), QStringLiteral("[3]"));
    EXPECT_EQ(rows[1]->dotColor(), DSColor::expense());
    // Real time passes between start and result, so the expected text is computed from the store's
    // entry and not written out. The dereference needs a call that has ended, which the failed one
    // has.
    EXPECT_EQ(rows[1]->durationLabel()->text(), *ToolTrailModel::durationText(store->toolTrail()[1]));
    EXPECT_FALSE(rows[2]->toggle()->isEnabled()) << "an empty preview cannot be opened";

    // The height with all rows closed, kept to prove later that closing gives back exactly what
    // opening took.
    const int closedHeight = panel->sizeHint().height();

    // Open the failed call: its preview in the expense colour; the open call keeps its row.
    for (auto* row : rows)
        EXPECT_FALSE(row->preview()->isVisible());
    QTest::mouseClick(rows[1]->toggle(), Qt::LeftButton);
    // Row and trail share their order, so index 1 names the same call in both.
    EXPECT_TRUE(panel->expanded().contains(store->toolTrail()[1].id));
    EXPECT_TRUE(rows[1]->preview()->isVisible());
    EXPECT_EQ(rows[1]->preview()->text(), QStringLiteral("division by zero"));
    EXPECT_EQ(rows[1]->preview()->color()(), DSColor::expense());
    EXPECT_EQ(rows[1]->toggle()->symbol(), QStringLiteral("chevron.down"));
    EXPECT_FALSE(rows[0]->preview()->isVisible());
    QTest::mouseClick(rows[0]->toggle(), Qt::LeftButton);
    EXPECT_EQ(rows[0]->preview()->text(), QStringLiteral("12 rows\nfirst: 午饭 25")) << "all lines, as given";
    EXPECT_EQ(rows[0]->preview()->color()(), DSColor::gray700());
    QCoreApplication::processEvents(); // the host lays out the open rows
    // Measured with the first two rows open; events were processed just before so that the layout
    // has caught up.
    const int openHeight = panel->height();
    QTest::mouseClick(rows[2]->toggle(), Qt::LeftButton);
    EXPECT_FALSE(panel->expanded().contains(store->toolTrail()[2].id)) << "a disabled toggle does nothing";

    // Closing the strip hides the rows but keeps which are open.
    QTest::mouseClick(panel->panelToggle(), Qt::LeftButton);
    EXPECT_FALSE(panel->rowList()->isVisible());
    EXPECT_EQ(panel->panelToggle()->symbol(), QStringLiteral("chevron.right"));
    // The layout follows the hidden list with a delay, so the height is waited for and not read at
    // once.
    WAIT_TRUE(panel->height() < openHeight, 1000);
    QTest::mouseClick(panel->panelToggle(), Qt::LeftButton);
    EXPECT_TRUE(panel->rowList()->isVisible());
    EXPECT_TRUE(rows[1]->preview()->isVisible());
    EXPECT_TRUE(rows[0]->preview()->isVisible());

    // Closing a row again.
    QTest::mouseClick(rows[1]->toggle(), Qt::LeftButton);
    EXPECT_FALSE(rows[1]->preview()->isVisible());
    EXPECT_EQ(rows[1]->toggle()->symbol(), QStringLiteral("chevron.right"));
    EXPECT_GT(panel->sizeHint().height(), closedHeight) << "one preview is still open";
    QTest::mouseClick(rows[0]->toggle(), Qt::LeftButton);
    EXPECT_EQ(panel->sizeHint().height(), closedHeight) << "closed rows give their height back at once";
    // Opened once more so that the pictures below show a preview of two lines.
    QTest::mouseClick(rows[0]->toggle(), Qt::LeftButton);

    // The open preview wraps, so the height follows the width.
    const QSize size(520, panel->hasHeightForWidth() ? panel->heightForWidth(520) : panel->sizeHint().height());
    for (const bool dark : {false, true})
        screenshot(panel, QStringLiteral("chat"), dark ? QStringLiteral("ToolTrailPanel-open-dark") : QStringLiteral("ToolTrailPanel-open-light"),
                   {dark, 1.0, size});
    Theme::shared().setOverride(Appearance::Light);

    // The next turn starts with an empty trail; without calls the strip goes away when it ends.
    server.on("POST", "/agent/chat", sseReply({{"text_delta", {{"text", "好"}}}, {"result", nlohmann::json::object()}}));
    store->submit(QStringLiteral("谢谢"));
    // Being idle alone would not prove that the second turn ran, since the store was idle before
    // it. The request count makes the wait cover that turn.
    WAIT_TRUE(agentRequests().size() == 2 && idle(*store), 3000);
    EXPECT_TRUE(store->toolTrail().empty());
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace kovalt::test
