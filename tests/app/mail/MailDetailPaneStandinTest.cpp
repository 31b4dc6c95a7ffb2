// SPDX-License-Identifier: MIT
// The mail detail pane over the demo owner's mail in the stand-in started in this process: the
// header, chips and analysis of a mail, the action bar as the status and the advertising mark
// change (and as the stand-in keeps them), plain-text mail, the rich demo newsletter, and a mail
// opened before showing at once.
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/MailStates.h"
#include "app/mail/detail/MailBodyView.h"
#include "app/mail/detail/MailDetailPane.h"
#include "core/mail/MailStore.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>

namespace kovalt::standin::test {
namespace {

class MailDetailPaneStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        clock.set(pinnedNow());
        store = std::make_unique<MailStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        run(store->refresh());
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // where resetting a pane that was never built does nothing.
        ASSERT_FALSE(store->items().empty());
        pane = std::make_unique<MailDetailPane>(*store);
        pane->resize(860, 900);
        pane->show();
    }
    void TearDown() override
    {
        // The pane is built over the store, so it goes first. The store stays until no request is
        // in flight, so that a late answer does not arrive after its owner is gone.
        pane.reset();
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    std::int64_t idOf(const QString& title) const
    {
        // Ads are held apart from the ordinary mail, so both lists are searched. With a repeated
        // title the first match wins, and ordinary mail comes before ads.
        for (const auto* list : {&store->items(), &store->adItems()})
            for (const MailItem& m : *list)
                if (m.title == title)
                    return m.id;
        ADD_FAILURE() << "no mail " << title.toStdString();
        return 0;
    }
    //! Selects the mail titled `title` and waits until it shows.
    void open(const QString& title)
    {
        const std::int64_t id = idOf(title);
        pane->setMailId(id);
        // For a mail opened before, the cache already holds the detail, so this wait can end at
        // its first check.
        ASSERT_TRUE(kovalt::test::waitUntil([&] { return store->detailCache().contains(id) && pane->header(); }));
    }
    //! The text of the current header's or AI card's label `name`.
    QString text(const char* name) const
    {
        for (QWidget* piece : {static_cast<QWidget*>(pane->header()), static_cast<QWidget*>(pane->aiCard())})
            if (auto* label = piece ? piece->findChild<KitLabel*>(QString::fromUtf8(name)) : nullptr)
                return label->text();
        return QStringLiteral("<none>");
    }
    QStringList buttons() const
    {
        QStringList out;
        for (const MailActionButton* b : pane->actionBar()->buttons())
            out << b->text();
        return out;
    }
    void press(const QString& label)
    {
        for (MailActionButton* b : pane->actionBar()->buttons())
            if (b->text() == label) {
                // The click can change which buttons the bar offers, so the loop is left at once
                // rather than carried on over the old set.
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    //! The header's chips by their texts, the status dot last.
    QStringList chips() const
    {
        QStringList out;
        for (const MailChip* chip : pane->header()->findChildren<MailChip*>())
            out << chip->look().text;
        out << pane->header()->findChild<MailStatusDot*>()->face().text;
        return out;
    }
    //! Waits until every write has been answered, then reloads the list from the stand-in.
    MailItem stored(std::int64_t id)
    {
        // A reload sent while a write is still open could bring back the old status, so the writes
        // are waited for first.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        run(store->refresh());
        // A changed advertising mark moves a mail from one list to the other, so the mail is
        // looked for in both.
        for (const auto* list : {&store->items(), &store->adItems()})
            for (const MailItem& m : *list)
                if (m.id == id)
                    return m;
        ADD_FAILURE() << "mail " << id << " is gone";
        return {};
    }

    // Declared before the store, which is given its address, so that it is destroyed after the
    // store.
    kovalt::test::TestClock clock;
    std::unique_ptr<MailStore> store;
    std::unique_ptr<MailDetailPane> pane;
};

TEST_F(MailDetailPaneStandin, ShowsTheHeaderChipsAndAnalysisAndMarkingReadTurnsTheDotAndTheButtons)
{
    open(QStringLiteral("Assignment 2 将于 5 天后截止"));
    EXPECT_EQ(text("mailDetailTitle"), QStringLiteral("Assignment 2 将于 5 天后截止"));
    EXPECT_EQ(text("mailDetailSender"), QStringLiteral("Canvas"));
    EXPECT_EQ(text("mailDetailAddress"), QStringLiteral("notifications@instructure.com"));
    // This checks the form and not the moment: 3月9日 09:05 passes, 3月9日 9:05 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}月\\d{1,2}日 \\d\\d:\\d\\d$")).match(text("mailDetailReceived")).hasMatch())
        << text("mailDetailReceived").toStdString();
    EXPECT_EQ(pane->header()->findChild<MailAvatar*>()->letter(), QStringLiteral("C"));
    EXPECT_EQ(chips(), (QStringList{"截止", "Canvas", "未读"}));
    EXPECT_EQ(buttons(), (QStringList{"标为已读", "完成", "归档", "标为广告"}));

    // The analysis: high priority (importance above 0.7), deadline, action required.
    QStringList aiChips;
    for (const MailChip* chip : pane->aiCard()->findChildren<MailChip*>())
        aiChips << chip->look().text;
    EXPECT_EQ(aiChips, (QStringList{"高优先", "截止"}));
    EXPECT_EQ(text("mailAISummary"), QStringLiteral("作业 2 周日截止，需要提交代码和报告。"));
    EXPECT_NE(pane->aiCard()->findChild<QWidget*>(QStringLiteral("mailActionRequired")), nullptr);

    const std::int64_t id = idOf(QStringLiteral("Assignment 2 将于 5 天后截止"));
    press(QStringLiteral("标为已读"));
    EXPECT_EQ(chips().back(), QStringLiteral("已读"));
    EXPECT_EQ(buttons(), (QStringList{"完成", "归档", "标为广告"}));
    EXPECT_EQ(stored(id).status, QStringLiteral("read"));
}

TEST_F(MailDetailPaneStandin, DoneAndArchivedMailOfferTheOtherOfTheTwo)
{
    open(QStringLiteral("考试周图书馆延长开放"));
    EXPECT_EQ(chips(), (QStringList{"公告", "墨大", "完成"}));
    EXPECT_EQ(buttons(), (QStringList{"归档", "标为广告"}));
    EXPECT_EQ(pane->aiCard()->findChild<QWidget*>(QStringLiteral("mailActionRequired")), nullptr)
        << "no 需要处理 without action_required";

    press(QStringLiteral("归档"));
    // Archiving swaps the pair: a done mail offers 归档, an archived one offers 完成, and neither
    // offers 标为已读.
    EXPECT_EQ(buttons(), (QStringList{"完成", "标为广告"}));
    EXPECT_EQ(stored(idOf(QStringLiteral("考试周图书馆延长开放"))).status, QStringLiteral("archived"));
}

TEST_F(MailDetailPaneStandin, AnAdShowsUnblockWhichSendsFalseAndTurnsAtOnce)
{
    open(QStringLiteral("黑五特惠：耳机低至五折"));
    EXPECT_EQ(buttons(), (QStringList{"标为已读", "完成", "归档", "取消屏蔽"}));
    // findChild without a name takes the first label in the card, which here holds the notice for
    // a mail without analysis.
    EXPECT_EQ(pane->aiCard()->findChild<KitLabel*>()->text(), QStringLiteral("AI 暂无分析（重开邮件可重试）"));
    const std::int64_t id = idOf(QStringLiteral("黑五特惠：耳机低至五折"));

    press(QStringLiteral("取消屏蔽"));
    EXPECT_EQ(buttons().back(), QStringLiteral("标为广告"));
    EXPECT_FALSE(stored(id).is_ad);
    // The same check as before stored(), repeated because the reload in between must not turn the
    // button back.
    EXPECT_EQ(buttons().back(), QStringLiteral("标为广告"));
}

TEST_F(MailDetailPaneStandin, EmailKindShowsNoKindChipAndPlainTextShowsTheNotice)
{
    open(QStringLiteral("论文修改意见"));
    EXPECT_EQ(chips(), (QStringList{"QQ", "已读"}));
    EXPECT_TRUE(pane->bodyView()->showsPlainTextNotice());
    EXPECT_EQ(pane->bodyView()->htmlView()->page(), nullptr);
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible());
}

TEST_F(MailDetailPaneStandin, TheDemoNewsletterShowsItsDocumentBehindTheRemoteSwitch)
{
    open(QStringLiteral("Qt 周刊 · 第 42 期：WebEngine 与安全"));
    EXPECT_EQ(chips(), (QStringList{"newsletter", "Gmail", "已读"}));
    MailHTMLView* html = pane->bodyView()->htmlView();
    EXPECT_TRUE(html->isVisible());
    // A fatal check, since the next line reads through the value.
    ASSERT_TRUE(html->lastLoadedHtml());
    EXPECT_TRUE(html->lastLoadedHtml()->contains(QStringLiteral("<table")));
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible());
    EXPECT_FALSE(html->policy().remoteContent);
}

TEST_F(MailDetailPaneStandin, AMailOpenedBeforeShowsAtOnceAndReloadsSilently)
{
    open(QStringLiteral("周末视频吗"));
    // Opening a second mail moves the pane away from the first, so that choosing the first again
    // is a real change to a mail whose detail is already cached.
    open(QStringLiteral("Myki 余额不足提醒"));
    const std::int64_t id = idOf(QStringLiteral("周末视频吗"));
    // setMailId is called directly because open() would wait, and a skeleton shown for a moment
    // would then go unnoticed.
    pane->setMailId(id);
    EXPECT_FALSE(pane->skeleton()->isVisible());
    ASSERT_TRUE(pane->header());
    EXPECT_EQ(text("mailDetailTitle"), QStringLiteral("周末视频吗"));
    EXPECT_TRUE(store->loadingDetailIds().empty()) << "a cached mail reloads without the skeleton";
}

} // namespace
} // namespace kovalt::standin::test
