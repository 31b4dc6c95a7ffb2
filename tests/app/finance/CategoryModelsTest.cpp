// SPDX-License-Identifier: MIT
// Rules of the ledger's category sheet and the categories screen that need no server: sections
// by group, what enables "创建" and "保存", what is sent, the editors' prefill and what the
// screen's content area shows.
#include "app/finance/categories/CategoryManagementModel.h"
#include "app/finance/categories/FinanceCategoriesModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// A group or colour left out stays absent, which the grouping cases need to tell apart from an
// empty string. The name is read as UTF-8 because several tests pass Chinese text.
FinanceCategory categoryNamed(std::int64_t id, const char* name, std::optional<QString> group = std::nullopt,
                              std::optional<QString> color = std::nullopt)
{
    FinanceCategory c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.group_name = std::move(group);
    c.color = std::move(color);
    return c;
}

// Reduces a section to its name and member ids, so expected results stay short. The defaulted
// comparison lets EXPECT_EQ compare whole vectors of these.
struct GroupShape {
    QString group;
    std::vector<std::int64_t> ids;
    bool operator==(const GroupShape&) const = default;
};

// Keeps the order of the sections and of the members within them, so comparing shapes checks both
// orders as well as the contents.
std::vector<GroupShape> shapeOf(const std::vector<CategoryGroup>& groups)
{
    std::vector<GroupShape> out;
    for (const CategoryGroup& g : groups) {
        GroupShape shape{g.group, {}};
        for (const FinanceCategory& c : g.items)
            shape.ids.push_back(c.id);
        out.push_back(shape);
    }
    return out;
}

TEST(CategoryGrouping, SectionsFollowTheFirstMemberAndKeepNamesAsStored)
{
    const QString dining = QStringLiteral("餐饮");
    const QString other = QStringLiteral("其他");
    struct Case {
        const char* name;
        std::vector<FinanceCategory> categories;
        std::vector<GroupShape> groups;
    };
    // In the third case, category 1 has an empty group and opens 其他 first, then 2 opens 餐饮.
    // Categories 3 (其他 by name) and 4 (no group) join the section already open, which gives {1, 3,
    // 4} and then {2}. Apart from the empty string, group names are compared exactly, so a single
    // blank, a trailing blank or another case makes a section of its own.
    const std::vector<Case> cases{
        {"empty store", {}, {}},
        {"a group split by an ungrouped one",
         {categoryNamed(1, "A", dining), categoryNamed(2, "B"), categoryNamed(3, "C", dining)},
         {{dining, {1, 3}}, {other, {2}}}},
        {"absent, empty and 其他 share one section where the first stands",
         {categoryNamed(1, "A", QStringLiteral("")), categoryNamed(2, "B", dining), categoryNamed(3, "C", other),
          categoryNamed(4, "D")},
         {{other, {1, 3, 4}}, {dining, {2}}}},
        {"a blank group is not 其他",
         {categoryNamed(1, "A", QStringLiteral(" ")), categoryNamed(2, "B", other)},
         {{QStringLiteral(" "), {1}}, {other, {2}}}},
        {"no trimming, no case folding",
         {categoryNamed(1, "A", QStringLiteral("Food")), categoryNamed(2, "B", QStringLiteral("food")),
          categoryNamed(3, "C", QStringLiteral("Food ")), categoryNamed(4, "D", QStringLiteral("Food"))},
         {{QStringLiteral("Food"), {1, 4}}, {QStringLiteral("food"), {2}}, {QStringLiteral("Food "), {3}}}},
    };
    // The case name goes into the failure message, since all cases share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(shapeOf(groupedCategories(c.categories)), c.groups) << c.name;
}

TEST(CategoryGrouping, ASectionDotIsItsFirstMembersColourOrTheGrey)
{
    const QString g = QStringLiteral("生活");
    const auto groups = groupedCategories({categoryNamed(1, "A", g), categoryNamed(2, "B", g, QStringLiteral("#FF0000")),
                                           categoryNamed(3, "C", std::nullopt, QStringLiteral("red"))});
    // Stops the test here if the number of sections is wrong, because groups[1] is read below.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groupDotHex(groups[0]), QStringLiteral("#9CA3AF")); // later colours do not count
    EXPECT_EQ(groupDotHex(groups[1]), QStringLiteral("red"));     // drawn grey by the colour reader
    // A category's own dot shows its own colour, even where the section's dot above it is grey.
    EXPECT_EQ(categoryDotHex(groups[0].items[1]), QStringLiteral("#FF0000"));
}

TEST(CategoryTexts, TitlesCountsAndSortLines)
{
    FinanceCategory c = categoryNamed(1, "咖啡");
    EXPECT_EQ(categorySortLine(c), std::nullopt);
    EXPECT_EQ(categoryOrderLine(c), std::nullopt);
    // Zero is a real sort order and gets a line; only an absent one gives none. Negative numbers
    // are printed as they are.
    c.sort_order = 0;
    EXPECT_EQ(categorySortLine(c), QStringLiteral("sort 0"));
    EXPECT_EQ(categoryOrderLine(c), QStringLiteral("排序 0"));
    c.sort_order = -3;
    EXPECT_EQ(categorySortLine(c), QStringLiteral("sort -3"));
    EXPECT_EQ(categorySheetTitle(0), QStringLiteral("类别管理（0）"));
    EXPECT_EQ(categorySheetTitle(16), QStringLiteral("类别管理（16）"));
    EXPECT_EQ(categoriesCountText(0), QStringLiteral("0 个分类"));
    EXPECT_EQ(categoryEditTitle(c), QStringLiteral("编辑 咖啡"));
    EXPECT_EQ(categoryEditAccessibleName(c), QStringLiteral("编辑分类 咖啡"));
    EXPECT_EQ(categoryDeleteAccessibleName(c), QStringLiteral("删除分类 咖啡"));
}

// Saving needs a name that is not empty after trimming, and a trimmed colour made of a hash and
// ASCII hexadecimal digits. Trimming removes blanks, tabs and the ideographic blank but not line
// breaks, so "\n" counts as a name and is sent unchanged. The colour keeps its letter case:
// "\t#ff9500 " is sent as "#ff9500".
TEST(CategoryForms, WhatEnablesSavingAndWhatIsSent)
{
    struct Case {
        const char* name;
        QString typedName;
        QString typedColor;
        bool canSave;
        QString sentName;
        QString sentColor;
    };
    const QString orange = QStringLiteral("#FF9500");
    // The sent values are checked even where saving is off, because trimming does not depend on
    // whether the form is valid: "#GGGGGG" comes back as typed.
    const std::vector<Case> cases{
        {"empty name", QString(), orange, false, QString(), orange},
        {"one blank", QStringLiteral(" "), orange, false, QString(), orange},
        {"one tab", QStringLiteral("\t"), orange, false, QString(), orange},
        {"ideographic blank", QStringLiteral("\u3000"), orange, false, QString(), orange},
        {"a line break alone", QStringLiteral("\n"), orange, true, QStringLiteral("\n"), orange},
        {"blanks around the name", QStringLiteral("  咖啡  "), orange, true, QStringLiteral("咖啡"), orange},
        {"tabs around the colour", QStringLiteral("咖啡"), QStringLiteral("\t#ff9500 "), true, QStringLiteral("咖啡"),
         QStringLiteral("#ff9500")},
        {"not hexadecimal", QStringLiteral("咖啡"), QStringLiteral("#GGGGGG"), false, QStringLiteral("咖啡"),
         QStringLiteral("#GGGGGG")},
        {"no hash", QStringLiteral("咖啡"), QStringLiteral("FF9500"), false, QStringLiteral("咖啡"), QStringLiteral("FF9500")},
        {"fullwidth digits", QStringLiteral("咖啡"), QStringLiteral("#ＦＦ9500"), false, QStringLiteral("咖啡"),
         QStringLiteral("#ＦＦ9500")},
        {"empty colour", QStringLiteral("咖啡"), QString(), false, QStringLiteral("咖啡"), QString()},
    };
    for (const Case& c : cases) {
        const CategoryForm form{c.typedName, c.typedColor};
        EXPECT_EQ(form.canSave(), c.canSave) << c.name;
        EXPECT_EQ(form.sentName(), c.sentName) << c.name;
        EXPECT_EQ(form.sentColor(), c.sentColor) << c.name;
    }
    // The default colour is valid as it stands, so a new form only needs a name before it can be
    // saved.
    EXPECT_EQ(CategoryForm{}.color, QStringLiteral("#9CA3AF"));
}

TEST(CategoryForms, EditorsStartFromTheCategory)
{
    struct Case {
        const char* name;
        std::optional<QString> color;
        QString sheetColor;  // the ledger sheet's colour field
        QString editorColor; // the kit editor of the categories screen
    };
    // Only the last case separates the two editors. The ledger sheet shows a stored "red" as it
    // is, while the kit editor replaces what it cannot read with #4F46E5. With no colour at all,
    // both start from the grey.
    const std::vector<Case> cases{
        {"no colour", std::nullopt, QStringLiteral("#9CA3AF"), QStringLiteral("#9CA3AF")},
        {"a colour", QStringLiteral("#10B981"), QStringLiteral("#10B981"), QStringLiteral("#10B981")},
        {"not a colour", QStringLiteral("red"), QStringLiteral("red"), QStringLiteral("#4F46E5")},
    };
    for (const Case& c : cases) {
        // The category has no group, which does not matter here: only the name and colour are
        // prefilled and compared.
        const FinanceCategory category = categoryNamed(7, "房租", std::nullopt, c.color);
        const CategoryForm form = CategoryForm::of(category);
        EXPECT_EQ(form.name, QStringLiteral("房租")) << c.name;
        EXPECT_EQ(form.color, c.sheetColor) << c.name;
        const CategoryEditorModel editor(categoryEditorEdit(category), true);
        EXPECT_EQ(editor.name(), QStringLiteral("房租")) << c.name;
        EXPECT_EQ(editor.color(), c.editorColor) << c.name;
        EXPECT_TRUE(editor.canSave()) << c.name; // so an unchanged save always sends
    }
}

TEST(CategoriesScreen, ContentAndSpinnerFollowTheListAndLoading)
{
    struct Case {
        const char* name;
        bool empty;
        bool loading;
        CategoriesContent content;
        bool spinner;
    };
    // The four cases are every combination of the two flags. Rows stay on screen during a reload,
    // and the spinner appears only when the list is empty and still loading, where it takes the
    // place of the empty message.
    for (const Case& c : {Case{"rows", false, false, CategoriesContent::Rows, false},
                          Case{"rows while loading", false, true, CategoriesContent::Rows, false},
                          Case{"empty", true, false, CategoriesContent::Empty, false},
                          Case{"empty while loading", true, true, CategoriesContent::Nothing, true}}) {
        EXPECT_EQ(categoriesContent(c.empty, c.loading), c.content) << c.name;
        EXPECT_EQ(categoriesShowSpinner(c.empty, c.loading), c.spinner) << c.name;
    }
}

} // namespace
} // namespace kovalt::test
