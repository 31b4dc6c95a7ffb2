// SPDX-License-Identifier: MIT
// Every operation against the wire: method, raw target, body, token, and the typed result of a
// scripted reply; and the failure of a reply of the wrong shape.
#include "tests/core/client/OperationContract.h"

namespace kovalt::test {
namespace {

// Runs each Contract row twice: once with its scripted reply, to check the request that arrived
// and the decoded result, and once with a reply of the wrong shape, which must end in
// DecodeFailed. The server answers whatever path is asked, so a wrong target shows as a mismatch
// with the row and not as a missing route.
QByteArray malformedReply(Shape shape)
{
    switch (shape) {
    case Shape::Object:
    case Shape::Upload:
    case Shape::Map: return "[]";
    case Shape::List: return "{}";
    // Still a JSON object, but text and a nested object stand where the bare form has numbers.
    case Shape::BareBudgets: return R"({"month":"2026-03","budgets":{"Food":500}})";
    // The byte ff never occurs in valid UTF-8, so this page cannot be decoded as text.
    case Shape::Html: return "\xff\xfe<html>";
    }
    return {};
}

class OperationContract : public ClientTest, public ::testing::WithParamInterface<Contract> {
protected:
    void SetUp() override { signIn(QStringLiteral("tok-amy")); }

    void answerEverythingWith(QByteArray body)
    {
        server.fallback([body](const ReceivedRequest&) {
            FakeReply reply = FakeReply::json(body);
            // One label serves every row, the report page included, so the JSON operations must
            // decode their replies despite it.
            reply.contentType = "text/html";
            return reply;
        });
    }
};

TEST_P(OperationContract, SendsItsRequestAndDecodesItsReply)
{
    const Contract& c = GetParam();
    answerEverythingWith(c.reply);

    const QByteArray result = c.call(client);
    // Both sides are parsed first, so key order and spacing do not matter.
    EXPECT_EQ(json::parse(result), json::parse(c.result.value_or(c.reply)));

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    const ReceivedRequest& sent = log.front();
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.target, c.target);
    EXPECT_EQ(sent.header("Authorization"), c.bearer ? QByteArray("Bearer tok-amy") : QByteArray());
    // Tells a missing header from an empty one, which the comparison above cannot do.
    EXPECT_EQ(sent.hasHeader("Authorization"), c.bearer);
    if (c.body) {
        EXPECT_EQ(json::parse(sent.body), json::parse(*c.body)) << sent.body.toStdString();
    } else if (c.shape != Shape::Upload) {
        EXPECT_TRUE(sent.body.isEmpty()) << sent.body.toStdString();
    }

    switch (c.shape) {
    case Shape::Html:
        EXPECT_FALSE(sent.hasHeader("Content-Type"));
        EXPECT_EQ(sent.header("Accept"), "text/html");
        break;
    case Shape::Upload:
        EXPECT_TRUE(sent.header("Content-Type").startsWith("multipart/form-data; boundary=KAgentBoundary-"));
        break;
    default:
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
    }
}

TEST_P(OperationContract, FailsOnAReplyOfTheWrongShape)
{
    const Contract& c = GetParam();
    answerEverythingWith(malformedReply(c.shape));
    try {
        c.call(client);
        ADD_FAILURE() << "a malformed reply was accepted";
    } catch (const OrvaneAPIError& e) {
        EXPECT_EQ(e.kind(), Kind::DecodeFailed) << e.what();
    }
}

std::vector<Contract> allContracts()
{
    std::vector<Contract> all;
    for (auto&& group : {authTimeServerContracts(), financeContracts(), bodyContracts(), otherContracts()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Each row's name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, OperationContract, ::testing::ValuesIn(allContracts()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
