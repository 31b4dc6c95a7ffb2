// SPDX-License-Identifier: MIT
// Where sheets open and how they fit: a sheet over a window drops from under the window's top bar
// and never reaches past the window; every sheet of the application, opened over a window of the
// smallest size (962 × 600) with the demo owner's data, keeps its actions in reach, with light and
// dark grabs of each.
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/accounts/TransferSheet.h"
#include "app/finance/budget/BudgetEditSheet.h"
#include "app/finance/categories/CategoryManagementView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/reconcile/AddRuleSheet.h"
#include "app/finance/search/FinanceSearchView.h"
#include "app/kit/editors/CSVShareSheet.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/page/SheetPlacement.h"
#include "app/kit/theme/Theme.h"
#include "app/login/AccountSwitcherView.h"
#include "app/login/BrellinTokenSetupView.h"
#include "app/login/RelationManagementView.h"
#include "app/review/PendingDetailSheet.h"
#include "app/review/PendingEditSheet.h"
#include "app/shell/MainWindow.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "core/appstate/AppState.h"
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"
#include "core/records/JsonTape.h"
#include "core/time/TimeStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kovalt::test {
namespace {

constexpr int kTopBar = 36; // the main window's toolbar

//! A window with a top bar the sheets open below.
struct Host {
    explicit Host(QSize size)
    {
        window.setObjectName(QStringLiteral("sheetHost"));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = new QWidget;
        bar->setFixedHeight(kTopBar);
        column->addWidget(bar);
        column->addStretch(1);
        SheetPlacement::openBelow(bar);
        window.resize(size);
        window.show();
        QApplication::processEvents();
    }
    //! The window's area below its top bar, on the screen.
    QRect below() const { return window.geometry().adjusted(0, kTopBar, 0, 0); }

    QWidget window;
    QWidget* bar;
};

//! True when nothing between `widget` and `sheet` is the viewport of a scroll area.
bool staysInPlace(const QWidget* widget, const QWidget* sheet)
{
    for (const QWidget* w = widget->parentWidget(); w && w != sheet; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w)
            return false;
    }
    return true;
}

TEST(SheetPlacement, ASheetDropsFromUnderTheTopBarAndGivesWayToTheWindow)
{
    const SheetPlacement placement;
    struct Case {
        const char* name;
        QSize window;
        QSize asked;
        QSize least;
        bool fits; //!< the sheet keeps the size it asked for
    };
    const Case cases[] = {
        {"taller than the window's room", {962, 600}, {620, 680}, {620, 560}, false},
        {"fits as it is", {1100, 720}, {620, 560}, {620, 560}, true},
        {"wider and taller than a small window", {500, 400}, {620, 500}, {620, 460}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.window);
        QDialog sheet(&host.window);
        sheet.setMinimumSize(c.least);
        sheet.resize(c.asked);
        sheet.open();
        WAIT_TRUE(sheet.isVisible(), 5000);
        const QRect frame = sheet.frameGeometry();
        EXPECT_EQ(frame.top(), host.below().top()) << "just below the top bar";
        EXPECT_NEAR(frame.center().x(), host.window.geometry().center().x(), 1) << "centred";
        EXPECT_TRUE(host.window.geometry().contains(frame));
        if (c.fits) {
            EXPECT_EQ(sheet.size(), c.asked);
        } else {
            // Down to the room: the window below its bar, less a margin at the sides and the foot.
            EXPECT_EQ(frame.bottom(), host.window.geometry().bottom() - ds::spacing);
            EXPECT_EQ(frame.width(), std::min(c.asked.width() + frame.width() - sheet.width(), c.window.width() - 2 * ds::spacing));
        }
        sheet.reject();
    }
}

//! A lunch the agent proposed, waiting for a decision.
PendingItem pendingLunch()
{
    PendingItem item;
    item.id = QStringLiteral("p1");
    item.domain = QStringLiteral("finance");
    item.status = QStringLiteral("pending");
    item.payload = decode<AnyDict>(QByteArray(R"({"amount":26.5,"currency":"AUD","category":"餐饮","description":"午饭"})"));
    item.source_text = QStringLiteral("今天午饭 26.5");
    item.created_at = QStringLiteral("2025-03-12T01:00:00Z");
    return item;
}

using MakeSheet = std::function<QDialog*(AppState& app, QWidget* host)>;

struct SheetCase {
    const char* name;
    MakeSheet make;
    std::vector<const char*> actions; //!< the buttons that must stay in reach
};

class SheetPlacementAtTheSmallestWindow : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        signIn(QStringLiteral("owner"));
        WAIT_TRUE(!app->finance().transactions().empty() && !app->finance().accounts().empty() &&
                      !app->finance().categories().empty(),
                  10000);
    }

    SheetPlacement placement;
};

TEST_F(SheetPlacementAtTheSmallestWindow, EverySheetKeepsItsActionsInReach)
{
    const QDate today(2025, 3, 12);
    const auto categories = [](AppState& app) { return app.finance().categories(); };
    const SheetCase cases[] = {
        {"DietEntryEditor",
         [](AppState& app, QWidget* host) {
             return new DietEntryEditor(app.body(), DietEditorMode::add(QStringLiteral("2025-03-12")), {}, host);
         },
         {"closeButton", "cancelButton", "saveButton"}},
        {"MetricEntryEditor", [](AppState& app, QWidget* host) { return new MetricEntryEditor(app.body(), {}, host); },
         {"cancelButton", "saveButton"}},
        {"MetricDetailView",
         [](AppState& app, QWidget* host) {
             const BodyMetric weight{1, QStringLiteral("2025-03-12"), QStringLiteral("weight_kg"), 70, QString(),
                                     QStringLiteral("health"), QStringLiteral("2025-03-12T00:00:00Z"), std::nullopt};
             return new MetricDetailView(app.body(), weight, {}, host);
         },
         {"closeButton"}},
        {"FitnessEntryEditor", [today](AppState&, QWidget* host) { return new FitnessEntryEditor(today, std::nullopt, host); },
         {"fitnessEditorCancel", "fitnessEditorSave"}},
        {"TransactionEditSheet",
         [categories](AppState& app, QWidget* host) {
             FinanceDraft draft;
             draft.amount = 26.5;
             draft.currency = QStringLiteral("AUD");
             draft.category = QStringLiteral("餐饮");
             draft.spender = QStringLiteral("Arvel");
             draft.date = QStringLiteral("2025-03-03");
             draft.description = QStringLiteral("超市买菜");
             return new TransactionEditSheet(draft, categories(app),
                                             {QStringLiteral("编辑交易"), QStringLiteral("保存"), true, std::nullopt},
                                             &app.finance(), host);
         },
         {"cancelButton", "saveButton"}},
        {"FinanceSearchView", [](AppState& app, QWidget* host) { return new FinanceSearchView(app.finance(), {}, host); },
         {"closeButton", "clearAllButton"}},
        {"CategoryManagementView",
         [](AppState& app, QWidget* host) { return new CategoryManagementView(app.finance(), host); }, {"closeButton"}},
        {"TransferSheet", [](AppState& app, QWidget* host) { return new TransferSheet(app.finance(), host); },
         {"cancelButton", "confirmButton"}},
        {"AccountEditSheet",
         [](AppState& app, QWidget* host) { return new AccountEditSheet(app.finance(), std::nullopt, host); },
         {"cancelButton", "confirmButton"}},
        {"ReportBalanceSheet",
         [](AppState& app, QWidget* host) { return new ReportBalanceSheet(app.finance(), app.finance().accounts().front(), host); },
         {"cancelButton", "confirmButton"}},
        {"BudgetEditSheet",
         [categories](AppState& app, QWidget* host) {
             return new BudgetEditSheet(app.budget(), QStringLiteral("2025-03"), categories(app), {}, host);
         },
         {"cancelButton", "confirmButton"}},
        {"AddRuleSheet", [](AppState&, QWidget* host) { return new AddRuleSheet([](auto&&...) {}, [] {}, host); },
         {"sheetCancel", "sheetAction"}},
        {"CategoryEditorSheet",
         [](AppState&, QWidget* host) {
             return new CategoryEditorSheet(std::nullopt, [](const QString&, const QString&) {}, [] {}, host);
         },
         {"cancelButton", "confirmButton"}},
        {"CSVShareSheet",
         [](AppState&, QWidget* host) { return new CSVShareSheet(QStringLiteral("date,amount\n2025-03-12,26.5\n"), [] {}, host); },
         {}},
        {"TimeEntryEditor",
         [today](AppState& app, QWidget* host) {
             return new TimeEntryEditor(app.time(), TimeEditorMode::create(today), [] {}, nullptr, host);
         },
         {"cancelButton", "saveButton"}},
        {"OffscreenLabelSheet",
         [](AppState&, QWidget* host) {
             TimeEntry away;
             away.id = 1;
             away.date = QStringLiteral("2025-03-12");
             away.start_time = QStringLiteral("10:00");
             away.end_time = QStringLiteral("10:40");
             away.activity = QStringLiteral("离屏");
             return new OffscreenLabelSheet(away, host);
         },
         {"offscreenLabelCancelButton", "offscreenLabelConfirmButton"}},
        {"DDLAddSheet",
         [today](AppState& app, QWidget* host) { return new DDLAddSheet(app.ddl(), today, [](auto&&...) {}, host); },
         {"ddlSheetCancelButton", "ddlSheetConfirmButton"}},
        {"PendingEditSheet",
         [](AppState& app, QWidget* host) {
             auto* model = new PendingEditModel(pendingLunch(), true, PendingEditContext::of(app, nullptr));
             auto* sheet = new PendingEditSheet(model, host);
             model->setParent(sheet);
             return sheet;
         },
         {"cancelButton", "saveButton", "saveAndConfirmButton"}},
        {"PendingDetailSheet",
         [](AppState& app, QWidget* host) {
             return new PendingDetailSheet(pendingLunch(), false, PendingEditContext::of(app, nullptr), host);
         },
         {"closeButton"}},
        {"AccountSwitcherView", [](AppState& app, QWidget* host) { return new AccountSwitcherView(app, host); },
         {"closeButton"}},
        {"RelationManagementView", [](AppState& app, QWidget* host) { return new RelationManagementView(app, host); },
         {"closeButton"}},
        {"BrellinTokenSetupView", [](AppState&, QWidget* host) { return new BrellinTokenSetupView({}, host); },
         {"closeButton", "toolbarSaveButton"}},
    };
    Host host(MainWindow::kMinimumSize);
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> sheet = c.make(*app, &host.window);
        sheet->open();
        WAIT_TRUE(sheet->isVisible(), 5000);
        QApplication::processEvents();
        const QRect frame = sheet->frameGeometry();
        EXPECT_GE(frame.top(), host.below().top()) << "the window's top bar stays clear";
        EXPECT_TRUE(host.window.geometry().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
        for (const char* name : c.actions) {
            const QWidget* action = sheet->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(action) << name;
            EXPECT_TRUE(action->isVisibleTo(sheet)) << name;
            EXPECT_TRUE(sheet->rect().contains(QRect(action->mapTo(sheet.data(), QPoint(0, 0)), action->size()))) << name;
            EXPECT_TRUE(staysInPlace(action, sheet)) << name << " scrolls away with the content";
        }
        for (const bool dark : {false, true})
            screenshot(sheet, QStringLiteral("sheets"),
                       QString::fromLatin1(c.name) + QStringLiteral("-962x600-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")),
                       {dark, 1.0, sheet->size()});
        Theme::shared().setOverride(Appearance::Light);
        sheet->reject();
        delete sheet.data();
    }
}

} // namespace
} // namespace kovalt::test
