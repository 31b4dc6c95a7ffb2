// SPDX-License-Identifier: MIT
// The ledger's regular columns: the merchant column keeps a readable width, the others give way,
// and a category column too short for the whole path shows the category's own name.
// The rows' heights: rows of one height key are as tall, and the list's kept heights follow the
// width, the layout and the rows.
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/kit/text/Tags.h"

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

using txrow::Columns;

// Runs the column split from wide to narrow and checks, at each width, both the sizes and the
// order in which the columns give up space.
TEST(TransactionRowLayoutColumns, TheMerchantKeepsItsMinimumWhileTheOthersGiveWay)
{
    // The two flags separate three states: everything at full width, the merchant still readable
    // at the others' cost, and too narrow even for that.
    const struct {
        const char* name;
        double width;
        bool othersFull;   //!< category 130, account 100
        bool merchantMin;  //!< at least kDescriptionMinWidth
    } cases[] = {
        {"wide", 1200, true, true},
        {"just wide enough for every column", 800, true, true},
        {"the ledger at the window's minimum", 645, false, true},
        {"narrower than the window's minimum allows", 600, false, false},
        {"below every minimum", 560, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Columns k = txrow::regularColumns(c.width);
        // Listed from left to right. The overlap check compares neighbours, so a new column has to
        // be put in at its place on screen.
        const Columns::Span spans[] = {k.date, k.description, k.category, k.account, k.owner, k.amount};
        for (std::size_t i = 1; i < std::size(spans); ++i)
            EXPECT_GE(spans[i].x, spans[i - 1].x + spans[i - 1].width) << "column " << i << " overlaps the one before";
        EXPECT_EQ(k.date.width, 88);
        EXPECT_EQ(k.amount.width, 120) << "amounts never shrink";
        // Compares two truth values: where the others are not expected to be full, at least one of
        // them must really be narrower.
        EXPECT_EQ(k.category.width == 130 && k.account.width == 100, c.othersFull);
        if (c.merchantMin) {
            EXPECT_GE(k.description.width, txrow::kDescriptionMinWidth);
            // With 12 pixels of inset, the amount ends at 788 in a row 800 wide. This is asked
            // only where the merchant reaches its minimum.
            EXPECT_NEAR(k.amount.x + k.amount.width, c.width - 12, 1e-9) << "the amount ends at the row's inset";
        } else {
            EXPECT_LT(k.description.width, txrow::kDescriptionMinWidth);
            EXPECT_GE(k.description.width, 0);
        }
        // The owner's floor holds at every width tried, even at 560.
        EXPECT_GE(k.owner.width, 56);
        // Together with the check below this fixes the order: account from 100 to 48, category
        // from 130 to 96, then the owner. The first two yield 52 + 34 = 86 pixels before the owner
        // drops below 100.
        if (k.owner.width < 100) {
            EXPECT_EQ(k.category.width, 96) << "the owner gives way last";
            EXPECT_EQ(k.account.width, 48) << "the owner gives way last";
        }
        // The account column, the least needed, goes to its minimum before the category shrinks.
        if (k.category.width < 130) {
            EXPECT_EQ(k.account.width, 48);
        }
    }
}

using Row = TransactionListModel::Row;
using txrow::Layout;

// A row filled in by hand, without going through the model, so a test can change one part at a
// time. Owner and nature are left out, and tests that need these tags add them.
Row sampleRow(const char* title)
{
    Row r;
    r.texts.primaryDesc = QString::fromUtf8(title);
    r.texts.secondaryDesc = QStringLiteral("伍尔沃斯超市");
    r.texts.categoryBreadcrumb = QStringLiteral("生活 › 买菜");
    r.texts.categoryLeaf = QStringLiteral("买菜");
    r.texts.displayDate = QStringLiteral("3月12日");
    r.texts.mainAmount = QStringLiteral("-$12.50");
    r.texts.secondAmount = QStringLiteral("¥58.10");
    r.texts.itemsBadge = 3;
    r.categoryColorHex = QStringLiteral("#F97316");
    r.account = TransactionListModel::Account{QStringLiteral("ANZ 储蓄"), QStringLiteral("#2563EB")};
    r.direction = TagSpec{QStringLiteral("支出")};
    r.spender = QStringLiteral("Arvel");
    return r;
}

constexpr Layout kLayouts[] = {Layout::regular, Layout::compact, Layout::result, Layout::analysis};
// Narrow enough to wrap a long title in some layouts, a middle width, and a wide one.
constexpr double kWidths[] = {320, 700, 1100};

//! True when `shown` is `full`, or its first whole words followed by "…".
bool cutAtAWord(const QString& shown, const QString& full)
{
    if (shown == full)
        return true;
    if (!shown.endsWith(u'…'))
        return false;
    // Drops the ellipsis, leaving the part of the text that was kept.
    const QString kept = shown.chopped(1);
    // The character after the kept part must be a space. For "ANZ 信用卡", "ANZ…" passes because a
    // space follows, while "ANZ 信…" fails because "用" does. The size check comes before at(),
    // which must not be asked beyond the end.
    return full.startsWith(kept) && full.size() > kept.size() && full.at(kept.size()) == u' ';
}

// Checks the pieces rather than pixels: the tags standing in the owner column, and how the account
// and the category are shortened when their columns get tight.
TEST(TransactionRowLayoutColumns, TagsKeepTheirWidthAndCutTextsEndOnAWholeWord)
{
    const auto row = [](const char* owner) {
        Row r = sampleRow("午饭");
        r.owner = TagSpec{QString::fromUtf8(owner)};
        r.nature = TagSpec{QStringLiteral("必要")};
        r.texts.categoryBreadcrumb = QStringLiteral("生活 › 餐饮");
        r.texts.categoryLeaf = QStringLiteral("餐饮");
        // The name has a space, so it offers a place to cut at a whole word.
        r.account = TransactionListModel::Account{QStringLiteral("ANZ 信用卡"), QStringLiteral("#2563EB")};
        return r;
    };
    // Owners of clearly different widths: a Latin name, a label with spaces in it, and a single
    // character.
    const std::vector<Row> rows = {row("Selka"), row("共同 · AA"), row("我")};
    // Worked out from all rows together and passed to each layout call, so the columns line up
    // from row to row.
    const double ownerWidth = txrow::ownerColumnWidth(rows);
    // The ledger at the window's minimum: the owner column gives way last, and then the direction
    // tag goes before the owner's.
    const Columns narrow = txrow::regularColumns(645, ownerWidth);
    EXPECT_GE(narrow.description.width, txrow::kDescriptionMinWidth);
    EXPECT_LT(narrow.owner.width, ownerWidth);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.owner->label.toStdString());
        std::vector<QString> ownerTags;
        // A tag counts as the owner column's when it starts at or after the column's left edge;
        // this leaves out tags placed further left.
        for (const txrow::Pieces::Pill& pill : txrow::piecesOf(r, 645, Layout::regular, ownerWidth).pills)
            if (pill.rect.left() >= narrow.owner.x) {
                ownerTags.push_back(pill.spec.label);
                EXPECT_LE(pill.rect.right(), narrow.owner.x + narrow.owner.width + 0.5);
            }
        // The direction tag alone would fail here: either nothing is shown in the column or the
        // owner's tag is the last one.
        EXPECT_TRUE(ownerTags.empty() || ownerTags.back() == r.owner->label);
    }
    // The ledger's widths in a window 962 and 1380 wide, and a wide one.
    for (const double width : {676.0, 780.0, 1100.0}) {
        const Columns columns = txrow::regularColumns(width, ownerWidth);
        EXPECT_EQ(columns.owner.width, ownerWidth);
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << width << " " << r.owner->label.toStdString());
            const txrow::Pieces pieces = txrow::piecesOf(r, width, Layout::regular, ownerWidth);
            std::vector<QString> ownerTags;
            for (const txrow::Pieces::Pill& pill : pieces.pills) {
                // A tag is never squeezed: its rectangle is as wide as the tag asks for by itself.
                EXPECT_EQ(pill.rect.width(), tagPillSize(pill.spec).width()) << pill.spec.label.toStdString();
                if (pill.rect.left() >= columns.owner.x) {
                    ownerTags.push_back(pill.spec.label);
                    EXPECT_LE(pill.rect.right(), columns.owner.x + columns.owner.width + 0.5);
                }
            }
            // Compares the whole list, so a missing tag, a further one such as the nature, or the
            // two in the other order would fail.
            EXPECT_EQ(ownerTags, (std::vector<QString>{QStringLiteral("支出"), r.owner->label}));
            // The checks below sit inside conditions. These flags make sure both texts were met,
            // or the loop could pass without checking anything.
            bool account = false;
            bool category = false;
            for (const txrow::Pieces::Text& text : pieces.texts) {
                if (text.shown.startsWith(u'A')) {
                    account = true;
                    EXPECT_TRUE(cutAtAWord(text.shown, r.account->name)) << text.shown.toStdString();
                    // Applies to the width 676 only. Without a cut there, the whole-word rule
                    // would be tried on uncut names alone.
                    if (width < 700) {
                        EXPECT_NE(text.shown, r.account->name) << "the case needs a cut account";
                    }
                }
                // Recognised by its full text, because what is shown may be only the leaf.
                if (text.full == r.texts.categoryBreadcrumb) {
                    category = true;
                    // The leaf "餐饮" has no space, so no cut of it ends on a whole word. In effect
                    // the column shows the path or the leaf, nothing shorter.
                    EXPECT_TRUE(text.shown == r.texts.categoryBreadcrumb || cutAtAWord(text.shown, r.texts.categoryLeaf))
                        << text.shown.toStdString();
                }
            }
            EXPECT_TRUE(account && category);
        }
    }
}

// The rows come from the model this time, so the path is the one it builds from group and name.
// Each text is then measured to decide which of three forms the column must show.
TEST(TransactionRowLayoutColumns, AShortCategoryColumnKeepsTheLeafAndTheTooltipTheWholePath)
{
    // The demo ledger's categories: two leaves under one group, each with a nature tag.
    const auto category = [](std::int64_t id, const char* name, const char* group) {
        FinanceCategory c;
        c.id = id;
        c.name = QString::fromUtf8(name);
        c.group_name = QString::fromUtf8(group);
        c.nature = QStringLiteral("必要");
        return c;
    };
    // The third name is long enough to need a cut in the narrow columns, where the two short ones
    // still have their leaves to fall back on.
    const std::vector<FinanceCategory> categories = {category(1, "餐饮", "生活"), category(2, "买菜", "生活"),
                                                     category(3, "一个名字很长很长很长的类别", "生活")};
    std::vector<Transaction> txs;
    // One transaction for each category, alike in date, amount and text. The category is given by
    // name; the id only has to differ.
    for (const FinanceCategory& c : categories) {
        Transaction t;
        t.id = c.id;
        t.date = QStringLiteral("12/03/2026");
        t.amount = -12.5;
        t.currency = QStringLiteral("AUD");
        t.direction = QStringLiteral("expense");
        t.desc_cn = QStringLiteral("午饭");
        t.category = c.name;
        txs.push_back(t);
    }
    TransactionListModel model;
    model.setRows(txs, categories, {}, std::nullopt, QDate(2026, 3, 20));
    // Returns a copy, since the pieces passed in are temporary and gone after the call.
    const auto categoryText = [](const txrow::Pieces& pieces, const QString& path) {
        for (const txrow::Pieces::Text& text : pieces.texts)
            if (text.full == path)
                return text;
        // ASSERT macros need a function that returns nothing, so a missing text is recorded here
        // and an empty piece is handed back.
        ADD_FAILURE() << "no category text";
        return txrow::Pieces::Text{};
    };
    // The ledger in the window at its minimum of 962 (the sidebar beside it, and without it), and
    // wide: whole paths where they fit, else the leaves, and a leaf cut only when it does not fit.
    const struct {
        Layout layout;
        double width;
        bool cut; //!< the demo's short paths do not fit
    } cases[] = {
        {Layout::regular, 645, true}, {Layout::regular, 676, true}, {Layout::regular, 1100, false},
        {Layout::compact, 160, true}, {Layout::compact, 700, false},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < model.rowCount(); ++i) {
            const Row& r = model.row(i);
            const QString& path = r.texts.categoryBreadcrumb;
            // Relies on the model keeping the order in which the transactions were given; the
            // ASSERT on the path below confirms it for each row.
            const QString& leaf = categories[std::size_t(i)].name;
            SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << ", width " << c.width << ", " << path.toStdString());
            ASSERT_EQ(path, QStringLiteral("生活 › ") + leaf);
            const txrow::Pieces::Text text = categoryText(txrow::piecesOf(r, c.width, c.layout), path);
            // Measured in the font the piece itself carries, so the result matches how the text is
            // laid out.
            const QFontMetrics metrics(text.font);
            const bool fits = metrics.horizontalAdvance(path) <= text.rect.width();
            // The flag speaks only for the two short paths; the long name is judged by its
            // measured width alone.
            if (i < 2) {
                EXPECT_EQ(fits, !c.cut) << "the case's premise";
            }
            if (fits) {
                EXPECT_EQ(text.shown, path);
            } else if (metrics.horizontalAdvance(leaf) <= text.rect.width()) {
                EXPECT_EQ(text.shown, leaf) << "the leaf tells the rows apart";
            } else {
                EXPECT_TRUE(text.shown.endsWith(u'…')) << text.shown.toStdString();
                // What is left without the ellipsis must begin the leaf. A cut of the whole path
                // would begin with "生活" and fail.
                EXPECT_TRUE(leaf.startsWith(text.shown.chopped(1))) << text.shown.toStdString();
            }
            // Holds for all three forms: whatever is chosen has to fit its column.
            EXPECT_LE(metrics.horizontalAdvance(text.shown), text.rect.width());
        }
    }
    // Row 1 is "买菜". The count of exactly one also rules out the path being read twice.
    EXPECT_EQ(model.data(model.index(1), Qt::AccessibleTextRole).toString().count(QStringLiteral("生活 › 买菜")), 1)
        << "the row reads out the whole path";
}

// Equal keys must mean equal heights, or a height kept under a key would be wrong for another row.
// Each change is made to a fresh copy of the same row, so a failure points to one cause.
TEST(TransactionRowLayoutHeights, RowsThatDifferOnlyWhereTheHeightDoesNotLookShareKeyAndHeight)
{
    // The title is long on purpose: a change that took width away from it could add a line and so
    // show up in the height.
    const Row base = sampleRow("Woolworths 周末采购 牛奶 鸡蛋 面包 蔬菜 水果 还有一些别的东西");
    const std::pair<const char*, std::function<void(Row&)>> alike[] = {
        {"a long breadcrumb", [](Row& r) { r.texts.categoryBreadcrumb = QStringLiteral("生活 › 买菜 › 周末 › 超市 › 很长很长的分类"); }},
        {"another date", [](Row& r) { r.texts.displayDate = QStringLiteral("2024/12/31"); }},
        {"another account", [](Row& r) { r.account = TransactionListModel::Account{QStringLiteral("一个名字很长很长的信用卡账户"), QStringLiteral("#000000")}; }},
        {"no account", [](Row& r) { r.account.reset(); }},
        {"more split lines", [](Row& r) { r.texts.itemsBadge = 128; }},
        {"tags", [](Row& r) {
             r.owner = TagSpec{QStringLiteral("共同")};
             r.nature = TagSpec{QStringLiteral("必要")};
             r.direction = TagSpec{QStringLiteral("收入")};
         }},
        {"income colour", [](Row& r) { r.texts.isIncome = true; }},
    };
    for (const Layout layout : kLayouts) {
        for (const auto& [name, change] : alike) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", " << name);
            Row other = base;
            change(other);
            // Comparing heights makes sense only when the keys agree, so a difference stops the
            // test here.
            ASSERT_EQ(txrow::heightKey(other, layout), txrow::heightKey(base, layout));
            for (const double width : kWidths)
                EXPECT_EQ(txrow::piecesOf(other, width, layout).height, txrow::piecesOf(base, width, layout).height) << width;
        }
    }
    // The analysis list cuts its title to one line: the amounts beside it only narrow it.
    Row otherAmounts = base;
    // Much wider than the sample's "-$12.50", so that they would squeeze the title noticeably.
    // This is tried in the analysis layout alone.
    otherAmounts.texts.mainAmount = QStringLiteral("-$12,345,678.90");
    otherAmounts.texts.secondAmount = QStringLiteral("¥58,765,432.10 (汇率 0.2105)");
    ASSERT_EQ(txrow::heightKey(otherAmounts, Layout::analysis), txrow::heightKey(base, Layout::analysis));
    for (const double width : kWidths)
        EXPECT_EQ(txrow::piecesOf(otherAmounts, width, Layout::analysis).height, txrow::piecesOf(base, width, Layout::analysis).height)
            << width;
    // What the height does look at changes the key: the lines under the title and beside the amount.
    const std::pair<const char*, std::function<void(Row&)>> taller[] = {
        {"no second description", [](Row& r) { r.texts.secondaryDesc.reset(); }},
        {"no converted amount", [](Row& r) { r.texts.secondAmount.reset(); }},
        {"no split lines", [](Row& r) { r.texts.itemsBadge.reset(); }},
    };
    // Only the keys are compared, not the heights. Taken with the split-line case above, it shows
    // that the key depends on whether there are split lines, not on how many: 3 and 128 agree,
    // none differs.
    for (const Layout layout : kLayouts)
        for (const auto& [name, change] : taller) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", " << name);
            Row other = base;
            change(other);
            EXPECT_NE(txrow::heightKey(other, layout), txrow::heightKey(base, layout));
        }
}

// A single delegate serves every layout and width in turn, so a height kept from an earlier step
// would show as a difference from the freshly laid out one.
TEST(TransactionRowLayoutHeights, TheListsKeptHeightsFollowTheWidthAndTheLayout)
{
    // A short and a long title: the long one wraps to two lines when narrow in the wrapping layouts.
    // An emoji title falls back to a font of other metrics.
    Row otherAmounts = sampleRow("午饭");
    otherAmounts.texts.mainAmount = QStringLiteral("-$1,234,567.89");
    // Row 2 repeats row 0, so the same content is asked for both as the first row and as a later
    // one. Row 3 has the same title again but a wider amount.
    const Row rows[] = {sampleRow("午饭"), sampleRow("Woolworths 周末采购 牛奶 鸡蛋 面包 蔬菜 水果 还有一些别的东西"),
                        sampleRow("午饭"), otherAmounts, sampleRow("🍜🍔🎬")};
    TransactionRow delegate;
    bool wrapped = false;
    // Compact comes back at the end, after the delegate has been through the other layouts.
    for (const Layout layout : {Layout::compact, Layout::regular, Layout::result, Layout::analysis, Layout::compact}) {
        delegate.setLayout(layout);
        // Back to a width the list had before, as a scroll bar's coming and going does, and on to others.
        for (const double width : {320.0, 1100.0, 320.0, 700.0, 1100.0, 320.0}) {
            for (std::size_t i = 0; i < std::size(rows); ++i) {
                SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", width " << width << ", row " << i);
                const int fresh = txrow::piecesOf(rows[i], width, layout).height;
                // Every row but the first is one pixel taller than its pieces. A row laid out at
                // 60 counts as 60 at the top and 61 below it.
                EXPECT_EQ(delegate.rowHeight(rows[i], int(width), i == 0), fresh + (i == 0 ? 0 : 1));
            }
            // Collected over all steps: one combination in which the long title is taller than the
            // short one is enough for the check at the end.
            wrapped |= txrow::piecesOf(rows[1], width, layout).height > txrow::piecesOf(rows[0], width, layout).height;
        }
    }
    EXPECT_TRUE(wrapped) << "the case needs a row that is taller in some layout";
}

// Here the delegate reads the rows from a model, one by one and as a total, while rows, layout and
// width change under it.
TEST(TransactionRowLayoutHeights, TheListsKeptRowsFollowItsRowsTheLayoutAndTheWidth)
{
    const auto results = [](std::initializer_list<const char*> titles) {
        std::vector<Transaction> out;
        for (const char* title : titles) {
            Transaction t;
            // Counts from 1 in each list. The ids therefore repeat between lists under other
            // titles, and a height remembered by id alone would be caught.
            t.id = std::int64_t(out.size()) + 1;
            t.date = QStringLiteral("2025-03-01");
            t.amount = 12.5;
            t.currency = QStringLiteral("AUD");
            t.desc_cn = QString::fromUtf8(title);
            out.push_back(t);
        }
        return out;
    };
    // The long title wraps when narrow: the rows that replace the short ones are taller, and more.
    const char* const shortTitle = "午饭";
    const char* const longTitle = "Woolworths 周末采购 牛奶 鸡蛋 面包 蔬菜 水果 还有一些别的东西";
    TransactionListModel model;
    TransactionRow delegate;
    // Compares each row and then the sum with a fresh layout. The total includes the extra pixel
    // of every row after the first: three rows of 60 make 60 + 61 + 61 = 182.
    const auto expectFresh = [&](Layout layout, int width) {
        int total = 0;
        for (int i = 0; i < model.rowCount(); ++i) {
            const int fresh = txrow::piecesOf(model.row(i), width, layout).height + (i == 0 ? 0 : 1);
            EXPECT_EQ(delegate.rowHeightAt(model, i, width), fresh) << "row " << i;
            total += fresh;
        }
        EXPECT_EQ(delegate.rowsHeight(model, width), total);
    };
    // Filled once before the loops; each round puts the short rows back at its end, so the next
    // one starts from the same state.
    model.setResultRows(results({shortTitle, shortTitle}), {});
    for (const Layout layout : {Layout::result, Layout::compact, Layout::analysis}) {
        delegate.setLayout(layout);
        for (const int width : {320, 1100, 320}) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", width " << width);
            expectFresh(layout, width);
            // Layout and width stay as they were, so the new rows are the only sign that the kept
            // heights no longer hold. Both the number of rows and the first title change.
            model.setResultRows(results({longTitle, shortTitle, longTitle}), {});
            expectFresh(layout, width);
            model.setResultRows(results({shortTitle, shortTitle}), {});
        }
    }
}

} // namespace
} // namespace kovalt::test
