// SPDX-License-Identifier: MIT
// The mail workbench over the demo owner's mail in the stand-in started in this process: the
// counts and pills, the rows with their ages, summaries and chips, the ads section that counts
// only the chosen mailbox's ads and stays open across mailboxes, and the one selection.
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailStates.h"
#include "app/mail/workbench/MailListPane.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/mail/workbench/MailRowList.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/mail/workbench/MailboxFilterBar.h"
#include "app/kit/theme/Paint.h"
#include "core/mail/MailStore.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QStackedWidget>
#include <QTest>

namespace kovalt::standin::test {
namespace {

using mail::Mailbox;
using RowKind = mail::MailRowsModel::Kind;

class MailReportViewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        clock.set(pinnedNow());
        store = std::make_unique<MailStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        view = std::make_unique<MailReportView>(*store);
        view->resize(1200, 760);
        view->show();
        // Waits for the refresh time and not for isLoading, which would read false before the
        // refresh starts as well as after it.
        ASSERT_TRUE(kovalt::test::waitUntil([this] { return store->state().lastRefreshedAt.has_value(); }));
    }
    void TearDown() override
    {
        // The view is built over the store and goes first. The store follows when the client has
        // no request left in flight.
        view.reset();
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    MailListPane* pane() const { return view->workbench()->listPane(); }
    mail::MailWorkbenchModel& model() const { return view->workbench()->model(); }
    mail::MailRowsModel* rows() const { return pane()->rows(); }
    void choose(Mailbox box) { QTest::mouseClick(pane()->filterBar()->pill(box), Qt::LeftButton); }
    //! The rows as "kind:title" ("h:已屏蔽 N 封" for the ads header), footer left out.
    QStringList shownRows() const
    {
        QStringList out;
        // Rows of any other kind, such as the space at the bottom, match no branch and are left
        // out.
        for (int i = 0; i < rows()->rowCount(); ++i) {
            const auto& r = rows()->row(i);
            if (r.kind == RowKind::Mail)
                out << QStringLiteral("m:") + r.item.title;
            else if (r.kind == RowKind::Ad)
                out << QStringLiteral("a:") + r.item.title;
            else if (r.kind == RowKind::AdsHeader)
                out << QStringLiteral("h:") + mail::adsHeaderText(r.adCount);
        }
        return out;
    }
    int rowTitled(const QString& title) const
    {
        // The kind is checked before the title because only mail and ad rows stand for a mail. A
        // missing title fails the test and gives -1.
        for (int i = 0; i < rows()->rowCount(); ++i)
            if ((rows()->row(i).kind == RowKind::Mail || rows()->row(i).kind == RowKind::Ad) && rows()->row(i).item.title == title)
                return i;
        ADD_FAILURE() << "no row " << title.toStdString();
        return -1;
    }
    int adsHeader() const
    {
        for (int i = 0; i < rows()->rowCount(); ++i)
            if (rows()->row(i).kind == RowKind::AdsHeader)
                return i;
        return -1;
    }
    void click(int row)
    {
        mail::MailRowList* list = pane()->rowList();
        const QModelIndex index = rows()->index(row);
        // The click goes to a point in the viewport, so the row is scrolled into view first and
        // its rectangle is read after that.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    bool showsPlaceholder() const
    {
        return view->workbench()->detailColumn()->currentWidget() == view->workbench()->emptyDetail();
    }
    void shoot(const QString& name)
    {
        for (const bool dark : {false, true})
            kovalt::test::screenshot(view.get(), QStringLiteral("mail"),
                                     name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                     {dark, 1.0, QSize(1200, 760)});
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before the store, which holds its address, so it is destroyed later.
    kovalt::test::TestClock clock;
    std::unique_ptr<MailStore> store;
    std::unique_ptr<MailReportView> view;
};

TEST_F(MailReportViewStandin, TheDemoInboxShowsCountsPillsRowsAndChips)
{
    EXPECT_EQ(pane()->subtitleLabel()->text(), QStringLiteral("11 封 · 4 封未读"));
    struct Pill {
        Mailbox box;
        const char* badge;
        const char* readOut;
    };
    // The unread ad (JB Hi-Fi) and the unread "Gmail" newsletter raise no mailbox's badge but 全部's.
    for (const Pill& p : {Pill{Mailbox::all, "4", "全部，4 封未读"}, Pill{Mailbox::gmail, "1", "Gmail，1 封未读"},
                          Pill{Mailbox::qq, "", "QQ"}, Pill{Mailbox::school, "2", "学校，2 封未读"}}) {
        MailboxPill* pill = pane()->filterBar()->pill(p.box);
        // The four unread of 全部 are one of Gmail's, two of the school's and the newsletter in the
        // first row, which belongs to neither mailbox: 1 + 2 + 1 = 4. A mailbox with nothing
        // unread has an empty badge, and its spoken name leaves out the count.
        EXPECT_EQ(pill->badgeText(), QString::fromUtf8(p.badge)) << p.readOut;
        EXPECT_EQ(pill->accessibleName(), QString::fromUtf8(p.readOut));
        EXPECT_EQ(pill->isChecked(), p.box == Mailbox::all);
    }

    const QStringList shown = shownRows();
    // Eleven mails and the ads header. The section is closed, so its two ads are not among the
    // rows.
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.front(), QStringLiteral("m:今日推荐：Qt 6 的新模块")) << "the newest first, as the store has it";
    EXPECT_EQ(shown.back(), QStringLiteral("h:已屏蔽 2 封"));

    struct Row {
        const char* title;
        const char* age;
        const char* summary;
        std::optional<mail::ChipFace> kind;
        mail::ChipFace source;
        bool ai;
        mail::ChipFace status;
    };
    using mail::MailTone;
    // Seven of the eleven mails, chosen for their different chips. A plain email has no kind chip,
    // hence the nullopt. The newsletter's source reads Gmail too, but in neutral grey and not in
    // Gmail's red, as it is not listed in the Gmail mailbox.
    const std::vector<Row> expected = {
        {"今日推荐：Qt 6 的新模块", "20 分钟前", "Qt 6 新模块精选。", mail::ChipFace{"newsletter", MailTone::gray500},
         {"Gmail", MailTone::gray400}, true, {"未读", MailTone::indigo}},
        {"Assignment 2 将于 5 天后截止", "2 小时前", "作业 2 周日截止，需要提交代码和报告。",
         mail::ChipFace{"截止", MailTone::expense}, {"Canvas", MailTone::schoolIndigo}, true, {"未读", MailTone::indigo}},
        {"Your statement is ready", "2 小时前", "本月账单已出。", std::nullopt, {"Gmail", MailTone::gmailRed}, true,
         {"未读", MailTone::indigo}},
        {"下学期选课将于下周开放", "昨天", "下周开放选课，记得按时选。", mail::ChipFace{"公告", MailTone::warning},
         {"墨大", MailTone::schoolIndigo}, true, {"未读", MailTone::indigo}},
        {"COMP90049 Project 1 成绩已发布", "3月9日", "Project 1 得分 18/20。", mail::ChipFace{"成绩", MailTone::income},
         {"Canvas", MailTone::schoolIndigo}, true, {"已读", MailTone::gray400}},
        {"考试周图书馆延长开放", "3月5日", "考试周图书馆开到午夜。", mail::ChipFace{"公告", MailTone::warning},
         {"墨大", MailTone::schoolIndigo}, true, {"完成", MailTone::success}},
        {"论文修改意见", "2月27日", "附件是论文的修改意见，请查收。下周三前改好发我。", std::nullopt, {"QQ", MailTone::qqBlue},
         false, {"已读", MailTone::gray400}},
    };
    // The summaries are cut to the width of the row, so the geometry comes from the list as it is
    // shown.
    const mail::MailRowGeometry g = mail::mailRowGeometry(pane()->rowList()->viewport()->width());
    for (const Row& r : expected) {
        const int at = rowTitled(QString::fromUtf8(r.title));
        ASSERT_GE(at, 0);
        const MailItem& item = rows()->row(at).item;
        const mail::MailRowTexts texts = mail::mailRowTexts(item, item.relativeTimeLabel(clock), g);
        EXPECT_EQ(texts.age, QString::fromUtf8(r.age)) << r.title;
        // The two lines are joined before comparing, so the test does not depend on where the
        // summary wraps.
        EXPECT_EQ(texts.summaryLine1 + texts.summaryLine2, QString::fromUtf8(r.summary)) << r.title;
        EXPECT_EQ(mail::rowChips(item), (mail::MailRowChips{r.kind, r.source, r.ai, r.status})) << r.title;
    }
    shoot(QStringLiteral("MailReportView-demo"));
}

TEST_F(MailReportViewStandin, TheAdsSectionCountsTheMailboxsAdsAndStaysOpenAcrossMailboxes)
{
    const int header = adsHeader();
    ASSERT_GE(header, 0);
    EXPECT_FALSE(rows()->row(header).open);
    click(header);
    EXPECT_TRUE(model().showAds());
    // The eleven mails take rows 0 to 10, so the header is row 11 and the ads follow it.
    EXPECT_EQ(shownRows().mid(11), (QStringList{"h:已屏蔽 2 封", "a:黑五特惠：耳机低至五折", "a:今晚外卖减 10 澳元"}));
    pane()->rowList()->scrollToBottom();
    shoot(QStringLiteral("MailReportView-ads-expanded"));

    // Both demo ads are Gmail's: no section for QQ or 学校, the whole section for Gmail, still open.
    choose(Mailbox::qq);
    EXPECT_EQ(adsHeader(), -1);
    EXPECT_EQ(shownRows(), (QStringList{"m:周末视频吗", "m:论文修改意见"}));
    choose(Mailbox::school);
    EXPECT_EQ(adsHeader(), -1);
    // The header is not clicked again here: the ads are listed because the open state outlived two
    // mailboxes without a section.
    choose(Mailbox::gmail);
    EXPECT_EQ(pane()->subtitleLabel()->text(), QStringLiteral("4 封 · 1 封未读 · Gmail"));
    EXPECT_EQ(shownRows(), (QStringList{"m:Your statement is ready", "m:Myki 余额不足提醒", "m:[orvane] 新的 issue 被创建",
                                        "m:Qt 周刊 · 第 42 期：WebEngine 与安全", "h:已屏蔽 2 封", "a:黑五特惠：耳机低至五折", "a:今晚外卖减 10 澳元"}));
    // The header is looked up anew, because the mailbox change moved it from row 11 to row 4.
    click(adsHeader());
    EXPECT_FALSE(model().showAds());
    // Four mails and the header are left of the seven rows once the two ads are gone.
    EXPECT_EQ(shownRows().size(), 5);
}

TEST_F(MailReportViewStandin, OneSelectionThatAMailboxChangeLetsGoWhenItHidesTheMail)
{
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_FALSE(model().selectedId());

    const int statement = rowTitled(QStringLiteral("Your statement is ready"));
    click(statement);
    ASSERT_TRUE(model().selectedId());
    // The selection is a mail's id and not a row number, which is what lets it outlast a change of
    // the rows.
    EXPECT_EQ(*model().selectedId(), rows()->row(statement).item.id);
    EXPECT_TRUE(rows()->isSelected(statement));

    // The statement is listed under both 全部 and Gmail, so this change keeps it; QQ does not list
    // it and drops it.
    choose(Mailbox::gmail);
    EXPECT_TRUE(model().selectedId()) << "the statement is Gmail's";
    choose(Mailbox::qq);
    EXPECT_FALSE(model().selectedId()) << "hidden by QQ";
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_EQ(view->workbench()->emptyDetail()->findChild<KitLabel*>(QStringLiteral("mailEmptyDetailText"))->text(),
              QStringLiteral("选择邮件查看详情"));

    // A selected ad goes with any mailbox change, even to one whose ads section shows it.
    choose(Mailbox::all);
    // The section has to be open first, because an ad has no row to click while it is closed.
    click(adsHeader());
    click(rowTitled(QStringLiteral("今晚外卖减 10 澳元")));
    ASSERT_TRUE(model().selectedId());
    choose(Mailbox::gmail);
    EXPECT_FALSE(model().selectedId());

    // Return on the current row selects it, as a click does.
    mail::MailRowList* list = pane()->rowList();
    // The list needs the focus and a current row before the key press. The mailbox change above
    // has already cleared the selection, so no earlier id is left over.
    list->setFocus();
    list->setCurrentIndex(rows()->index(0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(model().selectedId());
    EXPECT_EQ(*model().selectedId(), rows()->row(0).item.id);

    // A refresh keeps the selection.
    const std::int64_t kept = *model().selectedId();
    // The id was copied before the refresh, so the comparison does not read the model's own value
    // twice.
    model().refresh();
    ASSERT_TRUE(kovalt::test::waitUntil([this] { return !store->state().isLoading; }));
    EXPECT_EQ(model().selectedId(), kept);
}

} // namespace
} // namespace kovalt::standin::test
