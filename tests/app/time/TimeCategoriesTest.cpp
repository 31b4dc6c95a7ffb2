// SPDX-License-Identifier: MIT
// The time categories page: its grouping and texts without widgets, then the screen against the
// stand-in's demo owner and against a scripted server for an empty list, a running load, a
// category without a value dimension and a refused delete.
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/page/SectionStatus.h"
#include "app/time/TimeBanners.h"
#include "app/time/categories/TimeCategoriesView.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

// These tests check first the pure functions that group categories, place dividers and choose the
// editor's colour, then the page built on them. On the page they click, wait for the rows to
// change and read the result from the widgets by object name. Edits and deletes show before the
// server has answered, so several tests look once right after the action and again after the
// answer or a reload. Answers held at a gate make the states in between observable.
TimeCategory timeCategory(std::int64_t id, const char* name, std::optional<QString> dim,
                          std::optional<QString> color = std::nullopt)
{
    return TimeCategory{id, QString::fromUtf8(name), std::move(color), std::nullopt, std::move(dim)};
}

std::vector<QString> groupDimsOf(const std::vector<TimeCategoryGroup>& groups)
{
    // Reduced to plain strings, the groups can be compared with one vector that gives both their
    // number and their order.
    std::vector<QString> dims;
    for (const TimeCategoryGroup& g : groups)
        dims.push_back(g.dim);
    return dims;
}

std::vector<std::int64_t> categoryIdsOf(const TimeCategoryGroup& group)
{
    std::vector<std::int64_t> ids;
    for (const TimeCategory& c : group.items)
        ids.push_back(c.id);
    return ids;
}

TEST(TimeCategoryGroups, GroupByValueDimensionInTheFixedOrder)
{
    struct Case {
        const char* name;
        std::vector<TimeCategory> input;
        std::vector<QString> dims;
        std::vector<std::vector<std::int64_t>> ids;
    };
    // Taken together, the rows give the order 推进, 应付, 维持, 消遣, 其他, whatever order the input has. In
    // the second, ids 1 and 3 have a missing and an empty dimension and share 其他. A dimension that
    // is set but not known, such as 睡眠, drops its category from the groups and does not fall into
    // 其他. Groups without members are left out, and members are not sorted.
    const Case cases[] = {
        {"maintain given before push still shows push first",
         {timeCategory(1, "做饭", QStringLiteral("维持")), timeCategory(2, "工作", QStringLiteral("推进"))},
         {QStringLiteral("推进"), QStringLiteral("维持")},
         {{2}, {1}}},
        {"missing and empty dimensions are 其他, always last",
         {timeCategory(1, "杂", std::nullopt), timeCategory(2, "娱乐", QStringLiteral("消遣")),
          timeCategory(3, "空", QString()), timeCategory(4, "通勤", QStringLiteral("应付"))},
         {QStringLiteral("应付"), QStringLiteral("消遣"), QStringLiteral("其他")},
         {{4}, {2}, {1, 3}}},
        {"other dimensions belong to no group",
         {timeCategory(10, "睡眠", QStringLiteral("睡眠")), timeCategory(11, "阅读", QStringLiteral("推进"))},
         {QStringLiteral("推进")},
         {{11}}},
        {"members keep the order given",
         {timeCategory(9, "乙", QStringLiteral("推进")), timeCategory(3, "甲", QStringLiteral("推进")),
          timeCategory(5, "丙", QStringLiteral("推进"))},
         {QStringLiteral("推进")},
         {{9, 3, 5}}},
        {"nothing gives no groups", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<TimeCategoryGroup> groups = groupedTimeCategories(c.input);
        EXPECT_EQ(groupDimsOf(groups), c.dims) << c.name;
        // Nested by group, so a category that lands in the wrong group fails even if the overall
        // order of ids is the same.
        std::vector<std::vector<std::int64_t>> ids;
        for (const TimeCategoryGroup& g : groups)
            ids.push_back(categoryIdsOf(g));
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST(TimeCategoryGroups, DividersSeparateRowsAndTheEditorStartsOnAValidColour)
{
    const TimeCategoryGroup one{QStringLiteral("推进"), {timeCategory(1, "工作", QStringLiteral("推进"))}};
    EXPECT_FALSE(timeCategoryRowHasDivider(one, one.items[0]));
    const TimeCategoryGroup three{QStringLiteral("推进"),
                                  {timeCategory(1, "甲", QStringLiteral("推进")), timeCategory(2, "乙", QStringLiteral("推进")),
                                   timeCategory(3, "丙", QStringLiteral("推进"))}};
    // The divider belongs below a row, so the last row has none: three rows give two, and a single
    // row gives none.
    int dividers = 0;
    for (const TimeCategory& c : three.items)
        dividers += timeCategoryRowHasDivider(three, c) ? 1 : 0;
    EXPECT_EQ(dividers, 2);
    EXPECT_FALSE(timeCategoryRowHasDivider(three, three.items.back()));

    struct Case {
        const char* name;
        std::optional<QString> color;
        const char* start;
    };
    // An invalid or missing colour starts the editor on #4F46E5. The word red falls back as well,
    // although Qt's own colour parser knows it.
    const Case cases[] = {
        {"a valid colour", QStringLiteral("#14B8A6"), "#14B8A6"},
        {"not a colour", QStringLiteral("#zzzzzz"), "#4F46E5"},
        {"no colour", std::nullopt, "#4F46E5"},
        {"a colour word", QStringLiteral("red"), "#4F46E5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeCategoryEditColor(timeCategory(10, "睡眠", std::nullopt, c.color)), QString::fromLatin1(c.start))
            << c.name;
}

// ---- the screen -----------------------------------------------------------------------------------

QWidget* categoryGroupOf(QWidget* root, const QString& dim)
{
    // Looks only among the groups on show, so the result is null for a group that is hidden or was
    // never built; callers use it for groups they have already seen.
    for (QWidget* g : shownInOrder(root, "categoryGroup")) {
        if (g->property("dim").toString() == dim)
            return g;
    }
    return nullptr;
}

std::vector<QString> shownDims(QWidget* root)
{
    std::vector<QString> dims;
    for (QWidget* g : shownInOrder(root, "categoryGroup"))
        dims.push_back(g->property("dim").toString());
    return dims;
}

QString categoriesCountText(QWidget& view)
{
    return view.findChild<QLabel*>(QStringLiteral("countLabel"))->text();
}

TimeStatusBanner* categoriesStatusRow(QWidget& view)
{
    return view.findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"));
}

QString categoriesStatusText(QWidget& view)
{
    // The row holds labels for several forms, so the first one that is visible and not empty is
    // taken as its text. An empty result means that no message is showing.
    TimeStatusBanner* row = categoriesStatusRow(view);
    for (auto* label : row->findChildren<QLabel*>()) {
        if (label->isVisibleTo(row) && !label->text().isEmpty())
            return label->text();
    }
    return {};
}

class TimeCategoriesScreen : public TimeShellStandinTest {
protected:
    std::unique_ptr<TimeCategoriesView> makeView()
    {
        // The store gets its cache before the view exists, so that the view's first load already
        // runs with it.
        app->time().setCache(&parts.cache);
        auto view = std::make_unique<TimeCategoriesView>(*app, TimeScreenContext{&clock, nullptr});
        view->resize(800, 900);
        return view;
    }
};

TEST_F(TimeCategoriesScreen, TheDemoOwnersCategoriesShowByValueDimension)
{
    auto view = makeView();
    view->show();
    // Both conditions are needed: the end of the load says nothing about whether the groups have
    // been built from it.
    WAIT_TRUE(!view->model().isLoading() && !shownDims(view.get()).empty(), 10000);
    EXPECT_EQ(shownDims(view.get()), (std::vector<QString>{QStringLiteral("推进"), QStringLiteral("应付"),
                                                           QStringLiteral("维持"), QStringLiteral("消遣")}));
    // The count comes from all categories, not from the rows on show, so it can be higher than the
    // groups' own counts added up.
    EXPECT_EQ(categoriesCountText(*view), QStringLiteral("16 个")) << "睡眠 is counted";
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("睡眠"))) << "but listed in no group";
    QWidget* push = categoryGroupOf(view.get(), QStringLiteral("推进"));
    EXPECT_EQ(rowNames(push), (std::vector<QString>{QStringLiteral("工作"), QStringLiteral("学习"), QStringLiteral("阅读")}));
    EXPECT_EQ(push->findChild<QLabel*>(QStringLiteral("groupCount"))->text(), QStringLiteral("3 个"));
    EXPECT_EQ(shownInOrder(push, "rowDivider").size(), 2u);
    EXPECT_EQ(shownInOrder(categoryGroupOf(view.get(), QStringLiteral("消遣")), "rowDivider").size(), 0u) << "one member";
    QWidget* work = rowNamed(view.get(), QStringLiteral("工作"));
    EXPECT_EQ(work->findChild<QAbstractButton*>(QStringLiteral("editButton"))->accessibleName(), QStringLiteral("编辑分类 工作"));
    EXPECT_EQ(work->findChild<QWidget*>(QStringLiteral("categoryDot"))->property("dotColor").toString(), QStringLiteral("#4F46E5"));
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::None);
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("categoriesEmpty"))->isVisibleTo(view.get()));
    timeShots(*view, QStringLiteral("categories-demo"), QSize(800, 900));
}

TEST_F(TimeCategoriesScreen, ANewCategoryAppearsAfterTheStoresReload)
{
    auto view = makeView();
    view->show();
    WAIT_TRUE(!view->model().isLoading() && rowNamed(view.get(), QStringLiteral("工作")), 10000);
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("addRow")), Qt::LeftButton);
    // The pointer turns null when the sheet is destroyed, and the wait further down uses that to
    // tell that saving has closed it.
    QPointer<CategoryEditorSheet> sheet = view->editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("新增分类"));
    // A category that does not exist yet cannot be deleted, so the sheet for a new one has no
    // delete button.
    EXPECT_FALSE(sheet->deleteButton());
    typeText(sheet->nameField(), QStringLiteral("冥想"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 5000);
    // The sheet closes before the new row is there, so the row needs a wait of its own. The count
    // then goes from 16 to 17.
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("冥想")), 10000);
    EXPECT_EQ(categoriesCountText(*view), QStringLiteral("17 个"));
}

TEST_F(TimeCategoriesScreen, RowsEditThroughTheSheetAndDeleteAtOnce)
{
    auto view = makeView();
    view->show();
    WAIT_TRUE(!view->model().isLoading() && rowNamed(view.get(), QStringLiteral("通勤")), 10000);

    // A click anywhere on the row opens the edit sheet on its colour.
    QTest::mouseClick(rowNamed(view.get(), QStringLiteral("阅读")), Qt::LeftButton, {}, QPoint(200, 10));
    QPointer<CategoryEditorSheet> sheet = view->editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->colorRow()->hex(), QStringLiteral("#14B8A6"));
    ASSERT_TRUE(sheet->deleteButton());
    // Selects the old name so that the typed one replaces it; otherwise the two would be joined.
    sheet->nameField()->selectAll();
    typeText(sheet->nameField(), QStringLiteral("读书"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 5000);
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("读书"))) << "the store shows the change at once";

    // The context menu's delete and the hover button go without a question.
    QAction* remove = deleteActionOf(rowNamed(view.get(), QStringLiteral("通勤")));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("删除"));
    remove->trigger();
    // No sheet opens, which shows that this delete does not pass through the editor.
    EXPECT_FALSE(view->editorSheet());
    // Waits for a neighbour, not for the deleted row to vanish: an absent row could also mean that
    // the list is just being rebuilt.
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("杂务")), 5000); // the rows built again show
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("通勤")));
    // Looked up only now because the delete rebuilt the rows, and a pointer taken earlier could
    // point to a destroyed widget.
    QWidget* chores = rowNamed(view.get(), QStringLiteral("杂务"));
    auto* hover = chores->findChild<QAbstractButton*>(QStringLiteral("hoverDeleteButton"));
    EXPECT_FALSE(hover->isVisibleTo(view.get()));
    // Sent straight to the row, so the hover works without a real mouse pointer over the window.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(chores, &enter);
    ASSERT_TRUE(hover->isVisibleTo(view.get()));
    EXPECT_EQ(hover->accessibleName(), QStringLiteral("删除分类 杂务"));
    QTest::mouseClick(hover, Qt::LeftButton);
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("工作")), 5000);
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("杂务")));
    // Both deletes must have reached the server before the reload below, or it could bring back a
    // row that is still being deleted.
    WAIT_TRUE(app->time().writesInFlight() == 0, 10000);
    // 16 less the two deleted; the rename leaves the count alone.
    EXPECT_EQ(categoriesCountText(*view), QStringLiteral("14 个"));
    await(view->model().reload());
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("通勤"))) << "the stand-in deleted it";
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("读书")));
}

// ---- against a scripted server ------------------------------------------------------------------

class ScriptedTimeCategoriesScreen : public TimeShellFakeTest {
protected:
    // Scripts the three reads with nothing running and no entries, so the categories given are all
    // that differs between tests.
    void serve(const QByteArray& categories)
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/list", FakeReply::json("[]"));
        server.on("GET", "/time/categories", FakeReply::json(categories));
    }
    std::unique_ptr<TimeCategoriesView> makeView()
    {
        app->time().setCache(&parts.cache);
        auto view = std::make_unique<TimeCategoriesView>(*app, TimeScreenContext{&clock, nullptr});
        view->resize(800, 900);
        return view;
    }
};

TEST_F(ScriptedTimeCategoriesScreen, NoCategoriesShowTheEmptyCardOnlyOnceNoLoadRuns)
{
    Gate gate;
    server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
    server.on("GET", "/time/list", FakeReply::json("[]"));
    // Keeps the load open, so that the loading state can be examined for as long as the test
    // needs.
    server.on("GET", "/time/categories", gate.hold(FakeReply::json("[]")));
    auto view = makeView();
    view->show();
    // Checked without a wait: showing the view must itself start the load, before any event is
    // processed.
    ASSERT_TRUE(view->model().isLoading());
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::Loading);
    EXPECT_EQ(categoriesStatusText(*view), QStringLiteral("加载中…"));
    // An empty list during a load means not known yet, so the card that says there are no
    // categories must stay away until the answer is in.
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("categoriesEmpty"))->isVisibleTo(view.get()));
    EXPECT_TRUE(shownInOrder(view.get(), "categoryGroup").empty());

    gate.open();
    WAIT_TRUE(!view->model().isLoading(), 10000);
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::None);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("categoriesEmpty"))->isVisibleTo(view.get()));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("还没有时间分类")));
    // The row for adding stays available beside the empty card, so there are two ways to the same
    // sheet.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("addRow"))->isVisibleTo(view.get()));
    EXPECT_EQ(categoriesCountText(*view), QStringLiteral("0 个"));
    timeShots(*view, QStringLiteral("categories-empty"), QSize(800, 900));

    auto* action = view->findChild<EmptyStateCard*>(QStringLiteral("categoriesEmpty"))->actionButton();
    EXPECT_EQ(action->text(), QStringLiteral("新增分类"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(view->editorSheet());
    EXPECT_EQ(view->editorSheet()->windowTitle(), QStringLiteral("新增分类"));
    // Dismissed without confirming, so no create request goes out; none is scripted here.
    view->editorSheet()->reject();
}

TEST_F(ScriptedTimeCategoriesScreen, UndimensionedAndOddColouredCategoriesFallBack)
{
    // One category has no value_dim at all and one has an empty text. Both must end up in 其他,
    // which comes last although they stand first in the answer.
    serve(R"([{"id":10,"name":"杂项","color":"#zzzzzz"},{"id":11,"name":"空维","value_dim":""},)"
          R"({"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"}])");
    auto view = makeView();
    view->show();
    WAIT_TRUE(!view->model().isLoading() && !shownDims(view.get()).empty(), 10000);
    EXPECT_EQ(shownDims(view.get()), (std::vector<QString>{QStringLiteral("推进"), QStringLiteral("其他")}));
    QWidget* odd = rowNamed(view.get(), QStringLiteral("杂项"));
    ASSERT_TRUE(odd);
    // The dot and the editor have different fallbacks for the same bad colour: #0EA5E9 here,
    // #4F46E5 in the sheet below.
    EXPECT_EQ(odd->findChild<QWidget*>(QStringLiteral("categoryDot"))->property("dotColor").toString(), QStringLiteral("#0EA5E9"));
    QTest::mouseClick(odd->findChild<QAbstractButton*>(QStringLiteral("editButton")), Qt::LeftButton);
    ASSERT_TRUE(view->editorSheet());
    EXPECT_EQ(view->editorSheet()->colorRow()->hex(), QStringLiteral("#4F46E5"));
    view->editorSheet()->reject();
}

TEST_F(ScriptedTimeCategoriesScreen, ARefusedDeleteBringsTheRowBackAndShowsTheStoresMessage)
{
    // Two categories are needed: 工作 stays when 娱乐 is deleted, and its row shows that the list has
    // been rebuilt.
    serve(R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"},)"
          R"({"id":7,"name":"娱乐","color":"#F97316","value_dim":"消遣"}])");
    Gate gate;
    // The refusal is held back, so the row can be seen missing before the server says no.
    server.on("DELETE", "/time/categories/7", gate.hold(FakeReply::json(R"({"detail":"分类正在使用"})", 500)));
    auto view = makeView();
    view->show();
    WAIT_TRUE(!view->model().isLoading() && rowNamed(view.get(), QStringLiteral("娱乐")), 10000);

    deleteActionOf(rowNamed(view.get(), QStringLiteral("娱乐")))->trigger();
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("工作")), 5000);
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("娱乐"))) << "gone at once";
    gate.open();
    // After the refusal the store takes its early removal back, and the row returns without a
    // reload.
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("娱乐")), 10000);
    // The row and the message need not appear in the same step, so the banner gets its own wait.
    WAIT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::Error, 5000);
    // The banner must show the store's message unchanged. The next check asks only that the
    // server's own words are in it, leaving any text around them open.
    EXPECT_EQ(categoriesStatusText(*view), app->time().state().errorMessage.value_or(QString()));
    EXPECT_TRUE(categoriesStatusText(*view).contains(QStringLiteral("分类正在使用"))) << categoriesStatusText(*view).toStdString();
    timeShots(*view, QStringLiteral("categories-error"), QSize(800, 900));

    // "重试" reloads; a good reload clears the store's message.
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("timeStatusRetryButton")), Qt::LeftButton);
    WAIT_TRUE(!view->model().isLoading() && categoriesStatusRow(*view)->form() == TimeStatusForm::None, 10000);
}

TEST_F(ScriptedTimeCategoriesScreen, AFailedReloadShowsItsMessageUntilTheNextReload)
{
    server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
    server.on("GET", "/time/list", FakeReply::json("[]"));
    // Only the categories fail while the other two reads succeed, so one failed part is enough to
    // put the page in its error form.
    server.on("GET", "/time/categories", FakeReply::json(R"({"detail":"维护中"})", 400));
    auto view = makeView();
    view->show();
    WAIT_TRUE(!view->model().isLoading(), 15000);
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::Error);
    EXPECT_EQ(view->model().statusError(), app->time().state().errorMessage);
    EXPECT_TRUE(categoriesStatusText(*view).contains(QStringLiteral("维护中"))) << categoriesStatusText(*view).toStdString();
    // The empty card depends only on there being no categories and no load running, so after a
    // first load that failed it stands together with the error.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("categoriesEmpty"))->isVisibleTo(view.get()));

    // Takes the place of the refusal scripted above for the same route, so the next load succeeds.
    server.on("GET", "/time/categories", FakeReply::json(R"([{"id":1,"name":"工作","value_dim":"推进"}])"));
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    // The click must start the load at once. Without a wait in between, the next check sees the
    // banner while the new answer is still out.
    EXPECT_TRUE(view->model().isLoading());
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::Loading) << "the old error is cleared while loading";
    WAIT_TRUE(!view->model().isLoading(), 15000);
    EXPECT_EQ(categoriesStatusRow(*view)->form(), TimeStatusForm::None);
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("工作")));
}

} // namespace
} // namespace kovalt::test
