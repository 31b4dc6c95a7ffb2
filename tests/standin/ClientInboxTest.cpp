// SPDX-License-Identifier: MIT
// Deadlines, mail, reports, servers and asset pages through the client.
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

using ClientInboxTest = StandinClientFixture;

// The same calls are made on a deadline the user created and on one that came from the inbox. Both
// accept a change of status, but a new due date or seat, and deletion, are refused with Forbidden
// for the inbox one.
TEST_F(ClientInboxTest, OwnDeadlinesAreCreatedChangedAndDeletedButInboxOnesStay)
{
    DDLCreateRequest exam;
    exam.title = QStringLiteral("线性代数期中");
    exam.due_at = QStringLiteral("2025-03-20");
    exam.course = QStringLiteral("MATH2001");
    exam.kind = DDLKind::Exam;
    exam.venue = QStringLiteral("Wilson Hall");
    const DDLItem created = run(client->ddlCreate(exam));
    EXPECT_TRUE(created.isManual());
    EXPECT_EQ(created.kind, QStringLiteral("exam"));
    EXPECT_EQ(created.status, QStringLiteral("open"));
    // Days are counted from 2025-03-12, the date the fixture runs on: 20 - 12 = 8. The move to
    // 2025-03-10 further down gives 10 - 12 = -2, so an overdue item goes negative instead of
    // stopping at zero.
    EXPECT_EQ(created.days_left, 8);
    const std::vector<QString> courses = run(client->ddlCourses());
    EXPECT_NE(std::find(courses.begin(), courses.end(), QStringLiteral("MATH2001")), courses.end());

    // Only the due date and seat are set. The venue from the creation request must survive, which
    // shows that unset fields are left alone rather than cleared.
    DDLUpdateRequest later;
    later.due_at = QStringLiteral("2025-03-10");
    later.seat = QStringLiteral("A12");
    const DDLItem moved = run(client->ddlUpdate(created.id, later));
    EXPECT_EQ(moved.days_left, -2);
    EXPECT_EQ(moved.seat, QStringLiteral("A12"));
    EXPECT_EQ(moved.venue, QStringLiteral("Wilson Hall"));
    DDLUpdateRequest done;
    done.status = QStringLiteral("done");
    EXPECT_TRUE(run(client->ddlUpdate(created.id, done)).isDone());

    // Taken while the created deadline still exists. The closing size check expects exactly one
    // item fewer, so it also proves that the refused delete removed nothing.
    const std::vector<DDLItem> all = run(client->ddlList());
    const auto inbox = std::find_if(all.begin(), all.end(), [](const DDLItem& d) { return d.isInbox(); });
    ASSERT_NE(inbox, all.end());
    EXPECT_TRUE(run(client->ddlUpdate(inbox->id, done)).isDone()) << "any deadline can be marked done";
    // The item is the one that has just accepted a status change, so the refusal depends on which
    // fields are sent and not on the item being locked.
    const OrvaneAPIError refused = failure(client->ddlUpdate(inbox->id, later));
    EXPECT_EQ(refused.kind(), Kind::Forbidden) << "only the user's own deadlines are rewritten";
    EXPECT_FALSE(refused.detail().value_or(QString()).isEmpty());
    EXPECT_EQ(failure(client->ddlDelete(inbox->id)).kind(), Kind::Forbidden);
    // Reuses the request with a status outside the accepted set. It goes to the user's own
    // deadline, so ownership cannot be the reason for the 422.
    done.status = QStringLiteral("later");
    EXPECT_EQ(failure(client->ddlUpdate(created.id, done)).statusCode(), 422);

    EXPECT_TRUE(run(client->ddlDelete(created.id)).ok);
    EXPECT_EQ(failure(client->ddlDelete(created.id)).kind(), Kind::NotFound);
    EXPECT_EQ(run(client->ddlList()).size(), all.size() - 1);
}

// The third argument of mailList decides whether ads are included. The test compares both views,
// changes one mail, and then checks the detail, the totals and the filtered list against the first
// snapshot.
TEST_F(ClientInboxTest, MailIsPagedReadMarkedAndSetAside)
{
    const MailListResponse plain = run(client->mailList(1, std::nullopt, false));
    const MailListResponse all = run(client->mailList(1, std::nullopt, true));
    EXPECT_LT(plain.total, all.total);
    EXPECT_EQ(plain.page, 1);
    EXPECT_EQ(plain.has_more, plain.total > plain.page_size);
    EXPECT_TRUE(std::none_of(plain.items.begin(), plain.items.end(), [](const MailItem& m) { return m.is_ad; }));
    // Refers into the first listing, so it keeps the old values while later calls change the mail
    // on the server.
    const MailItem& first = plain.items.front();
    const MailDetail detail = run(client->mailDetail(first.id));
    EXPECT_EQ(detail.title, first.title);
    EXPECT_EQ(detail.sender_addr, first.sender_addr);

    EXPECT_TRUE(run(client->mailSetStatus(first.id, QStringLiteral("done"))).ok);
    EXPECT_TRUE(run(client->mailSetAd(first.id, true)).ok);
    const MailDetail after = run(client->mailDetail(first.id));
    EXPECT_EQ(after.status, QStringLiteral("done"));
    EXPECT_TRUE(after.is_ad);
    // The mail was counted in the ad-free list and is now an ad, so the total falls by one.
    EXPECT_EQ(run(client->mailList(1, std::nullopt, false)).total, plain.total - 1);
    // Ads must be included here, because the mail was marked as one above and would otherwise be
    // filtered out despite its status.
    const MailListResponse finished = run(client->mailList(1, QStringLiteral("done"), true));
    EXPECT_TRUE(std::any_of(finished.items.begin(), finished.items.end(), [&](const MailItem& m) { return m.id == first.id; }));
    EXPECT_EQ(failure(client->mailSetStatus(first.id, QStringLiteral("deleted"))).statusCode(), 422);
    // The refused status must not overwrite the one stored before.
    EXPECT_EQ(run(client->mailDetail(first.id)).status, QStringLiteral("done"));
    EXPECT_EQ(failure(client->mailDetail(999999)).kind(), Kind::NotFound);
    // A page past the end is an empty list, not an error.
    EXPECT_EQ(run(client->mailList(99, std::nullopt, true)).items.size(), 0u);

    actAs(QStringLiteral("member"));
    EXPECT_EQ(failure(client->mailDetail(first.id)).kind(), Kind::NotFound) << "mail is per person";
}

// A report is addressed by kind and key. Regenerating returns the key and size of the page, which
// are then checked against the HTML that is read back.
TEST_F(ClientInboxTest, ReportsAreListedRegeneratedAndReadAsPages)
{
    const std::vector<ReportListItem> history = run(client->reportsList(std::nullopt, 100));
    ASSERT_FALSE(history.empty());
    const std::vector<ReportListItem> weekly = run(client->reportsList(QStringLiteral("weekly"), 100));
    EXPECT_EQ(weekly.size(), 2u);

    const RegenResult regenerated = run(client->regenerateReport(QStringLiteral("daily"), QStringLiteral("2025-03-11")));
    EXPECT_EQ(regenerated.key, QStringLiteral("2025-03-11"));
    const QString page = run(client->reportHTML(QStringLiteral("daily"), QStringLiteral("2025-03-11")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // The size is in UTF-8 bytes, whereas QString counts UTF-16 units, so the page has to be
    // converted before comparing. A Chinese character such as 报 is 1 unit but 3 bytes.
    EXPECT_EQ(page.toUtf8().size(), regenerated.bytes);

    // A custom key holds ":", which travels escaped and is decoded once.
    const QString custom = run(client->reportHTML(QStringLiteral("custom"), QStringLiteral("2025-03-01:2025-03-07")));
    EXPECT_NE(custom.indexOf(QStringLiteral("2025-03-01:2025-03-07")), -1);
    const OrvaneAPIError missing = failure(client->reportHTML(QStringLiteral("daily"), QStringLiteral("2031-01-01")));
    EXPECT_EQ(missing.kind(), Kind::NotFound);
    EXPECT_EQ(missing.detail(), QStringLiteral("report not found"));
    EXPECT_EQ(failure(client->regenerateReport(QStringLiteral("daily"), QStringLiteral("yesterday"))).statusCode(), 422);
}

// Runs as the owner first and then as the member, who gets an ordinary answer with nothing in it
// (unavailable with a reason, or a count of 0) rather than an error.
TEST_F(ClientInboxTest, ServersAndAssetPagesAreTheOwners)
{
    const ServerOverview overview = run(client->serversOverview());
    ASSERT_TRUE(overview.available);
    // Both fields are optional and are dereferenced next, so the test has to stop here if either
    // is absent.
    ASSERT_TRUE(overview.hosts && overview.summary);
    EXPECT_EQ(overview.summary->total, std::int64_t(overview.hosts->size()));
    const ServersListResponse list = run(client->serversList());
    EXPECT_TRUE(list.available);
    EXPECT_EQ(list.headings, (std::vector<QString>{QStringLiteral("服务器清单"), QStringLiteral("syd-1"), QStringLiteral("mel-home"),
                                                   QStringLiteral("sg-1")}));
    EXPECT_FALSE(run(client->serversHealth()).results.empty());

    const AssetsListResponse pages = run(client->assetsList());
    EXPECT_EQ(pages.count, std::int64_t(pages.items.size()));
    // The slash is part of the slug: this page is found under its whole name, while "notes" alone,
    // checked below, is not a page.
    const AssetItem nested = run(client->asset(QStringLiteral("notes/subscriptions")));
    EXPECT_EQ(nested.slug, QStringLiteral("notes/subscriptions"));
    EXPECT_EQ(nested.mode, QStringLiteral("list"));
    const AssetItem portfolio = run(client->asset(QStringLiteral("portfolio")));
    ASSERT_TRUE(portfolio.table);
    EXPECT_EQ(portfolio.table->rows.size(), 2u);
    EXPECT_EQ(failure(client->asset(QStringLiteral("notes"))).kind(), Kind::NotFound);

    actAs(QStringLiteral("member"));
    const ServerOverview none = run(client->serversOverview());
    EXPECT_FALSE(none.available);
    EXPECT_FALSE(none.reason.value_or(QString()).isEmpty());
    EXPECT_EQ(run(client->assetsList()).count, 0);
}

} // namespace
} // namespace kovalt::standin::test
