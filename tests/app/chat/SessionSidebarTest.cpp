// SPDX-License-Identifier: MIT
// The session list: its rows, their menus and the two alerts, driven through the widgets.
#include "app/chat/SessionSidebarView.h"
#include "tests/app/chat/ChatSessionsFixture.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

using Action = SessionSidebarModel::Action;

// Shows a real sidebar over the base fixture's sessions and clock, so a test can act through
// clicks and menu entries and then read the outcome from three places: the model's row ids, the
// texts of the row widgets and the session store. Changes made straight on sessions() reach the
// view too, which lets a test set up its rows without clicking.
class SessionSidebar : public ChatSessionsTest {
protected:
    SessionSidebar()
    {
        // The callback appends and does not overwrite, so a test sees how often and in which order
        // the view reported a choice.
        view = std::make_unique<SessionSidebarView>(sessions(), clock, [this](const QString& id) { selected << id; });
        view->resize(240, 600);
        view->show();
    }
    void TearDown() override
    {
        // The view works on the sessions and the clock of the base fixture, so it has to be gone
        // before the base tear-down starts.
        view.reset();
        ChatSessionsTest::TearDown();
    }

    // Ids in display order, top row first. Archived sessions are not among them; tests read those
    // through archivedRows().
    QStringList rowIds() const
    {
        QStringList out;
        for (const auto& row : view->model().visibleRows())
            out << row.id;
        return out;
    }
    // A missing row and a missing label both give "<missing>", so a comparison fails with a
    // readable text where a null pointer would crash the test.
    QString rowText(const QString& id, const char* name) const
    {
        QWidget* row = view->rowFor(id);
        auto* label = row ? row->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<missing>");
    }
    //! Triggers the menu entry with this label on the session's row.
    void pick(const QString& id, const QString& label)
    {
        // The caller owns the menu that menuFor returns; the pointer frees it on the early return
        // as well as at the end.
        std::unique_ptr<QMenu> menu(view->menuFor(id));
        for (QAction* action : menu->actions()) {
            // Compares the whole label, which matters because "置顶" is also the tail of "取消置顶":
            // picking one must not trigger the other.
            if (action->text() == label) {
                action->trigger();
                return;
            }
        }
        // Records a failure without ending the test, so a wrong label is named in the log before
        // the checks that depend on it fail.
        ADD_FAILURE() << "no menu entry " << label.toStdString();
    }
    // Reads the store, not the row. An untitled session gives an empty string and a deleted one
    // "<gone>", so the two cannot be confused.
    QString titleOf(const QString& id) const
    {
        for (const ChatSession& s : app->sessions().sessions())
            if (s.id == id)
                return s.title;
        return QStringLiteral("<gone>");
    }

    std::unique_ptr<SessionSidebarView> view;
    // Filled by the view's callback. Sessions created directly through sessions() add nothing
    // here.
    QStringList selected;
};

TEST_F(SessionSidebar, ANewSessionHeadsTheListAsNewSonnetJustNowAndIsActive)
{
    // Sets the new session's time apart from the default one's, so its place at the top does not
    // hang on a tie.
    clock.advance(60);
    QTest::mouseClick(view->newSessionButton(), Qt::LeftButton);
    const QString created = sessions().activeSessionId();
    ASSERT_NE(created, QStringLiteral("default"));
    EXPECT_EQ(selected, QStringList{created});
    // value(0) gives an empty string for an empty list, so this fails cleanly where an index would
    // be out of range.
    ASSERT_EQ(rowIds().value(0), created);
    EXPECT_EQ(rowText(created, "sessionTitle"), QStringLiteral("新会话"));
    EXPECT_EQ(rowText(created, "sessionAge"), QStringLiteral("刚刚"));
    auto* badge = view->rowFor(created)->findChild<ModelBadgeView*>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("Sonnet"));
    EXPECT_TRUE(view->rowFor(created)->property("active").toBool());
    // An unset property reads as false too; the true result on the new row is what shows that rows
    // carry it.
    EXPECT_FALSE(view->rowFor(QStringLiteral("default"))->property("active").toBool());
    EXPECT_FALSE(view->archiveGroupButton()) << "no archive group without archived sessions";
}

TEST_F(SessionSidebar, ClickingARowSwitchesAndReportsItEvenWhenAlreadyActive)
{
    const QString other = sessions().create(ChatModel::haiku);
    QTest::mouseClick(view->rowFor(QStringLiteral("default")), Qt::LeftButton);
    EXPECT_EQ(sessions().activeSessionId(), QStringLiteral("default"));
    // The row is active by now, so nothing is left to switch, yet the click must still be
    // reported: hence "default" twice in the list.
    QTest::mouseClick(view->rowFor(QStringLiteral("default")), Qt::LeftButton);
    EXPECT_EQ(selected, (QStringList{"default", "default"}));
    auto* badge = view->rowFor(other)->findChild<ModelBadgeView*>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("Haiku"));
}

TEST_F(SessionSidebar, PinningMovesAnOlderSessionAboveTheNewerOnesAndOffersUnpin)
{
    clock.advance(60);
    const QString newer = sessions().create(ChatModel::sonnet);
    ASSERT_EQ(rowIds(), (QStringList{newer, "default"}));
    pick(QStringLiteral("default"), QStringLiteral("置顶"));
    EXPECT_EQ(rowIds(), (QStringList{"default", newer}));
    // The mark is tested by its presence in the row: an unpinned row has no such child at all, not
    // a hidden one.
    EXPECT_TRUE(view->rowFor(QStringLiteral("default"))->findChild<QWidget*>(QStringLiteral("pinMark")));
    EXPECT_FALSE(view->rowFor(newer)->findChild<QWidget*>(QStringLiteral("pinMark")));
    pick(QStringLiteral("default"), QStringLiteral("取消置顶"));
    // Unpinning brings back the order by time, with the newer session on top again.
    EXPECT_EQ(rowIds(), (QStringList{newer, "default"}));
}

TEST_F(SessionSidebar, ArchivingTheActiveSessionActivatesAnotherAndShowsTheArchiveGroup)
{
    clock.advance(60);
    const QString newer = sessions().create(ChatModel::sonnet);
    ASSERT_EQ(sessions().activeSessionId(), newer);
    pick(newer, QStringLiteral("归档"));
    EXPECT_EQ(sessions().activeSessionId(), QStringLiteral("default"));
    EXPECT_TRUE(view->rowFor(QStringLiteral("default"))->property("active").toBool());
    EXPECT_EQ(rowIds(), QStringList{"default"});
    QAbstractButton* group = view->archiveGroupButton();
    ASSERT_TRUE(group);
    // While the group is collapsed, rowFor gives null for an archived session even though the
    // model still lists it.
    EXPECT_FALSE(view->rowFor(newer)) << "the group starts collapsed";
    QTest::mouseClick(group, Qt::LeftButton);
    ASSERT_TRUE(view->rowFor(newer));

    // An archived row is picked inside the group without leaving it.
    QTest::mouseClick(view->rowFor(newer), Qt::LeftButton);
    EXPECT_EQ(sessions().activeSessionId(), newer);
    EXPECT_EQ(view->model().archivedRows().size(), 1u);
    pick(newer, QStringLiteral("取消归档"));
    EXPECT_EQ(rowIds().size(), 2);
    EXPECT_EQ(sessions().activeSessionId(), newer) << "unarchiving leaves the active session alone";
}

TEST_F(SessionSidebar, ArchivingTheOnlyVisibleSessionStartsAFreshOne)
{
    pick(QStringLiteral("default"), QStringLiteral("归档"));
    const QString fresh = sessions().activeSessionId();
    EXPECT_NE(fresh, QStringLiteral("default"));
    // The archived session has left the visible rows and the replacement is both the sole row and
    // the active session.
    EXPECT_EQ(rowIds(), QStringList{fresh});
    EXPECT_EQ(rowText(fresh, "sessionTitle"), QStringLiteral("新会话"));
}

TEST_F(SessionSidebar, DeletingAsksFirstAndOnlyTheDestructiveButtonDeletes)
{
    const QString other = sessions().create(ChatModel::sonnet);
    pick(other, QStringLiteral("删除"));
    QMessageBox* box = view->deleteDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("删除会话"));
    EXPECT_EQ(box->text(), QStringLiteral("会话及其历史记录将被永久删除，无法恢复。"));
    // The session was never named, so an empty title means it still exists; after a deletion this
    // would be "<gone>".
    EXPECT_EQ(titleOf(other), QString()) << "nothing is deleted before the answer";

    box->findChild<QPushButton*>(QStringLiteral("cancelDelete"))->click();
    EXPECT_FALSE(view->model().deleteTarget());
    EXPECT_EQ(rowIds().size(), 2);

    pick(other, QStringLiteral("删除"));
    // The first dialog was answered with cancel, so the dialog is fetched again after the second
    // pick.
    view->deleteDialog()->findChild<QPushButton*>(QStringLiteral("confirmDelete"))->click();
    EXPECT_EQ(titleOf(other), QStringLiteral("<gone>"));
    EXPECT_EQ(rowIds(), QStringList{"default"});
    EXPECT_EQ(sessions().activeSessionId(), QStringLiteral("default")) << "the deleted one was active";
}

struct RenameCase {
    const char* name;
    // Empty stands for a session that was never named; the test then skips the rename call.
    QString stored; //!< the title before
    QString typed;  //!< what the field holds when "确认" is pressed
    QString after;
};

class SidebarRename : public SessionSidebar, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(SidebarRename, TheFieldStartsWithTheStoredTitleAndOnlyAnEmptyFieldIsIgnored)
{
    const RenameCase& c = GetParam();
    const QString id = QStringLiteral("default");
    if (!c.stored.isEmpty())
        sessions().rename(id, c.stored);
    pick(id, QStringLiteral("重命名"));
    QDialog* dialog = view->renameDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("重命名会话"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("renameField"));
    EXPECT_EQ(field->text(), c.stored) << "an untitled session opens an empty field, not 新会话";
    EXPECT_EQ(field->placeholderText(), QStringLiteral("会话名称"));
    field->setText(c.typed);
    dialog->findChild<QPushButton*>(QStringLiteral("confirmRename"))->click();
    EXPECT_EQ(titleOf(id), c.after);
    // Confirming ends the rename in every case, also when the empty field left the title as it
    // was.
    EXPECT_FALSE(view->model().renameTarget());
}

// Blanks count as a title because the field is neither trimmed before the empty check nor before
// storing: "   " replaces "周报", while "" leaves it. The names become part of the test names, which
// is why they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarRename,
    ::testing::Values(RenameCase{"EmptyFieldChangesNothing", "周报", "", "周报"},
                      RenameCase{"EmptyFieldOnUntitledStaysUntitled", "", "", ""},
                      RenameCase{"BlanksAreATitle", "周报", "   ", "   "},
                      RenameCase{"TextIsStoredUntrimmed", "", " 午餐 ", " 午餐 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionSidebar, CancellingTheRenameKeepsTheTitleWhateverWasTyped)
{
    sessions().rename(QStringLiteral("default"), QStringLiteral("周报"));
    pick(QStringLiteral("default"), QStringLiteral("重命名"));
    view->renameDialog()->findChild<QLineEdit*>(QStringLiteral("renameField"))->setText(QStringLiteral("别的"));
    view->renameDialog()->findChild<QPushButton*>(QStringLiteral("cancelRename"))->click();
    EXPECT_EQ(titleOf(QStringLiteral("default")), QStringLiteral("周报"));
    // Checks the row as well as the store, since the typed text must not reach either.
    EXPECT_EQ(rowText(QStringLiteral("default"), "sessionTitle"), QStringLiteral("周报"));
}

struct MenuCase {
    const char* name;
    bool pinned;
    bool archived;
    std::vector<std::pair<QString, std::optional<Action>>> entries; //!< label and action; a separator has neither
};

// Needs no widgets or sessions: menuFor is called on a bare row with just the two flags set.
class SidebarMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(SidebarMenu, EntriesInOrder)
{
    const MenuCase& c = GetParam();
    SessionSidebarModel::Row row;
    row.isPinned = c.pinned;
    row.isArchived = c.archived;
    std::vector<std::pair<QString, std::optional<Action>>> got;
    for (const auto& item : SessionSidebarModel::menuFor(row))
        got.emplace_back(item.label, item.action);
    EXPECT_EQ(got, c.entries);
}

// Being archived outranks being pinned: the last case sets both flags and still gets no pin entry,
// only unarchive, the separator and delete.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarMenu,
    ::testing::Values(
        MenuCase{"Unpinned", false, false,
                 {{"重命名", Action::Rename}, {"置顶", Action::TogglePin}, {"归档", Action::Archive}, {"", std::nullopt},
                  {"删除", Action::Delete}}},
        MenuCase{"Pinned", true, false,
                 {{"重命名", Action::Rename}, {"取消置顶", Action::TogglePin}, {"归档", Action::Archive}, {"", std::nullopt},
                  {"删除", Action::Delete}}},
        MenuCase{"ArchivedOffersNeitherRenameNorPin", true, true,
                 {{"取消归档", Action::Unarchive}, {"", std::nullopt}, {"删除", Action::Delete}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
