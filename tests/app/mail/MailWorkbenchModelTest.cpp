// SPDX-License-Identifier: MIT
// The mail workbench's rules by tables of named cases: the filter and unread counts per pill,
// the header subtitle, the pill read out, the selection on a mailbox change and what stands where
// the rows go; then the list's rows keyed by id, which change only what differs.
#include "app/mail/workbench/MailRowsModel.h"
#include "app/mail/workbench/MailWorkbenchModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace kovalt::mail {
namespace {

// The title is derived from the id, so id 7 gives "t7", and fields not set here keep their
// defaults. Equal arguments therefore give equal items, which the test that sets the same list
// twice relies on.
MailItem mailItem(std::int64_t id, const char* source, const char* status = "read", bool ad = false)
{
    MailItem m;
    m.id = id;
    m.source = QString::fromUtf8(source);
    m.kind = QStringLiteral("email");
    m.sender = QStringLiteral("s");
    m.title = QStringLiteral("t") + QString::number(id);
    m.status = QString::fromLatin1(status);
    m.is_ad = ad;
    return m;
}

//! Two Gmail (one unread), one QQ unread, two school (canvas unread, zevazad read), one unread
//! "Gmail" that belongs to no mailbox.
std::vector<MailItem> inbox()
{
    // Unread are 1, 3, 4 and 6. The whole inbox counts 4 while the three mailboxes together count
    // 3, because 6 is seen only under Mailbox::all.
    return {mailItem(1, "gmail", "new"),   mailItem(2, "gmail"),  mailItem(3, "qq", "new"),
            mailItem(4, "canvas", "new"),  mailItem(5, "zevazad"), mailItem(6, "Gmail", "new")};
}

// Reduces a list to its ids in order, so that one comparison checks membership, order and
// duplicates.
std::vector<std::int64_t> ids(const std::vector<MailItem>& list)
{
    std::vector<std::int64_t> out;
    for (const MailItem& m : list)
        out.push_back(m.id);
    return out;
}

TEST(MailWorkbenchModelFilter, EachMailboxKeepsTheStoresOrderAndCountsItsUnreadMail)
{
    struct Case {
        Mailbox box;
        std::vector<std::int64_t> shown;
        std::int64_t unread;
    };
    // For the school mailbox, 4 (canvas) and 5 (zevazad) pass the filter and only 4 is "new",
    // which gives two shown and one unread.
    const std::vector<Case> cases = {
        {Mailbox::all, {1, 2, 3, 4, 5, 6}, 4},
        {Mailbox::gmail, {1, 2}, 1},
        {Mailbox::qq, {3}, 1},
        {Mailbox::school, {4, 5}, 1},
    };
    for (const Case& c : cases) {
        // Both functions get the whole inbox; unreadCount applies the mailbox itself and does not
        // need a list filtered beforehand.
        EXPECT_EQ(ids(filteredItems(inbox(), c.box)), c.shown) << mailboxRawValue(c.box).toStdString();
        EXPECT_EQ(unreadCount(inbox(), c.box), c.unread) << mailboxRawValue(c.box).toStdString();
    }
    EXPECT_TRUE(filteredItems({}, Mailbox::gmail).empty());
}

TEST(MailWorkbenchModelHeader, SubtitleCountsTheFilteredMailOrSaysLoading)
{
    // The items are the unfiltered list. Whether anything is held at all decides between the
    // loading text and the counts, while the counts themselves follow the mailbox.
    struct Case {
        const char* name;
        std::vector<MailItem> items;
        bool loading;
        Mailbox box;
        const char* subtitle;
        bool spinner;
    };
    // The loading text needs an empty store, not an empty mailbox: with one Gmail mail held and QQ
    // chosen, the subtitle counts "0 封" and the spinner turns. During a first load the text alone
    // says so, without a spinner.
    const std::vector<Case> cases = {
        {"first load of an empty store", {}, true, Mailbox::all, "加载中…", false},
        {"first load, a mailbox chosen", {}, true, Mailbox::qq, "加载中…", false},
        {"held mail while refreshing", inbox(), true, Mailbox::all, "6 封 · 4 封未读", true},
        {"loaded", inbox(), false, Mailbox::all, "6 封 · 4 封未读", false},
        {"a mailbox", inbox(), false, Mailbox::school, "2 封 · 1 封未读 · 学校", false},
        {"a mailbox without mail while loading other mail", {mailItem(1, "gmail", "new")}, true, Mailbox::qq,
         "0 封 · 0 封未读 · QQ", true},
        {"empty after loading", {}, false, Mailbox::all, "0 封 · 0 封未读", false},
        {"empty Gmail after loading", {}, false, Mailbox::gmail, "0 封 · 0 封未读 · Gmail", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headerSubtitle(c.items, c.loading, c.box), QString::fromUtf8(c.subtitle)) << c.name;
        // The spinner does not take the mailbox: it depends only on the held items and the loading
        // flag.
        EXPECT_EQ(showsHeaderSpinner(c.items, c.loading), c.spinner) << c.name;
    }
}

TEST(MailWorkbenchModelPills, ReadOutTheLabelAndTheUnreadCountFromOneOn)
{
    // A count of zero leaves the label alone, without a "0 封未读" to be read out.
    EXPECT_EQ(pillAccessibleName(Mailbox::all, 0), QStringLiteral("全部"));
    EXPECT_EQ(pillAccessibleName(Mailbox::all, 1), QStringLiteral("全部，1 封未读"));
    EXPECT_EQ(pillAccessibleName(Mailbox::all, 3), QStringLiteral("全部，3 封未读"));
    EXPECT_EQ(pillAccessibleName(Mailbox::school, 12), QStringLiteral("学校，12 封未读"));
    // A negative count is treated like zero.
    EXPECT_EQ(pillAccessibleName(Mailbox::qq, -1), QStringLiteral("QQ"));
}

TEST(MailWorkbenchModelSelection, AMailboxChangeKeepsOnlyAMailItsListShows)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> selected;
        Mailbox next;
        std::optional<std::int64_t> kept;
    };
    // The selection survives only if its id is in the next mailbox's filtered list. Mail 2 stays
    // in Gmail, whose list is 1 and 2, but is dropped for QQ, whose list is 3. Id 99 is in no
    // list, so even Mailbox::all drops it.
    const std::vector<Case> cases = {
        {"nothing selected", std::nullopt, Mailbox::gmail, std::nullopt},
        {"a Gmail mail into Gmail", 2, Mailbox::gmail, 2},
        {"a Gmail mail into QQ", 2, Mailbox::qq, std::nullopt},
        {"anything into 全部", 5, Mailbox::all, 5},
        {"a mail of no mailbox into Gmail", 6, Mailbox::gmail, std::nullopt},
        {"an ad (not among the items)", 99, Mailbox::all, std::nullopt},
        {"a canvas mail into 学校", 4, Mailbox::school, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionAfterMailboxChange(inbox(), c.selected, c.next), c.kept) << c.name;
}

TEST(MailWorkbenchModelBody, LoadingRowOnlyForAnEmptyFilteredListWhileLoading)
{
    // The number is that of the rows left after filtering. With rows present the loading flag
    // makes no difference, so a refresh does not replace them with the loading row.
    EXPECT_EQ(listBody(0, true), MailListBody::Loading);
    EXPECT_EQ(listBody(0, false), MailListBody::Empty);
    EXPECT_EQ(listBody(3, true), MailListBody::Rows);
    EXPECT_EQ(listBody(3, false), MailListBody::Rows);

    // The whole face is compared field by field. The parentheses are needed because the
    // preprocessor would take the commas inside the braces as separators of macro arguments.
    EXPECT_EQ(emptyList(Mailbox::all), (MailEmptyListFace{QStringLiteral("tray"), MailTone::gray300, 1.0,
                                                          QStringLiteral("收件箱已清空"), QStringLiteral("后端邮件同步后将显示")}));
    EXPECT_EQ(emptyList(Mailbox::gmail), (MailEmptyListFace{QStringLiteral("envelope"), MailTone::gmailRed, 0.4,
                                                            QStringLiteral("Gmail 暂无邮件"), QStringLiteral("切到「全部」看其它邮箱")}));
    EXPECT_EQ(emptyList(Mailbox::school).title, QStringLiteral("学校 暂无邮件"));
    EXPECT_EQ(adsHeaderText(2), QStringLiteral("已屏蔽 2 封"));
}

//! The rows' kinds and ids, e.g. "m1 m2 h a7 f".
QString shape(const MailRowsModel& rows)
{
    // Writing the rows as one string lets a single comparison check kinds, ids and order, and a
    // failure prints the whole list.
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const MailRowsModel::Row& r = rows.row(i);
        switch (r.kind) {
        case MailRowsModel::Kind::Mail:
            out << QStringLiteral("m%1").arg(r.item.id);
            break;
        case MailRowsModel::Kind::AdsHeader:
            // The capital marks an open section and the number is the header's ad count: "h1" is
            // folded with one ad, "H2" open with two.
            out << (r.open ? QStringLiteral("H%1") : QStringLiteral("h%1")).arg(r.adCount);
            break;
        case MailRowsModel::Kind::Ad:
            out << QStringLiteral("a%1").arg(r.item.id);
            break;
        case MailRowsModel::Kind::Footer:
            out << QStringLiteral("f");
            break;
        }
    }
    return out.join(u' ');
}

// Starts each test from three mails and one ad in a folded section. The spies are connected by
// their initializers before the constructor body runs, so they also record the first setRows and
// have to be cleared after it.
class MailRowsModelKeyed : public ::testing::Test {
protected:
    MailRowsModelKeyed()
    {
        rows.setRows({mailItem(1, "gmail"), mailItem(2, "qq"), mailItem(3, "canvas")}, {mailItem(7, "gmail", "new", true)},
                     false);
        for (QSignalSpy* spy : {&resets, &inserted, &removed, &changed})
            spy->clear();
    }
    // Declared before the spies, which connect to it: it is built first and destroyed last.
    MailRowsModel rows;
    QSignalSpy resets{&rows, &QAbstractItemModel::modelReset};
    QSignalSpy inserted{&rows, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&rows, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed{&rows, &QAbstractItemModel::dataChanged};
};

TEST_F(MailRowsModelKeyed, AStatusChangeRepaintsOneRowAndMovesNothing)
{
    // The folded section hides ad 7 but its header still counts it.
    ASSERT_EQ(shape(rows), QStringLiteral("m1 m2 m3 h1 f"));
    // Same id and source, another status, so the model has to recognise it as the row it already
    // holds.
    MailItem read = mailItem(2, "qq", "done");
    rows.setRows({mailItem(1, "gmail"), read, mailItem(3, "canvas")}, {mailItem(7, "gmail", "new", true)}, false);
    EXPECT_EQ(shape(rows), QStringLiteral("m1 m2 m3 h1 f"));
    // Rows removed and inserted again would end in the same shape, so the signals are checked as
    // well.
    EXPECT_EQ(inserted.size() + removed.size() + resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    // The first two arguments of dataChanged are the top-left and bottom-right index; both on row
    // 1 means that just this row is repainted.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(rows.row(1).item.status, QStringLiteral("done"));

    // The same list again: not a signal.
    changed.clear();
    rows.setRows({mailItem(1, "gmail"), read, mailItem(3, "canvas")}, {mailItem(7, "gmail", "new", true)}, false);
    EXPECT_EQ(changed.size() + inserted.size() + removed.size(), 0);
}

TEST_F(MailRowsModelKeyed, NewMailAtTheTopAndOpeningTheAdsInsertOnlyTheirRows)
{
    // Mail 9 goes in front, so the rows already there shift down without being removed.
    rows.setRows({mailItem(9, "gmail"), mailItem(1, "gmail"), mailItem(2, "qq"), mailItem(3, "canvas")},
                 {mailItem(7, "gmail", "new", true)}, false);
    EXPECT_EQ(shape(rows), QStringLiteral("m9 m1 m2 m3 h1 f"));
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last; 0 and 0 mean one row at the top.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(removed.size(), 0);

    inserted.clear();
    rows.setRows({mailItem(9, "gmail"), mailItem(1, "gmail"), mailItem(2, "qq"), mailItem(3, "canvas")},
                 {mailItem(7, "gmail", "new", true), mailItem(8, "qq", "read", true)}, true);
    EXPECT_EQ(shape(rows), QStringLiteral("m9 m1 m2 m3 H2 a7 a8 f"));
    ASSERT_EQ(inserted.size(), 1);
    // The header stays at row 4 and changes from "h1" to "H2" in place. Ads 7 and 8 come in below
    // it as one insertion of rows 5 to 6, not as two signals.
    EXPECT_EQ(inserted[0][1].toInt(), 5);
    EXPECT_EQ(inserted[0][2].toInt(), 6);
    EXPECT_EQ(removed.size(), 0);
    // Row 6 is ad 8, the last before the footer; row 5 is ad 7 with another ad after it.
    EXPECT_TRUE(rows.endsAdsSection(6));
    EXPECT_FALSE(rows.endsAdsSection(5));

    // Folding it takes the ads out; an empty ads list takes the header too.
    rows.setRows({mailItem(9, "gmail")}, {}, true);
    // The section is still passed as open, yet without ads no header appears. Mails 1 to 3 go as
    // well, again without a model reset.
    EXPECT_EQ(shape(rows), QStringLiteral("m9 f"));
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(MailRowsModelKeyed, TheSelectionRepaintsTheRowsItLeavesAndReaches)
{
    // setSelectedId takes a mail id, while isSelected takes a row: id 2 stands at row 1. Nothing
    // was selected before, so one row is repainted.
    rows.setSelectedId(2);
    EXPECT_TRUE(rows.isSelected(1));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    changed.clear();
    rows.setSelectedId(3);
    EXPECT_FALSE(rows.isSelected(1));
    EXPECT_TRUE(rows.isSelected(2));
    // One signal for row 1, which loses the selection, and one for row 2, which gains it.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(rows.isSelected(3)) << "the ads header is never selected";
    EXPECT_EQ(rows.data(rows.index(1), MailRowsModel::MailIdRole).toLongLong(), 2);
    // The header stands for no single mail, so its id role gives an invalid QVariant and not some
    // number that could be taken for an id.
    EXPECT_FALSE(rows.data(rows.index(3), MailRowsModel::MailIdRole).isValid());
    EXPECT_EQ(rows.data(rows.index(3), Qt::DisplayRole).toString(), QStringLiteral("已屏蔽 1 封"));
}

} // namespace
} // namespace kovalt::mail
