// SPDX-License-Identifier: MIT
#include "tests/app/shell/EverySheet.h"

#include "app/body/diet/DietEntryEditor.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/chat/ImageZoomView.h"
#include "app/chat/SessionSidebarView.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/assets/FinanceAssetSheets.h"
#include "app/finance/accounts/TransferSheet.h"
#include "app/finance/budget/BudgetEditSheet.h"
#include "app/finance/categories/CategoryManagementView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/reconcile/AddRuleSheet.h"
#include "app/finance/reconcile/CreateFromBankSheet.h"
#include "app/finance/reconcile/FixAmountSheet.h"
#include "app/finance/reports/FinanceReportsView.h"
#include "app/finance/search/FinanceSearchView.h"
#include "app/kit/editors/CSVShareSheet.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/page/SheetPlacement.h"
#include "app/login/AccountSwitcherView.h"
#include "app/login/BrellinTokenSetupView.h"
#include "app/login/RelationManagementView.h"
#include "app/review/PendingDetailSheet.h"
#include "app/review/PendingEditSheet.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "core/appstate/AppState.h"
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"
#include "core/records/JsonTape.h"
#include "core/time/TimeStore.h"
#include "tests/core/time/TimeRulesCases.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace kovalt::test {
namespace {

//! A lunch the agent proposed, waiting for a decision.
PendingItem pendingLunch()
{
    PendingItem item;
    item.id = QStringLiteral("p1");
    item.domain = QStringLiteral("finance");
    item.status = QStringLiteral("pending");
    item.payload = decode<AnyDict>(QByteArray(R"({"amount":26.5,"currency":"AUD","category":"餐饮","description":"午饭"})"));
    item.source_text = QStringLiteral("今天午饭 26.5");
    // 01:00 UTC is noon in Melbourne on this date (daylight time, UTC+11), the moment
    // EverySheetTest sets its clock to.
    item.created_at = QStringLiteral("2025-03-12T01:00:00Z");
    return item;
}

//! A reconcile action that no test here sends.
template <class... Args>
QCoro::Task<StoreReply<RowActionState>> unsent(Args...)
{
    // The co_return is what makes this a coroutine, so a caller can await it and gets a default
    // reply. The argument types are spelled out where it is passed, as in unsent<double>, to give
    // the signature the sheet's callback expects.
    co_return StoreReply<RowActionState>{};
}

std::vector<FinanceCategory> categories(AppState& app)
{
    // The list is returned by value. An element taken from the result, as with front() in the
    // CategoryEditSheet case, is valid only until the end of the full expression that builds the
    // sheet.
    return app.finance().categories();
}

//! A reconcile sheet that goes on "取消" as its screen hides it.
template <class Sheet>
Sheet* hiddenOnCancel(Sheet* sheet)
{
    // The frame only announces the cancel and leaves the hiding to its opener. With the sheet as
    // receiver, the connection ends together with it.
    QObject::connect(sheet, &ReconcileSheetFrame::cancelRequested, sheet, &QWidget::hide);
    return sheet;
}

//! A manual exam with its details and a note, as the edit sheet shows every field for.
DDLItem manualExam()
{
    DDLItem item;
    item.id = QStringLiteral("manual-7");
    item.title = QStringLiteral("线代期末");
    item.source = QStringLiteral("manual");
    item.due_at = QStringLiteral("2025-03-20");
    item.kind = QStringLiteral("exam");
    item.status = QStringLiteral("open");
    // Must agree with due_at and the table's date: from 2025-03-12 to 2025-03-20 is 8 days.
    item.days_left = 8;
    item.exam_time = QStringLiteral("09:00");
    item.venue = QStringLiteral("主楼 201");
    item.note = QStringLiteral("带计算器");
    return item;
}

//! A photo the user pasted into the chat.
QByteArray pastedPhoto()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0x4F, 0x46, 0xE5));
    QByteArray png;
    // The buffer writes into png without owning it, so png is declared first and outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A device has no file name to take the format from, so it is named explicitly. The result is
    // encoded PNG data, not raw pixels.
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Lays out a bar of fixed height over empty space and shows the window at once, so a test can open
// sheets over it straight away. The layout makes the bar a child of the window, which therefore
// owns it; the bar pointer must not be deleted separately.
SheetHost::SheetHost(QSize size)
{
    window.setObjectName(QStringLiteral("sheetHost"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    bar = new QWidget;
    bar->setFixedHeight(kTopBar);
    column->addWidget(bar);
    // The stretch takes the spare height and keeps the bar at the top edge. Without it the bar
    // would float in the middle and below() would no longer describe the area under it.
    column->addStretch(1);
    // Tells the placement code which widget sheets open under, so this has to happen before the
    // first sheet is made.
    SheetPlacement::openBelow(bar);
    window.resize(size);
    window.show();
    // Delivers the pending show and layout events, so positions read after construction are
    // settled.
    QApplication::processEvents();
}

QWidget* sheetWidget(QDialog& sheet, const char* name)
{
    // The names are UTF-8 literals and some are Chinese, such as "热量", so they need a UTF-8
    // conversion to compare equal.
    const QString wanted = QString::fromUtf8(name);
    // The focus chain is a ring through the window's widgets, so the walk starts after the sheet
    // and ends on coming back to it. isVisibleTo() asks whether a widget would show if the sheet
    // did, so the search also works on a sheet not yet on screen, while fields on a hidden part of
    // the sheet are passed over.
    for (QWidget* w = sheet.nextInFocusChain(); w != &sheet; w = w->nextInFocusChain())
        if (w->isVisibleTo(&sheet) && (w->objectName() == wanted || w->accessibleName() == wanted))
            return w;
    // Callers must expect null for a misspelt name as well as for a widget that exists but is
    // hidden.
    return nullptr;
}

void typeInto(QDialog& sheet, const char* name, const QString& text)
{
    QWidget* field = sheetWidget(sheet, name);
    // A failed ASSERT leaves only this function, so the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(field) << name;
    // Selecting the old text makes the first key replace it: "50" typed over "10" gives "50" and
    // not "1050". Fields of other types get no such selection and receive the keys as they stand.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    QTest::keyClicks(field, text);
}

void closeSheet(QWidget& host, QDialog* sheet)
{
    // A case whose make function yielded no sheet can be passed on without a check.
    if (!sheet)
        return;
    // Closing comes before deletion, so whatever is connected to the dialog's rejection still runs
    // while the objects exist.
    sheet->reject();
    QWidget* built = sheet;
    // Climbs to the ancestor directly under the host. A sheet whose parent is the host is deleted
    // itself; one that belongs to a screen, which in turn belongs to the host, leads to that
    // screen. If the host is not among the ancestors, the climb stops at the topmost widget.
    while (built->parentWidget() && built->parentWidget() != &host)
        built = built->parentWidget();
    // Deleting the outermost widget takes its children along, including models that a case
    // parented to its sheet.
    delete built;
}

void EverySheetTest::SetUp()
{
    // The base has to run first, since the lines below use the clock and the app it provides.
    StandinBackendTest::SetUp();
    // Noon on the date the table uses as today. It is set before the sign-in so that data loaded
    // by the sign-in sees this day.
    clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
    signIn(QStringLiteral("owner"));
    // The lists arrive asynchronously, and several cases call front() on the accounts or
    // categories, which is undefined on an empty list. No sheet may be made before this wait has
    // succeeded.
    WAIT_TRUE(!app->finance().transactions().empty() && !app->finance().accounts().empty() &&
                  !app->finance().categories().empty(),
              10000);
}

// Holds one row per sheet, in the field order of SheetCase: name, make function, reachable
// buttons, first field, last Tab stop and an optional ready step. The table is built on the first
// call and lives until the program ends, so references to its rows stay valid. The make functions
// run only when a test calls them, with that test's app and host, so a row must not keep anything
// from one app. A row without a ready step leaves that function empty, and it must be checked
// before it is called.
const std::vector<SheetCase>& everySheet()
{
    // Static storage lets the lambdas below use the date without a capture, and keeps it alive
    // when they run long after this function has returned.
    static const QDate today(2025, 3, 12);
    static const std::vector<SheetCase> cases = {
        {"DietEntryEditor",
         [](AppState& app, QWidget* host) {
             return new DietEntryEditor(app.body(), DietEditorMode::add(QStringLiteral("2025-03-12")), {}, host);
         },
         {"closeButton", "cancelButton", "saveButton"}, "nameField", "saveButton",
         [](QDialog& sheet) {
             // The click has to come before the typing, because typeInto finds only fields that
             // are visible in the sheet.
             QTest::mouseClick(sheetWidget(sheet, "manualButton"), Qt::LeftButton);
             typeInto(sheet, "热量", QStringLiteral("320"));
         }},
        {"MetricEntryEditor", [](AppState& app, QWidget* host) { return new MetricEntryEditor(app.body(), {}, host); },
         {"cancelButton", "saveButton"}, "valueField", "saveButton",
         [](QDialog& sheet) { typeInto(sheet, "valueField", QStringLiteral("72.5")); }},
        {"MetricDetailView",
         [](AppState& app, QWidget* host) {
             const BodyMetric weight{1, QStringLiteral("2025-03-12"), QStringLiteral("weight_kg"), 70, QString(),
                                     QStringLiteral("health"), QStringLiteral("2025-03-12T00:00:00Z"), std::nullopt};
             return new MetricDetailView(app.body(), weight, {}, host);
         },
         {"closeButton"}, nullptr, "closeButton"},
        {"FitnessEntryEditor", [](AppState&, QWidget* host) { return new FitnessEntryEditor(today, std::nullopt, host); },
         {"fitnessEditorCancel", "fitnessEditorSave"}, "时长", "fitnessEditorSave"},
        {"TransactionEditSheet",
         [](AppState& app, QWidget* host) {
             // The draft is already complete with amount, category and date, so this row gets by
             // without a ready step.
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
         {"cancelButton", "saveButton"}, "amountField", "saveButton"},
        {"FinanceSearchView", [](AppState& app, QWidget* host) { return new FinanceSearchView(app.finance(), {}, host); },
         {"closeButton", "clearAllButton"}, "queryField", "closeButton"},
        {"CategoryManagementView",
         [](AppState& app, QWidget* host) { return new CategoryManagementView(app.finance(), host); }, {"closeButton"},
         nullptr, "closeButton"},
        {"CategoryCreateSheet",
         [](AppState&, QWidget* host) {
             return new CategoryFormSheet(QStringLiteral("新增类别"), QStringLiteral("创建"), nullptr, host);
         },
         {"cancelButton", "confirmButton"}, "nameField", "confirmButton"},
        {"CategoryEditSheet",
         [](AppState& app, QWidget* host) { return new CategoryEditSheet(categories(app).front(), host); },
         {"cancelButton", "confirmButton"}, "nameField", "confirmButton"},
        {"FinanceAccountDetailSheet",
         [](AppState& app, QWidget* host) {
             // The detail sheet cannot stand alone, so its screen is built over the host and asked
             // to open it. The caller gets only the sheet; closeSheet reaches the screen through
             // the parents and deletes both.
             auto* accounts = new FinanceAccountsView(app.finance(), nullptr, host);
             accounts->openDetail(app.finance().accounts().front().id);
             return accounts->detailSheet();
         },
         {"closeButton"}, nullptr, "closeButton"},
        {"PhysicalAssetEditSheet",
         [](AppState& app, QWidget* host) { return new PhysicalAssetEditSheet(app.finance(), std::nullopt, nullptr, host); },
         {"cancelButton", "confirmButton"}, "nameField", "confirmButton",
         [](QDialog& sheet) { typeInto(sheet, "nameField", QStringLiteral("MacBook")); }},
        {"FinancialAssetsSheet",
         [](AppState& app, QWidget* host) { return new FinancialAssetsSheet(app.finance(), std::nullopt, host); },
         {"cancelButton", "confirmButton"}, "valueField", "confirmButton",
         [](QDialog& sheet) { typeInto(sheet, "valueField", QStringLiteral("12000")); }},
        {"TransferSheet", [](AppState& app, QWidget* host) { return new TransferSheet(app.finance(), host); },
         {"cancelButton", "confirmButton"}, "amountField", "confirmButton",
         [](QDialog& sheet) {
             // The cast holds because a ready step is given only the sheet that its own row's make
             // function returned.
             TransferSheetModel& model = static_cast<TransferSheet&>(sheet).model();
             // The list is copied once, so choosing the source account cannot shift which account
             // index 1 means for the target.
             const std::vector<Account> accounts = model.availableAccounts();
             // Guards the two index accesses below; a transfer needs two different accounts.
             ASSERT_GE(accounts.size(), 2u);
             model.chooseFrom(accounts[0].id);
             model.chooseTo(accounts[1].id);
             typeInto(sheet, "amountField", QStringLiteral("50"));
         }},
        {"AccountEditSheet",
         [](AppState& app, QWidget* host) { return new AccountEditSheet(app.finance(), std::nullopt, host); },
         {"cancelButton", "confirmButton"}, "nameField", "confirmButton"},
        {"ReportBalanceSheet",
         [](AppState& app, QWidget* host) { return new ReportBalanceSheet(app.finance(), app.finance().accounts().front(), host); },
         {"cancelButton", "confirmButton"}, "balanceField", "confirmButton",
         [](QDialog& sheet) { typeInto(sheet, "balanceField", QStringLiteral("1200")); }},
        {"BudgetEditSheet",
         [](AppState& app, QWidget* host) {
             return new BudgetEditSheet(app.budget(), QStringLiteral("2025-03"), categories(app), {}, host);
         },
         {"cancelButton", "confirmButton"}, "budgetField", "confirmButton"},
        {"AddRuleSheet", [](AppState&, QWidget* host) { return hiddenOnCancel(new AddRuleSheet([](auto&&...) {}, [] {}, host)); },
         {"sheetCancel", "sheetAction"}, "patternField", "sheetAction"},
        {"FixAmountSheet",
         [](AppState&, QWidget* host) {
             // The two amounts differ on purpose, 12.5 at the bank against 11 as spoken, so there
             // is something to fix. The ready step then types the bank's figure, 12.50.
             FuzzySuggestion s;
             s.bank_ref = QStringLiteral("b1");
             s.bank_amount = 12.5;
             s.bank_currency = QStringLiteral("AUD");
             s.voice_amount = 11;
             return hiddenOnCancel(new FixAmountSheet(s, unsent<double>, [] {}, host));
         },
         {"sheetCancel", "sheetAction"}, "fixAmountField", "sheetAction",
         [](QDialog& sheet) { typeInto(sheet, "fixAmountField", QStringLiteral("12.50")); }},
        {"CreateFromBankSheet",
         [](AppState& app, QWidget* host) {
             // A bank row with no matching ledger entry, complete enough to prefill the sheet. Its
             // send callback is the unsent coroutine, so confirming creates nothing in the ledger.
             UnmatchedRow row;
             row.csv_idx = 3;
             row.bank_ref = QStringLiteral("r3");
             row.amount = 18.4;
             row.currency = QStringLiteral("AUD");
             row.description = QStringLiteral("WOOLWORTHS");
             row.date = QStringLiteral("2025-03-10");
             return hiddenOnCancel(new CreateFromBankSheet(row, QStringLiteral("Arvel"), categories(app),
                                                           unsent<ReconcileCreateFromBankRequest>, [] {}, host));
         },
         {"sheetCancel", "sheetAction"}, "descriptionField", "sheetAction"},
        {"CategoryEditorSheet",
         [](AppState&, QWidget* host) {
             return new CategoryEditorSheet(std::nullopt, [](const QString&, const QString&) {}, [] {}, host);
         },
         {"cancelButton", "confirmButton"}, "nameField", "confirmButton"},
        {"CSVShareSheet",
         [](AppState&, QWidget* host) { return new CSVShareSheet(QStringLiteral("date,amount\n2025-03-12,26.5\n"), [] {}, host); },
         {}, nullptr, "完成"},
        {"FinanceReportsSheet",
         [](AppState& app, QWidget* host) { return FinanceReportsView::openSheet(app.finance(), Clock::system(), host); },
         {"closeButton"}, nullptr, "closeButton"},
        {"TimeEntryEditor",
         [](AppState& app, QWidget* host) {
             return new TimeEntryEditor(app.time(), TimeEditorMode::create(today), [] {}, nullptr, host);
         },
         {"cancelButton", "saveButton"}, "activityField", "saveButton"},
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
         {"offscreenLabelCancelButton", "offscreenLabelConfirmButton"}, "offscreenLabelLineEdit",
         "offscreenLabelConfirmButton"},
        {"DDLAddSheet",
         [](AppState& app, QWidget* host) { return new DDLAddSheet(app.ddl(), today, [](auto&&...) {}, host); },
         {"ddlSheetCancelButton", "ddlSheetConfirmButton"}, "ddlTitleField", "ddlSheetConfirmButton"},
        {"DDLEditSheet",
         [](AppState& app, QWidget* host) { return new DDLEditSheet(app.ddl(), manualExam(), today, [](auto&&...) {}, host); },
         {"ddlSheetCancelButton", "ddlSheetConfirmButton"}, "ddlTitleField", "ddlSheetConfirmButton"},
        {"TimePendingPromptSheet",
         [](AppState& app, QWidget* host) {
             // The last number of a segment is its length in minutes and must fit its times: 10:00
             // to 11:05 is 65, 12:00 to 12:30 is 30.
             auto* model = new TimePendingPromptSheetPageModel(
                 app.time(), {seg(5, "2025-03-12", "10:00", "11:05", "Xcode", 65), seg(7, "2025-03-12", "12:00", "12:30", "Notes", 30)},
                 {});
             QDialog* sheet = TimePendingPromptSheet::present(*model, host);
             // The sheet works on the model but was not given ownership of it. As a child the
             // model is freed with the sheet, and only after the sheet's own destructor body has
             // run.
             model->setParent(sheet);
             return sheet;
         },
         {"promptCloseButton"}, nullptr, "promptCloseButton"},
        {"PendingEditSheet",
         [](AppState& app, QWidget* host) {
             auto* model = new PendingEditModel(pendingLunch(), true, PendingEditContext::of(app, nullptr));
             auto* sheet = new PendingEditSheet(model, host);
             // Same ownership as for the prompt sheet: without a parent the model would outlive
             // the sheet and leak with each run of the case.
             model->setParent(sheet);
             return sheet;
         },
         {"cancelButton", "saveButton", "saveAndConfirmButton"}, "field-amount", "saveButton"},
        {"PendingDetailSheet",
         [](AppState& app, QWidget* host) {
             return new PendingDetailSheet(pendingLunch(), false, PendingEditContext::of(app, nullptr), host);
         },
         {"closeButton"}, nullptr, "closeButton"},
        {"SessionRenameDialog",
         [](AppState&, QWidget* host) {
             // The callback drops the entered name, so neither confirming nor cancelling renames a
             // session.
             return openSessionRenameDialog(host, QStringLiteral("renameSessionDialog"), QStringLiteral("输入新的会话名称"),
                                            QStringLiteral("周末计划"), [](std::optional<QString>) {});
         },
         {"confirmRename", "cancelRename"}, "renameField", "confirmRename"},
        {"ImageZoomSheet", [](AppState&, QWidget* host) { return new ImageZoomSheet(pastedPhoto(), host); }, {"closeZoom"},
         nullptr, "closeZoom"},
        {"AccountSwitcherView", [](AppState& app, QWidget* host) { return new AccountSwitcherView(app, host); },
         {"closeButton"}, nullptr, "closeButton"},
        {"AddAccountSheet",
         [](AppState& app, QWidget* host) {
             auto* switcher = new AccountSwitcherView(app, host);
             // The add-user sheet is reached as a user would reach it: the switcher opens, then
             // its model's flag brings up the second sheet. The order matters, and the flag must
             // take effect synchronously because the sheet is fetched on the next line.
             switcher->open();
             switcher->model().setShowAddUser(true);
             return switcher->addUserSheet();
         },
         {"closeButton", "addAccountButton"}, "addUsernameLineEdit", "addAccountButton",
         [](QDialog& sheet) {
             // The first field alone does not complete this form; the password has to be filled in
             // as well before the account can be added.
             typeInto(sheet, "addUsernameLineEdit", QStringLiteral("selka"));
             typeInto(sheet, "addPasswordLineEdit", QStringLiteral("secret"));
         }},
        {"RelationManagementView", [](AppState& app, QWidget* host) { return new RelationManagementView(app, host); },
         {"closeButton"}, "bindUsernameLineEdit", "closeButton"},
        {"BrellinTokenSetupView", [](AppState&, QWidget* host) { return new BrellinTokenSetupView({}, host); },
         {"closeButton", "toolbarSaveButton"}, "pasteTextEdit", "toolbarSaveButton"},
    };
    return cases;
}

} // namespace kovalt::test
