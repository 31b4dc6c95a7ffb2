// SPDX-License-Identifier: MIT
#include "app/kit/text/Tags.h"
#include "app/kit/text/TagsModel.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

std::optional<QString> t(const char16_t* s)
{
    // A null pointer means the value is absent, which is not the same as u"": that one becomes a
    // present, empty string.
    return s ? std::optional(QString::fromUtf16(s)) : std::nullopt;
}

TEST(TagsModel, DirectionNatureAndValueDimension)
{
    EXPECT_EQ(directionTag(std::nullopt), std::nullopt);
    // The match is exact. "Income" with a capital and the empty string are present but not
    // "income", so they are labelled as expenses; only an absent direction has no tag.
    EXPECT_EQ(directionTag(t(u"income")), (TagSpec{"收入", TagTone::Income}));
    for (const char16_t* other : {u"", u"Income", u"expense", u"transfer"})
        EXPECT_EQ(directionTag(t(other)), (TagSpec{"支出", TagTone::Expense}));

    EXPECT_EQ(natureTag(std::nullopt), std::nullopt);
    EXPECT_EQ(natureTag(t(u"必要")), (TagSpec{"必要", TagTone::NatureNeed}));
    EXPECT_EQ(natureTag(t(u"投资")), (TagSpec{"投资", TagTone::NatureInvest}));
    EXPECT_EQ(natureTag(t(u"享受")), (TagSpec{"享受", TagTone::NatureEnjoy}));
    // Keeps its own text and gets the neutral tone.
    EXPECT_EQ(natureTag(t(u"其他")), (TagSpec{"其他", TagTone::Neutral}));

    EXPECT_EQ(valueDimTag(t(u"推进")), (TagSpec{"推进", TagTone::ValuePush}));
    EXPECT_EQ(valueDimTag(t(u"应付")), (TagSpec{"应付", TagTone::ValueCope}));
    EXPECT_EQ(valueDimTag(t(u"维持")), (TagSpec{"维持", TagTone::ValueMaintain}));
    EXPECT_EQ(valueDimTag(t(u"消遣")), (TagSpec{"消遣", TagTone::ValueLeisure}));
    // The text is not trimmed before it is compared: with a leading space it is no longer one of
    // the four known values, and it is shown as given, space included.
    EXPECT_EQ(valueDimTag(t(u" 推进")), (TagSpec{" 推进", TagTone::Neutral}));
    EXPECT_EQ(valueDimTag(std::nullopt), std::nullopt);
}

TEST(TagsModel, OwnerLabelsAreRelativeToTheSignedInUser)
{
    struct Case {
        const char16_t* owner;
        const char16_t* user;
        TagSpec expected;
    };
    // Upper and lower case make no difference to who is meant. Without a user, the labels are
    // those seen by the one account that gets 我 there, and other names become 老婆. A user outside
    // the couple still gets 我 for an own entry, but sees somebody else's name unchanged and in the
    // neutral tone.
    const Case cases[] = {
        {u"Shared", u"selka", {"共同", TagTone::OwnerShared}},
        {u"SHARED", u"someone", {"共同", TagTone::OwnerShared}},
        {u"Arvel", nullptr, {"我", TagTone::OwnerMine}},
        {u"selka", nullptr, {"老婆", TagTone::OwnerPartner}},
        {u"anyone", nullptr, {"老婆", TagTone::OwnerPartner}},
        {u"selka", u"Selka", {"我", TagTone::OwnerMine}},
        {u"arvel", u"Selka", {"老公", TagTone::OwnerPartner}},
        {u"dora", u"dora", {"我", TagTone::OwnerMine}},
        {u"Arvel", u"dora", {"Arvel", TagTone::Neutral}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownerTag(t(c.owner), t(c.user), std::nullopt), c.expected) << QString::fromUtf16(c.owner).toStdString();
    // A split ratio alone makes no tag: without an owner there is nothing to label.
    EXPECT_EQ(ownerTag(std::nullopt, t(u"arvel"), 0.5), std::nullopt);
}

TEST(TagsModel, SharedSplitLabel)
{
    // Ratios close to one half count as even: 0.495 and 0.505 give AA, 0.49 and 0.51 do not. The
    // percentage is cut off, not rounded: 0.29 * 100 is 28.999999999999996 as a double and shows
    // 28%, and 0.57 shows 56% for the same reason. A negative ratio keeps its sign, while NaN and
    // 1e300, which fit no integer, leave the bare label.
    const std::pair<std::optional<double>, const char16_t*> cases[] = {
        {std::nullopt, u"共同"},    {0.5, u"共同 · AA"},   {0.505, u"共同 · AA"}, {0.495, u"共同 · AA"},
        {0.49, u"共同 · 49%"},      {0.51, u"共同 · 51%"}, {0.29, u"共同 · 28%"}, {0.57, u"共同 · 56%"},
        {1.0, u"共同 · 100%"},      {-0.2, u"共同 · -20%"}, {0.6, u"共同 · 60%"},
        {std::numeric_limits<double>::quiet_NaN(), u"共同"}, {1e300, u"共同"},
    };
    for (const auto& [ratio, expected] : cases)
        EXPECT_EQ(sharedLabel(ratio), QString::fromUtf16(expected)) << ratio.value_or(-1);
}

class TagsWidgets : public test::KitTest {};

TEST_F(TagsWidgets, AbsentTagsTakeNoSpaceAndAmountsColourNegativesAsIncome)
{
    NatureTag absent(std::nullopt);
    EXPECT_FALSE(absent.isVisibleTo(nullptr));
    // An empty size hint, so a layout has no width to set aside for a tag that is not there.
    EXPECT_EQ(absent.sizeHint(), QSize(0, 0));

    // The last argument switches the colouring on. With false, even a negative amount keeps the
    // ordinary text colour.
    AmountText plain(-5, QStringLiteral("CNY"), AmountText::Size::Body, false);
    EXPECT_EQ(plain.textColor(), DSColor::gray900());
    AmountText refund(-0.01, QStringLiteral("CNY"), AmountText::Size::Body, true);
    EXPECT_EQ(refund.textColor(), DSColor::income());
    // The minus sign stands before the currency sign.
    EXPECT_EQ(refund.text(), "-¥0.01");
    // Zero is not negative, so it stays in the ordinary colour with the switch on.
    AmountText zero(0, std::nullopt, AmountText::Size::Large, true);
    EXPECT_EQ(zero.textColor(), DSColor::gray900());

    StatusDot pending(StatusDot::Kind::Pending);
    EXPECT_EQ(pending.dotColor(), DSColor::warning());
}

TEST_F(TagsWidgets, ASpenderTagSaysSplitInTheLedgersWords)
{
    // Only the exact lower-case "split" is translated; "Split" is taken as a name and shown as it
    // is.
    const std::pair<const char*, const char*> cases[] = {{"split", "拆分"}, {"Arvel", "Arvel"}, {"公共", "公共"}, {"Split", "Split"}};
    for (const auto& [name, shown] : cases) {
        SpenderTag tag(QString::fromUtf8(name));
        EXPECT_EQ(tag.accessibleName(), QString::fromUtf8(shown)) << name;
        // The size has to follow the text shown, not the stored word. The "split" row is the one
        // that tests this, as in the other rows both calls get the same string.
        EXPECT_EQ(spenderTagSize(QString::fromUtf8(name), true), spenderTagSize(QString::fromUtf8(shown), true)) << name;
    }
}

TEST_F(TagsWidgets, SegmentedPillSelectsTheClickedSegment)
{
    // The starting value 90 is none of 7, 30 and 0.
    SegmentedPill pill({{QStringLiteral("7 天"), 7}, {QStringLiteral("30 天"), 30}, {QStringLiteral("全部"), 0}}, 90);
    // No layout sizes the pill here, so it takes its own hint before segmentRect() is used to aim
    // the click.
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_EQ(pill.selectedIndex(), -1) << "a value matching no option selects nothing";
    QSignalSpy spy(&pill, &SegmentedPill::selectionChanged);
    // The padding of a segment is part of its hit area.
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.segmentRect(1).topLeft() + QPoint(1, 1));
    EXPECT_EQ(pill.selection(), 30);
    EXPECT_EQ(pill.selectedIndex(), 1);
    // The spy was made after the pill, so this counts the click alone: one press, one signal.
    ASSERT_EQ(spy.count(), 1);
    QTest::keyClick(&pill, Qt::Key_Right);
    // The arrow key moves from index 1 to index 2, whose value happens to be 0. Zero is thus an
    // ordinary option here; nothing selected shows as index -1.
    EXPECT_EQ(pill.selection(), 0);
}

TEST_F(TagsWidgets, Screenshot)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    // The widgets are created without a parent. They come to belong to the panel when addLayout()
    // takes in their row, and the panel on the stack deletes them at the end.
    const auto row = [&](std::initializer_list<QWidget*> widgets) {
        auto* r = new QHBoxLayout;
        for (QWidget* w : widgets)
            r->addWidget(w);
        // Takes up the spare width, so the tags stand at the left and are not stretched across the
        // row.
        r->addStretch(1);
        layout->addLayout(r);
    };
    row({new DirectionTag(QStringLiteral("income")), new DirectionTag(QStringLiteral("expense")),
         new NatureTag(QStringLiteral("必要")), new NatureTag(QStringLiteral("投资")), new NatureTag(QStringLiteral("享受")),
         new NatureTag(QStringLiteral("其他"))});
    row({new ValueDimTag(QStringLiteral("推进")), new ValueDimTag(QStringLiteral("应付")),
         new ValueDimTag(QStringLiteral("维持")), new ValueDimTag(QStringLiteral("消遣")),
         new OwnerTag(QStringLiteral("arvel")), new OwnerTag(QStringLiteral("selka")),
         new OwnerTag(QStringLiteral("shared"), std::nullopt, 0.3)});
    row({new SpenderTag(QStringLiteral("Arvel")), new SpenderTag(QStringLiteral("Selka"), true),
         new SpenderTag(QStringLiteral("公共")), new CategoryChip(QStringLiteral("餐饮"), QColor("#F59E0B")),
         new CategoryChip(QStringLiteral("交通"), QColor("#0EA5E9"), true),
         new CategoryChip(QStringLiteral("娱乐 🎮"), QColor("#EC4899"), false, CategoryChip::Size::Compact)});
    row({new AmountText(-1234.5, QStringLiteral("CNY")), new AmountText(88, std::nullopt, AmountText::Size::Large),
         new AmountText(-20.1, QStringLiteral("USD"), AmountText::Size::Display, true),
         new StatusDot(StatusDot::Kind::Confirmed), new StatusDot(StatusDot::Kind::Pending),
         new StatusDot(StatusDot::Kind::Missing)});
    // Starts on 30, which is one of the options, so the picture includes a selected segment.
    row({new SegmentedPill({{QStringLiteral("7 天"), 7}, {QStringLiteral("30 天"), 30}, {QStringLiteral("全部"), 0}}, 30)});
    // Comes last, as the panel must hold its rows before it is pictured.
    test::kitScreenshots(&panel, QStringLiteral("Tags"), QSize(560, 200));
}

} // namespace
} // namespace kovalt
