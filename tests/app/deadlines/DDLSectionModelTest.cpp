// SPDX-License-Identifier: MIT
// A section's rows follow the store's list by id: rows leave, move, arrive and change in place, so
// the list's current row stays on its deadline; what each row draws comes from the card tables.
#include "app/deadlines/list/DDLSectionModel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace kovalt::test {
namespace {

// Feeds lists to DDLSectionModel::setItems and checks what a view would notice: which rows
// survive, which signals fire and what each row holds. The first tests fill a model, attach
// persistent indexes or signal spies, then set a second list, and that order keeps the first fill
// out of the counts. The later ones compare row contents with the card functions, across fresh
// models that reuse one id. The helper derives the source from the id, so "manual-1" is manual and
// a bare "a" counts as canvas.
DDLItem ddlRowItem(const QString& id, const QString& title = QStringLiteral("t"))
{
    DDLItem i;
    i.id = id;
    i.title = title;
    i.source = id.startsWith(QStringLiteral("manual-")) ? QStringLiteral("manual") : QStringLiteral("canvas");
    i.due_at = QStringLiteral("2025-03-17");
    i.kind = QStringLiteral("personal");
    i.status = QStringLiteral("open");
    i.days_left = 5;
    return i;
}

// Keeps the given order and any repeated id, which the reset case relies on.
std::vector<DDLItem> ddlRowItems(const QStringList& ids)
{
    std::vector<DDLItem> out;
    for (const QString& id : ids)
        out.push_back(ddlRowItem(id));
    return out;
}

QStringList ddlRowIds(const DDLSectionModel& model)
{
    QStringList ids;
    // Reads ids through data() and the role, the way a view does, so the test sees the published
    // rows and not the model's storage.
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.index(i).data(DDLSectionModel::ItemIdRole).toString();
    return ids;
}

TEST(DDLSectionModelKeyed, NewListsKeepEachKeptRowOnItsDeadline)
{
    // The cases cover removal, insertion and moves, alone and mixed. In "removed and added at
    // once", a and c go, x, y and z come, and b and d must keep their identity at rows 1 and 3.
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
        bool reset; //!< rows of one id cannot be followed: the model starts again
    };
    const std::vector<Case> cases = {
        {"the same list", {"a", "b", "c"}, {"a", "b", "c"}, false},
        {"one ticked off", {"a", "b", "c"}, {"a", "c"}, false},
        {"one added in the middle", {"a", "c"}, {"a", "b", "c"}, false},
        {"added at both ends", {"b"}, {"a", "b", "c"}, false},
        {"removed and added at once", {"a", "b", "c", "d"}, {"x", "b", "y", "d", "z"}, false},
        {"a due day moved", {"a", "b", "c", "d"}, {"c", "a", "b", "d"}, false},
        {"reversed, with a new one", {"a", "b", "c"}, {"c", "n", "b", "a"}, false},
        {"everything new", {"a", "b"}, {"x", "y"}, false},
        {"emptied", {"a", "b"}, {}, false},
        {"from empty", {}, {"a", "b"}, false},
        {"two rows of one id", {"a", "b"}, {"a", "a", "b"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDLSectionModel model(true);
        model.setItems(ddlRowItems(c.before));
        // Qt updates a persistent index only when the model announces its inserts, moves and
        // removals. Rewriting row contents in place would give the right ids in order but leave
        // these indexes on the wrong deadlines.
        std::map<QString, QPersistentModelIndex> held;
        // A kept row is the row that was made for its deadline, not a copy: its pills stay put.
        std::map<QString, const ddl::DDLPillFace*> pills;
        for (int i = 0; i < model.rowCount(); ++i) {
            held.emplace(ddlRowIds(model)[i], QPersistentModelIndex(model.index(i)));
            // The address of the pill buffer tells a moved row from a copied one: moving a vector
            // keeps its buffer, copying allocates another. Each row has at least a source and a
            // kind pill, so the buffer is never empty.
            pills.emplace(ddlRowIds(model)[i], model.row(i).tags.data());
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setItems(ddlRowItems(c.after));
        EXPECT_EQ(ddlRowIds(model), c.after);
        EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
        // A reset invalidates every persistent index, so there is nothing left to follow in this
        // case.
        if (c.reset)
            continue;
        // For a, b, c, d becoming c, a, b, d, the index held for a has to go from row 0 to row 1
        // and still find the same pill buffer there. Ids absent from the new list must have lost
        // their index.
        for (const auto& [id, index] : held) {
            if (c.after.contains(id)) {
                EXPECT_EQ(index.data(DDLSectionModel::ItemIdRole).toString(), id) << id.toStdString();
                EXPECT_EQ(model.row(index.row()).tags.data(), pills[id]) << id.toStdString();
            } else
                EXPECT_FALSE(index.isValid()) << id.toStdString();
        }
    }
}

TEST(DDLSectionModelKeyed, AChangedDeadlineRepaintsOnlyItsRow)
{
    DDLSectionModel model(true);
    model.setItems(ddlRowItems({"a", "b", "c"}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // The items are built anew, so the silence below shows that rows are compared by value and not
    // by object.
    model.setItems(ddlRowItems({"a", "b", "c"}));
    EXPECT_EQ(changed.count(), 0) << "nothing new, nothing to repaint";

    std::vector<DDLItem> items = ddlRowItems({"a", "b", "c"});
    // Two fields of one item change, and still a single dataChanged is expected.
    items[1].title = QStringLiteral("改过的标题");
    items[1].days_left = -2;
    model.setItems(items);
    ASSERT_EQ(changed.count(), 1);
    // The signal's first two arguments are the top-left and bottom-right index; both at row 1
    // means the neighbours are left alone.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    EXPECT_EQ(model.row(1).item.title, QStringLiteral("改过的标题"));
    ASSERT_TRUE(model.row(1).chip);
    // The derived parts have to be remade with the item: -2 days turns the chip into "过期 2d" and
    // the border into the 1.5 wide one.
    EXPECT_EQ(model.row(1).chip->text, QStringLiteral("过期 2d"));
    EXPECT_EQ(model.row(1).border.width, 1.5);
}

// The description read out joins the chip's text, the due date, what the space key does and, if
// the row has a menu, the menu key. A part that doesn't apply is dropped with its comma, so a done
// row begins with the date and its space key offers to undo.
TEST(DDLSectionModelRows, WhatEachRowDrawsAndReadsOut)
{
    struct Case {
        const char* name;
        bool editable;
        const char* id;
        const char* status;
        bool menu;
        bool chip;
        bool details;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"a manual open deadline", true, "manual-1", "open", true, true, true,
         "还剩 5d，2025-03-17，空格：标记完成，菜单键：更多操作"},
        {"a synced open deadline", true, "inbox-1", "open", false, true, true, "还剩 5d，2025-03-17，空格：标记完成"},
        {"a manual done deadline", false, "manual-1", "done", false, false, false, "2025-03-17，空格：标记未完成"},
        {"a manual one in a section without edits", false, "manual-1", "open", false, true, true,
         "还剩 5d，2025-03-17，空格：标记完成"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDLItem item = ddlRowItem(QString::fromLatin1(c.id), QStringLiteral("交论文"));
        item.status = QString::fromLatin1(c.status);
        // The note gives every row a detail to show, so the done case has none because of its
        // status and not for lack of text.
        item.note = QStringLiteral("带上学生证");
        DDLSectionModel model(c.editable);
        model.setItems({item});
        const DDLSectionModel::Row& row = model.row(0);
        EXPECT_EQ(row.menu, c.menu);
        EXPECT_EQ(row.chip.has_value(), c.chip);
        EXPECT_EQ(!row.details.empty(), c.details);
        EXPECT_EQ(row.tags, ddl::tagRow(item));
        EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("交论文"));
        EXPECT_EQ(model.index(0).data(Qt::AccessibleDescriptionRole).toString(), QString::fromUtf8(c.description));
    }
}


//! What a row shows made afresh from `item`, in a section that is `editable` or not.
DDLSectionModel::Row ddlFreshRow(const DDLItem& item, bool editable)
{
    // Assembles the expected row from the card functions without going through the model, so a row
    // the model hands out can be compared whole.
    DDLSectionModel::Row row;
    row.item = item;
    row.chip = ddl::countdownChip(item.days_left, item.isDone());
    row.border = ddl::urgencyBorder(item);
    row.tags = ddl::tagRow(item);
    // A done item keeps its details empty, even if it has a note or a venue.
    if (!item.isDone())
        row.details = ddl::secondaryRow(item);
    row.menu = ddl::showsMenu(item, editable);
    return row;
}

// Sends one id through eight changes, three versions and two kinds of section, 48 models in all. A
// row carried over from an earlier model without noticing the change would differ from the fresh
// one.
TEST(DDLSectionModelSharedRows, EachScreenShowsTheRowItsDeadlineMakesNow)
{
    struct Case {
        const char* change;
        std::function<void(DDLItem&)> apply;
    };
    const std::vector<Case> cases = {
        {"nothing", [](DDLItem&) {}},
        {"the title", [](DDLItem& i) { i.title = QStringLiteral("改过的标题"); }},
        {"overdue", [](DDLItem& i) { i.days_left = -2; }},
        {"ticked off", [](DDLItem& i) { i.status = QStringLiteral("done"); }},
        {"another source", [](DDLItem& i) { i.source = QStringLiteral("canvas"); }},
        {"a course", [](DDLItem& i) { i.course = QStringLiteral("COMP90054"); }},
        {"an exam", [](DDLItem& i) {
             i.kind = QStringLiteral("exam");
             i.venue = QStringLiteral("REB");
         }},
        {"a note", [](DDLItem& i) { i.note = QStringLiteral("带上学生证"); }},
    };
    const DDLItem before = ddlRowItem(QStringLiteral("manual-shared"), QStringLiteral("交论文"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        DDLItem after = before;
        c.apply(after);
        // Screens one after another, each with its own sections, and the deadline back as it was.
        for (const DDLItem& item : {before, after, before}) {
            // The same deadline in both kinds of section differs by its menu, so a row made for
            // one can't simply stand in for the other.
            for (const bool editable : {true, false}) {
                DDLSectionModel model(editable);
                // The extra item in front puts the deadline at row 1, the row compared below.
                model.setItems({ddlRowItem(QStringLiteral("other")), item});
                ASSERT_EQ(model.rowCount(), 2);
                EXPECT_EQ(model.row(1), ddlFreshRow(item, editable)) << "editable " << editable;
            }
        }
    }
}

} // namespace
} // namespace kovalt::test
