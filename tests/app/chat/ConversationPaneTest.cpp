// SPDX-License-Identifier: MIT
// The conversation pane's header: the title and its rename dialog, the model badge, and the title
// an untitled session takes from the user's messages.
#include "app/chat/ConversationPaneView.h"
#include "app/chat/SessionSidebarView.h"
#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionJSONLWriter.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

// Checks the pane's header together with the session titles behind it. A test first prepares
// sessions or a log on disk, then builds the pane, and then acts through clicks or through the
// store. Titles are read in two places, the pane's header and the sessions list, because an
// untitled session has an empty title in the list while the header shows a substitute text. The
// pane has to be destroyed before the base class waits for the stores.
class ConversationPane : public ChatSessionsTest {
protected:
    void TearDown() override
    {
        pane.reset();
        ChatSessionsTest::TearDown();
    }
    // Kept out of the constructor because the pane may title a session as soon as it appears;
    // tests must be able to set up titles and messages before that.
    void makePane()
    {
        pane = std::make_unique<ConversationPaneView>(*app, sessions());
        pane->resize(700, 500);
        pane->show();
    }
    QString title(const QString& id) const
    {
        for (const ChatSession& s : app->sessions().sessions())
            if (s.id == id)
                return s.title;
        // A marker that differs from the empty string, so that a missing session is not taken for
        // an untitled one.
        return QStringLiteral("<gone>");
    }
    //! Opens the dialog from the title, types `text` and presses `button`.
    void rename(const QString& text, const char* button)
    {
        QTest::mouseClick(pane->titleButton(), Qt::LeftButton);
        QDialog* dialog = pane->renameDialog();
        // A fatal check in a helper leaves the helper alone; the calling test goes on and fails at
        // its own checks.
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("renameField"))->setText(text);
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    std::size_t patches() const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.method == "PATCH";
        return n;
    }
    // Writes one user message per text into amy's log for the session, with ids m1, m2 and rising
    // minutes. The minute is a zero followed by the number, so the times are well formed for up to
    // nine texts. Call it before the session's store is first used, as the tests do, so that
    // loading finds the messages.
    static void writeLog(const QString& id, const std::vector<std::string>& texts)
    {
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(QStringLiteral("amy")), id);
        int n = 0;
        for (const std::string& text : texts) {
            ++n;
            log.appendRaw(QString::fromStdString(nlohmann::json{{"type", "user_message"},
                                                                {"text", text},
                                                                {"ts", "2026-03-10T01:0" + std::to_string(n) + ":00Z"},
                                                                {"id", "m" + std::to_string(n)}}
                                                     .dump()));
        }
    }

    std::unique_ptr<ConversationPaneView> pane;
};

TEST_F(ConversationPane, AnUntitledSessionShowsNewSessionAndOpensAnEmptyField)
{
    makePane();
    EXPECT_EQ(pane->titleText(), QStringLiteral("新会话"));
    EXPECT_EQ(pane->modelBadge()->text(), QStringLiteral("Sonnet"));
    EXPECT_EQ(pane->titleButton()->toolTip(), QStringLiteral("重命名会话"));
    QTest::mouseClick(pane->titleButton(), Qt::LeftButton);
    ASSERT_TRUE(pane->renameDialog());
    // The field holds the stored title, which is empty, and not the substitute shown in the
    // header; otherwise confirming would store that text as a name.
    EXPECT_EQ(pane->renameDialog()->findChild<QLineEdit*>(QStringLiteral("renameField"))->text(), QString());
    pane->renameDialog()->reject();
}

struct PaneRenameCase {
    const char* name;
    QString typed;
    const char* button;
    QString after;
};

class PaneRename : public ConversationPane, public ::testing::WithParamInterface<PaneRenameCase> {};

TEST_P(PaneRename, OnlyANonBlankConfirmedNameIsStoredTrimmed)
{
    const PaneRenameCase& c = GetParam();
    sessions().rename(QStringLiteral("default"), QStringLiteral("周报"));
    makePane();
    // Naming the session in the setup sends a request as well. It has to finish before the count
    // is taken, or it could pass for the effect of the dialog.
    ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
    const std::size_t before = patches();
    rename(c.typed, c.button);
    EXPECT_EQ(title(QStringLiteral("default")), c.after);
    EXPECT_EQ(pane->titleText(), c.after);
    ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
    // Compares two truth values, so both directions are covered: 午餐预算 differs from 周报 and needs a
    // new PATCH, while a blank or cancelled name leaves the title and must send none.
    EXPECT_EQ(patches() > before, c.after != QStringLiteral("周报")) << "a change goes to the server, nothing else does";
}

// The case name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaneRename,
    ::testing::Values(PaneRenameCase{"BlankIsIgnored", " \t\n ", "confirmRename", "周报"},
                      PaneRenameCase{"EmptyIsIgnored", "", "confirmRename", "周报"},
                      PaneRenameCase{"BlanksAndLineBreaksAreTrimmed", "\n 午餐预算 \n", "confirmRename", "午餐预算"},
                      PaneRenameCase{"CancelKeepsTheTitle", "别的", "cancelRename", "周报"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConversationPane, TheFirstMessageNamesTheSessionAndLaterOnesNeverDo)
{
    makePane();
    KovaltChatStore& store = sessions().activeStore();
    store.submit(QStringLiteral("今天午餐 50"));
    // Checked without waiting: the title is set during the submit call, before any reply.
    EXPECT_EQ(title(QStringLiteral("default")), QStringLiteral("今天午餐 50"));
    EXPECT_EQ(pane->titleText(), QStringLiteral("今天午餐 50"));
    store.submit(QStringLiteral("再记一笔 晚饭 30"));
    EXPECT_EQ(title(QStringLiteral("default")), QStringLiteral("今天午餐 50"));
    // The second message may be queued behind the first, so both the running turn and the queue
    // have to drain before teardown.
    WAIT_TRUE(!store.agentLoopActive() && store.queuedSubmissions() == 0, 10000);
}

TEST_F(ConversationPane, ALongMessageIsCutTo24CharactersWithLineFeedsAsBlanks)
{
    const QString id = sessions().create(ChatModel::opus);
    makePane();
    EXPECT_EQ(pane->modelBadge()->text(), QStringLiteral("Opus"));
    sessions().activeStore().submit(QStringLiteral("第一行\n第二行一二三四五六七八九十一二三四五六七八九十"));
    // The line feed becomes a blank and counts: 第一行 and the blank are 4 characters, 第二行 makes 7,
    // and 17 more numerals reach 24. The message has 27, so the last three are dropped.
    EXPECT_EQ(title(id), QStringLiteral("第一行 第二行一二三四五六七八九十一二三四五六七"));
    WAIT_TRUE(!sessions().activeStore().agentLoopActive(), 10000);
}

TEST_F(ConversationPane, OnAppearingAnUntitledSessionTakesItsNewestNonBlankMessage)
{
    writeLog(QStringLiteral("default"), {"早饭 8", "  "});
    KovaltChatStore& store = sessions().activeStore();
    WAIT_EQ(store.events().size(), 2u, 5000);
    // The messages are loaded but the title is still empty, which shows that the pane does the
    // naming and not the store.
    EXPECT_EQ(title(QStringLiteral("default")), QString());
    makePane();
    // The newest message is blank, so the search goes back to the one before it.
    EXPECT_EQ(title(QStringLiteral("default")), QStringLiteral("早饭 8"));
}

TEST_F(ConversationPane, ASessionWithoutMessagesStaysUntitledAndATitledOneIsNeverRetitled)
{
    writeLog(QStringLiteral("default"), {"早饭 8"});
    // The name is given before the pane appears, so this covers the naming on appearance as well.
    sessions().rename(QStringLiteral("default"), QStringLiteral("我起的名字"));
    WAIT_EQ(sessions().activeStore().events().size(), 1u, 5000);
    makePane();
    EXPECT_EQ(title(QStringLiteral("default")), QStringLiteral("我起的名字"));

    const QString empty = sessions().create(ChatModel::sonnet);
    EXPECT_EQ(title(empty), QString());
    EXPECT_EQ(pane->titleText(), QStringLiteral("新会话"));
}

TEST_F(ConversationPane, SwitchingSessionsShowsTheOtherTitleAndModel)
{
    sessions().rename(QStringLiteral("default"), QStringLiteral("周报"));
    makePane();
    const QString other = sessions().create(ChatModel::haiku);
    EXPECT_EQ(pane->titleText(), QStringLiteral("新会话"));
    EXPECT_EQ(pane->modelBadge()->text(), QStringLiteral("Haiku"));
    // Compares addresses: the pane's model must point at the store of the newly active session,
    // not merely show its title.
    EXPECT_EQ(pane->model().activeStore(), &sessions().store(other));
    sessions().switchTo(QStringLiteral("default"));
    EXPECT_EQ(pane->titleText(), QStringLiteral("周报"));
    EXPECT_EQ(pane->modelBadge()->text(), QStringLiteral("Sonnet"));
}

} // namespace
} // namespace kovalt::test
