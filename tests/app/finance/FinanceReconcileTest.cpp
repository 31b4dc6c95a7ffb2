// SPDX-License-Identifier: MIT
// The bank reconcile screen: its pure rules as tables of named cases, then a statement matched by
// the stand-in and settled row by row through the screen and its sheets.
#include "app/finance/reconcile/AddRuleSheet.h"
#include "app/finance/accounts/FinanceAccountsModel.h"
#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/reconcile/CreateFromBankSheet.h"
#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/finance/reconcile/FinanceReconcileView.h"
#include "app/finance/reconcile/FixAmountSheet.h"
#include "app/finance/reconcile/ReconcileSections.h"
#include "app/finance/reconcile/ReconcileSheetModel.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "tests/app/kit/KitFixture.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/finance/ReconcileStore.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>

namespace kovalt::test {
namespace {

using M = FinanceReconcileModel;

// Sets only reference, amount and currency. Date, description and reason stay unset, and several
// tests below rely on that to check how missing texts are handled.
UnmatchedRow unmatched(QString ref, double amount, QString currency = QStringLiteral("AUD"))
{
    UnmatchedRow r;
    r.bank_ref = std::move(ref);
    r.amount = amount;
    r.currency = std::move(currency);
    return r;
}

TEST(FinanceReconcileRules, UnmatchedRowsWithANearMatchAreLeftToTheNearMatches)
{
    ReconcileMatchResponse result;
    result.unmatched = {unmatched("a", 1), unmatched("b", 2), unmatched("c", 3), unmatched("B", 4)};
    // Reduces rows to their references, so that one comparison checks both which rows are kept and
    // their order.
    auto refs = [](const std::vector<UnmatchedRow>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.bank_ref;
        return out;
    };
    EXPECT_EQ(refs(M::unmatchedExcludingFuzzy(result)), (QStringList{"a", "b", "c", "B"}));
    FuzzySuggestion near;
    near.bank_ref = QStringLiteral("b");
    result.fuzzy_suggestions = {near};
    EXPECT_EQ(refs(M::unmatchedExcludingFuzzy(result)), (QStringList{"a", "c", "B"})); // exact, case-sensitive
}

TEST(FinanceReconcileRules, MatchKindsAndRowTexts)
{
    // Three exact keys have their own label and anything else is shown unchanged. "LLM" in
    // capitals is therefore not the known "llm", and an unknown kind such as "date-window" still
    // tells the user something.
    const struct {
        const char* via;
        const char* label;
    } kinds[] = {{"amount-unique", "金额唯一匹配"}, {"amount-pair", "金额配对匹配"}, {"llm", "LLM 辅助匹配"},
                 {"LLM", "LLM"},                     {"date-window", "date-window"}};
    for (const auto& k : kinds)
        EXPECT_EQ(M::viaLabel(QString::fromUtf8(k.via)), QString::fromUtf8(k.label)) << k.via;

    MatchedRow matched;
    matched.voice_id = 42;
    EXPECT_EQ(M::matchedVoiceLine(matched), QStringLiteral("↔ 语音：#42"));
    // An unset description falls back to the entry's number, giving "#42". A description that is
    // set but empty counts as present, so nothing follows the colon and the number is not used.
    matched.voice_desc = QString();
    EXPECT_EQ(M::matchedVoiceLine(matched), QStringLiteral("↔ 语音："));
    FuzzySuggestion near;
    near.voice_id = 17;
    EXPECT_EQ(M::fuzzyVoiceLine(near), QStringLiteral("语音：#17"));

    UnmatchedRow row = unmatched("r", 5);
    EXPECT_EQ(M::unmatchedDetail(row), QString());
    // Unset and empty reasons both give an empty line, so no lone dot is left behind. Once there
    // is a reason the dot is written even without a date: "· reason" first, then "2025-03-02 ·
    // reason" when the date is set.
    row.reason = QString();
    EXPECT_EQ(M::unmatchedDetail(row), QString());
    row.reason = QStringLiteral("没有同额记录");
    EXPECT_EQ(M::unmatchedDetail(row), QStringLiteral("· 没有同额记录"));
    row.date = QStringLiteral("2025-03-02");
    EXPECT_EQ(M::unmatchedDetail(row), QStringLiteral("2025-03-02 · 没有同额记录"));
    AutoIgnoredRow ignored;
    // The trailing blank is deliberate: the pattern is quoted exactly as stored, since a blank can
    // decide whether a rule matches.
    ignored.pattern = QStringLiteral("PAYPAL *STEAM ");
    EXPECT_EQ(M::ignoredDetail(ignored), QStringLiteral("· 命中规则「PAYPAL *STEAM 」"));

    // Missing date and description are sent as empty strings. Amount and sign pass through
    // unchanged, so a negative row can be ignored even though it cannot be booked through the
    // create sheet.
    const ReconcileIgnoreItem item = M::ignoreItem(unmatched("x", -3.5, "CNY"));
    EXPECT_EQ(item.date, QString());
    EXPECT_EQ(item.description, QString());
    EXPECT_EQ(item.amount, -3.5);
    EXPECT_EQ(item.currency, QStringLiteral("CNY"));
}

TEST(FinanceReconcileRules, FooterStates)
{
    using K = M::Footer::Kind;
    using R = RowActionState::Resolution;
    // Each row state maps to one footer. Only a row that had been reconciled before is muted, as
    // nothing was changed for it now. A failure without a message keeps the failed kind with an
    // empty text, so the kind must be read from `kind` and not from whether there is a text.
    const struct {
        const char* name;
        RowActionState state;
        K kind;
        const char* text;
        bool muted;
    } cases[] = {
        {"idle shows the buttons", {RowActionState::Idle{}}, K::buttons, "", false},
        {"working", {RowActionState::Working{}}, K::working, "处理中…", false},
        {"booked", {RowActionState::Resolved{R::supplemented}}, K::done, "已补录", false},
        {"amount fixed", {RowActionState::Resolved{R::amountFixed}}, K::done, "已修正金额", false},
        {"ignored", {RowActionState::Resolved{R::ignored}}, K::done, "已忽略", false},
        {"reconciled before is grey", {RowActionState::Resolved{R::alreadyReconciled}}, K::done, "已对账过", true},
        {"ignore undone", {RowActionState::Unignored{}}, K::done, "已撤销忽略", false},
        {"failed with its message", {RowActionState::Failed{QStringLiteral("金额必须大于 0")}}, K::failed, "金额必须大于 0", false},
        {"failed without a message", {RowActionState::Failed{QString()}}, K::failed, "", false},
    };
    for (const auto& c : cases) {
        const M::Footer f = M::footer(c.state);
        EXPECT_EQ(f.kind, c.kind) << c.name;
        EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(f.muted, c.muted) << c.name;
    }
    // The two finished outcomes are told apart by symbol as well as by colour: an info mark where
    // the row was already reconciled, a check mark where the action took effect.
    EXPECT_EQ(M::footer({RowActionState::Resolved{R::alreadyReconciled}}).symbol, QStringLiteral("info.circle.fill"));
    EXPECT_EQ(M::footer({RowActionState::Resolved{R::ignored}}).symbol, QStringLiteral("checkmark.circle.fill"));
}

TEST(FinanceReconcileRules, FixAmountInputs)
{
    // The accepted range is above 0 and up to 1000000 inclusive, so 1000000.01 fails. Blanks and
    // tabs around the number are dropped, a line break is not. Plain number syntax passes, with a
    // plus sign or an exponent ("1e3" is 1000); grouping, a decimal comma, currency marks and
    // full-width digits do not, so "12,34" is refused rather than read as 12 or 1234.
    const struct {
        const char* name;
        QString text;
        std::optional<double> amount;
        bool hint;
    } cases[] = {
        {"pre-filled bank amount", QStringLiteral("12.50"), 12.5, false},
        {"upper bound included", QStringLiteral("1000000"), 1000000.0, false},
        {"over the bound", QStringLiteral("1000000.01"), std::nullopt, true},
        {"zero", QStringLiteral("0"), std::nullopt, true},
        {"negative", QStringLiteral("-5"), std::nullopt, true},
        {"blanks and tabs around", QStringLiteral("  12.34\t"), 12.34, false},
        {"decimal comma", QStringLiteral("12,34"), std::nullopt, true},
        {"grouped", QStringLiteral("1,000"), std::nullopt, true},
        {"currency sign", QStringLiteral("$12"), std::nullopt, true},
        {"unit after", QStringLiteral("12 AUD"), std::nullopt, true},
        {"trailing line break", QStringLiteral("12\n"), std::nullopt, true},
        {"full-width digits", QStringLiteral("１２"), std::nullopt, true},
        {"full-width point", QStringLiteral("12．5"), std::nullopt, true},
        {"plus sign", QStringLiteral("+7"), 7.0, false},
        {"exponent", QStringLiteral("1e3"), 1000.0, false},
        {"empty has no hint", QString(), std::nullopt, false},
        {"only blanks shows the hint", QStringLiteral("   "), std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M::parseFixAmount(c.text), c.amount) << c.name;
        // The hint is the opposite of a successful parse with one exception: a completely empty
        // field has no amount but shows no hint either, so a user who has just cleared the field
        // is not told off. Blanks alone do bring the hint.
        EXPECT_EQ(M::fixAmountHint(c.text), c.hint) << c.name;
    }
    EXPECT_EQ(M::fixAmountPrefill(12.5), QStringLiteral("12.50"));
    // The pre-fill only formats and does not validate: -3 becomes "-3.00", which the parser would
    // then refuse like any other negative input.
    EXPECT_EQ(M::fixAmountPrefill(-3), QStringLiteral("-3.00"));
}

TEST(FinanceReconcileRules, CreateFromBankDefaultsAndRequest)
{
    auto cats = [](QStringList names) {
        std::vector<FinanceCategory> out;
        // The size is read before the element is appended, so the ids run 1, 2, 3 in the order of
        // the names.
        for (const QString& n : names)
            out.push_back(FinanceCategory{std::int64_t(out.size() + 1), n, {}, {}, {}, {}, {}});
        return out;
    };
    // 其他 is preferred wherever it stands in the list, otherwise the first name is taken. With no
    // categories at all, categoryNames itself supplies 其他, so initialCategory is never handed an
    // empty list here.
    const struct {
        const char* name;
        QStringList categories;
        const char* selected;
    } defaults[] = {{"no categories", {}, "其他"},
                    {"without 其他 the first", {"餐饮", "交通"}, "餐饮"},
                    {"其他 anywhere stays", {"餐饮", "交通", "其他"}, "其他"}};
    for (const auto& d : defaults) {
        const auto names = M::categoryNames(cats(d.categories));
        EXPECT_EQ(M::initialCategory(names), QString::fromUtf8(d.selected)) << d.name;
    }
    EXPECT_EQ(M::categoryNames({}), std::vector<QString>{QStringLiteral("其他")});

    // Only the exact text "CNY" is kept; "USD" and even "cny" are booked as AUD, with the amount
    // left unconverted. An amount is valid only above zero, so both 0 and -23.5 are refused.
    const struct {
        const char* name;
        double amount;
        const char* currency;
        const char* sent;
        bool valid;
    } rows[] = {{"CNY kept", 8, "CNY", "CNY", true},     {"USD booked as AUD", 8, "USD", "AUD", true},
                {"lower-case cny", 8, "cny", "AUD", true}, {"zero", 0, "AUD", "AUD", false},
                {"negative", -23.5, "AUD", "AUD", false}};
    for (const auto& r : rows) {
        const UnmatchedRow row = unmatched("ref", r.amount, QString::fromUtf8(r.currency));
        EXPECT_EQ(M::rowCurrency(row), QString::fromUtf8(r.sent)) << r.name;
        EXPECT_EQ(M::rowAmountValid(row), r.valid) << r.name;
    }
    // The refusal quotes the amount with its sign and two decimals, so the user sees why the row
    // cannot be booked; zero gets the same sentence.
    EXPECT_EQ(M::invalidAmountText(unmatched("r", -23.5)), QStringLiteral("这笔流水金额为 -23.50，不是有效消费金额，无法补录。"));
    EXPECT_EQ(M::invalidAmountText(unmatched("r", 0)), QStringLiteral("这笔流水金额为 0.00，不是有效消费金额，无法补录。"));

    const ReconcileCreateFromBankRequest request =
        M::createRequest(unmatched("ref-1", 12, "USD"), QStringLiteral("日用"), QStringLiteral("split"),
                         QStringLiteral("  \t "), QStringLiteral(" 记一下\n"));
    EXPECT_EQ(request.bank_ref, QStringLiteral("ref-1"));
    // Date and description are unset on this row and become empty strings in the request. The
    // currency goes through the same rule as rowCurrency, so USD is sent as AUD, and a description
    // of nothing but blanks and tabs ends up empty.
    EXPECT_EQ(request.date, QString());
    EXPECT_EQ(request.description, QString());
    EXPECT_EQ(request.currency, QStringLiteral("AUD"));
    EXPECT_EQ(request.description_cn, QString());
    EXPECT_EQ(request.note, QStringLiteral("记一下\n")); // only blanks and tabs go
    EXPECT_EQ(request.spender, QStringLiteral("split"));
}

TEST(FinanceReconcileRules, RuleTexts)
{
    EXPECT_EQ(M::matchTypeBadge(QStringLiteral("prefix")), QStringLiteral("前缀"));
    EXPECT_EQ(M::matchTypeBadge(QStringLiteral("substring")), QStringLiteral("包含"));
    // An unknown match type is shown under its own name instead of being hidden or taken for one
    // of the two known ones.
    EXPECT_EQ(M::matchTypeBadge(QStringLiteral("regex")), QStringLiteral("regex"));
    EXPECT_EQ(M::addRuleHint(QStringLiteral("prefix")), QStringLiteral("银行流水描述以该关键词开头时自动忽略。"));
    EXPECT_EQ(M::addRuleHint(QStringLiteral("substring")), QStringLiteral("银行流水描述包含该关键词时自动忽略。"));
    // The banner's button differs by tab: on the reconcile tab it only acknowledges the message,
    // which the screen test further down confirms, while on the rules tab it offers another try.
    EXPECT_EQ(M::retryLabel(M::Tab::reconcile), QStringLiteral("知道了"));
    EXPECT_EQ(M::retryLabel(M::Tab::rules), QStringLiteral("重试"));
}

TEST(FinanceReconcileRules, AStatementIsReadWholeOrRefusedWithItsMessage)
{
    QTemporaryDir dir;
    const QString atLimit = dir.filePath(QStringLiteral("at-limit.csv"));
    const QString overLimit = dir.filePath(QStringLiteral("over-limit.csv"));
    // Two files one byte apart pin the limit down as inclusive: kMaxStatementBytes is still read,
    // one byte more is refused.
    for (const auto& [path, size] : {std::pair{atLimit, ReconcileStore::kMaxStatementBytes},
                                     std::pair{overLimit, ReconcileStore::kMaxStatementBytes + 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size)); // sparse: nothing is written
    }
    struct Case {
        const char* name;
        QString path;
        std::optional<qsizetype> bytes; //!< read whole, or refused with a message starting so:
        QString message;
    };
    // The first case holds 12 bytes: "date", a comma, "amount" and a line break make 4 + 1 + 6 +
    // 1. Its non-ASCII name checks that the file name comes back intact. A folder needs its own
    // refusal, because the path exists and yet cannot be read as a statement.
    const Case cases[] = {
        {"a small statement", writeFile(dir, QStringLiteral("三月.csv"), "date,amount\n"), 12, {}},
        {"exactly the limit", atLimit, ReconcileStore::kMaxStatementBytes, {}},
        {"one byte over the limit", overLimit, std::nullopt, QStringLiteral("文件超过 20 MB，请重新选择")},
        {"a file that is gone", dir.filePath(QStringLiteral("gone.csv")), std::nullopt, QStringLiteral("读取文件失败：")},
        {"a folder", dir.path(), std::nullopt, QStringLiteral("读取文件失败：不是普通文件")},
    };
    for (const Case& c : cases) {
        // The result holds either the statement or a message, never both, so each branch asks for
        // the alternative it expects and stops the test if the other one is there.
        const auto read = M::readStatement(c.path);
        if (c.bytes) {
            const auto* statement = std::get_if<M::Statement>(&read);
            ASSERT_TRUE(statement) << c.name;
            EXPECT_EQ(statement->data.size(), *c.bytes) << c.name;
            EXPECT_EQ(statement->fileName, QFileInfo(c.path).fileName()) << c.name;
        } else {
            const auto* message = std::get_if<QString>(&read);
            ASSERT_TRUE(message) << c.name;
            // Only the beginning is compared, because what follows the colon for an unreadable
            // file can depend on the system.
            EXPECT_TRUE(message->startsWith(c.message)) << c.name << ": " << message->toStdString();
        }
    }
}

// The row's state, given when the running timer `release` fires.
QCoro::Task<StoreReply<RowActionState>> heldRowState(QTimer* release, StoreReply<RowActionState> reply)
{
    // QCoro resumes here on the timer's next timeout, but does not suspend at all if the timer is
    // not active, so the caller must start it first. The timer is held by pointer and must outlive
    // the task; the reply is taken by value and so lives in the coroutine's own frame.
    co_await release;
    co_return reply;
}

// Value and error are independent, so three answers can be built: a new row state, an error text,
// or neither, which stands for an answer that no longer concerns this row.
StoreReply<RowActionState> rowReply(std::optional<RowActionState> value, std::optional<QString> error = std::nullopt)
{
    StoreReply<RowActionState> reply;
    reply.value = std::move(value);
    reply.error = std::move(error);
    return reply;
}

TEST(ReconcileSegmentMotion, TheHeaderUnfoldsAndFoldsTheRowsOrAtOnceUnderReducedMotion)
{
    ReconcileSegment segment(QStringLiteral("已匹配"), 3, DSColor::success, QStringLiteral("checkmark.circle.fill"), false,
                             [](QWidget* parent) {
                                 auto* rows = new QLabel(QStringLiteral("一行\n二行\n三行"), parent);
                                 rows->setObjectName(QStringLiteral("rows"));
                                 return rows;
                             });
    segment.resize(420, 300);
    segment.show();
    // The builder passed to the constructor runs only when the segment is opened, so a closed
    // segment costs no row widgets.
    EXPECT_FALSE(segment.content()) << "closed, the rows are not made";
    // An animation shows itself as a height limit or a graphics effect on the content. At rest
    // both must be gone again, otherwise the rows would stay clipped or keep being painted through
    // the effect.
    const auto atRest = [](QWidget* w) { return w->maximumHeight() == QWIDGETSIZE_MAX && w->graphicsEffect() == nullptr; };
    // Both rounds use the same segment, so the first one has to end folded for the second click to
    // open it again. `animated` doubles as the expected value: right after a click the content is
    // in motion exactly when motion is on.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        QTest::mouseClick(segment.header(), Qt::LeftButton);
        ASSERT_TRUE(segment.isExpanded());
        QWidget* rows = segment.content();
        ASSERT_TRUE(rows);
        EXPECT_TRUE(rows->isVisible());
        EXPECT_EQ(!atRest(rows), animated) << "unfolding from the header";
        WAIT_TRUE(atRest(rows), 5000);
        EXPECT_TRUE(rows->isVisible());

        QTest::mouseClick(segment.header(), Qt::LeftButton);
        ASSERT_FALSE(segment.isExpanded());
        // isExpanded turns false with the click, but while folding is animated the rows remain
        // visible until the motion has ended. Under reduced motion they are hidden immediately.
        EXPECT_EQ(rows->isVisible(), animated) << "folding, or gone at once";
        WAIT_TRUE(atRest(rows) && !rows->isVisible(), 5000);
    }
}

TEST(ReconcileSheetModel, OneActionAtATimeThenSettledOrTheRowsMessage)
{
    struct Case {
        const char* name;
        StoreReply<RowActionState> answer;
        bool settled;
        std::optional<QString> error;
    };
    // Only a reply with a value settles the sheet. A reply with neither value nor error is neither
    // success nor failure: the sheet stays open and shows no message.
    const std::vector<Case> cases = {
        {"a fixed row closes the sheet",
         rowReply(RowActionState{RowActionState::Resolved{RowActionState::Resolution::amountFixed}}), true,
         std::nullopt},
        {"no answer (another user or run by now) keeps the sheet without a message", rowReply(std::nullopt), false,
         std::nullopt},
        {"a failed row keeps the sheet with its message", rowReply(std::nullopt, QStringLiteral("网络错误")), false,
         QStringLiteral("网络错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReconcileSheetModel model;
        int settled = 0;
        QObject::connect(&model, &ReconcileSheetModel::settled, [&] { ++settled; });
        // A message is planted first, so that the check after submit can tell a cleared error from
        // one that was never there.
        model.refuse(QStringLiteral("流水金额无效，无法补录"));
        QTimer release;
        release.setSingleShot(true);
        // The timer has to be running before submit, as heldRowState would otherwise answer at
        // once. An hour is merely long enough never to elapse; start(0) below restarts it and lets
        // the answer through.
        release.start(std::chrono::hours(1));
        int sent = 0;
        auto running = model.submit([&] {
            ++sent;
            return heldRowState(&release, c.answer);
        });
        EXPECT_TRUE(model.isSubmitting());
        EXPECT_FALSE(model.error()) << "a new try clears the refusal";
        // A second press while the row is being settled does nothing.
        await(model.submit([&] {
            ++sent;
            return heldRowState(&release, c.answer);
        }));
        // The second submit returned without calling its action, so `sent` is still 1. It was
        // awaited to its end while the first was held, which shows that it neither queues behind
        // the first nor waits for it.
        EXPECT_EQ(sent, 1);
        release.start(0);
        await(std::move(running));
        EXPECT_FALSE(model.isSubmitting());
        EXPECT_EQ(model.error(), c.error);
        EXPECT_EQ(settled, c.settled ? 1 : 0);
    }
}

class FinanceReconcileSheets : public KitTest {};

TEST_F(FinanceReconcileSheets, FixAmountPrefillsCallsBackOnceAndKeepsTheTextOnFailure)
{
    FuzzySuggestion s;
    s.bank_ref = QStringLiteral("b1");
    s.bank_amount = 12.5;
    s.bank_currency = QStringLiteral("AUD");
    s.voice_amount = 11;
    std::vector<double> sent;
    int cancels = 0;
    // The callback captures `answer` by reference, so assigning to it later changes what the next
    // submit receives.
    StoreReply<RowActionState> answer = rowReply(std::nullopt, QStringLiteral("网络错误"));
    FixAmountSheet sheet(
        s, [&](double amount) -> QCoro::Task<StoreReply<RowActionState>> {
            sent.push_back(amount);
            co_return answer;
        },
        [&] { ++cancels; });
    EXPECT_EQ(sheet.size(), QSize(420, 380));
    // The field starts with the bank's 12.50 and not with the ledger entry's 11, as the bank's
    // figure is the one to be taken over.
    EXPECT_EQ(sheet.amountField()->text(), QStringLiteral("12.50"));
    sheet.show();
    financeShots(sheet, QStringLiteral("FixAmountSheet"), sheet.size());
    await(sheet.submit());
    EXPECT_EQ(sent, std::vector<double>{12.5});
    // A failed submit must leave the sheet open with the typed text, so the closing callback has
    // not run yet.
    EXPECT_EQ(cancels, 0);
    ASSERT_TRUE(shownLabel(&sheet, "sheetError"));
    EXPECT_EQ(shownLabel(&sheet, "sheetError")->text(), QStringLiteral("网络错误"));
    EXPECT_EQ(sheet.amountField()->text(), QStringLiteral("12.50"));
    sheet.amountField()->setText(QStringLiteral("0"));
    // Zero is not a valid amount, so the hint appears and the button is disabled while the text is
    // being edited, before anything is sent.
    EXPECT_TRUE(shownLabel(&sheet, "fixAmountHint"));
    EXPECT_FALSE(sheet.actionButton()->isEnabled());
    financeShots(sheet, QStringLiteral("FixAmountSheet-error"), sheet.size());
    sheet.amountField()->setText(QStringLiteral("13"));
    answer = rowReply(RowActionState{RowActionState::Resolved{RowActionState::Resolution::amountFixed}});
    await(sheet.submit());
    EXPECT_EQ(sent, (std::vector<double>{12.5, 13}));
    // The callback that counts `cancels` is also how the sheet closes after a success, so it goes
    // from 0 to 1 here. The earlier error message is gone as well.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(shownLabel(&sheet, "sheetError"));
}

TEST_F(FinanceReconcileSheets, CreateFromBankRefusesAnInvalidAmountAndPreselectsTheScreensSpender)
{
    UnmatchedRow row = unmatched("b9", -23.5);
    int calls = 0;
    CreateFromBankSheet bad(
        row, QStringLiteral("split"), {},
        [&](ReconcileCreateFromBankRequest) -> QCoro::Task<StoreReply<RowActionState>> {
            ++calls;
            co_return rowReply(RowActionState{});
        },
        [] {});
    EXPECT_EQ(bad.size(), QSize(460, 480));
    EXPECT_TRUE(shownLabel(&bad, "invalidAmount"));
    // The disabled button is the first barrier. Calling submit directly goes round it and shows
    // the second one: the sheet checks the amount itself, never reaches the callback and reports
    // its own message.
    EXPECT_FALSE(bad.actionButton()->isEnabled());
    EXPECT_EQ(bad.spenderPicker()->currentText(), QStringLiteral("拆分"));
    EXPECT_EQ(bad.request().spender, QStringLiteral("split"));
    // The sheet received no categories, so the picker falls back to its single default.
    EXPECT_EQ(bad.categoryPicker()->currentText(), QStringLiteral("其他"));
    await(bad.submit());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(shownLabel(&bad, "sheetError")->text(), QStringLiteral("流水金额无效，无法补录"));
    bad.show();
    financeShots(bad, QStringLiteral("CreateFromBankSheet-invalid"), bad.size());
}

TEST_F(FinanceReconcileSheets, AddRuleSendsTrimmedTextsAndFollowsTheMatchType)
{
    std::vector<QStringList> added;
    AddRuleSheet sheet([&](const QString& p, const QString& m, const QString& r) { added.push_back({p, m, r}); }, [] {});
    EXPECT_EQ(sheet.size(), QSize(420, 360));
    EXPECT_FALSE(sheet.actionButton()->isEnabled());
    // Blanks alone do not count as a pattern; the button follows the trimmed text.
    sheet.patternField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.actionButton()->isEnabled());
    sheet.patternField()->setText(QStringLiteral("  Transfer to  "));
    sheet.reasonField()->setText(QStringLiteral("  "));
    // Index 1 is the prefix type: it switches the hint text and is sent as "prefix" below. Pattern
    // and reason are both trimmed, so the blank reason arrives as an empty string.
    sheet.matchTypePicker()->setCurrentIndex(1);
    EXPECT_EQ(sheet.hint()->text(), QStringLiteral("银行流水描述以该关键词开头时自动忽略。"));
    sheet.show();
    financeShots(sheet, QStringLiteral("AddRuleSheet"), sheet.size());
    QTest::mouseClick(sheet.actionButton(), Qt::LeftButton);
    ASSERT_EQ(added.size(), std::size_t(1));
    EXPECT_EQ(added[0], (QStringList{"Transfer to", "prefix", ""}));
}

class FinanceReconcileModelScripted : public FinanceFakeTest {};

// A sheet's action answered after the user changed, or after the result was cleared, leaves the
// sheet open without a message: the row it named is gone, and nothing was settled for it.
TEST_F(FinanceReconcileModelScripted, ASheetActionAnsweredForAnotherUserOrRunDoesNotSettleTheSheet)
{
    // Success and refusal are both tried after a change of user, because either could leak into
    // the sheet: the first by closing it, the second by showing a message that belongs to someone
    // else's session.
    const struct {
        const char* name;
        FakeReply answer;
        bool switchUser; //!< else the result is cleared
    } cases[] = {
        {"fixed after a change of user", FakeReply::json(R"({"ok":true})"), true},
        {"refused after a change of user", FakeReply::json(R"({"detail":"坏"})", 500), true},
        {"fixed after the result was cleared", FakeReply::json(R"({"ok":true})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReconcileStore& store = app->reconcile();
        FinanceReconcileModel model(store, app->finance());
        ReconcileSheetModel sheet;
        int settled = 0;
        QObject::connect(&sheet, &ReconcileSheetModel::settled, [&] { ++settled; });
        Gate gate;
        server.on("POST", "/finance/reconcile/fix-amount", gate.hold(c.answer));
        // The same server serves all rounds. Without clearing, the request of the previous round
        // would satisfy `sent` at once and the user could be switched before the new request had
        // gone out.
        server.clearRequests();
        FuzzySuggestion s;
        s.voice_id = 7;
        s.bank_ref = QStringLiteral("b1");
        // Started without awaiting, so that the store can be changed while the reply is held at
        // the gate.
        auto submitting = sheet.submit([&] { return model.fixAmount(s, 12.5); });
        const auto sent = [&] {
            for (const ReceivedRequest& r : server.requests())
                if (r.method == "POST" && r.path == "/finance/reconcile/fix-amount")
                    return true;
            return false;
        };
        ASSERT_TRUE(waitUntil(sent));
        // The generation is raised each time, so the second round counts as a change of user
        // although the name "bob" is already set by then. The last round keeps the user and only
        // drops the result the action belongs to.
        if (c.switchUser)
            store.resetForUser(UserScope{QStringLiteral("bob"), store.user().generation + 1});
        else
            store.clearResult();
        gate.open();
        await(std::move(submitting));
        // A late answer has to end the submission, so the sheet is usable again, but must neither
        // settle it nor leave an error, whatever the server replied.
        EXPECT_EQ(settled, 0);
        EXPECT_FALSE(sheet.error());
        EXPECT_FALSE(sheet.isSubmitting());
    }
}

class FinanceReconcileStandin : public FinanceStandinTest {
protected:
    // Everything is loaded before a test starts, since twoExpenses picks from transactions already
    // in memory.
    void SetUp() override
    {
        FinanceStandinTest::SetUp();
        await(app->finance().refreshAll());
    }
    void open()
    {
        view = std::make_unique<FinanceReconcileView>(*app, nullptr, clock);
        view->resize(1100, 720);
        view->show();
    }
    //! Two ledger expenses of the demo month in AUD, not yet reconciled, on different days.
    std::pair<Transaction, Transaction> twoExpenses() const
    {
        // Takes the first two suitable entries: amount of at least 5, currency AUD or unset, not
        // reconciled, with a readable date. The second must fall on another day than the first, so
        // bank lines made from one are not dated like the other.
        std::vector<Transaction> picked;
        for (const Transaction& t : app->finance().transactions()) {
            if (t.amount < 5 || t.currency.value_or(QStringLiteral("AUD")) != QStringLiteral("AUD") || t.reconciled_with
                || !DSDate::parse(t.date))
                continue;
            if (!picked.empty() && DSDate::parse(picked[0].date)->daysTo(*DSDate::parse(t.date)) == 0)
                continue;
            picked.push_back(t);
            if (picked.size() == 2)
                break;
        }
        // If fewer than two are found the expectation is recorded and `at` then throws, so a
        // caller never goes on with made-up transactions.
        EXPECT_EQ(picked.size(), std::size_t(2));
        return {picked.at(0), picked.at(1)};
    }
    // Builds one CSV line, for example 2025-03-04,-8.50,TEXT. Callers pass the negated amount
    // because the bank writes money out as negative. The description is not quoted, so it must
    // contain no comma.
    static QByteArray line(const Transaction& t, double amount, const char* description)
    {
        return DSDate::parse(t.date)->toString(Qt::ISODate).toUtf8() + "," + QByteArray::number(amount, 'f', 2) + "," + description + "\n";
    }
    ReconcileStore& store() const { return app->reconcile(); }
    std::vector<QWidget*> visible(const char* name) const
    {
        // The counterpart of visibleChild for repeated rows: it returns all shown widgets of that
        // name, and the tests index into that order.
        std::vector<QWidget*> out;
        for (QWidget* w : view->findChildren<QWidget*>(QString::fromUtf8(name)))
            if (w->isVisibleTo(view.get()))
                out.push_back(w);
        return out;
    }
    std::unique_ptr<FinanceReconcileView> view;
};

TEST_F(FinanceReconcileStandin, AStatementShowsPillsAndFourSectionsAndItsRowsAreSettledThroughTheScreen)
{
    const auto [exact, near] = twoExpenses();
    QByteArray csv = "date,amount,description\n";
    csv += line(exact, -exact.amount, "WOOLWORTHS EXACT");
    csv += line(near, -(near.amount + 0.5), "NEAR ONE");
    csv += line(near, -(near.amount + 0.5), "NEAR TWO");
    csv += "2020-01-06,-123.45,MYSTERY SHOP\n";
    csv += "2020-01-07,-500.00,Transfer to savings\n";
    open();
    view->setSpender(QStringLiteral("Selka"));
    view->pickFile(writeFile(files, QStringLiteral("commbank-march.csv"), csv));
    WAIT_TRUE(store().matchResult() && !store().isMatching(), 10000);
    // A copy is kept, so the references and amounts checked later stay fixed while the store goes
    // on changing.
    const ReconcileMatchResponse result = *store().matchResult();
    EXPECT_EQ(result.total_csv_rows, 5);
    EXPECT_EQ(result.matched_count, 1);
    EXPECT_EQ(result.fuzzy_count, 2);
    EXPECT_EQ(result.unmatched_count, 1);
    EXPECT_EQ(result.auto_ignored_count, 1);
    // Money out comes back in the ledger's sign, so it can be booked and fixed.
    ASSERT_EQ(result.unmatched.size(), std::size_t(1));
    EXPECT_EQ(result.unmatched[0].amount, 123.45);
    ASSERT_EQ(result.fuzzy_suggestions.size(), std::size_t(2));
    EXPECT_DOUBLE_EQ(result.fuzzy_suggestions[0].bank_amount, near.amount + 0.5);
    // Both near matches must name the same ledger entry, otherwise the second click below would
    // not run into an entry that is already reconciled.
    EXPECT_EQ(result.fuzzy_suggestions[0].voice_id, result.fuzzy_suggestions[1].voice_id);
    ASSERT_TRUE(shownLabel(view.get(), "summaryTitle"));
    EXPECT_EQ(shownLabel(view.get(), "summaryTitle")->text(), QStringLiteral("对账结果 · 共 5 行"));
    EXPECT_EQ(visible("summaryPill").size(), std::size_t(4));
    EXPECT_EQ(shownLabel(view.get(), "lastFileName")->text(), QStringLiteral("commbank-march.csv"));
    for (const char* title : {"segment-已匹配", "segment-模糊建议", "segment-未匹配", "segment-自动忽略"})
        EXPECT_EQ(visible(title).size(), std::size_t(1)) << title;
    // Near matches and unmatched rows start open, matched and ignored rows closed.
    EXPECT_EQ(visible("fuzzyRow").size(), std::size_t(2));
    EXPECT_EQ(visible("unmatchedRow").size(), std::size_t(1));
    EXPECT_EQ(visible("matchedRow").size(), std::size_t(0));
    QTest::mouseClick(view->findChild<ReconcileSegment*>("segment-已匹配")->header(), Qt::LeftButton);
    EXPECT_EQ(visible("matchedRow").size(), std::size_t(1));
    financeShots(*view, QStringLiteral("FinanceReconcileView"), {1100, 720});

    // The first near match takes the bank's amount; the second one points at the same ledger
    // entry, which is reconciled by then: the backend answers 409.
    auto fuzzyRows = visible("fuzzyRow");
    QTest::mouseClick(fuzzyRows[0]->findChild<DSButton*>("useBankAmount"), Qt::LeftButton);
    WAIT_EQ(M::footer(store().actionState(result.fuzzy_suggestions[0].bank_ref)).text, QStringLiteral("已修正金额"), 10000);
    QTest::mouseClick(visible("fuzzyRow")[1]->findChild<DSButton*>("useBankAmount"), Qt::LeftButton);
    WAIT_EQ(M::footer(store().actionState(result.fuzzy_suggestions[1].bank_ref)).text, QStringLiteral("已对账过"), 10000);
    WAIT_TRUE(showsText(view.get(), QStringLiteral("已修正金额")) && showsText(view.get(), QStringLiteral("已对账过")), 5000);

    // "补录" opens the sheet with the screen's spender and books the row.
    QTest::mouseClick(visible("unmatchedRow")[0]->findChild<DSButton*>("supplement"), Qt::LeftButton);
    ASSERT_TRUE(view->supplementSheet());
    CreateFromBankSheet* sheet = view->supplementSheet();
    EXPECT_EQ(sheet->request().spender, QStringLiteral("Selka"));
    sheet->descriptionField()->setText(QStringLiteral(" 神秘商店 "));
    financeShots(*sheet, QStringLiteral("CreateFromBankSheet"), sheet->size());
    // Unlike the rule sheet, this one stays open until the row has been booked, hence the wait
    // before the footer is checked.
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    WAIT_TRUE(!view->supplementSheet(), 10000);
    EXPECT_EQ(M::footer(store().actionState(result.unmatched[0].bank_ref)).text, QStringLiteral("已补录"));
    // The ledger is loaded again, so the check sees what the backend booked and not only the row's
    // local state. The description must have lost its blanks, and the amount is the positive
    // 123.45.
    await(app->finance().refreshTransactions());
    const auto& txs = app->finance().transactions();
    EXPECT_TRUE(std::any_of(txs.begin(), txs.end(), [](const Transaction& t) {
        return t.desc_cn == QStringLiteral("神秘商店") && t.spender == QStringLiteral("Selka") && t.amount == 123.45;
    }));

    // An empty file is refused by the store; the earlier result stays on screen.
    await(view->model().pickFile(writeFile(files, QStringLiteral("empty.csv"), QByteArray())));
    // The refusal sets a message but leaves the match result alone, so the user does not lose the
    // rows still to be settled by picking a bad file.
    EXPECT_EQ(store().state().errorMessage, QStringLiteral("文件为空，请重新选择"));
    EXPECT_TRUE(shownLabel(view.get(), "summaryTitle"));
    WAIT_TRUE(showsText(view.get(), QStringLiteral("文件为空，请重新选择")), 5000);
    financeShots(*view, QStringLiteral("FinanceReconcileView-empty-file"), {1100, 720});
    // "知道了" only clears the message.
    view->findChild<SectionStatusBanner*>("reconcileBanner")->retry();
    EXPECT_FALSE(store().state().errorMessage);
    EXPECT_TRUE(store().matchResult());
}

TEST_F(FinanceReconcileStandin, InTheAccountDetailTheScreenGrowsWithItsResultAndANearMatchReadsInFull)
{
    const auto& accounts = app->finance().accounts();
    const auto bank = std::find_if(accounts.begin(), accounts.end(), [](const Account& a) { return supportsCsvReconcile(a); });
    ASSERT_NE(bank, accounts.end());
    FinanceAccountsView list(app->finance(), [this] { return new FinanceReconcileView(*app, nullptr, clock); });
    list.resize(1100, 720);
    list.show();
    list.openDetail(bank->id);
    FinanceAccountDetailView* detail = list.detailView();
    ASSERT_TRUE(detail);
    // The reconcile screen is made by the factory given to the list, so it is asked for only after
    // the CSV tab has been opened.
    QTest::mouseClick(detail->tabButton(AccountDetailTab::Csv), Qt::LeftButton);
    auto* screen = qobject_cast<FinanceReconcileView*>(detail->reconcileScreen());
    ASSERT_TRUE(screen);

    const auto [exact, near] = twoExpenses();
    QByteArray csv = "date,amount,description\n";
    csv += line(near, -(near.amount + 0.5), "NEAR ONE");
    csv += line(exact, -exact.amount, "WOOLWORTHS EXACT");
    screen->pickFile(writeFile(files, QStringLiteral("commbank.csv"), csv));
    WAIT_TRUE(store().matchResult() && !store().isMatching(), 10000);
    // Exactly one suggestion is needed, because the code below takes the first one and looks for
    // its text in the first near-match row.
    ASSERT_EQ(store().matchResult()->fuzzy_suggestions.size(), std::size_t(1));
    const QString voiceLine = FinanceReconcileModel::fuzzyVoiceLine(store().matchResult()->fuzzy_suggestions[0]);
    WAIT_TRUE(!screen->findChildren<QWidget*>(QStringLiteral("fuzzyRow")).isEmpty(), 5000);

    // One scroll area, the detail's: the screen grows to what it shows (the layouts above it
    // follow over a few turns of the event loop).
    WAIT_TRUE(screen->verticalScrollBar()->maximum() == 0 && screen->height() >= screen->widget()->height(), 3000)
        << "screen " << screen->height() << ", its content " << screen->widget()->height();
    QWidget* row = screen->findChild<QWidget*>(QStringLiteral("fuzzyRow"));
    QLabel* voice = nullptr;
    // The label is found by its accessible name, which carries the full line; the displayed text
    // may be a shortened version of it. Comparing the two afterwards is what shows that nothing
    // was cut.
    for (auto* label : row->findChildren<QLabel*>())
        if (label->accessibleName() == voiceLine)
            voice = label;
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->text(), voiceLine) << "room enough: not cut";
    EXPECT_GE(voice->width(), voice->fontMetrics().horizontalAdvance(voiceLine));
    // Only labels with the same parent and to the right of the voice line are compared, since
    // their x values share one coordinate system. right() is the last pixel inside the rectangle,
    // so a label placed directly beside it passes.
    for (auto* label : row->findChildren<QLabel*>())
        if (label != voice && label->parentWidget() == voice->parentWidget() && label->x() > voice->x()) {
            EXPECT_GE(label->x(), voice->geometry().right()) << label->text().toStdString() << " overlaps the voice line";
        }
    // The detail's own scroll area brings the near match into view for the picture.
    for (QWidget* up = screen->parentWidget(); up; up = up->parentWidget())
        if (auto* host = qobject_cast<QScrollArea*>(up)) {
            // The walk starts at the parent, because the screen is itself a scroll area and would
            // otherwise be found first; the nearest one above it does the scrolling. The margin of
            // 120 keeps some of the surroundings in the picture.
            host->ensureWidgetVisible(row, 0, 120);
            break;
        }
    financeShots(*list.detailSheet(), QStringLiteral("FinanceAccountDetailView-csv-result"), list.detailSheet()->size());
}

TEST_F(FinanceReconcileStandin, RulesAreListedAddedAndDeletedOnTheRulesTab)
{
    open();
    view->setTab(FinanceReconcileView::Tab::rules);
    WAIT_EQ(visible("ruleRow").size(), std::size_t(2), 10000);
    // Reads the list from the shown rows each time it is called, so the waits below follow the
    // redrawn widgets instead of stored pointers.
    auto patterns = [&] {
        QStringList out;
        for (QWidget* row : visible("ruleRow"))
            out << row->findChild<QLabel*>("rulePattern")->text();
        return out;
    };
    EXPECT_EQ(patterns(), (QStringList{"PAYPAL *STEAM", "Transfer to"}));
    financeShots(*view, QStringLiteral("FinanceReconcileView-rules"), {1100, 720});

    QTest::mouseClick(view->findChild<DSButton*>("addRule"), Qt::LeftButton);
    ASSERT_TRUE(view->addRuleSheet());
    view->addRuleSheet()->patternField()->setText(QStringLiteral("  BPAY  "));
    view->addRuleSheet()->reasonField()->setText(QStringLiteral("账单代付"));
    QTest::mouseClick(view->addRuleSheet()->actionButton(), Qt::LeftButton);
    // The sheet does not wait for the backend, so the new rule appears only later and its row is
    // awaited. The blanks around the pattern are gone by then.
    EXPECT_FALSE(view->addRuleSheet()); // closes at once
    WAIT_EQ(patterns(), (QStringList{"PAYPAL *STEAM", "Transfer to", "BPAY"}), 10000);

    QWidget* first = visible("ruleRow")[0];
    // The button's accessible name includes the pattern, so that several delete buttons can be
    // told apart without seeing their rows.
    EXPECT_EQ(first->findChild<QAbstractButton*>("deleteRule")->accessibleName(), QStringLiteral("删除规则 PAYPAL *STEAM"));
    QTest::mouseClick(first->findChild<QAbstractButton*>("deleteRule"), Qt::LeftButton);
    WAIT_EQ(patterns(), (QStringList{"Transfer to", "BPAY"}), 10000);
    WAIT_TRUE(!store().isMutatingRule(), 10000);
    // Deleting is allowed to finish first, then the rules are read again from the backend. The
    // same two patterns after that show that the deletion was stored there and was not only a
    // local removal.
    await(store().refreshRules());
    WAIT_EQ(patterns(), (QStringList{"Transfer to", "BPAY"}), 5000);
}

} // namespace
} // namespace kovalt::test
