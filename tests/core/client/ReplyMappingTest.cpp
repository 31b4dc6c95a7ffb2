// SPDX-License-Identifier: MIT
// How replies and failed transfers become results and errors.
#include "core/records/DietV1Seed.h"
#include "tests/core/client/ClientFixture.h"

#include <QElapsedTimer>

namespace kovalt::test {
namespace {

// ---- statuses outside 2xx ------------------------------------------------------------------------

struct StatusCase {
    // Used as the last part of the test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char* name;
    int status;
    QByteArray body;
    OrvaneAPIError::Kind kind;
    // std::nullopt means that the body could not be read as UTF-8 text, while an empty QString
    // means that it was read and had nothing in it.
    std::optional<QString> detail;
    // The text for the user. It differs from the detail for a 401, and when the detail is blank or
    // absent.
    QString message;
};

// Makes GoogleTest print the case's name in failures instead of the struct's bytes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyStatus : public ClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ReplyStatus, BecomesItsErrorAndMessage)
{
    const StatusCase& c = GetParam();
    FakeReply reply;
    reply.status = c.status;
    reply.body = c.body;
    // Plain text even for the JSON bodies: the detail is found by looking at the body, whatever
    // type the reply claims.
    reply.contentType = "text/plain";
    server.on("GET", "/x", reply);

    const OrvaneAPIError e = apiError(client.request<Reply>("GET", QStringLiteral("/x"), NoBody{}, {}, Auth::None));
    EXPECT_EQ(e.kind(), c.kind);
    // The status is kept for the named kinds 401, 403 and 404 as well, not only for the general
    // ones.
    EXPECT_EQ(e.statusCode(), c.status);
    EXPECT_EQ(e.detail(), c.detail);
    EXPECT_EQ(e.userMessage(), c.message);
}

// More than twice the 2048 bytes that are kept of an error body, so the cut is certain to show.
const QByteArray kLong = QByteArray(5000, 'x');
// 2047 ASCII bytes, then a three-byte character that the 2048-byte cut splits.
const QByteArray kCutCharacter = QByteArray(2047, 'a') + "\xe4\xb8\xad" + QByteArray(100, 'b');

// A "detail" string is used as it is; when it is a list, or the body is not JSON, the raw body
// text takes its place. A detail with visible text becomes the message, except for a 401, which
// has a fixed one; a blank or absent detail gives the status's own text. In the cut-character case
// the 2048 bytes end with the first of three bytes of a character, which is invalid UTF-8, so the
// whole detail is dropped and not just its end.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReplyStatus,
    ::testing::Values(
        StatusCase{"UnauthorizedNeverShowsTheDetail", 401, R"({"detail":"token expired"})", OrvaneAPIError::Kind::Unauthorized,
                   QStringLiteral("token expired"), QStringLiteral("Bearer token 失效，请重新输入")},
        StatusCase{"ForbiddenShowsTheDetail", 403, R"({"detail":"只限管理员"})", OrvaneAPIError::Kind::Forbidden,
                   QStringLiteral("只限管理员"), QStringLiteral("只限管理员")},
        StatusCase{"ForbiddenWithAnEmptyBody", 403, "", OrvaneAPIError::Kind::Forbidden, QString(),
                   QStringLiteral("无权限")},
        StatusCase{"ForbiddenWithABlankDetail", 403, R"({"detail":"  \n"})", OrvaneAPIError::Kind::Forbidden,
                   QStringLiteral("  \n"), QStringLiteral("无权限")},
        StatusCase{"NotFoundWithAnEmptyBody", 404, "", OrvaneAPIError::Kind::NotFound, QString(),
                   QStringLiteral("endpoint 不存在")},
        StatusCase{"ClientErrorWithoutDetail", 418, "", OrvaneAPIError::Kind::ClientError, QString(),
                   QStringLiteral("客户端错误（418）")},
        StatusCase{"ValidationListIsShownAsRawText", 422, R"({"detail":[{"loc":["body"]}]})",
                   OrvaneAPIError::Kind::ClientError, QStringLiteral(R"({"detail":[{"loc":["body"]}]})"),
                   QStringLiteral(R"({"detail":[{"loc":["body"]}]})")},
        StatusCase{"ServerErrorWithoutDetail", 502, "", OrvaneAPIError::Kind::ServerError, QString(),
                   QStringLiteral("服务端错误（502）— 稍后重试")},
        StatusCase{"ProxyPageIsShownAsPlainText", 503, "<html><b>down</b></html>", OrvaneAPIError::Kind::ServerError,
                   QStringLiteral("<html><b>down</b></html>"), QStringLiteral("<html><b>down</b></html>")},
        StatusCase{"HugeErrorBodyKeepsItsFirst2048Bytes", 500, kLong, OrvaneAPIError::Kind::ServerError,
                   QString(2048, QLatin1Char('x')), QString(2048, QLatin1Char('x'))},
        StatusCase{"CutInsideACharacterGivesNoDetail", 500, kCutCharacter, OrvaneAPIError::Kind::ServerError,
                   std::nullopt, QStringLiteral("服务端错误（500）— 稍后重试")},
        StatusCase{"InvalidUtf8GivesNoDetail", 409, "\xff\xfe\x00", OrvaneAPIError::Kind::ClientError, std::nullopt,
                   QStringLiteral("客户端错误（409）")},
        StatusCase{"StatusAbove599IsAClientError", 600, "", OrvaneAPIError::Kind::ClientError, QString(),
                   QStringLiteral("客户端错误（600）")}),
    [](const auto& info) { return std::string(info.param.name); });

// The error tells which stored token the server rejected, so that a caller can act on that one.
// Three sources are told apart here and in the next test: an account, the environment and the
// single token without an account.
TEST_F(ClientTest, AnAuthenticationFailureNamesTheAccountWhoseTokenWasSent)
{
    signIn();
    server.on("GET", "/me", FakeReply::json(R"({"detail":"expired"})", 401));
    EXPECT_EQ(apiError(client.request<Reply>("GET", QStringLiteral("/me"))).tokenAccount(), QStringLiteral("amy"));

    // Empty because the token sent belongs to an account; the two fields never both name a token
    // in these tests.
    EXPECT_EQ(apiError(client.request<Reply>("GET", QStringLiteral("/me"))).legacyToken(), std::nullopt);

    // The environment token wins over the signed-in account, although amy's token is still stored.
    // The error must then not name amy, whose token was never sent.
    home.setEnv("K_AGENT_BEARER", "tok-env");
    const OrvaneAPIError fromEnvironment = apiError(client.request<Reply>("GET", QStringLiteral("/me")));
    EXPECT_EQ(fromEnvironment.tokenAccount(), std::nullopt);
    EXPECT_EQ(fromEnvironment.legacyToken(), std::nullopt) << "nothing stored to remove";
}

TEST_F(ClientTest, AnAuthenticationFailureOfTheSingleTokenSaysWhichTokenItWas)
{
    // Stored without an account name, so the error has no account to give and identifies the token
    // by its fingerprint.
    await(credentials.store(QStringLiteral("tok-legacy")));
    server.on("GET", "/me", FakeReply::json(R"({"detail":"expired"})", 401));
    const OrvaneAPIError e = apiError(client.request<Reply>("GET", QStringLiteral("/me")));
    EXPECT_EQ(e.tokenAccount(), std::nullopt);
    EXPECT_EQ(e.legacyToken(), KeychainStore::tokenFingerprint(QStringLiteral("tok-legacy")));
    // The fingerprint serves to compare tokens and must not carry the token's text along with the
    // error.
    EXPECT_FALSE(e.legacyToken()->contains("tok-legacy"));
}

// ---- 2xx bodies that are not the record ----------------------------------------------------------

struct DecodeCase {
    const char* name;
    // In these cases a 2xx status, so the failure comes from the body alone.
    int status;
    QByteArray body;
};

// Keeps failure output to the case's name, as for the status cases.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyDecode : public ClientTest, public ::testing::WithParamInterface<DecodeCase> {};

// The same bodies run through both ways of decoding, here with request() and in the next test on a
// worker, and must fail alike.
TEST_P(ReplyDecode, FailsWithDecodeFailed)
{
    FakeReply reply = FakeReply::json(GetParam().body, GetParam().status);
    server.on("GET", "/x", reply);
    const OrvaneAPIError e = apiError(client.request<Reply>("GET", QStringLiteral("/x"), NoBody{}, {}, Auth::None));
    EXPECT_EQ(e.kind(), Kind::DecodeFailed);
    // Asking again would bring the same unusable body, so the error does not invite a retry.
    EXPECT_FALSE(e.isRetryable());
    EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("JSON 解析失败："))) << e.userMessage().toStdString();
    // The prefix alone is not enough: a reason must follow it.
    EXPECT_GT(e.userMessage().size(), QStringLiteral("JSON 解析失败：").size()); // says what was wrong
}

// Here decoding fails on another thread, and the exception must still reach the awaiting caller as
// the same kind of error with its reason.
TEST_P(ReplyDecode, FailsWithDecodeFailedWhenDecodedOnAWorker)
{
    FakeReply reply = FakeReply::json(GetParam().body, GetParam().status);
    server.on("GET", "/x", reply);
    const OrvaneAPIError e = apiError(client.getOnWorker<Reply>(QStringLiteral("/x"), {}, Auth::None));
    EXPECT_EQ(e.kind(), Kind::DecodeFailed);
    EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("JSON 解析失败："))) << e.userMessage().toStdString();
    EXPECT_GT(e.userMessage().size(), QStringLiteral("JSON 解析失败：").size());
}

// The first four bodies are not complete JSON. The last three are valid JSON of the wrong shape,
// since Reply is a map from text to text: null, a list, and an object with a number as its value.
// A 204 gets no special treatment when a record was asked for.
INSTANTIATE_TEST_SUITE_P(Bodies, ReplyDecode,
                         ::testing::Values(DecodeCase{"Empty", 200, ""}, DecodeCase{"NoContent", 204, ""},
                                           DecodeCase{"NotJson", 200, "<html>ok</html>"},
                                           DecodeCase{"Truncated", 200, R"({"a":"b)"},
                                           DecodeCase{"Null", 201, "null"}, DecodeCase{"ListForAnObject", 200, "[]"},
                                           DecodeCase{"WrongValueType", 200, R"({"a":1})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientTest, AReplyDecodedOnAWorkerArrivesWhole)
{
    server.on("GET", "/list", FakeReply::json(R"([{"a":"1"},{"a":"2"}])"));
    const auto list = await(client.getOnWorker<std::vector<Reply>>(QStringLiteral("/list"), {}, Auth::None));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].at(QStringLiteral("a")), QStringLiteral("2"));
}

// The caller passes back the hash of the page it holds. An equal hash gives an empty value,
// meaning "keep what you have", and a different one gives the decoded page with its new hash.
TEST_F(ClientTest, AMailPageIsDecodedOnlyWhenItsBodyIsNotTheOneHeld)
{
    signIn();
    const QByteArray one = R"({"items":[],"total":0,"page":1,"page_size":20,"has_more":false})";
    // Differs from the first body only in total, 1 instead of 0, so a single changed digit must
    // change the hash.
    const QByteArray two = R"({"items":[],"total":1,"page":1,"page_size":20,"has_more":false})";
    server.on("GET", "/mail", FakeReply::json(one));
    const OrvaneAPIClient::MailListPage first = await(client.mailListPage(1, std::nullopt, false, std::nullopt));
    ASSERT_TRUE(first.value);
    EXPECT_EQ(first.value->total, 0);
    EXPECT_FALSE(await(client.mailListPage(1, std::nullopt, false, first.bodyHash)).value);
    // The hash comes back even without a value, so the caller can go on passing the latest
    // answer's hash.
    EXPECT_EQ(await(client.mailListPage(1, std::nullopt, false, first.bodyHash)).bodyHash, first.bodyHash);

    // Replaces the earlier reply for the same path.
    server.on("GET", "/mail", FakeReply::json(two));
    const OrvaneAPIClient::MailListPage changed = await(client.mailListPage(1, std::nullopt, false, first.bodyHash));
    ASSERT_TRUE(changed.value);
    EXPECT_EQ(changed.value->total, 1);
    EXPECT_NE(changed.bodyHash, first.bodyHash);
}

// The client remembers its last decoded dashboard and reuses it when the next body is the same,
// even if another day was asked for: what counts is the body, not the date.
TEST_F(ClientTest, ADietDashboardIsDecodedAgainOnlyWhenItsBodyChanged)
{
    signIn();
    DietDashboardV2 board = DietV1Seed::dashboard(QStringLiteral("2026-03-09"));
    // The checks below index the first food item, so an empty seed has to stop the test.
    ASSERT_FALSE(board.food_items.empty());
    server.on("GET", "/body/diet/dashboard", FakeReply::json(kovalt::encode(board)));
    const DietDashboardV2 first = await(client.bodyDietDashboard(QStringLiteral("2026-03-09")));
    ASSERT_EQ(first.food_items.size(), board.food_items.size());
    EXPECT_EQ(first.food_items[0].name, board.food_items[0].name);

    // The same body: the texts of the last answer itself.
    const DietDashboardV2 again = await(client.bodyDietDashboard(QStringLiteral("2026-03-08")));
    ASSERT_EQ(again.food_items.size(), board.food_items.size());
    // Compares addresses, not texts: a second decode would give an equal name in a new buffer. As
    // first is still held, its buffer cannot have been freed and used again by chance.
    EXPECT_EQ(again.food_items[0].name.constData(), first.food_items[0].name.constData());

    // One changed name makes a different body, so the remembered dashboard must not be returned.
    board.food_items[0].name = QStringLiteral("换了包装的酸奶");
    server.on("GET", "/body/diet/dashboard", FakeReply::json(kovalt::encode(board)));
    const DietDashboardV2 changed = await(client.bodyDietDashboard(QStringLiteral("2026-03-08")));
    ASSERT_EQ(changed.food_items.size(), board.food_items.size());
    EXPECT_EQ(changed.food_items[0].name, QStringLiteral("换了包装的酸奶"));
}

// The counterpart of the decode failures above: an empty body is an error, but an empty list or
// object is a complete answer.
TEST_F(ClientTest, EmptyListsAndMapsAreValidReplies)
{
    server.on("GET", "/list", FakeReply::json("[]"));
    server.on("GET", "/map", FakeReply::json("{}"));
    EXPECT_TRUE(await(client.request<std::vector<Reply>>("GET", QStringLiteral("/list"), NoBody{}, {}, Auth::None)).empty());
    EXPECT_TRUE(await(client.request<Reply>("GET", QStringLiteral("/map"), NoBody{}, {}, Auth::None)).empty());
}

// ---- failed transfers ----------------------------------------------------------------------------

TEST_F(ClientTest, ARefusedConnectionIsARetryableTransportError)
{
    QUrl gone;
    {
        // Started only to obtain an address that was just in use. Leaving the block closes the
        // server, so the request that follows meets a port where nobody listens.
        FakeServer closed;
        gone = closed.baseUrl();
    }
    OrvaneAPIClient nowhere(options(gone));
    const OrvaneAPIError e = apiError(nowhere.health());
    EXPECT_EQ(e.kind(), Kind::Transport);
    EXPECT_TRUE(e.isRetryable());
    EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("网络错误："))) << e.userMessage().toStdString();
}

TEST_F(ClientTest, ASilentServerTimesOut)
{
    // One pair per round. One limit is 30 ms and the other 20 s, so it is clear which of them
    // ended the request.
    struct Limits {
        std::chrono::milliseconds idle;
        std::chrono::milliseconds total;
    };
    FakeReply slow = FakeReply::json("{}");
    // Far longer than the 30 ms limit and far shorter than 20 s, so a limit that is ignored shows
    // up as a normal reply.
    slow.delay = std::chrono::milliseconds(600);
    server.on("GET", "/slow", slow);
    for (const Limits limits : {Limits{std::chrono::milliseconds(30), std::chrono::seconds(20)},
                                Limits{std::chrono::seconds(20), std::chrono::milliseconds(30)}}) {
        OrvaneAPIClientOptions o = options();
        o.idleTimeout = limits.idle;
        o.transferTimeout = limits.total;
        OrvaneAPIClient impatient(o);
        const OrvaneAPIError e = apiError(impatient.request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None));
        // Both limits give the same kind and message; the caller cannot tell from them which one
        // ran out.
        EXPECT_EQ(e.kind(), Kind::Timeout);
        EXPECT_EQ(e.userMessage(), QStringLiteral("请求超时"));
    }
}

TEST_F(ClientTest, AReplyThatKeepsTricklingOutlastsTheIdleLimit)
{
    // Longer than the idle limit in all, each pause well within it.
    Reply expected;
    // Six entries with 40 characters each give every piece some content, and comparing the whole
    // map later proves that the pieces were joined without loss.
    for (int i = 0; i < 6; ++i)
        expected[QStringLiteral("k%1").arg(i)] = QString(40, QChar(u'值'));
    // Both ways of framing a body are tried, since the client knows the length in advance in one
    // and not in the other.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a Content-Length");
        FakeReply slow = FakeReply::json(encode(expected));
        slow.trickle = std::chrono::milliseconds(300);
        // Six pieces have five gaps of 300 ms, 1500 ms in all. That is above the idle limit of
        // 1000 ms and far below the total limit of 20 s, so the request succeeds only if each
        // piece restarts the idle clock.
        slow.pieces = 6;
        slow.chunked = chunked;
        // Not a type the test server compresses: its compressor would hold every piece back to the end.
        slow.contentType = "application/octet-stream";
        server.on("GET", "/slow", slow);
        OrvaneAPIClientOptions o = options();
        o.idleTimeout = std::chrono::milliseconds(1000);
        o.transferTimeout = std::chrono::seconds(20);
        OrvaneAPIClient patient(o);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(await(patient.request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None)), expected);
        // Guards the test itself: if the server sent everything at once, the reply would arrive in
        // time without proving anything about the idle limit.
        EXPECT_GE(took.elapsed(), 1000) << "the reply did not trickle for longer than the idle limit";
    }
}

// The reverse of the test before: data keeps coming, so the idle limit never runs out, but the
// total limit does not restart with each piece.
TEST_F(ClientTest, TheTotalLimitStillEndsATricklingReply)
{
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a Content-Length");
        FakeReply slow = FakeReply::json(QByteArray(R"({"a":")") + QByteArray(60, 'x') + R"("})");
        slow.trickle = std::chrono::milliseconds(200);
        // Twenty pieces have 19 gaps of 200 ms, 3800 ms in all, so the total limit of 700 ms falls
        // while the reply is still under way.
        slow.pieces = 20;
        slow.chunked = chunked;
        server.on("GET", "/slow", slow);
        OrvaneAPIClientOptions o = options();
        // Long enough that it cannot be the cause of the timeout.
        o.idleTimeout = std::chrono::seconds(20);
        o.transferTimeout = std::chrono::milliseconds(700);
        OrvaneAPIClient impatient(o);
        EXPECT_EQ(apiError(impatient.request<Reply>("GET", QStringLiteral("/slow"), NoBody{}, {}, Auth::None)).kind(),
                  Kind::Timeout);
    }
}

} // namespace
} // namespace kovalt::test
