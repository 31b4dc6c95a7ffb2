// SPDX-License-Identifier: MIT
#include "app/login/BrellinTokenSetupModel.h"
#include "platform/Paths.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QNetworkAccessManager>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;

struct PreviewCase {
    const char* name;
    QString token;
    QString preview;
};

class TokenPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(TokenPreview, HidesTokensUnder24CharactersEntirely)
{
    EXPECT_EQ(BrellinTokenSetupModel::preview(GetParam().token), GetParam().preview);
}

const QString kBullets = QStringLiteral("•••••");

INSTANTIATE_TEST_SUITE_P(
    Lengths, TokenPreview,
    ::testing::Values(PreviewCase{"Twelve", QStringLiteral("abcdefghijkl"), kBullets},
                      PreviewCase{"Thirteen", QStringLiteral("abcdefghijklm"), kBullets},
                      PreviewCase{"TwentyThree", QStringLiteral("abcdefghijklmnopqrstuvw"), kBullets},
                      PreviewCase{"TwentyFour", QStringLiteral("abcdefghijklmnopqrstuvwx"), QStringLiteral("abcd…uvwx")},
                      PreviewCase{"Long", QStringLiteral("relay-secret-token-0123456789"), QStringLiteral("rela…6789")},
                      // 23 user-perceived characters although far more UTF-16 units.
                      PreviewCase{"CountsCharactersNotUnits",
                                  QStringLiteral("👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻👩‍💻"),
                                  kBullets},
                      PreviewCase{"CutsWholeCharacters", QStringLiteral("👩‍💻bcdefghijklmnopqrstuvwx🇦🇺"),
                                  QStringLiteral("👩‍💻bcd…vwx🇦🇺")}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProbeCase {
    const char* name;
    FakeReply reply;
    bool reachable;
    // Long enough for a loaded machine; only the slow case waits it out.
    std::chrono::milliseconds timeout = 5s;
};

class RelayProbeStatuses : public ::testing::TestWithParam<ProbeCase> {
protected:
    TempHome home;
    FakeServer relay;
    QNetworkAccessManager network;
};

TEST_P(RelayProbeStatuses, OnlyA200CountsAsReachable)
{
    relay.on("GET", "/health", GetParam().reply);
    const std::optional<int> status =
        await(RelayProbe::healthStatus(network, relay.baseUrl(), QStringLiteral("tok 1"), GetParam().timeout));
    EXPECT_EQ(RelayProbe::isReachable(status), GetParam().reachable);
    const auto requests = relay.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].header("authorization"), "Bearer tok 1");
}

FakeReply delayed(std::chrono::milliseconds delay)
{
    FakeReply r = FakeReply::json(R"({"ok":true})");
    r.delay = delay;
    return r;
}

FakeReply redirectElsewhere()
{
    FakeReply r;
    r.status = 302;
    r.headers = {{"Location", "http://127.0.0.2:9/health"}};
    return r;
}

INSTANTIATE_TEST_SUITE_P(Answers, RelayProbeStatuses,
                         ::testing::Values(ProbeCase{"Ok", FakeReply::json(R"({"ok":true})"), true},
                                           ProbeCase{"OkWithAnyBody", FakeReply::json("not json"), true},
                                           ProbeCase{"NoContent", FakeReply::json("", 204), false},
                                           ProbeCase{"Created", FakeReply::json("{}", 201), false},
                                           ProbeCase{"WrongToken", FakeReply::json(R"({"detail":"x"})", 401), false},
                                           ProbeCase{"ServerError", FakeReply::json("", 500), false},
                                           ProbeCase{"RedirectToAnotherHost", redirectElsewhere(), false},
                                           ProbeCase{"TooSlow", delayed(2s), false, 300ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RelayProbe, NoAnswerAndAnInsecureAddressCountAsUnreachable)
{
    QNetworkAccessManager network;
    int closedPort = 0;
    {
        FakeServer gone;
        closedPort = gone.port();
    }
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(await(RelayProbe::healthStatus(network, closed, QStringLiteral("t"), 2s)), std::nullopt);
    // Plain http to another machine would show the token on the wire: not even sent.
    EXPECT_EQ(await(RelayProbe::healthStatus(network, QUrl(QStringLiteral("http://relay.example")), QStringLiteral("t"), 2s)),
              std::nullopt);
}

//! The sheet against a scripted relay.
class TokenSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<BrellinTokenSetupModel> makeModel()
    {
        BrellinTokenSetupOptions o;
        o.store = &store;
        o.relayBase = relay.baseUrl();
        o.probeTimeout = 500ms;
        o.onSaved = [this] { ++saved; };
        return std::make_unique<BrellinTokenSetupModel>(std::move(o));
    }
    QString storedToken() { return await(store.bearer()); }
    QString fallbackFile() const { return home.path() + QStringLiteral("/.config/brellin/bearer"); }

    TempHome home;
    FakeServer relay;
    MemorySecretStore secrets;
    RelayBearerStore store{secrets, QStringLiteral("relay")};
    int saved = 0;
    std::unique_ptr<BrellinTokenSetupModel> model = makeModel();
};

TEST_F(TokenSheetTest, APasteIsStoredTrimmedProbedAndPreviewed)
{
    relay.on("GET", "/health", FakeReply::json(R"({"ok":true})"));
    const QString token = QStringLiteral("abcd efgh-ijkl-mnop-qrstuvwxyz");
    model->setPastedToken(QStringLiteral(" \n\t") + token + QStringLiteral(" \r\n"));
    EXPECT_TRUE(model->canSave());

    await(model->save());

    EXPECT_EQ(storedToken(), token); // the inner blank stays
    EXPECT_EQ(relay.requests().at(0).header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(model->saveSucceeded());
    EXPECT_FALSE(model->saveError());
    EXPECT_EQ(model->existingTokenPreview(), QStringLiteral("abcd…wxyz"));
    EXPECT_TRUE(model->pastedToken().isEmpty());
    EXPECT_FALSE(model->canSave());
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(saved, 1);
}

TEST_F(TokenSheetTest, AnUnreachableRelayStillStoresAndShowsBothRows)
{
    relay.on("GET", "/health", FakeReply::json(R"({"detail":"bad"})", 401));
    model->setPastedToken(QStringLiteral("Bearer 0123456789abcdefghijklmn"));
    await(model->save());
    EXPECT_EQ(storedToken(), QStringLiteral("Bearer 0123456789abcdefghijklmn")); // the prefix is kept
    EXPECT_EQ(relay.requests().at(0).header("authorization"), "Bearer Bearer 0123456789abcdefghijklmn");
    EXPECT_TRUE(model->saveSucceeded());
    EXPECT_EQ(model->saveError(), BrellinTokenSetupModel::kUnreachableNotice);
    EXPECT_EQ(saved, 1);
}

TEST_F(TokenSheetTest, ATokenWithAControlCharacterIsRefused)
{
    model->setPastedToken(QStringLiteral("abcdefgh\u0007ijklmnopqrstuvwxyz"));
    await(model->save());
    EXPECT_EQ(model->saveError(), QStringLiteral("保存失败：中继令牌无效，无法保存"));
    EXPECT_FALSE(model->saveSucceeded());
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(model->pastedToken(), QStringLiteral("abcdefgh\u0007ijklmnopqrstuvwxyz"));
    EXPECT_EQ(relay.requestCount(), 0u);
    EXPECT_EQ(saved, 0);
    EXPECT_THROW(storedToken(), RelayBearerStore::StoreError);
}

TEST_F(TokenSheetTest, ASecretStoreFailureIsShownAndNothingIsProbed)
{
    secrets.failure = 7;
    model->setPastedToken(QStringLiteral("0123456789abcdefghijklmnop"));
    await(model->save());
    EXPECT_EQ(model->saveError(), QStringLiteral("保存失败：无法访问系统钥匙串（错误 7），请稍后重试"));
    EXPECT_EQ(relay.requestCount(), 0u);
    EXPECT_EQ(saved, 0);
}

TEST_F(TokenSheetTest, BlanksEnableSavingOnlyWithALineBreakAndThenStoreNothing)
{
    model->setPastedToken(QStringLiteral(" \t "));
    EXPECT_FALSE(model->canSave());
    model->setPastedToken(QStringLiteral(" \n\t"));
    EXPECT_TRUE(model->canSave());
    await(model->save());
    EXPECT_FALSE(model->saveError());
    EXPECT_FALSE(model->saveSucceeded());
    EXPECT_FALSE(model->isSaving());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(relay.requestCount(), 0u);
    EXPECT_THROW(storedToken(), RelayBearerStore::StoreError);
}

TEST_F(TokenSheetTest, OpeningShowsThePreviewOfTheStoredTokenOrNothing)
{
    await(model->loadExistingPreview());
    EXPECT_FALSE(model->existingTokenPreview());
    EXPECT_FALSE(model->saveError());

    await(store.store(QStringLiteral("short-token")));
    auto reopened = makeModel();
    await(reopened->loadExistingPreview());
    EXPECT_EQ(reopened->existingTokenPreview(), QStringLiteral("•••••"));
}

struct ClearCase {
    const char* name;
    bool environment;
    bool fallbackFile;
    std::optional<QString> notice;
    bool previewAfterReopening;
};

class TokenSheetClearing : public TokenSheetTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(TokenSheetClearing, RemovesTheBlockAndSaysWhatStillGivesAToken)
{
    relay.on("GET", "/health", FakeReply::json("{}"));
    model->setPastedToken(QStringLiteral("stored-token-0123456789abcdef"));
    await(model->save());
    if (GetParam().environment)
        home.setEnv("BRELLIN_BEARER", "env-token-0123456789abcdefgh");
    if (GetParam().fallbackFile) {
        ASSERT_TRUE(paths::writePrivateFile(fallbackFile(), "file-token-0123456789abcdefg\n"));
    }
    model->setPastedToken(QStringLiteral("half typed"));

    await(model->clearExisting());

    EXPECT_FALSE(model->existingTokenPreview());
    EXPECT_FALSE(model->saveSucceeded());
    EXPECT_FALSE(model->saveError());
    EXPECT_EQ(model->clearNotice(), GetParam().notice);
    EXPECT_EQ(model->pastedToken(), QStringLiteral("half typed"));
    EXPECT_EQ(saved, 1);

    auto reopened = makeModel();
    await(reopened->loadExistingPreview());
    EXPECT_EQ(reopened->existingTokenPreview().has_value(), GetParam().previewAfterReopening);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, TokenSheetClearing,
    ::testing::Values(
        ClearCase{"NothingElse", false, false, std::nullopt, false},
        ClearCase{"FallbackFile", false, true,
                  QStringLiteral("已清除本机保存的 token，但 ~/.config/brellin/bearer 里仍有一个 token，仍会被使用。"), true},
        ClearCase{"Environment", true, false,
                  QStringLiteral("已清除本机保存的 token，但环境变量 BRELLIN_BEARER 仍提供一个 token，仍会被使用。"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenSheetTest, ASaveGoesOnWhenTheSheetClosesMeanwhile)
{
    relay.on("GET", "/health", delayed(100ms));
    model->setPastedToken(QStringLiteral("closing-token-0123456789abc"));
    QCoro::Task<void> running = model->save();
    model.reset();
    await(std::move(running));
    EXPECT_EQ(storedToken(), QStringLiteral("closing-token-0123456789abc"));
    EXPECT_EQ(relay.requestCount(), 1u);
    EXPECT_EQ(saved, 1);
}

} // namespace
} // namespace kovalt::test
