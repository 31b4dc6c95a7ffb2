// SPDX-License-Identifier: MIT
// The finance settings screen: the exchange-rate card's loading, snapshot, editor and banners,
// and the credentials card, against a scripted server and the stand-in's owner and member.
#include "app/finance/dashboard/FXRateCardModel.h"
#include "app/finance/settings/FinanceSettingsView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/cards/Cards.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/finance/FxRateFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kovalt::test {
namespace {

// The two rates differ on purpose: the rate row shows 0.2051 from the latest reply, while the
// editor is prefilled from the setting's 0.2, so a test can tell which reply filled a widget.
const QByteArray kFxAutoSetting = R"({"manual":false,"rate":0.2})";
const QByteArray kFxApiLatest = R"({"rate":0.2051,"source":"api"})";

// Visibility is asked relative to the view, so a hidden ancestor inside it counts but the view's
// own state does not. A name that matches nothing reads as not shown, so a negative check holds
// for a widget that was never created as well as for a hidden one.
bool settingsShows(QWidget& view, const char* name)
{
    auto* w = view.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&view);
}

// The label must exist, since the result of the search is used directly. Its text is read whether
// or not it is visible, so checks on visibility go through settingsShows.
QString settingsText(QWidget& view, const char* name)
{
    return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Returns a null string for a banner that is missing or hidden, so text left in a hidden banner
// never counts as shown. The message label has the same object name in each banner, which is why
// the search goes to the banner first and then inside it.
QString settingsBanner(QWidget& view, const char* name)
{
    auto* banner = view.findChild<QWidget*>(QString::fromLatin1(name));
    if (!banner || !banner->isVisibleTo(&view))
        return QString();
    return banner->findChild<QLabel*>("bannerMessage")->text();
}

// Gives null when nothing has that name. pressSettings checks for it, while callers that use the
// result directly rely on the button being there.
QAbstractButton* settingsButton(QWidget& view, const char* name)
{
    return view.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on to its next step.
// The enabled check matters because a click on a disabled button does nothing and would surface
// later as a puzzling timeout.
void pressSettings(QWidget& view, const char* name)
{
    QAbstractButton* button = settingsButton(view, name);
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    // A row shown a moment ago is laid out first, so the press lands on the button.
    ASSERT_TRUE(waitUntil([button] { return !button->size().isEmpty() && button->isVisible(); })) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the field's content: whatever was there is selected and deleted first. With an empty
// text only that deletion has an effect, which is how the save cases produce an empty field.
void typeIntoSettings(QWidget& view, const char* field, const QString& text)
{
    auto* edit = view.findChild<QLineEdit*>(QString::fromLatin1(field));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Committed as an input method does, so wide spaces and CJK arrive as typed text too.
    QInputMethodEvent typing;
    // The string goes in as one piece, and sendEvent returns after the field has handled it, so
    // callers can press a button or read the text straight away.
    typing.setCommitString(text);
    QApplication::sendEvent(edit, &typing);
}

class FinanceSettings : public FxOwnerFakeTest {
protected:
    // Script the server before calling this, because opening the view sends the two rate requests.
    // The caller owns the view, and as a local of the test body it is destroyed before the fixture
    // and the app it was built on.
    std::unique_ptr<FinanceSettingsView> open()
    {
        auto view = std::make_unique<FinanceSettingsView>(*app);
        view->resize(1100, 760);
        view->show();
        return view;
    }
};

TEST_F(FinanceSettings, AFirstVisitShowsOnlyTheLoadingRowThenBothRowsAndWritesTheSnapshot)
{
    // Holding both replies freezes the screen in its loading state, so the checks before
    // gate.open() cannot race with the answers.
    Gate gate;
    server.on("GET", "/finance/settings/fx-rate", gate.hold(FakeReply::json(kFxAutoSetting)));
    server.on("GET", "/finance/fx-rate/latest", gate.hold(FakeReply::json(kFxApiLatest)));
    auto view = open();
    WAIT_EQ(server.requestCount(), std::size_t(2), 5000); // both at once
    EXPECT_TRUE(settingsShows(*view, "fxLoadingRow"));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("加载汇率设置…")));
    EXPECT_FALSE(settingsButton(*view, "fxRefresh")->isEnabled());
    EXPECT_FALSE(settingsShows(*view, "fxCurrentRow"));
    EXPECT_FALSE(settingsShows(*view, "fxModeRow"));

    gate.open();
    WAIT_TRUE(!view->fxModel().isFxLoading(), 5000);
    EXPECT_FALSE(settingsShows(*view, "fxLoadingRow"));
    // This is the latest reply's 0.2051, not the 0.2 in the setting.
    EXPECT_EQ(settingsText(*view, "fxCurrentRate"), QStringLiteral("1 CNY = A$0.2051"));
    EXPECT_EQ(settingsText(*view, "fxCurrentSource"), QStringLiteral("来源：实时 API"));
    // The setting carries a rate of 0.2, but with manual false the row names the mode and leaves
    // the number out.
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("自动（市场汇率）"));
    EXPECT_TRUE(settingsButton(*view, "fxRefresh")->isEnabled());
    const QJsonObject saved = snapshotObject(FinanceSettingsModel::kSnapshotKey);
    // The default is true, so a snapshot without the "manual" key fails here instead of passing as
    // false.
    EXPECT_EQ(saved.value("setting").toObject().value("manual").toBool(true), false);
    EXPECT_EQ(saved.value("setting").toObject().value("rate").toDouble(), 0.2);
    EXPECT_EQ(saved.value("latest").toObject().value("source").toString(), QStringLiteral("api"));
    EXPECT_TRUE(view->tursoCard()) << "the owner sees the credentials card";
    financeShots(*view, QStringLiteral("FinanceSettingsView-loaded"), QSize(1100, 760));
}

// Only the setting request fails; the latest rate would arrive as 0.2051. The screen still keeps
// the snapshot's values, and the stored bytes stay as they were, so half a load is never saved.
TEST_F(FinanceSettings, ASnapshotShowsAtOnceAndAFailedLoadKeepsItUnderTheMessage)
{
    writeSnapshot(FinanceSettingsModel::kSnapshotKey,
                  R"({"setting":{"manual":true,"rate":0.21},"latest":{"rate":0.21,"source":"cache"}})");
    // Taken before the view opens and compared as bytes, so even a rewrite that changed only the
    // formatting would be noticed.
    const auto before = snapshotBytes(FinanceSettingsModel::kSnapshotKey);
    Gate gate;
    server.on("GET", "/finance/settings/fx-rate", gate.hold(FakeReply::json(R"({"detail":"账本数据库忙"})", 503)));
    server.on("GET", "/finance/fx-rate/latest", gate.hold(FakeReply::json(kFxApiLatest)));
    auto view = open();
    // The gate is still closed, so this text can only come from the snapshot. Its 0.21 is written
    // with four decimals, as 0.2100.
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("1 CNY = A$0.2100"));
    EXPECT_EQ(settingsText(*view, "fxCurrentSource"), QStringLiteral("来源：缓存"));
    EXPECT_TRUE(view->fxModel().isFxLoading());
    EXPECT_FALSE(settingsShows(*view, "fxLoadingRow")) << "a known setting needs no loading row";
    gate.open();
    WAIT_TRUE(!view->fxModel().isFxLoading(), 5000);
    EXPECT_EQ(settingsBanner(*view, "fxErrorBanner"), QStringLiteral("加载失败：账本数据库忙"));
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("1 CNY = A$0.2100"));
    EXPECT_EQ(snapshotBytes(FinanceSettingsModel::kSnapshotKey), before);
}

// The mirror of the test above: here the setting loads and the latest rate fails. The fresh
// setting is manual at 0.19 and the snapshot's is automatic, so the automatic mode below shows
// that the two replies are accepted together or not at all.
TEST_F(FinanceSettings, AFailedLatestRateDropsTheLoadedSettingToo)
{
    writeSnapshot(FinanceSettingsModel::kSnapshotKey,
                  R"({"setting":{"manual":false},"latest":{"rate":0.2,"source":"api"}})");
    const auto before = snapshotBytes(FinanceSettingsModel::kSnapshotKey);
    server.on("GET", "/finance/settings/fx-rate", FakeReply::json(R"({"manual":true,"rate":0.19})"));
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(R"({"detail":"汇率源不可用"})", 500));
    auto view = open();
    WAIT_TRUE(!view->fxModel().isFxLoading() && view->fxModel().fxError(), 5000);
    EXPECT_EQ(settingsBanner(*view, "fxErrorBanner"), QStringLiteral("加载失败：汇率源不可用"));
    EXPECT_EQ(view->fxModel().fxSetting()->manual, false);
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("自动（市场汇率）"));
    EXPECT_EQ(snapshotBytes(FinanceSettingsModel::kSnapshotKey), before);
}

// With no snapshot there is nothing to fall back on, so the rate row stays hidden even though its
// own request succeeded. Refresh has to be enabled as the way to try again.
TEST_F(FinanceSettings, WithoutSnapshotAFailedLoadLeavesOnlyTheBannerAndAnEnabledRefresh)
{
    server.on("GET", "/finance/settings/fx-rate", FakeReply::json(R"({"detail":"维护中"})", 503));
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(kFxApiLatest));
    auto view = open();
    WAIT_TRUE(!view->fxModel().isFxLoading() && view->fxModel().fxError(), 5000);
    EXPECT_FALSE(settingsShows(*view, "fxModeRow"));
    EXPECT_FALSE(settingsShows(*view, "fxCurrentRow"));
    EXPECT_FALSE(settingsShows(*view, "fxLoadingRow"));
    EXPECT_TRUE(settingsButton(*view, "fxRefresh")->isEnabled());
    // A failed first load writes no snapshot, so the next visit starts with the loading row again.
    EXPECT_FALSE(snapshotBytes(FinanceSettingsModel::kSnapshotKey));
}

// The prefill follows the setting's rate, not its mode: an automatic setting with 0.2 still offers
// 0.2000, and a manual one without a rate leaves the field empty. 0.19876 is rounded to 0.1988 in
// both the mode text and the field.
TEST_F(FinanceSettings, TheEditorStartsFromTheSettingsRate)
{
    const struct {
        const char* setting;
        const char* mode;
        const char* prefill;
    } cases[] = {{R"({"manual":false,"rate":0.2})", "自动（市场汇率）", "0.2000"},
                 {R"({"manual":true})", "已设定", ""},
                 {R"({"manual":true,"rate":0.19876})", "1 CNY = A$0.1988", "0.1988"}};
    // A reply without a rate is still a successful load; it shows as unknown with an unavailable
    // source, not as an error.
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(R"({"source":"none"})"));
    for (const auto& c : cases) {
        server.on("GET", "/finance/settings/fx-rate", FakeReply::json(c.setting));
        auto view = open();
        // A setting can already be there from a snapshot before the replies arrive, so the end of
        // the load is awaited too. Otherwise a case could be checked against the setting of the
        // one before it.
        WAIT_TRUE(view->fxModel().fxSetting().has_value() && !view->fxModel().isFxLoading(), 5000);
        EXPECT_EQ(settingsText(*view, "fxModeText"), QString::fromUtf8(c.mode)) << c.setting;
        EXPECT_EQ(settingsText(*view, "fxCurrentRate"), QStringLiteral("未知"));
        EXPECT_EQ(settingsText(*view, "fxCurrentSource"), QStringLiteral("来源：不可用"));
        EXPECT_FALSE(settingsShows(*view, "fxEditor"));
        EXPECT_EQ(settingsButton(*view, "fxEdit")->text(), QStringLiteral("修改"));
        // The same button opens and closes the editor, and its text tells which of the two the
        // next press does.
        pressSettings(*view, "fxEdit");
        EXPECT_TRUE(settingsShows(*view, "fxEditor"));
        EXPECT_EQ(settingsButton(*view, "fxEdit")->text(), QStringLiteral("取消"));
        EXPECT_EQ(view->findChild<QLineEdit*>("fxRateField")->text(), QString::fromUtf8(c.prefill)) << c.setting;
    }
}

// One row of the save table. Whether a body is expected also selects the banner: with one, the
// text is looked for in the success banner, without one in the error banner.
struct FxSaveCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    QString typed;
    std::optional<QByteArray> sent; //!< the PUT body; none: nothing sent
    QString banner;
    bool editorOpen;
};

// Shared by the values outside the range and by text that is no number, so a user sees one message
// for each refused entry.
const QString kFxRangeMessage = QStringLiteral("汇率应在 0.01–10 之间（CNY→AUD 通常 0.18–0.25）");

class FinanceSettingsSave : public FinanceSettings, public ::testing::WithParamInterface<FxSaveCase> {};

// Runs one typed text through the whole path from field to request to banner. An accepted value
// empties the field and closes the editor; a refused one sends nothing and leaves both as they
// were.
TEST_P(FinanceSettingsSave, WhatTheFieldSendsAndSays)
{
    server.on("GET", "/finance/settings/fx-rate", FakeReply::json(kFxAutoSetting));
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(kFxApiLatest));
    // The reply gives 0.3 for whatever rate was sent. The banners in the table name the typed
    // rate, such as 0.0100, so they are built from the value sent and not from the answer.
    server.on("PUT", "/finance/settings/fx-rate", [](const ReceivedRequest& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        return FakeReply::json(body.contains("rate") ? R"({"manual":true,"rate":0.3})" : R"({"manual":false})");
    });
    auto view = open();
    WAIT_TRUE(view->fxModel().fxSetting().has_value() && !view->fxModel().isFxLoading(), 5000);
    pressSettings(*view, "fxEdit");
    typeIntoSettings(*view, "fxRateField", GetParam().typed);
    pressSettings(*view, "fxSave");
    // The success is awaited because it depends on the server's reply. The other branch waits for
    // nothing, since the range check answers within the press itself.
    if (GetParam().sent) {
        WAIT_TRUE(!view->fxModel().isSavingFx() && view->fxModel().fxSuccess(), 5000);
        const auto puts = sentTo("PUT", "/finance/settings/fx-rate");
        ASSERT_EQ(puts.size(), 1u);
        // Both sides are parsed, so spacing in the body does not matter.
        EXPECT_EQ(QJsonDocument::fromJson(puts[0].body), QJsonDocument::fromJson(*GetParam().sent));
        EXPECT_EQ(settingsBanner(*view, "fxSuccessBanner"), GetParam().banner);
        EXPECT_FALSE(settingsShows(*view, "fxErrorBanner"));
        EXPECT_EQ(view->findChild<QLineEdit*>("fxRateField")->text(), QString());
        // The setting of the reply and the latest rate asked again after it.
        EXPECT_EQ(sentTo("GET", "/finance/fx-rate/latest").size(), 2u);
    } else {
        EXPECT_EQ(settingsBanner(*view, "fxErrorBanner"), GetParam().banner);
        EXPECT_TRUE(sentTo("PUT", "/finance/settings/fx-rate").empty());
        EXPECT_EQ(view->findChild<QLineEdit*>("fxRateField")->text(), GetParam().typed) << "the text stays for a fix";
    }
    EXPECT_EQ(settingsShows(*view, "fxEditor"), GetParam().editorOpen);
}

// Both ends of the range are allowed: 0.01 and 10 are sent, 0.005 and 12 are refused. An empty
// field means going back to the market rate, so "abc" and "0,2050" must be refused and not read as
// empty, or a typing slip would drop the manual rate.
INSTANTIATE_TEST_SUITE_P(
    FinanceSettings, FinanceSettingsSave,
    ::testing::Values(
        FxSaveCase{"TooSmall", QStringLiteral("0.005"), std::nullopt, kFxRangeMessage, true},
        FxSaveCase{"TooLarge", QStringLiteral("12"), std::nullopt, kFxRangeMessage, true},
        FxSaveCase{"LettersAreRefusedNotARestore", QStringLiteral("abc"), std::nullopt, kFxRangeMessage, true},
        FxSaveCase{"DecimalCommaIsRefusedNotARestore", QStringLiteral("0,2050"), std::nullopt, kFxRangeMessage, true},
        FxSaveCase{"LowestRate", QStringLiteral("0.01"), R"({"rate":0.01})", QStringLiteral("已设为手动汇率 1 CNY = A$0.0100"), false},
        FxSaveCase{"HighestRate", QStringLiteral("10"), R"({"rate":10})", QStringLiteral("已设为手动汇率 1 CNY = A$10.0000"), false},
        FxSaveCase{"BlanksAroundAreTrimmed", QStringLiteral(" 0.2050 "), R"({"rate":0.205})",
                 QStringLiteral("已设为手动汇率 1 CNY = A$0.2050"), false},
        FxSaveCase{"EmptyRestoresTheMarketRate", QString(), "{}", QStringLiteral("已恢复自动市场汇率"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one view through restore, a refused value, cancel and reopening, because what each step
// leaves behind is the point. The order matters: the success banner checked later comes from the
// restore at the start.
TEST_F(FinanceSettings, RestoreSendsNoRateAndCancelDropsTextAndErrorButKeepsSuccess)
{
    server.on("GET", "/finance/settings/fx-rate", FakeReply::json(R"({"manual":true,"rate":0.3})"));
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(kFxApiLatest));
    server.on("PUT", "/finance/settings/fx-rate", FakeReply::json(R"({"manual":false})"));
    auto view = open();
    WAIT_TRUE(view->fxModel().fxSetting().has_value() && !view->fxModel().isFxLoading(), 5000);
    pressSettings(*view, "fxEdit");
    // The editor was just prefilled from the setting's 0.3, yet the body checked below is an empty
    // object, so restoring ignores the text in the field.
    pressSettings(*view, "fxRestore");
    WAIT_TRUE(view->fxModel().fxSuccess().has_value() && !view->fxModel().isSavingFx(), 5000);
    EXPECT_EQ(QJsonDocument::fromJson(sentTo("PUT", "/finance/settings/fx-rate").at(0).body).object(), QJsonObject());
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("自动（市场汇率）"));

    pressSettings(*view, "fxEdit");
    // 99 is above the limit of 10, so this save is refused locally and the editor stays open for
    // the cancel that follows.
    typeIntoSettings(*view, "fxRateField", QStringLiteral("99"));
    pressSettings(*view, "fxSave");
    EXPECT_EQ(settingsBanner(*view, "fxErrorBanner"), kFxRangeMessage);
    EXPECT_EQ(settingsBanner(*view, "fxSuccessBanner"), QStringLiteral("已恢复自动市场汇率")) << "a refused value keeps it";
    financeShots(*view, QStringLiteral("FinanceSettingsView-banners"), QSize(1100, 760));
    pressSettings(*view, "fxEdit"); // 取消
    EXPECT_FALSE(settingsShows(*view, "fxEditor"));
    EXPECT_FALSE(settingsShows(*view, "fxErrorBanner"));
    EXPECT_EQ(settingsBanner(*view, "fxSuccessBanner"), QStringLiteral("已恢复自动市场汇率"));
    // Reopening fills the field from the current setting again, so neither the refused 99 nor the
    // earlier 0.3 may come back.
    pressSettings(*view, "fxEdit");
    EXPECT_EQ(view->findChild<QLineEdit*>("fxRateField")->text(), QString()) << "the new setting has no rate";
    // Each banner closes by its own button.
    QTest::mouseClick(view->findChild<QWidget*>("fxSuccessBanner")->findChild<QAbstractButton*>("bannerClose"),
                      Qt::LeftButton);
    EXPECT_FALSE(settingsShows(*view, "fxSuccessBanner"));
}

// The reply to the save is held so that the state in between can be examined, then released as a
// failure.
TEST_F(FinanceSettings, WhileSavingBothButtonsWaitAndAFailureKeepsEditorAndText)
{
    server.on("GET", "/finance/settings/fx-rate", FakeReply::json(kFxAutoSetting));
    server.on("GET", "/finance/fx-rate/latest", FakeReply::json(kFxApiLatest));
    Gate gate;
    server.on("PUT", "/finance/settings/fx-rate", gate.hold(FakeReply::json(R"({"detail":"汇率写入失败"})", 500)));
    auto view = open();
    WAIT_TRUE(view->fxModel().fxSetting().has_value() && !view->fxModel().isFxLoading(), 5000);
    pressSettings(*view, "fxEdit");
    typeIntoSettings(*view, "fxRateField", QStringLiteral("0.2100"));
    pressSettings(*view, "fxSave");
    // Once the request has arrived and its reply is held, the saving state lasts until the gate
    // opens.
    WAIT_EQ(sentTo("PUT", "/finance/settings/fx-rate").size(), std::size_t(1), 5000);
    EXPECT_FALSE(settingsButton(*view, "fxSave")->isEnabled());
    EXPECT_FALSE(settingsButton(*view, "fxRestore")->isEnabled());
    EXPECT_TRUE(settingsShows(*view, "fxSaving"));
    financeShots(*view, QStringLiteral("FinanceSettingsView-editing"), QSize(1100, 760));
    gate.open();
    WAIT_TRUE(!view->fxModel().isSavingFx(), 5000);
    EXPECT_EQ(settingsBanner(*view, "fxErrorBanner"), QStringLiteral("保存失败：汇率写入失败"));
    EXPECT_TRUE(settingsShows(*view, "fxEditor"));
    EXPECT_EQ(view->findChild<QLineEdit*>("fxRateField")->text(), QStringLiteral("0.2100"));
    EXPECT_TRUE(settingsButton(*view, "fxSave")->isEnabled());
    // The setting on screen changes only with a successful reply; 0.2100 was never shown as the
    // mode while it was being saved.
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("自动（市场汇率）"));
}

// ---- the credentials card ------------------------------------------------------------------------

class LedgerCredentials : public FinanceSettings {
protected:
    // The screen loads the rate card whichever card a test is about, so both of its requests get
    // an answer here and the credentials tests need to script only their own route.
    void SetUp() override
    {
        FinanceSettings::SetUp();
        server.on("GET", "/finance/settings/fx-rate", FakeReply::json(kFxAutoSetting));
        server.on("GET", "/finance/fx-rate/latest", FakeReply::json(kFxApiLatest));
    }
    // Callers use back() for the latest save and the size for the number of saves in the test.
    std::vector<ReceivedRequest> sent() const { return sentTo("POST", "/finance/config/turso"); }
    // A token of an exact length, to test either side of the limit: 39 characters are refused and
    // 40 are accepted.
    QString tokenOf(int length) const { return QString(length, u'k'); }
};

// The button needs some text in both fields, and the rules are applied only on the press. Blanks
// alone are enough to enable it, but they are trimmed before the check, so the last case is
// refused for its URL.
TEST_F(LedgerCredentials, RefusedValuesSendNothingAndKeepBothFields)
{
    auto view = open();
    EXPECT_FALSE(settingsButton(*view, "tursoSave")->isEnabled()) << "both fields empty";
    typeIntoSettings(*view, "tursoUrl", QStringLiteral("libsql://ledger.turso.io"));
    EXPECT_FALSE(settingsButton(*view, "tursoSave")->isEnabled()) << "the token is still empty";
    // The second token has 42 characters with its blanks and 39 without them, and the message
    // counts 39. In the third case both values are wrong and the URL is the one reported, so it is
    // checked first.
    const struct {
        QString url;
        QString token;
        QString message;
    } cases[] = {
        {QStringLiteral("https://ledger.turso.io"), tokenOf(50), QStringLiteral("URL 须以 libsql:// 开头")},
        {QStringLiteral("libsql://ledger.turso.io"), QStringLiteral("  ") + tokenOf(39) + QStringLiteral(" "), QStringLiteral("Token 须 ≥ 40 字符（当前 39 字符）")},
        {QStringLiteral("https://ledger.turso.io"), tokenOf(3), QStringLiteral("URL 须以 libsql:// 开头")},
        {QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("URL 须以 libsql:// 开头")},
    };
    for (const auto& c : cases) {
        typeIntoSettings(*view, "tursoUrl", c.url);
        typeIntoSettings(*view, "tursoToken", c.token);
        pressSettings(*view, "tursoSave");
        EXPECT_EQ(settingsBanner(*view, "tursoErrorBanner"), c.message);
        // Trimming applies to the checked value only; the field keeps the text exactly as typed,
        // blanks included.
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoUrl")->text(), c.url);
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoToken")->text(), c.token);
    }
    EXPECT_TRUE(sent().empty());
}

// The banner shows the server's message when there is one and a built-in text otherwise. The
// fields are emptied so that the token does not stay on the screen after a save.
TEST_F(LedgerCredentials, ASavedConfigurationSaysSoAndEmptiesBothFields)
{
    const struct {
        const char* reply;
        QString banner;
    } cases[] = {{R"({"ok":true})", QStringLiteral("配置已更新，服务端重启后生效")},
                 {R"({"ok":true,"message":"<b>已保存</b>，重启后生效"})", QStringLiteral("<b>已保存</b>，重启后生效")}};
    auto view = open();
    for (const auto& c : cases) {
        server.on("POST", "/finance/config/turso", FakeReply::json(c.reply));
        typeIntoSettings(*view, "tursoUrl", QStringLiteral(" libsql://ledger.turso.io\t"));
        // The blank in front is the wide ideographic space. Without it and the trailing one the
        // token has exactly 40 characters, the shortest that is accepted.
        typeIntoSettings(*view, "tursoToken", QStringLiteral("\u3000") + tokenOf(40) + QStringLiteral(" "));
        pressSettings(*view, "tursoSave");
        WAIT_TRUE(view->tursoModel().success().has_value() && !view->tursoModel().isSaving(), 5000);
        EXPECT_EQ(settingsBanner(*view, "tursoSuccessBanner"), c.banner);
        // The server's message shows as written, never as markup.
        EXPECT_EQ(view->findChild<QWidget*>("tursoSuccessBanner")->findChild<QLabel*>("bannerMessage")->textFormat(),
                  Qt::PlainText);
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoUrl")->text(), QString());
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoToken")->text(), QString());
        // The view is reused for both cases, so the last request is the one that belongs to this
        // round.
        const QJsonObject body = QJsonDocument::fromJson(sent().back().body).object();
        EXPECT_EQ(body.value("url").toString(), QStringLiteral("libsql://ledger.turso.io"));
        EXPECT_EQ(body.value("token").toString(), tokenOf(40));
    }
    financeShots(*view, QStringLiteral("FinanceSettingsView-credentials-saved"), QSize(1100, 760));
}

// Covers three kinds of refusal: an error status with a detail, a normal reply with "ok" false and
// a message, and the same without a message, which gets a built-in text. "ok" therefore has to be
// read even when the request itself succeeded.
TEST_F(LedgerCredentials, AFailureOrARefusalByTheBackendKeepsBothFieldsForAnotherTry)
{
    const struct {
        FakeReply reply;
        QString banner;
    } cases[] = {{FakeReply::json(R"({"detail":"只有管理员可以修改数据库连接"})", 403),
                  QStringLiteral("保存失败：只有管理员可以修改数据库连接")},
                 {FakeReply::json(R"({"ok":false,"message":"token 无效"})"), QStringLiteral("保存失败：token 无效")},
                 {FakeReply::json(R"({"ok":false})"), QStringLiteral("保存失败：服务端未完成该操作")}};
    auto view = open();
    for (const auto& c : cases) {
        server.on("POST", "/finance/config/turso", c.reply);
        typeIntoSettings(*view, "tursoUrl", QStringLiteral("libsql://ledger.turso.io"));
        // 41 characters pass the local check, so the refusal comes from the server.
        typeIntoSettings(*view, "tursoToken", tokenOf(41));
        pressSettings(*view, "tursoSave");
        WAIT_TRUE(view->tursoModel().error().has_value() && !view->tursoModel().isSaving(), 5000);
        EXPECT_EQ(settingsBanner(*view, "tursoErrorBanner"), c.banner);
        EXPECT_FALSE(settingsShows(*view, "tursoSuccessBanner"));
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoUrl")->text(), QStringLiteral("libsql://ledger.turso.io"));
        EXPECT_EQ(view->findChild<QLineEdit*>("tursoToken")->text(), tokenOf(41));
    }
    // The 403 in the first case must not be taken for an expired sign-in, so the stored token is
    // still there.
    EXPECT_TRUE(credentials.hasToken());
    EXPECT_FALSE(app->authFailedAt()) << "a rejected save is shown, never a sign-out";
}

TEST_F(LedgerCredentials, TheTokenIsMaskedAgainWhenFocusLeavesAndEverythingGoesWhenTheScreenHides)
{
    auto view = open();
    // Qt gives keyboard focus only within the active window; without this the setFocus calls below
    // would not bring the focus changes that mask the token.
    QApplication::setActiveWindow(view.get());
    auto* token = view->findChild<QLineEdit*>("tursoToken");
    auto* eye = settingsButton(*view, "tursoEye");
    typeIntoSettings(*view, "tursoUrl", QStringLiteral("libsql://ledger.turso.io"));
    typeIntoSettings(*view, "tursoToken", tokenOf(45));
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->accessibleName(), QStringLiteral("显示 token"));
    token->setFocus();
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(token->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->accessibleName(), QStringLiteral("隐藏 token"));
    EXPECT_EQ(token->text(), tokenOf(45)) << "the eye keeps the text";
    eye->setFocus(); // the field's own eye keeps it shown
    EXPECT_EQ(token->echoMode(), QLineEdit::Normal);
    // Focus now leaves for a widget other than the field and its eye, and that is what masks the
    // token again.
    view->findChild<QLineEdit*>("tursoUrl")->setFocus();
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->accessibleName(), QStringLiteral("显示 token"));

    // Shown once more, so that hiding the screen has an unmasked token to reset as well as two
    // texts to clear.
    QTest::mouseClick(eye, Qt::LeftButton);
    view->hide();
    view->show();
    EXPECT_EQ(token->text(), QString());
    EXPECT_EQ(view->findChild<QLineEdit*>("tursoUrl")->text(), QString());
    EXPECT_EQ(token->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(settingsButton(*view, "tursoSave")->isEnabled());
}

// Saves the same pair twice, once refused and once accepted, then searches the places where the
// application stores data. The texts are distinctive, so a match cannot be a coincidence.
TEST_F(LedgerCredentials, NeitherTextIsKeptOnTheDevice)
{
    const QString url = QStringLiteral("libsql://secret-ledger-host.turso.io");
    const QString token = QStringLiteral("secret-token-") + tokenOf(40);
    // The replies are used in order: the first save gets the 422 and the second the success,
    // matching the two banners in the loop.
    server.on("POST", "/finance/config/turso",
              std::vector{FakeReply::json(R"({"detail":"稍后再试"})", 422), FakeReply::json(R"({"ok":true})")});
    auto view = open();
    // The rate snapshot is written by a completed load, and the search at the end counts on
    // finding at least that file.
    WAIT_TRUE(!view->fxModel().isFxLoading(), 5000);
    for (const char* banner : {"tursoErrorBanner", "tursoSuccessBanner"}) {
        typeIntoSettings(*view, "tursoUrl", url);
        typeIntoSettings(*view, "tursoToken", token);
        pressSettings(*view, "tursoSave");
        WAIT_TRUE(!settingsBanner(*view, banner).isEmpty() && !view->tursoModel().isSaving(), 5000);
    }
    EXPECT_EQ(sent().size(), 2u);
    view->hide();

    // Neither in the settings nor in any file the application wrote (the rate snapshot among them).
    QSettings settings;
    // Brings this object and the stored settings into line before the keys are listed.
    settings.sync();
    for (const QString& key : settings.allKeys()) {
        const QString value = settings.value(key).toString();
        EXPECT_FALSE(value.contains(url) || value.contains(token)) << key.toStdString();
    }
    int files = 0;
    // Hidden files and subdirectories are included, so a cache or a dot file is searched too.
    for (const QString& root : {home.dataHome(), home.configHome()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be read ends the test, because skipping it would leave its
            // content unchecked.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            ++files;
            EXPECT_FALSE(bytes.contains(url.toUtf8())) << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains(token.toUtf8())) << file.fileName().toStdString();
        }
    }
    EXPECT_GT(files, 0) << "the rate snapshot at least was written, so the search looked somewhere";
}

// ---- over the stand-in ------------------------------------------------------------------------------

class SettingsOverStandin : public FinanceStandinTest {};

TEST_F(SettingsOverStandin, TheOwnerSetsAManualRateAndHandsOverCredentials)
{
    FinanceSubScreenView section(*app, QStringLiteral("settings"));
    // The page is reached through the section, as in the application; the cast gives null if
    // "settings" leads to another screen, and the assertion then stops the test.
    auto* view = qobject_cast<FinanceSettingsView*>(section.page());
    ASSERT_TRUE(view);
    section.resize(1100, 760);
    section.show();
    // The dashboard's rate card, on screen beside the settings.
    FXRateCardModel card(app->finance());
    card.setShown(true);
    WAIT_TRUE(view->fxModel().fxSetting().has_value() && !view->fxModel().isFxLoading(), 10000);
    WAIT_TRUE(card.state().rate.has_value() && !card.state().loading, 10000);
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("自动（市场汇率）"));
    EXPECT_EQ(settingsText(*view, "fxCurrentRate"), QStringLiteral("1 CNY = A$0.2105"));
    EXPECT_EQ(settingsText(*view, "fxCurrentSource"), QStringLiteral("来源：市场价"));
    // The snapshot belongs to the account that loaded it.
    EXPECT_TRUE(WidgetCache::loadSync<FxSettingsSnapshot>(QStringLiteral("owner"), FinanceSettingsModel::kSnapshotKey));
    EXPECT_FALSE(WidgetCache::loadSync<FxSettingsSnapshot>(QStringLiteral("member"), FinanceSettingsModel::kSnapshotKey));
    pressSettings(*view, "fxEdit");
    typeIntoSettings(*view, "fxRateField", QStringLiteral("0.2200"));
    pressSettings(*view, "fxSave");
    WAIT_TRUE(view->fxModel().fxSuccess().has_value() && !view->fxModel().isSavingFx(), 10000);
    EXPECT_EQ(settingsText(*view, "fxModeText"), QStringLiteral("1 CNY = A$0.2200"));
    // The rate in force, wherever a rate shows.
    EXPECT_EQ(settingsText(*view, "fxCurrentRate"), QStringLiteral("1 CNY = A$0.2200"));
    EXPECT_EQ(settingsText(*view, "fxCurrentSource"), QStringLiteral("来源：手动设定"));
    // 1 / 0.22 is 4.5454…, shown with three decimals. It is awaited because the card is updated on
    // its own, not by the press.
    WAIT_EQ(card.rateText(), QStringLiteral("¥4.545"), 10000);
    EXPECT_EQ(card.inverseText(), QStringLiteral("¥1 = A$0.2200"));

    ASSERT_TRUE(view->tursoCard());
    typeIntoSettings(*view, "tursoUrl", QStringLiteral("libsql://household-ledger.turso.io"));
    typeIntoSettings(*view, "tursoToken", QString(48, u'z'));
    pressSettings(*view, "tursoSave");
    WAIT_TRUE(view->tursoModel().success().has_value(), 10000);
    EXPECT_EQ(settingsBanner(*view, "tursoSuccessBanner"), QStringLiteral("已保存，后端重启后生效"));
}

TEST_F(SettingsOverStandin, TheMemberSeesTheRateButNoCredentialsCard)
{
    // The account is switched before the view is built, so the view is created for the member from
    // the start.
    signIn(QStringLiteral("member"));
    FinanceSettingsView view(*app);
    view.resize(1100, 760);
    view.show();
    WAIT_TRUE(view.fxModel().fxSetting().has_value() && !view.fxModel().isFxLoading(), 10000);
    // The card does not exist at all for a member, instead of being there and hidden; its heading
    // is looked for as well.
    EXPECT_FALSE(view.tursoCard());
    EXPECT_FALSE(showsText(&view, QStringLiteral("Turso 数据库配置")));
    financeShots(view, QStringLiteral("FinanceSettingsView-member"), QSize(1100, 760));
}

} // namespace
} // namespace kovalt::test
