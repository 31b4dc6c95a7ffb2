// SPDX-License-Identifier: MIT
// The assets screen and its two sheets driven as a user would: against the stand-in's demo
// household for what the screen shows, and against a scripted server for what the sheets send,
// failures, photo uploads, reload triggers and which image requests carry the token.
#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/finance/assets/FinanceAssetPhotos.h"
#include "app/finance/assets/FinanceAssetSheets.h"
#include "app/finance/assets/FinanceAssetsView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/html/RemoteThumbnail.h"
#include "app/kit/page/SectionStatus.h"
#include "tests/app/Screenshots.h"
#include "tests/app/finance/FinanceAccountsFixture.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/FifoFeeder.h"
#include "tests/support/Gate.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace kovalt::test {
namespace {

// Takes the same widget in both appearances and adds the appearance to the picture's name.
void assetShots(QWidget& widget, const QString& name, QSize size)
{
    for (const bool dark : {false, true})
        screenshot(&widget, QStringLiteral("finance"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   ShotOptions{dark, 1.0, size});
    // The dark shot is taken last, so Light is put back for whatever the test checks afterwards.
    Theme::shared().setOverride(Appearance::Light);
}

//! The row whose name label reads `name`.
PlainRowButton* assetRowNamed(FinanceAssetsView& view, const QString& name)
{
    // The match is exact and the first hit wins. Rows are looked up by name so that the tests do
    // not depend on their order.
    for (PlainRowButton* row : view.assetRows())
        if (row->accessibleName() == name)
            return row;
    return nullptr;
}

// A null row gives a null label, and so does a row without a child of that object name, so a
// caller must be sure of the row before using the result.
KitLabel* assetLabelIn(QWidget* row, const char* name)
{
    return row ? row->findChild<KitLabel*>(QString::fromLatin1(name)) : nullptr;
}

// ---- the demo household ------------------------------------------------------------------------

class AssetsStandinTest : public StandinBackendTest {
protected:
    // The base comes first because it provides the app, client and clock used here. The clock is
    // set before signing in, so the loads that follow already see 12 March 2025.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        signIn(QStringLiteral("owner"));
        WAIT_TRUE(app->finance().netWorth() && !app->finance().physicalAssets().empty(), 10000);
        // Waiting until no request is in flight keeps a late reply from changing the rows while a
        // test holds pointers to them.
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    }
    // Requests still running are allowed to finish before the base takes down what they use.
    void TearDown() override
    {
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
        StandinBackendTest::TearDown();
    }
};

TEST_F(AssetsStandinTest, DemoHouseholdShowsNetWorthStocksAndTheGreyedAndIdleItems)
{
    // The screen is opened by its section name through the host view, so the cast below also
    // checks that "assets" leads to the right page.
    FinanceSubScreenView section(*app, QStringLiteral("assets"), FinanceScreenContext{&clock, nullptr});
    auto* view = qobject_cast<FinanceAssetsView*>(section.page());
    ASSERT_TRUE(view);
    section.resize(1100, 800);
    section.show();

    auto* hero = view->findChild<NetWorthHeroCard*>(QStringLiteral("netWorthHeroCard"));
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->isVisibleTo(view));
    EXPECT_EQ(assetLabelIn(view->financialRow(), "financialAmount")->text(), QStringLiteral("A$12,500"));

    ASSERT_EQ(view->assetRows().size(), 4u);
    PlainRowButton* kindle = assetRowNamed(*view, QStringLiteral("Kindle Paperwhite"));
    ASSERT_TRUE(kindle);
    EXPECT_EQ(assetLabelIn(kindle, "assetStatus")->text(), QStringLiteral("已处置"));
    // Only the light half of each colour is compared. A disposed item greys both its status and
    // its valuation, while the idle bike further down gets a warning status and keeps a normal
    // valuation.
    EXPECT_EQ(assetLabelIn(kindle, "assetStatus")->color().light(), DSColor::gray400.light());
    EXPECT_EQ(assetLabelIn(kindle, "assetValuation")->color().light(), DSColor::gray400.light());
    PlainRowButton* bike = assetRowNamed(*view, QStringLiteral("捷安特自行车"));
    ASSERT_TRUE(bike);
    EXPECT_EQ(assetLabelIn(bike, "assetStatus")->text(), QStringLiteral("闲置"));
    EXPECT_EQ(assetLabelIn(bike, "assetStatus")->color().light(), DSColor::warning.light());
    EXPECT_EQ(assetLabelIn(bike, "assetValuation")->color().light(), DSColor::gray900.light());
    // The label limits its lines and may show a shortened text, so the full text is compared.
    EXPECT_EQ(bike->findChild<LineLimitedLabel*>(QStringLiteral("assetSubtitle"))->fullText(),
              QStringLiteral("自行车 · 墨尔本 · 买入 A$680"));

    // The demo laptop's photo comes from the stand-in's relative "/photos/…" address.
    auto* laptop = assetRowNamed(*view, QStringLiteral("MacBook Pro 14"))->findChild<RemoteThumbnail*>();
    // The address is optional, so it is checked before the dereferences below.
    ASSERT_TRUE(laptop && laptop->url());
    EXPECT_EQ(laptop->url()->host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(laptop->url()->path().startsWith(QStringLiteral("/photos/")));
    WAIT_TRUE(laptop->showsImage(), 10000);
    // An asset without a photo keeps its thumbnail widget, only with no address set.
    EXPECT_FALSE(assetRowNamed(*view, QStringLiteral("iPhone 15"))->findChild<RemoteThumbnail*>()->url());

    assetShots(*view, QStringLiteral("FinanceAssetsView-demo"), QSize(1100, 800));
}

// Runs one edit from the row to the store and back: click the row, change one field, save, then
// check both the stored number and the redrawn text.
TEST_F(AssetsStandinTest, EditingTheLaptopShowsItsPhotoAndSavesAValuation)
{
    FinanceAssetsView view(app->finance(), nullptr, clock);
    view.resize(1100, 800);
    view.show();
    PlainRowButton* row = assetRowNamed(view, QStringLiteral("MacBook Pro 14"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    PhysicalAssetEditSheet* sheet = view.assetSheet();
    ASSERT_TRUE(sheet);
    // The count is checked first, so the wait below is certain to watch the only photo.
    EXPECT_EQ(sheet->findChildren<RemoteThumbnail*>(QStringLiteral("photoThumbnail")).size(), 1);
    WAIT_TRUE(sheet->findChild<RemoteThumbnail*>(QStringLiteral("photoThumbnail"))->showsImage(), 10000);
    assetShots(*sheet, QStringLiteral("PhysicalAssetEditSheet-edit-photos"), QSize(460, 720));

    // Selecting everything makes the typed text replace the old valuation instead of being
    // inserted into it.
    sheet->valuationField()->selectAll();
    QTest::keyClicks(sheet->valuationField(), QStringLiteral("1999.5"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // The sheet goes away once the save has succeeded, so the sheet pointer must not be used after
    // this wait.
    WAIT_TRUE(!view.assetSheet(), 10000);
    const auto& assets = app->finance().physicalAssets();
    // The asset is searched for again in the store's current list, since nothing found before the
    // save can be relied on after it.
    const auto laptop = std::find_if(assets.begin(), assets.end(), [](const PhysicalAsset& a) { return a.name == u"MacBook Pro 14"; });
    ASSERT_NE(laptop, assets.end());
    EXPECT_EQ(laptop->valuation, 1999.5);
    // The store keeps 1999.5 exactly, while the row shows whole units and rounds up to 2,000. The
    // row is looked up again here and not reused from before the save.
    WAIT_EQ(assetLabelIn(assetRowNamed(view, QStringLiteral("MacBook Pro 14")), "assetValuation")->text(), QStringLiteral("A$2,000"), 10000);
}

// ---- a scripted server -------------------------------------------------------------------------

QByteArray assetJson(int id, const char* name, double valuation, const char* currency, const char* images = "[]")
{
    // Name, currency and images go in unescaped, so images must already be a JSON array and the
    // texts must contain no quotes. Seventeen significant digits carry a double without loss, so
    // 12345.67 arrives as exactly that number. The purchase date is set, but there is no acquired
    // date.
    return R"({"id":)" + QByteArray::number(id) + R"(,"name":")" + name + R"(","category":"耳机","purchase_price":0,)" +
           R"("valuation":)" + QByteArray::number(valuation, 'g', 17) + R"(,"currency":")" + currency +
           R"(","location":"","status":"in_use","note":"","purchase_date":"2024-03-05","images":)" + images + "}";
}

// Draws a small single-colour PNG in memory. The same colour gives the same bytes each time, which
// lets the upload test compare a request body with a fresh call.
QByteArray assetPngBytes(Qt::GlobalColor colour = Qt::red)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AssetsFakeTest : public FinanceScreenTest {
protected:
    // googletest runs the constructor before SetUp, so the fixed date is in place before any setup
    // step can read the clock.
    AssetsFakeTest() { clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne")))); }

    //! The account model with these assets and this financial record (none: an empty one).
    void serveAssets(const QByteArray& assets, const QByteArray& financial = R"({"value":0,"currency":"AUD","updated":""})")
    {
        // The two asset routes are added on top of the shared ones. A later reply for the same
        // address takes the place of the earlier one, which the test of the empty ledger uses to
        // make a load fail.
        serveAccountModel();
        server.on("GET", "/finance/physical-assets", FakeReply::json(assets));
        server.on("GET", "/finance/financial-assets", FakeReply::json(financial));
    }
    // Showing the view starts a load when the store has no net worth yet. Most tests therefore
    // refresh the store first and then open the view on settled data.
    std::unique_ptr<FinanceAssetsView> open()
    {
        auto view = std::make_unique<FinanceAssetsView>(*store, nullptr, clock);
        view->resize(1100, 800);
        view->show();
        return view;
    }
    // The net worth request serves as the mark of one full reload, so counting it counts reloads.
    std::size_t netWorthLoads() const { return requestsTo("GET", "/finance/net-worth").size(); }
    // Returns the full path in the temporary directory. The file is closed when f goes out of
    // scope, so the bytes are written out by the time the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(AssetsFakeTest, EmptyLedgerOffersTheCreateSheetUnlessAnErrorStands)
{
    serveAssets("[]");
    // The load is finished before the view opens; otherwise the ledger would count as loading and
    // the empty state would stay hidden.
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    auto view = open();
    ASSERT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_EQ(assetLabelIn(view->financialRow(), "financialAmount")->text(), QStringLiteral("未设置"));
    assetShots(*view, QStringLiteral("FinanceAssetsView-empty"), QSize(1100, 800));
    QTest::mouseClick(view->emptyState()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(view->assetSheet());
    // A new asset has nothing to archive, so the create sheet comes without that button.
    EXPECT_FALSE(view->assetSheet()->model().isEdit());
    EXPECT_FALSE(view->assetSheet()->archiveButton());
    assetShots(*view->assetSheet(), QStringLiteral("PhysicalAssetEditSheet-create"), QSize(460, 720));
    view->assetSheet()->reject();

    // From here on the net worth request fails. The ledger is still empty, but with an error
    // standing neither the empty state nor the list card may show.
    server.on("GET", "/finance/net-worth", FakeReply::json(R"({"detail":"服务器忙"})", 503));
    view->model().reload();
    WAIT_TRUE(store->accountState().errorMessage, 10000);
    EXPECT_FALSE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("assetListCard"))->isVisibleTo(view.get()));
}

// Follows the number of reloads through one view after another: the first view must load, the
// second must not, and after that only F5 and a changed counter may.
TEST_F(AssetsFakeTest, ShowingReloadsOnlyWithoutANetWorthAndTheChatCounterReloadsOncePerChange)
{
    serveAssets("[]");
    {
        auto view = open();
        WAIT_EQ(netWorthLoads(), 1u, 10000);
        // The net worth has to reach the store before this view goes away, because the second
        // view's silence depends on finding it there.
        WAIT_TRUE(store->netWorth(), 10000);
    }
    auto view = open();
    view->model().financeActivity(3); // the first value seen only marks
    view->model().financeActivity(3);
    // F5 reloads; showing with a net worth and the first counter value did not.
    view->activateWindow();
    // The key press needs the window to be active, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_F5);
    // One load came from the first view and one from F5, which makes two. Showing the second view
    // and the two equal counter values added none.
    WAIT_EQ(netWorthLoads(), 2u, 10000);
    view->model().financeActivity(4);
    WAIT_EQ(netWorthLoads(), 3u, 10000);
    // The counter jumps from 4 to 6 and still causes a single reload: what matters is that it
    // changed, not by how much.
    view->model().financeActivity(6);
    WAIT_EQ(netWorthLoads(), 4u, 10000);
    // The month comes from the fixture's clock, and it goes into the cash flow query in the same
    // form.
    EXPECT_EQ(view->model().viewedMonth(), QStringLiteral("2025-03"));
    EXPECT_EQ(firstRequestTo("GET", "/finance/cash-flow").query, QByteArray("month=2025-03"));
}

TEST_F(AssetsFakeTest, CreateSendsTheTrimmedNameAndDefaultsAndRefusesUnreadableAmounts)
{
    serveAssets("[]");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    server.on("POST", "/finance/physical-assets", FakeReply::json(R"({"ok":true,"id":9})"));
    auto view = open();
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    PhysicalAssetEditSheet* sheet = view->assetSheet();
    ASSERT_TRUE(sheet);
    // Without a name there is nothing to save, so the button starts disabled and is enabled as the
    // name is typed.
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(sheet->confirmButton()->text(), QStringLiteral("添加"));
    QTest::keyClicks(sheet->nameField(), QStringLiteral("  Sony WH-1000XM5 "));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    // The name stays valid throughout, so only the unreadable amount can disable the button.
    for (const char* unreadable : {"1,200", "A$5", "inf"}) {
        sheet->purchaseField()->setText(QString::fromLatin1(unreadable));
        EXPECT_FALSE(sheet->confirmButton()->isEnabled()) << unreadable;
    }
    // An emptied price reads as 0, which makes the form savable again and puts purchase_price 0 in
    // the body.
    sheet->purchaseField()->clear();
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!view->assetSheet(), 10000);
    EXPECT_EQ(bodyOf(firstRequestTo("POST", "/finance/physical-assets")),
              (QJsonObject{{"name", "Sony WH-1000XM5"}, {"category", ""}, {"purchase_price", 0.0}, {"valuation", 0.0},
                           {"currency", "AUD"}, {"location", ""}, {"status", "in_use"}, {"note", ""}}));
}

// One sheet goes through a refused archive and then a successful save, showing that a failure
// leaves it usable.
TEST_F(AssetsFakeTest, EditKeepsAForeignCurrencyDropsASwitchedOffDateAndAFailedArchiveKeepsTheSheet)
{
    serveAssets("[" + assetJson(41, "耳机", 12345.67, "JPY") + "]");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    server.on("PUT", "/finance/physical-assets/41", FakeReply::json(R"({"ok":true,"id":41})"));
    server.on("DELETE", "/finance/physical-assets/41", FakeReply::json(R"({"detail":"资产已被锁定"})", 409));
    auto view = open();
    ASSERT_EQ(view->assetRows().size(), 1u);
    QTest::mouseClick(view->assetRows().front(), Qt::LeftButton);
    PhysicalAssetEditSheet* sheet = view->assetSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->valuationField()->text(), QStringLiteral("12345.7"));
    EXPECT_EQ(sheet->purchaseField()->text(), QString());
    // A currency without a symbol of its own is shown by its code and a space.
    EXPECT_EQ(sheet->valuationSymbol()->text(), QStringLiteral("JPY "));
    // The picker has no entry for JPY, so nothing is selected. The model still holds the stored
    // code, and the saved body below carries it unchanged.
    EXPECT_EQ(sheet->currencyPicker()->currentIndex(), -1);
    EXPECT_TRUE(sheet->purchaseDateSwitch()->isChecked());

    // The first click only asks. The DELETE is sent once the button inside the alert is pressed.
    QTest::mouseClick(sheet->archiveButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->archiveAlert());
    EXPECT_EQ(sheet->archiveAlert()->text(), QStringLiteral("归档后物品从台账消失、不再计入净资产，但记录保留。"));
    QTest::mouseClick(sheet->archiveAlert()->findChild<QPushButton*>(QStringLiteral("archiveConfirmButton")), Qt::LeftButton);
    // The server's own detail text becomes the message, and the same sheet stays open.
    WAIT_TRUE(sheet->errorLabel()->isVisibleTo(sheet), 10000);
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("资产已被锁定"));
    EXPECT_EQ(view->assetSheet(), sheet);
    assetShots(*sheet, QStringLiteral("PhysicalAssetEditSheet-error"), QSize(460, 720));

    // Switching the date off removes its key from the body altogether. The acquired date was never
    // served, so its switch was off from the start.
    sheet->purchaseDateSwitch()->setChecked(false);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!view->assetSheet(), 10000);
    const QJsonObject body = bodyOf(firstRequestTo("PUT", "/finance/physical-assets/41"));
    EXPECT_FALSE(body.contains("purchase_date"));
    EXPECT_FALSE(body.contains("acquired_date"));
    EXPECT_EQ(body.value("currency").toString(), QStringLiteral("JPY"));
    // The number sent is the one shown in the field, 12345.7, and not the 12345.67 that was
    // served.
    EXPECT_EQ(body.value("valuation").toDouble(), 12345.7);
}

TEST_F(AssetsFakeTest, PhotosUploadInOrderSkippingUnreadableFilesWithTheirContentTypes)
{
    serveAssets("[" + assetJson(41, "耳机", 300, "AUD") + "]");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    server.on("POST", "/finance/physical-assets/41/images",
              FakeReply::json(R"({"id":1,"asset_id":41,"sort_order":0,"url":"/photos/a","kind":"photo"})"));
    const QString png = file(QStringLiteral("a.jpg"), assetPngBytes()); // named .jpg, typed by content
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    // The literal is split after \x18 because the f of "ftyp" is itself a hex digit and would be
    // read into the escape. The length is given because the data contains zero bytes, at which the
    // constructor would otherwise stop.
    const QString heif = file(QStringLiteral("b.bin"), QByteArray("\0\0\0\x18" "ftypmif1\0\0\0\0mif1heic", 24) + QByteArray(64, '\0'));
    auto view = open();
    QTest::mouseClick(view->assetRows().front(), Qt::LeftButton);
    PhysicalAssetEditSheet* sheet = view->assetSheet();
    ASSERT_TRUE(sheet);
    // This picker answers at once with three paths in place of a file dialog. The unreadable one
    // sits in the middle, so the test shows that the run goes on past it.
    sheet->photoSection()->setFilePicker([&](QWidget*, auto chosen) { chosen({png, missing, heif}); });
    QTest::mouseClick(sheet->photoSection()->pickButton(), Qt::LeftButton);
    // Checked right after the click, before events are processed again, so the upload has begun
    // but cannot have finished.
    EXPECT_EQ(sheet->photoSection()->pickButton()->text(), QStringLiteral("上传中…"));
    EXPECT_FALSE(sheet->photoSection()->pickButton()->isEnabled());
    WAIT_TRUE(!sheet->model().uploading(), 10000);
    EXPECT_TRUE(sheet->model().photoSelection().empty());
    EXPECT_EQ(sheet->photoSection()->pickButton()->text(), QStringLiteral("添加图片"));

    // Three picks give two requests, and the PNG still goes before the HEIF.
    const auto uploads = requestsTo("POST", "/finance/physical-assets/41/images");
    ASSERT_EQ(uploads.size(), 2u);
    // The file is called a.jpg but is sent as upload.png: both name and type follow the content,
    // and the user's file name is not passed on.
    EXPECT_TRUE(uploads[0].body.contains("filename=\"upload.png\"")) << uploads[0].body.left(300).toStdString();
    EXPECT_TRUE(uploads[0].body.contains("Content-Type: image/png"));
    EXPECT_TRUE(uploads[0].body.contains(assetPngBytes()));
    EXPECT_TRUE(uploads[1].body.contains("filename=\"upload.heic\"")) << uploads[1].body.left(300).toStdString();
    EXPECT_TRUE(uploads[1].body.contains("Content-Type: image/heif"));
    // Each form also carries a kind field; the blank line separates the part's header from its
    // value.
    for (const auto& upload : uploads)
        EXPECT_TRUE(upload.body.contains("name=\"kind\"\r\n\r\nphoto"));
}

TEST_F(AssetsFakeTest, AGifGoesAsJpegAndFailedUploadsStillEmptyTheSelectionQuietly)
{
    serveAssets("[" + assetJson(41, "耳机", 300, "AUD") + "]");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    server.on("POST", "/finance/physical-assets/41/images", FakeReply::json(R"({"detail":"存储已满"})", 507));
    // The length is spelled out because the data contains zero bytes.
    const QString gif = file(QStringLiteral("c.gif"), QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 43));
    auto view = open();
    QTest::mouseClick(view->assetRows().front(), Qt::LeftButton);
    PhysicalAssetEditSheet* sheet = view->assetSheet();
    ASSERT_TRUE(sheet);
    // The same file is picked twice, so there is a second upload to show whether the first failure
    // ends the run.
    sheet->photoSection()->setFilePicker([&](QWidget*, auto chosen) { chosen({gif, gif}); });
    QTest::mouseClick(sheet->photoSection()->pickButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet->model().uploading(), 10000);
    EXPECT_TRUE(sheet->model().photoSelection().empty());
    // A refused upload is not reported on the sheet. The selection is emptied and the button is
    // enabled again, as after a success.
    EXPECT_FALSE(sheet->errorLabel()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->photoSection()->pickButton()->isEnabled());
    const auto uploads = requestsTo("POST", "/finance/physical-assets/41/images");
    ASSERT_EQ(uploads.size(), 2u) << "a failed upload does not stop the run";
    EXPECT_TRUE(uploads[0].body.contains("filename=\"upload.jpg\""));
    EXPECT_TRUE(uploads[0].body.contains("Content-Type: image/jpeg"));
}

TEST_F(AssetsFakeTest, PhotosPickedBeforeAChangeOfUserAreNotSentAfterIt)
{
    // The gate holds back the first reply, which gives the test time to change the user in the
    // middle of the run.
    Gate gate;
    server.on("POST", "/finance/physical-assets/41/images",
              gate.hold(FakeReply::json(R"({"id":1,"asset_id":41,"sort_order":0,"url":"/photos/a","kind":"photo"})")));
    const QString png = file(QStringLiteral("a.png"), assetPngBytes());
    PhysicalAsset asset;
    asset.id = 41;
    PhysicalAssetEditModel model(*store, asset, QDate(2025, 3, 12));
    // The run starts without being awaited, as the wait below needs its first request to arrive.
    // The task is kept so that it can be awaited at the end.
    auto uploading = model.uploadPhotos({png, png, png});
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/finance/physical-assets/41/images"); }));
    // The user changes while the first request is still unanswered, and only then is the gate
    // opened. In the other order the second photo could leave before the change.
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    await(std::move(uploading));
    EXPECT_FALSE(model.uploading());
    EXPECT_TRUE(model.photoSelection().empty());
    // Only the request already under way was sent. The other two picks are dropped, and the model
    // still ends with an empty selection and no upload running.
    EXPECT_EQ(requestsTo("POST", "/finance/physical-assets/41/images").size(), 1u);
}

// Picked files are read with a ceiling: a file larger than the backend takes is neither read whole
// nor sent, and the sheet says so; a pipe in a file's place is skipped without a read.
using PhysicalAssetEditModelPicks = AssetsFakeTest;

TEST_F(PhysicalAssetEditModelPicks, OnlyRegularFilesWithinTheCeilingAreSent)
{
    server.on("POST", "/finance/physical-assets/41/images",
              FakeReply::json(R"({"id":1,"asset_id":41,"sort_order":0,"url":"/photos/a","kind":"photo"})"));
    const QString png = file(QStringLiteral("a.png"), assetPngBytes());
    // Sparse: a size the reader is told, without the disk or the memory it would take.
    const QString large = file(QStringLiteral("large.png"), assetPngBytes());
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(QFile::resize(large, kMaxPhotoBytes + 1));
    const FifoFeeder pipe(dir.filePath(QStringLiteral("pipe.png")), assetPngBytes());
    ASSERT_TRUE(pipe.made());
    PhysicalAsset asset;
    asset.id = 41;
    PhysicalAssetEditModel model(*store, asset, QDate(2025, 3, 12));

    // The two files to be skipped come first, so the one request counted below shows that neither
    // of them ends the run.
    await(model.uploadPhotos({large, pipe.path(), png}));
    EXPECT_EQ(requestsTo("POST", "/finance/physical-assets/41/images").size(), 1u);
    EXPECT_EQ(model.errorText(), QStringLiteral("图片超过 10 MB，请重新选择"));
    EXPECT_FALSE(model.uploading());

    // The next run's picks are within the ceiling: the message goes.
    await(model.uploadPhotos({png}));
    // The count covers the whole test: one request from the first run and one from this.
    EXPECT_EQ(requestsTo("POST", "/finance/physical-assets/41/images").size(), 2u);
    EXPECT_FALSE(model.errorText());
}

TEST_F(AssetsFakeTest, OnlyTheBackendsOwnImagesCarryTheToken)
{
    // A second server with an address of its own plays the other site, and it records its requests
    // so that their headers can be checked.
    FakeServer foreign;
    foreign.on("GET", "/x.png", [](const ReceivedRequest&) {
        FakeReply r;
        r.body = assetPngBytes();
        r.contentType = "image/png";
        return r;
    });
    server.on("GET", "/photos/own", [](const ReceivedRequest&) {
        FakeReply r;
        r.body = assetPngBytes();
        r.contentType = "image/png";
        return r;
    });
    // An absolute address is kept as it stands, while "/photos/own" is resolved against the
    // backend. This is how the two thumbnails reach different servers.
    const QByteArray foreignUrl = foreign.baseUrl().toString().toUtf8() + "/x.png";
    serveAssets("[" + assetJson(41, "本站", 1, "AUD", R"([{"id":1,"asset_id":41,"sort_order":0,"url":"/photos/own","kind":"photo"}])") +
                "," + assetJson(42, "外站", 1, "AUD", R"([{"id":2,"asset_id":42,"sort_order":0,"url":")" + foreignUrl + R"(","kind":"photo"}])") +
                "]");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    auto view = open();
    ASSERT_EQ(view->assetRows().size(), 2u);
    auto* own = view->assetRows()[0]->findChild<RemoteThumbnail*>();
    auto* other = view->assetRows()[1]->findChild<RemoteThumbnail*>();
    // Once both pictures show, both requests have been answered, so neither server's record is
    // read too early.
    WAIT_TRUE(own->showsImage() && other->showsImage(), 10000);
    ASSERT_TRUE(received("GET", "/photos/own"));
    EXPECT_EQ(firstRequestTo("GET", "/photos/own").header("authorization"), QByteArray("Bearer tok-amy"));
    // Exactly one request must have come in before front() is used on the list.
    ASSERT_EQ(foreign.requestCount(), 1u);
    EXPECT_FALSE(foreign.requests().front().hasHeader("authorization"));
}

//! One asset whose photo lies at `photo`.
QByteArray assetWithPhoto(const QByteArray& photo)
{
    // The array is kept in a local variable because assetJson takes a plain pointer, which has to
    // stay valid until the text is built.
    const QByteArray images = R"([{"id":1,"asset_id":41,"sort_order":0,"url":")" + photo + R"(","kind":"photo"}])";
    return "[" + assetJson(41, "相机", 1, "AUD", images.constData()) + "]";
}

//! The colour at the centre of a thumbnail as drawn.
QRgb centreOf(RemoteThumbnail* thumbnail)
{
    // Grabs the widget as it is painted, so the check covers what the user sees and not only which
    // bytes arrived.
    return thumbnail->grab().toImage().pixel(thumbnail->width() / 2, thumbnail->height() / 2);
}

// Amy's photo and ben's lie at the same address of another host, which answers each request in
// turn: amy's red, then ben's blue. After the switch, the screen shows ben's own.
TEST_F(AssetsFakeTest, APhotoLoadedForOneUserIsFetchedAgainForTheNext)
{
    FakeServer photos;
    FakeReply red;
    red.body = assetPngBytes(Qt::red);
    red.contentType = "image/png";
    // Copying red keeps the content type, and only the body is replaced.
    FakeReply blue = red;
    blue.body = assetPngBytes(Qt::blue);
    // The list is served one reply per request, so a blue picture can only come from a second
    // request.
    photos.on("GET", "/p.png", std::vector<FakeReply>{red, blue});
    serveAssets(assetWithPhoto(photos.baseUrl().toString().toUtf8() + "/p.png"));
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    auto view = open();
    auto* amys = view->assetRows().at(0)->findChild<RemoteThumbnail*>();
    WAIT_TRUE(amys->showsImage(), 10000);
    // The picture is a single colour and PNG loses nothing, so an exact match can be expected.
    EXPECT_EQ(centreOf(amys), qRgb(255, 0, 0));

    // The second user gets the same assets with the same photo address. A picture kept by address
    // alone would show red here.
    store->resetForUser(UserScope{QStringLiteral("ben"), 1});
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    ASSERT_EQ(view->assetRows().size(), 1u);
    // The thumbnail is taken from the rows as they are after the refresh, since the earlier
    // pointer belongs to the first user's rows.
    auto* bens = view->assetRows().at(0)->findChild<RemoteThumbnail*>();
    WAIT_EQ(photos.requestCount(), 2u, 10000);
    WAIT_TRUE(bens->showsImage(), 10000);
    EXPECT_EQ(centreOf(bens), qRgb(0, 0, 255));
}

TEST_F(AssetsFakeTest, FinancialSheetOpensFromTheRecordSavesTrimmedValueAndKeepsTextOnFailure)
{
    serveAssets("[]", R"({"value":250000,"currency":"CNY","updated":"2025-03-01"})");
    await(store->refreshAccountModel(QStringLiteral("2025-03"), false));
    // The first save is refused and the second accepted, so one sheet can go through both
    // outcomes.
    server.on("PUT", "/finance/financial-assets",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"数值超出范围"})", 422), FakeReply::json(R"({"ok":true})")});
    auto view = open();
    EXPECT_EQ(assetLabelIn(view->financialRow(), "financialAmount")->text(), QStringLiteral("¥250,000"));
    QTest::mouseClick(view->financialRow(), Qt::LeftButton);
    FinancialAssetsSheet* sheet = view->financialSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->valueField()->text(), QStringLiteral("250000.0"));
    EXPECT_EQ(sheet->valueSymbol()->text(), QStringLiteral("¥"));
    // A grouping comma makes the text unreadable as a number, so saving is blocked before any
    // request is made.
    sheet->valueField()->setText(QStringLiteral("1,234"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    // Blanks around the number are allowed and are trimmed only when it is read. The field itself
    // still shows them after the failed save.
    sheet->valueField()->setText(QStringLiteral(" 1234.5 "));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(sheet->errorLabel()->isVisibleTo(sheet), 10000);
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("数值超出范围"));
    EXPECT_EQ(sheet->valueField()->text(), QStringLiteral(" 1234.5 "));
    // The button must be enabled again after the failure, because the second click below sends the
    // same text once more.
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    assetShots(*sheet, QStringLiteral("FinancialAssetsSheet-error"), QSize(420, 380));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!view->financialSheet(), 10000);
    const auto puts = requestsTo("PUT", "/finance/financial-assets");
    ASSERT_EQ(puts.size(), 2u);
    // The second request is the accepted one. It sends 1234.5 as a number, with the record's
    // currency since the picker was not touched.
    EXPECT_EQ(bodyOf(puts[1]), (QJsonObject{{"value", 1234.5}, {"currency", "CNY"}}));
}

TEST_F(AssetsFakeTest, FinancialSheetWithoutARecordStartsEmptyInAud)
{
    // Nothing is served: the store holds no record when the sheet opens.
    auto view = open();
    QTest::mouseClick(view->financialRow(), Qt::LeftButton);
    FinancialAssetsSheet* sheet = view->financialSheet();
    ASSERT_TRUE(sheet);
    // With no record the field is empty and the currency falls back to AUD. An empty field is not
    // read as 0 here, so the sheet cannot be saved until a value is typed.
    EXPECT_EQ(sheet->valueField()->text(), QString());
    EXPECT_EQ(sheet->currencyPicker()->currentText(), QStringLiteral("AUD"));
    EXPECT_EQ(sheet->valueSymbol()->text(), QStringLiteral("A$"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    assetShots(*sheet, QStringLiteral("FinancialAssetsSheet-empty"), QSize(420, 380));
}

} // namespace
} // namespace kovalt::test
