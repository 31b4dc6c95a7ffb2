// SPDX-License-Identifier: MIT
#include "app/login/BrellinTokenSetupView.h"
#include "app/kit/theme/Theme.h"
#include "platform/Paths.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;

template <class Base>
class TokenSheet : public Base {
protected:
    void open(const QUrl& relay, std::chrono::milliseconds timeout = 8000ms)
    {
        BrellinTokenSetupOptions o;
        o.store = &this->relayStore;
        o.relayBase = relay;
        o.probeTimeout = timeout;
        o.onSaved = [this] { ++saved; };
        sheet = std::make_unique<BrellinTokenSetupView>(std::move(o));
        sheet->show();
        paste = sheet->template findChild<QPlainTextEdit*>("pasteTextEdit");
        save = sheet->template findChild<QAbstractButton*>("saveButton");
        ASSERT_TRUE(paste && save);
    }
    void pasteText(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        paste->setFocus();
        QTest::keyClick(paste, Qt::Key_V, Qt::ControlModifier);
    }
    QWidget* part(const char* name) const { return sheet->template findChild<QWidget*>(QString::fromLatin1(name)); }
    QString text(const char* name) const { return sheet->template findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    bool saveFinished()
    {
        return waitUntil([&] { return !sheet->model().isSaving() && (part("successRow")->isVisible() || part("errorRow")->isVisible()); });
    }

    std::unique_ptr<BrellinTokenSetupView> sheet;
    QPlainTextEdit* paste = nullptr;
    QAbstractButton* save = nullptr;
    int saved = 0;
};

using TokenSheetOnStandin = TokenSheet<StandinBackendTest>;

TEST_F(TokenSheetOnStandin, AStandinTokenPastedWithBlanksIsStoredTrimmedAndTheRelayAnswers)
{
    open(relayUrl());
    EXPECT_FALSE(part("existingTokenBlock")->isVisible());
    EXPECT_FALSE(part("errorRow")->isVisible());
    EXPECT_FALSE(save->isEnabled());
    screenshots(*sheet, QStringLiteral("BrellinTokenSetupView-empty"), BrellinTokenSetupView::kSize);

    pasteText(QStringLiteral("  \n ") + QString::fromLatin1(kRelayToken) + QStringLiteral(" \r\n\t"));
    ASSERT_EQ(paste->toPlainText().trimmed(), QString::fromLatin1(kRelayToken));
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(saveFinished());

    EXPECT_EQ(await(relayStore.bearer()), QString::fromLatin1(kRelayToken));
    EXPECT_TRUE(part("successRow")->isVisible());
    EXPECT_FALSE(part("errorRow")->isVisible());
    EXPECT_EQ(text("existingTokenLabel"), QStringLiteral("已有 token：rela…6789"));
    EXPECT_TRUE(paste->toPlainText().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(sheet->isVisible());
    screenshots(*sheet, QStringLiteral("BrellinTokenSetupView-saved"), BrellinTokenSetupView::kSize);
}

TEST_F(TokenSheetOnStandin, AWrongTokenIsStoredAndBothRowsShow)
{
    open(relayUrl());
    pasteText(QStringLiteral("not-the-relay-token-0123456789"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(saveFinished());
    EXPECT_TRUE(part("successRow")->isVisible());
    EXPECT_TRUE(part("errorRow")->isVisible());
    EXPECT_EQ(text("errorLabel"), BrellinTokenSetupModel::kUnreachableNotice);
    EXPECT_EQ(await(relayStore.bearer()), QStringLiteral("not-the-relay-token-0123456789"));
    EXPECT_EQ(saved, 1);
    // Both rows reach below the sheet's fixed height: its column scrolls, so the grab is taken
    // scrolled to the end (the clipping check of screenshot() does not know scroll areas).
    auto* scroll = sheet->findChild<QScrollArea*>();
    QCoreApplication::processEvents();
    scroll->ensureWidgetVisible(part("successRow"), 0, 0);
    QCoreApplication::processEvents();
    const QRect success(part("successRow")->mapTo(scroll->viewport(), QPoint(0, 0)), part("successRow")->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(success));
    const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
    // The folder is made here: which tests ran before this one in its shard is not fixed.
    ASSERT_TRUE(root.isEmpty() || QDir().mkpath(root + QStringLiteral("/login")));
    for (const bool dark : {false, true}) {
        if (root.isEmpty())
            break;
        Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet->grab().save(root + QStringLiteral("/login/BrellinTokenSetupView-unreachable-") +
                                       (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png")));
    }
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(TokenSheetOnStandin, ClearRemovesTheBlockAndSaysWhenTheFallbackFileStillHoldsOne)
{
    await(relayStore.store(QString::fromLatin1(kRelayToken)));
    open(relayUrl());
    ASSERT_TRUE(waitUntil([&] { return part("existingTokenBlock")->isVisible(); }));
    ASSERT_TRUE(paths::writePrivateFile(home.path() + QStringLiteral("/.config/brellin/bearer"), "fallback-token-0123456789abc\n"));

    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("clearButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !part("existingTokenBlock")->isVisible(); }));
    EXPECT_TRUE(part("clearNoticeRow")->isVisible());
    EXPECT_EQ(text("clearNoticeLabel"),
              QStringLiteral("已清除本机保存的 token，但 ~/.config/brellin/bearer 里仍有一个 token，仍会被使用。"));
    EXPECT_EQ(saved, 0);
    screenshots(*sheet, QStringLiteral("BrellinTokenSetupView-cleared-fallback"), BrellinTokenSetupView::kSize);
}

TEST_F(TokenSheetOnStandin, ATokenWithAControlCharacterIsRefused)
{
    open(relayUrl());
    pasteText(QStringLiteral("abcdefghijkl\u001bmnopqrstuvwxyz"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(saveFinished());
    EXPECT_EQ(text("errorLabel"), QStringLiteral("保存失败：中继令牌无效，无法保存"));
    EXPECT_FALSE(part("successRow")->isVisible());
    EXPECT_EQ(saved, 0);
}

struct ViewProbeCase {
    const char* name;
    FakeReply reply;
};

class TokenSheetProbe : public TokenSheet<FakeBackendTest>, public ::testing::WithParamInterface<ViewProbeCase> {
protected:
    FakeServer relay;
};

TEST_P(TokenSheetProbe, AnyAnswerButA200ShowsTheUnreachableNotice)
{
    relay.on("GET", "/health", GetParam().reply);
    open(relay.baseUrl(), 300ms);
    pasteText(QStringLiteral("probe-token-0123456789abcdef"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(saveFinished());
    EXPECT_TRUE(part("successRow")->isVisible());
    EXPECT_EQ(text("errorLabel"), BrellinTokenSetupModel::kUnreachableNotice);
    EXPECT_TRUE(part("errorRow")->isVisible());
    EXPECT_EQ(relay.requests().at(0).header("authorization"), "Bearer probe-token-0123456789abcdef");
    EXPECT_EQ(saved, 1);
}

FakeReply slow()
{
    FakeReply r = FakeReply::json(R"({"ok":true})");
    r.delay = 1500ms;
    return r;
}

INSTANTIATE_TEST_SUITE_P(Answers, TokenSheetProbe,
                         ::testing::Values(ViewProbeCase{"WrongToken", FakeReply::json(R"({"detail":"x"})", 401)},
                                           ViewProbeCase{"NoContent", FakeReply::json("", 204)},
                                           ViewProbeCase{"ServerError", FakeReply::json("", 500)},
                                           ViewProbeCase{"TimeOut", slow()}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
