// SPDX-License-Identifier: MIT
// The detail pane's rules without widgets: the action buttons by status and advertising mark, and
// what stands in the pane for a mail by the store's cache, loading set and errors.
#include "app/mail/detail/MailDetailModel.h"

#include <gtest/gtest.h>

namespace kovalt::mail {
namespace {

// Two tables drive the checks: each row becomes its own test, which feeds the row to actionButtons
// or detailContent and compares the answer with the row's last field. A plain test between them
// pins the symbol, label and tone of each button, which the first table leaves out. No state
// passes between tests, so rows can be added or reordered freely.
struct ButtonsCase {
    // Becomes the end of the generated test's name, so it must be unique within the table and free
    // of spaces and punctuation.
    const char* name;
    const char* status;
    bool isAd;
    std::vector<MailAction> actions;
};

class MailDetailModelButtons : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(MailDetailModelButtons, FollowTheStatusAndTheMark)
{
    const ButtonsCase& c = GetParam();
    std::vector<MailAction> shown;
    // Only the actions are kept, in the order returned, so the comparison below fails on a wrong
    // order as well as on a missing or extra button.
    for (const MailActionFace& face : actionButtons(QString::fromUtf8(c.status), c.isAd))
        shown.push_back(face.action);
    EXPECT_EQ(shown, c.actions);
}

using A = MailAction;
// Only the exact text "new" brings MarkRead; "New", "snoozed" and an empty status get the same
// buttons as "read". "done" drops Done and "archived" drops Archive. The mark changes only the
// last button: "archived" gives Done, MarkAd without it and Done, Unblock with it.
INSTANTIATE_TEST_SUITE_P(
    Table, MailDetailModelButtons,
    ::testing::Values(ButtonsCase{"newMail", "new", false, {A::MarkRead, A::Done, A::Archive, A::MarkAd}},
                      ButtonsCase{"read", "read", false, {A::Done, A::Archive, A::MarkAd}},
                      ButtonsCase{"done", "done", false, {A::Archive, A::MarkAd}},
                      ButtonsCase{"archived", "archived", false, {A::Done, A::MarkAd}},
                      ButtonsCase{"unknown", "snoozed", false, {A::Done, A::Archive, A::MarkAd}},
                      ButtonsCase{"upperCaseNew", "New", false, {A::Done, A::Archive, A::MarkAd}},
                      ButtonsCase{"empty", "", false, {A::Done, A::Archive, A::MarkAd}},
                      ButtonsCase{"newAd", "new", true, {A::MarkRead, A::Done, A::Archive, A::Unblock}},
                      ButtonsCase{"archivedAd", "archived", true, {A::Done, A::Unblock}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailDetailModelButtonFaces, AreTheTableOfSymbolsLabelsAndColours)
{
    // An unmarked new mail shows four of the five faces at once; Unblock needs a marked mail and
    // is checked last.
    const std::vector<MailActionFace> all = actionButtons(QStringLiteral("new"), false);
    // Stops the test on a wrong count, since the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (MailActionFace{A::MarkRead, QStringLiteral("envelope.open"), QStringLiteral("标为已读"), MailTone::indigo}));
    EXPECT_EQ(all[1], (MailActionFace{A::Done, QStringLiteral("checkmark.circle"), QStringLiteral("完成"), MailTone::success}));
    EXPECT_EQ(all[2], (MailActionFace{A::Archive, QStringLiteral("archivebox"), QStringLiteral("归档"), MailTone::gray500}));
    EXPECT_EQ(all[3], (MailActionFace{A::MarkAd, QStringLiteral("slash.circle"), QStringLiteral("标为广告"), MailTone::expense}));
    EXPECT_EQ(actionButtons(QStringLiteral("done"), true).back(),
              (MailActionFace{A::Unblock, QStringLiteral("slash.circle.fill"), QStringLiteral("取消屏蔽"), MailTone::warning}));
}

// The three flags say where id 1 is entered before the call; they are independent, so a row can
// combine them.
struct ContentCase {
    const char* name;
    bool cached;
    bool loading;
    bool failed;
    MailDetailContent content;
};

class MailDetailModelContent : public ::testing::TestWithParam<ContentCase> {};

// Other mails' entries are in every map: only the asked id counts.
TEST_P(MailDetailModelContent, TakesTheCacheThenLoadingThenTheError)
{
    const ContentCase& c = GetParam();
    std::map<std::int64_t, MailDetail> cache{{9, MailDetail{}}};
    std::set<std::int64_t> loading{9};
    std::map<std::int64_t, QString> errors{{9, QStringLiteral("x")}};
    if (c.cached)
        cache[1] = MailDetail{};
    if (c.loading)
        loading.insert(1);
    if (c.failed)
        errors[1] = QStringLiteral("网络错误");
    EXPECT_EQ(detailContent(1, cache, loading, errors), c.content);
}

using C = MailDetailContent;
// The rows fix the precedence. In "retryAfterFailure" id 1 is both loading and in error, and the
// skeleton wins; in "failedReload" it is cached and in error, and the mail stays.
INSTANTIATE_TEST_SUITE_P(Table, MailDetailModelContent,
                         ::testing::Values(ContentCase{"nothing", false, false, false, C::Nothing},
                                           ContentCase{"firstLoad", false, true, false, C::Skeleton},
                                           ContentCase{"failed", false, false, true, C::Error},
                                           ContentCase{"retryAfterFailure", false, true, true, C::Skeleton},
                                           ContentCase{"silentReload", true, true, false, C::Detail},
                                           ContentCase{"failedReload", true, false, true, C::Detail}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::mail
