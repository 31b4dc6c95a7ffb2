// SPDX-License-Identifier: MIT
// The bill import: its pure rules, the upload road against the stand-in and against scripted
// failures, and the review card's single and batch actions.
#include "app/finance/import/FinanceImportModel.h"
#include "app/finance/import/FinanceImportView.h"
#include "app/finance/inbox/FinanceReviewCardsWiring.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/support/FifoFeeder.h"
#include "tests/support/Wait.h"

#include "app/kit/text/ViewModifiers.h"

#include <QPushButton>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace kovalt::test {
namespace {

// Exercises the bill import at three levels: the static text and number rules of
// FinanceImportModel, the whole FinanceImportView over the data its base fixture provides, and the
// same view against scripted HTTP replies that allow failures and exact request bodies to be
// checked. The screen tests build the view, wait until the pending queue or the picked file has
// arrived, and then click widgets found by object name or call the callbacks in a card's spec.
// File reading, uploads and confirms finish later than the call that starts them, so their results
// are awaited with the WAIT macros before anything is compared.
TEST(FinanceImportRules, SizeLabelsCountInUnitsOf1024)
{
    // Below a megabyte the division drops its remainder: 1536 bytes are 1.5 units and read "1 KB",
    // and 1048575 reads "1023 KB" instead of rounding up to 1024. From 1048576 on, one decimal is
    // kept, so 1572864 reads "1.5 MB".
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 B"},           {1023, "1023 B"},      {1024, "1 KB"},        {1536, "1 KB"},
                 {1048575, "1023 KB"}, {1048576, "1.0 MB"},   {1572864, "1.5 MB"},   {20 * 1048576, "20.0 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(FinanceImportModel::fileSizeLabel(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(FinanceImportRules, ManualRateIsAWholePositiveNumberBetweenBlanks)
{
    // Spaces, tabs and the ideographic space are stripped from the ends, but a line break is not,
    // so "0.21\n" fails. What remains must be a number as a whole, finite and above zero. Number
    // parsers commonly take "nan" and "inf" as valid, so these two rows pin a refusal that parsing
    // alone would not give.
    const struct {
        const char* name;
        QString text;
        std::optional<double> rate;
    } cases[] = {
        {"blanks around", QStringLiteral(" 0.21 "), 0.21},
        {"tab and ideographic space", QStringLiteral("\t0.21\u3000"), 0.21},
        {"no upper bound", QStringLiteral("25"), 25.0},
        {"exponent", QStringLiteral("2.1e-1"), 0.21},
        {"plus sign", QStringLiteral("+0.5"), 0.5},
        {"decimal comma", QStringLiteral("0,21"), std::nullopt},
        {"letters", QStringLiteral("abc"), std::nullopt},
        {"zero", QStringLiteral("0"), std::nullopt},
        {"negative", QStringLiteral("-0.5"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"line break stays", QStringLiteral("0.21\n"), std::nullopt},
        {"trailing unit", QStringLiteral("0.21 AUD"), std::nullopt},
        {"not a number", QStringLiteral("nan"), std::nullopt},
        {"infinite", QStringLiteral("inf"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinanceImportModel::parseRate(c.text), c.rate) << c.name;
}

TEST(FinanceImportRules, RateTextsSymbolsAndCounts)
{
    EXPECT_EQ(FinanceImportModel::autoRateText(0.21), QStringLiteral("自动 ≈ 0.2100"));
    // Without a known rate the label stands alone, while the placeholder below falls back to
    // 0.2100. Both texts use four decimals, so 0.123456 is rounded to 0.1235.
    EXPECT_EQ(FinanceImportModel::autoRateText(std::nullopt), QStringLiteral("自动"));
    EXPECT_EQ(FinanceImportModel::ratePlaceholder(std::nullopt), QStringLiteral("0.2100"));
    EXPECT_EQ(FinanceImportModel::ratePlaceholder(0.123456), QStringLiteral("0.1235"));
    // The extension is compared without regard to case. The older .xls does not share the table
    // symbol of .xlsx and gets the same one as .csv.
    EXPECT_EQ(FinanceImportModel::fileSymbol(QStringLiteral("STATEMENT.XLSX")), QStringLiteral("tablecells"));
    EXPECT_EQ(FinanceImportModel::fileSymbol(QStringLiteral("bill.csv")), QStringLiteral("doc.plaintext"));
    EXPECT_EQ(FinanceImportModel::fileSymbol(QStringLiteral("old.xls")), QStringLiteral("doc.plaintext"));
    EXPECT_EQ(FinanceImportModel::countsLine({12, 3, 5}), QStringLiteral("已入 12 笔 · 跳过重复 3 笔 · 待确认 5 笔"));

    PendingImport row;
    row.description = QStringLiteral("WOOLWORTHS");
    // An empty description_cn counts as none, so the row falls back to description; once it holds
    // text it wins.
    row.description_cn = QString();
    EXPECT_EQ(FinanceImportModel::rowDescription(row), QStringLiteral("WOOLWORTHS"));
    row.description_cn = QStringLiteral("超市");
    EXPECT_EQ(FinanceImportModel::rowDescription(row), QStringLiteral("超市"));
}

class FinanceImportStandin : public FinanceStandinTest {
protected:
    // Called by each test instead of SetUp, so that a test can prepare the home folder or its
    // files before the screen exists.
    void open()
    {
        view = std::make_unique<FinanceImportView>(*app, cards.cards());
        view->resize(1100, 720);
        view->show();
    }
    // Searches the widget tree anew on each call, so a WAIT on its size follows the screen while
    // the queue reloads.
    std::vector<TestDraftCard*> draftCards() const { return cardsIn<TestDraftCard>(view.get()); }
    std::unique_ptr<FinanceImportView> view;
};

TEST_F(FinanceImportStandin, TheFileDialogStartsInDownloadsNotTheWorkingFolder)
{
    // The folder has to exist before the dialog is asked to start there, which is why it is made
    // ahead of open().
    const QString downloads = home.path() + QStringLiteral("/Downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    open();
    QTest::mouseClick(view->findChild<QAbstractButton*>("dropZone"), Qt::LeftButton);
    // The dialog is looked up right after the click returns. That works only while it is opened as
    // a child of the view without blocking; a nested exec() would hold the click until someone
    // closed the dialog.
    auto* dialog = view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), downloads);
    dialog->reject();
}

TEST_F(FinanceImportStandin, AThreeRowBillBooksOneSkipsTheDuplicateAndQueuesTheNewRow)
{
    open();
    // The demo queue shows once the screen has appeared.
    WAIT_EQ(draftCards().size(), std::size_t(3), 10000);
    await(app->finance().refreshTransactions());
    const auto& txs = app->finance().transactions();
    // The description goes into a CSV put together without quoting, so a comma or quote in it
    // would shift the columns. The amount must be positive because it is negated below, and the
    // currency must be AUD because the file has no currency column.
    auto known = std::find_if(txs.begin(), txs.end(), [](const Transaction& t) {
        return t.desc && !t.desc->isEmpty() && !t.desc->contains(u',') && !t.desc->contains(u'"') && t.amount > 0
            && t.currency.value_or(QStringLiteral("AUD")) == "AUD";
    });
    ASSERT_NE(known, txs.end());
    // The ledger may hold the date in another form, so it is parsed and written back as an ISO
    // day.
    const auto day = DSDate::parse(known->date);
    ASSERT_TRUE(day);
    const QString description = *known->desc;
    // Each row takes a different path. The first has a known description with a day and amount of
    // its own and is booked at once; the second repeats day, amount and description and is
    // skipped; the third has an unknown description and waits for review. Spending is negative in
    // the bill but positive in the ledger, so a booked 12.5 is written as -12.50.
    QByteArray csv = "date,amount,description\n";
    csv += "2024-01-05,-7.25," + description.toUtf8() + "\n";                                               // known
    csv += day->toString(Qt::ISODate).toUtf8() + "," + QByteArray::number(-known->amount, 'f', 2) + "," + description.toUtf8() + "\n"; // duplicate
    csv += "2025-03-11,-31.40,BUNNINGS WAREHOUSE 4410\n";                                                    // new
    view->pickFile(writeFile(files, QStringLiteral("bill.csv"), csv));
    WAIT_TRUE(shownLabel(view.get(), "fileName"), 5000); // read on a worker
    EXPECT_EQ(shownLabel(view.get(), "fileName")->text(), QStringLiteral("bill.csv"));
    // The plain byte form is right only while the file stays under 1024 bytes, which these three
    // rows do as long as the borrowed description is short.
    EXPECT_EQ(shownLabel(view.get(), "fileSize")->text(), QString::number(csv.size()) + QStringLiteral(" B"));
    financeShots(*view, QStringLiteral("FinanceImportView-file"), {1100, 720});

    QTest::mouseClick(view->findChild<QAbstractButton*>("upload"), Qt::LeftButton);
    WAIT_TRUE(shownLabel(view.get(), "counts"), 10000);
    EXPECT_EQ(shownLabel(view.get(), "counts")->text(), QStringLiteral("已入 1 笔 · 跳过重复 1 笔 · 待确认 1 笔"));
    // Three demo rows plus the one this bill queued.
    WAIT_EQ(draftCards().size(), std::size_t(4), 10000);
    const auto listed = draftCards();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](TestDraftCard* c) {
        return c->spec.description == QStringLiteral("BUNNINGS WAREHOUSE 4410") && c->spec.title == QStringLiteral("待确认 · LLM 归类");
    }));
    EXPECT_EQ(shownLabel(view.get(), "reviewCount")->text(), QStringLiteral("4 笔"));
    financeShots(*view, QStringLiteral("FinanceImportView-success"), {1100, 720});

    // "全部确认" books every listed row; the card goes away with the queue.
    QTest::mouseClick(view->findChild<QAbstractButton*>("confirmAll"), Qt::LeftButton);
    // The batch flag is awaited together with the empty queue, so the checks below do not run
    // while the model still counts the batch as in progress.
    WAIT_TRUE(app->finance().pendingImports().empty() && !view->model().confirmingBatch(), 10000);
    EXPECT_FALSE(view->findChild<QWidget*>("reviewCard")->isVisibleTo(view.get()));
    await(app->finance().refreshTransactions());
    const auto& after = app->finance().transactions();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const Transaction& t) { return t.desc == QStringLiteral("BUNNINGS WAREHOUSE 4410"); }));
}

TEST_F(FinanceImportStandin, AQuickDoubleConfirmOfARowSendsOneRequestAndTheEditSheetSendsCategoryAndSpender)
{
    open();
    WAIT_EQ(draftCards().size(), std::size_t(3), 10000);
    TestDraftCard* first = draftCards().front();
    // A copy, because confirming takes the row out of the queue and its id is still needed
    // afterwards.
    const PendingImport row = app->finance().pendingImports().front();
    // The callbacks are called back to back with no wait in between, so the second one meets a row
    // that is still marked as confirming.
    first->spec.onConfirm();
    first->spec.onConfirm(); // a second click before the answer is refused
    EXPECT_TRUE(view->model().rows().isConfirming(row.id));
    WAIT_EQ(app->finance().pendingImports().size(), std::size_t(2), 10000);
    WAIT_TRUE(!view->model().rows().isConfirming(row.id), 10000);
    // The second request would have failed with "该记录已处理" and shown it.
    EXPECT_FALSE(view->model().reviewError());

    // The sheet confirms with its category and spender only, and closes when that worked.
    WAIT_EQ(draftCards().size(), std::size_t(2), 10000);
    draftCards().front()->spec.onEdit();
    WAIT_TRUE(cards.lastSheet, 5000);
    EXPECT_EQ(cards.lastSheet->windowTitle(), QStringLiteral("改 LLM 归类草稿"));
    EXPECT_EQ(cards.lastSheet->spec.saveLabel, QStringLiteral("确认"));
    FinanceDraft draft = cards.lastSheet->draft;
    draft.category = QStringLiteral("餐饮");
    draft.spender = QStringLiteral("Selka");
    // The changed amount acts as a probe: if the sheet's confirm sent the whole draft, the booked
    // transaction would carry 999 and the last check would fail.
    draft.amount = 999; // not sent
    // Read before saving, because lastSheet becomes null once the confirm succeeds. The text is
    // then used to find the booked transaction by its desc_cn.
    const QString description = FinanceImportModel::rowDescription(cards.lastSheet->spec.row);
    cards.lastSheet->spec.onSave(draft);
    WAIT_TRUE(!cards.lastSheet, 10000);
    await(app->finance().refreshTransactions());
    const auto& txs = app->finance().transactions();
    auto booked = std::find_if(txs.begin(), txs.end(), [&](const Transaction& t) { return t.desc_cn == description; });
    ASSERT_NE(booked, txs.end());
    EXPECT_EQ(booked->category, QStringLiteral("餐饮"));
    EXPECT_EQ(booked->spender, QStringLiteral("Selka"));
    EXPECT_NE(booked->amount, 999);
}

TEST_F(FinanceImportStandin, AFileOver20MBIsRefusedBeforeReadingAndAChoiceErrorShowsUnderTheDropZone)
{
    open();
    const QString big = files.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest size that must be refused; the limit itself is
        // accepted further down.
        ASSERT_TRUE(file.resize(FinanceImportModel::kMaxFileBytes + 1)); // sparse: nothing to read
    }
    view->pickFile(big);
    WAIT_TRUE(shownLabel(view.get(), "fileChoiceError"), 5000);
    EXPECT_FALSE(view->model().selectedFileData());
    EXPECT_EQ(shownLabel(view.get(), "fileChoiceError")->text(), FinanceImportModel::kTooLargeMessage);
    EXPECT_TRUE(view->findChild<QWidget*>("dropZone")->isVisibleTo(view.get()));

    // Exactly 20 MB is read.
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(FinanceImportModel::kMaxFileBytes));
    }
    // The same path is picked again after shrinking, which also shows that an accepted file clears
    // the error left by the refused one.
    view->pickFile(big);
    WAIT_TRUE(view->model().selectedFileData(), 10000);
    EXPECT_EQ(view->model().selectedFileData()->size(), FinanceImportModel::kMaxFileBytes);
    EXPECT_FALSE(shownLabel(view.get(), "fileChoiceError"));

    // Drops the accepted file first, so the error for the missing one appears on an empty
    // selection with the drop zone in view.
    view->model().reset();
    view->pickFile(files.filePath(QStringLiteral("missing.csv")));
    WAIT_TRUE(shownLabel(view.get(), "fileChoiceError"), 5000);
    // Only the prefix is compared; the reason that follows it is left open.
    EXPECT_TRUE(shownLabel(view.get(), "fileChoiceError")->text().startsWith(QStringLiteral("无法读取文件：")));
    financeShots(*view, QStringLiteral("FinanceImportView-choice-error"), {1100, 720});
}

TEST_F(FinanceImportStandin, APipeIsRefusedWithoutBeingReadWhateverItWouldGive)
{
    open();
    // A pipe does not tell in advance how much it will deliver, so a check on the file size cannot
    // stop it and the refusal has to rest on the file type. The expected message names the type,
    // which tells this refusal apart from the one for size.
    const FifoFeeder pipe(files.filePath(QStringLiteral("statement.csv")), FinanceImportModel::kMaxFileBytes + 1);
    ASSERT_TRUE(pipe.made());
    view->pickFile(pipe.path());
    WAIT_TRUE(shownLabel(view.get(), "fileChoiceError"), 10000);
    EXPECT_EQ(shownLabel(view.get(), "fileChoiceError")->text(), QStringLiteral("无法读取文件：不是普通文件"));
    EXPECT_FALSE(view->model().selectedFileData());
}

class FinanceImportFake : public FinanceFakeTest {
protected:
    void SetUp() override
    {
        // The replies are registered before the view is built, because showing it loads the rate
        // and the queue. The ids 31, 7 and 19 are in no numeric order, which lets the batch test
        // tell list order from sorted order.
        server.on("GET", "/finance/fx-rate/latest", FakeReply::json(R"({"rate":0.48,"source":"rba"})"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[
            {"id":31,"amount":12.5,"currency":"AUD","description":"A"},
            {"id":7,"amount":3,"currency":"AUD","description":"B","origin":"reconcile_gap"},
            {"id":19,"amount":8,"currency":"CNY","description":"C"}],"count":3})"));
        view = std::make_unique<FinanceImportView>(*app, cards.cards());
        view->resize(1100, 720);
        view->show();
    }
    // Compares the whole path, so "/finance/pending" does not count a request to
    // "/finance/pending/confirm-batch".
    int requestsTo(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    std::unique_ptr<FinanceImportView> view;
};

TEST_F(FinanceImportFake, AnInvalidManualRateSendsNothingAndABlankedRateIsSentAsANumber)
{
    server.on("POST", "/finance/import", FakeReply::json(R"({"inserted":0,"skipped":0,"pending_review":0})"));
    view->pickFile(writeFile(files, QStringLiteral("bill.csv"), "date,amount,description\n2025-03-01,-4,x\n"));
    WAIT_TRUE(view->model().selectedFileData(), 5000);
    auto* rateSwitch = view->findChild<QCheckBox*>("rateSwitch");
    auto* rateField = view->findChild<QLineEdit*>("rateField");
    // The rate row shows for CNY, and the switch then reveals the field. Its placeholder is the
    // scripted rate 0.48 with four decimals, so it has to be awaited.
    view->model().setCurrency(QStringLiteral("CNY"));
    rateSwitch->setChecked(true);
    ASSERT_TRUE(rateField->isVisibleTo(view.get()));
    WAIT_EQ(rateField->placeholderText(), QStringLiteral("0.4800"), 5000);
    for (const QString& bad : {QStringLiteral("0,21"), QStringLiteral("abc"), QStringLiteral("0")}) {
        rateField->clear();
        QTest::keyClicks(rateField, bad);
        // Clears the failure of the previous round. Without this the old message would satisfy the
        // check below even if the new text were accepted, and the upload button is what an idle
        // screen offers.
        view->model().cancelFailure();
        QTest::mouseClick(view->findChild<QAbstractButton*>("upload"), Qt::LeftButton);
        // Checked without waiting: the refusal happens within the click, before any request goes
        // out.
        ASSERT_TRUE(shownLabel(view.get(), "failureMessage")) << bad.toStdString();
        EXPECT_EQ(shownLabel(view.get(), "failureMessage")->text(), FinanceImportModel::kManualRateMessage);
    }
    financeShots(*view, QStringLiteral("FinanceImportView-rate-failure"), {1100, 720});
    EXPECT_EQ(requestsTo("/finance/import"), 0);

    rateField->clear();
    QTest::keyClicks(rateField, QStringLiteral(" 0.21 "));
    // The rate row hides for AUD, but the switch and the text keep their values and still count.
    view->model().setCurrency(QStringLiteral("AUD"));
    EXPECT_FALSE(rateField->isVisibleTo(view.get()));
    // The last refused text, "0", left the screen in its failure state, so the upload is started
    // again from the retry button.
    QTest::mouseClick(view->findChild<QAbstractButton*>("retryUpload"), Qt::LeftButton);
    WAIT_TRUE(shownLabel(view.get(), "counts"), 10000);
    ASSERT_EQ(requestsTo("/finance/import"), 1);
    const auto sent = server.requests();
    auto upload = std::find_if(sent.begin(), sent.end(), [](const ReceivedRequest& r) { return r.path == "/finance/import"; });
    // In a multipart body the value follows its header after an empty line. Matching up to the
    // next line break proves that the blanks typed around 0.21 were not sent.
    EXPECT_TRUE(upload->body.contains("name=\"fx_rate\"\r\n\r\n0.21\r\n")) << upload->body.toStdString();
    EXPECT_TRUE(upload->body.contains("name=\"currency\"\r\n\r\nAUD\r\n"));
}

TEST_F(FinanceImportFake, AnUploadErrorShowsItsMessageAndCancelKeepsTheFile)
{
    server.on("POST", "/finance/import", FakeReply::json(R"({"detail":"bad file"})", 500));
    view->pickFile(writeFile(files, QStringLiteral("STATEMENT.XLSX"), "xx"));
    WAIT_TRUE(view->model().selectedFileData(), 5000);
    QTest::mouseClick(view->findChild<QAbstractButton*>("upload"), Qt::LeftButton);
    WAIT_TRUE(shownLabel(view.get(), "failureMessage"), 10000);
    EXPECT_FALSE(shownLabel(view.get(), "failureMessage")->text().isEmpty());
    // Cancelling returns the upload to idle without dropping the file, so the user can try again
    // without choosing it a second time.
    QTest::mouseClick(view->findChild<QAbstractButton*>("cancelFailure"), Qt::LeftButton);
    EXPECT_TRUE(view->model().uploadPhase().isIdle());
    EXPECT_EQ(view->model().selectedFileName(), QStringLiteral("STATEMENT.XLSX"));
    EXPECT_TRUE(view->findChild<QAbstractButton*>("upload")->isVisibleTo(view.get()));
}

TEST_F(FinanceImportFake, ConfirmAllSendsEveryListedIdInOrderOnceAndAFailingBatchShowsItsError)
{
    // The batch takes the rows listed at the moment of the click, so all three must be there
    // first.
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(3), 10000);
    server.on("POST", "/finance/pending/confirm-batch",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"batch broke"})", 500)});
    QTest::mouseClick(view->findChild<QAbstractButton*>("confirmAll"), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QAbstractButton*>("confirmAll"), Qt::LeftButton); // disabled while it runs
    WAIT_TRUE(shownLabel(view.get(), "reviewError"), 10000);
    // A failed batch has to release its flag as well, or the button would stay disabled and the
    // rows could not be confirmed together again.
    EXPECT_FALSE(view->model().confirmingBatch());
    EXPECT_TRUE(view->findChild<QAbstractButton*>("confirmAll")->isEnabled());
    ASSERT_EQ(requestsTo("/finance/pending/confirm-batch"), 1);
    for (const auto& r : server.requests()) {
        if (r.path == "/finance/pending/confirm-batch") {
            // The ids go out as JSON numbers in the order the queue lists them.
            EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("ids").toArray(), QJsonArray({31, 7, 19}));
        }
    }
    financeShots(*view, QStringLiteral("FinanceImportView-batch-error"), {1100, 720});
}

TEST_F(FinanceImportFake, AFailedConfirmFromTheSheetKeepsItOpenWithItsEditsAndTheMessage)
{
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(3), 10000);
    server.on("POST", "/finance/pending/31/confirm", FakeReply::json(R"({"detail":"nope"})", 500));
    cardsIn<TestDraftCard>(view.get()).front()->spec.onEdit();
    WAIT_TRUE(cards.lastSheet, 5000);
    // A QPointer turns null if the sheet is deleted, so a sheet that closes by mistake fails the
    // wait instead of being read after its deletion.
    QPointer<TestEditSheet> sheet = cards.lastSheet;
    FinanceDraft draft = sheet->draft;
    draft.category = QStringLiteral("交通");
    // The edit is put into the sheet as well as passed to onSave, so that the check after the
    // failure can show it was not reset.
    sheet->draft = draft;
    sheet->spec.onSave(draft);
    WAIT_TRUE(sheet && !sheet->shownError.isEmpty(), 10000);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->draft.category, QStringLiteral("交通"));
    EXPECT_EQ(view->editSheet(), sheet.data());
    EXPECT_EQ(app->finance().pendingImports().size(), std::size_t(3));
}

// The application's own cards: "改字段" of a row opens the transaction form over the screen.
class FinanceImportRealCards : public FinanceFakeTest {
protected:
    // Waits for the one pending row before a test starts, so the tests may take front() of the
    // queue without checking it.
    void SetUp() override
    {
        server.on("GET", "/finance/fx-rate/latest", FakeReply::json(R"({"rate":0.48,"source":"rba"})"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[
            {"id":31,"amount":12.5,"currency":"AUD","category":"餐饮","spender":"Arvel","date":"3/5/2025",
             "description":"WOOLWORTHS"}],"count":1})"));
        server.on("GET", "/finance/transactions", FakeReply::json("[]"));
        view = std::make_unique<FinanceImportView>(*app, financeReviewCards(*app, nullptr));
        view->resize(1100, 720);
        view->show();
        WAIT_EQ(app->finance().pendingImports().size(), std::size_t(1), 10000);
    }
    std::unique_ptr<FinanceImportView> view;
};

TEST_F(FinanceImportRealCards, TheFormOfARowKeepsItsEditsThroughAFailedConfirmAndClosesOnceConfirmed)
{
    // The replies are used in order: the first confirm is refused with 422 and the second
    // accepted, which takes one and the same form through failure and success.
    server.on("POST", "/finance/pending/31/confirm",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"分类不存在"})", 422), FakeReply::json(R"({"ok":true})")});
    view->model().rows().beginEdit(app->finance().pendingImports().front());
    // The cast gives null for another kind of sheet, so the assertion also proves that the wiring
    // chose the real transaction form.
    QPointer<TransactionEditSheet> form = qobject_cast<TransactionEditSheet*>(view->editSheet());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("改 LLM 归类草稿"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("确认"));
    EXPECT_TRUE(form->deleteButton());
    // The row's date is read day first: "3/5/2025" is 3 May, not 5 March.
    EXPECT_EQ(form->draft().date, QStringLiteral("2025-05-03"));
    EXPECT_FALSE(form->errorLabel()->isVisibleTo(form));

    form->model().setCategory(QStringLiteral("交通"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    WAIT_TRUE(form && form->errorLabel()->isVisibleTo(form), 10000);
    EXPECT_EQ(form->errorLabel()->text(), QStringLiteral("分类不存在"));
    EXPECT_EQ(form->draft().category, QStringLiteral("交通"));
    EXPECT_EQ(view->editSheet(), form.data());
    financeShots(*form, QStringLiteral("TransactionEditSheet-review-error"), form->size());

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    WAIT_TRUE(!view->editSheet(), 10000);
    const auto confirms = server.requests();
    std::vector<QJsonObject> bodies;
    for (const auto& r : confirms)
        if (r.path == "/finance/pending/31/confirm")
            bodies.push_back(QJsonDocument::fromJson(r.body).object());
    ASSERT_EQ(bodies.size(), std::size_t(2));
    // The whole object is compared, so an extra field such as the amount or date would fail. The
    // category is the one edited before the refused attempt, and the spender comes unchanged from
    // the row.
    EXPECT_EQ(bodies[1], (QJsonObject{{"category", "交通"}, {"spender", "Arvel"}}));
}

} // namespace
} // namespace kovalt::test
