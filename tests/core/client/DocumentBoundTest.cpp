// SPDX-License-Identifier: MIT
// A report page and a mail in full carry whole HTML documents: each has a bound, and a reply past
// it is cut off with a message that says why instead of being read into memory.
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

constexpr qint64 kBound = 4096;

QByteArray mailOfSize(qsizetype bytes)
{
    const QByteArray head = R"({"id":7,"source":"gmail","kind":"newsletter","sender":"s","sender_addr":"s@x","title":"t",)"
                            R"("snippet":"p","received_at":"2026-03-09T01:00:00Z","status":"new","is_ad":false,"html_body":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
}

struct BoundCase {
    const char* name;
    bool mail; //!< the mail detail; the report page otherwise
    qsizetype bytes;
    bool chunked; //!< no length announced: the bound holds while the body arrives
    bool taken;
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class OrvaneAPIClientDocumentBound : public ClientTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(OrvaneAPIClientDocumentBound, CutsOffOnlyWhatPassesIt)
{
    const BoundCase& c = GetParam();
    signIn();
    OrvaneAPIClientOptions bounded = options();
    bounded.maxDocumentBytes = kBound;
    OrvaneAPIClient small(bounded);
    FakeReply reply;
    reply.body = c.mail ? mailOfSize(c.bytes) : QByteArray(c.bytes, 'r');
    ASSERT_EQ(reply.body.size(), c.bytes);
    reply.contentType = c.mail ? "application/json" : "text/html";
    reply.chunked = c.chunked;
    reply.pieces = 4;
    server.on("GET", c.mail ? "/mail/7" : "/reports/daily/2026-03-10", reply);

    if (c.taken) {
        if (c.mail)
            EXPECT_EQ(await(small.mailDetail(7)).html_body->size(), c.bytes - mailOfSize(0).size());
        else
            EXPECT_EQ(await(small.reportHTML(QStringLiteral("daily"), QStringLiteral("2026-03-10"))).size(), c.bytes);
        return;
    }
    const OrvaneAPIError e = c.mail ? apiError(small.mailDetail(7))
                                    : apiError(small.reportHTML(QStringLiteral("daily"), QStringLiteral("2026-03-10")));
    EXPECT_EQ(e.kind(), Kind::Transport);
    EXPECT_EQ(e.userMessage(), QStringLiteral("网络错误：内容超过 4 KB，未载入"));
}

INSTANTIATE_TEST_SUITE_P(Replies, OrvaneAPIClientDocumentBound,
                         ::testing::Values(BoundCase{"reportAtTheBound", false, kBound, false, true},
                                           BoundCase{"reportAnnouncedPastIt", false, kBound + 1, false, false},
                                           BoundCase{"reportChunkedPastIt", false, 3 * kBound, true, false},
                                           BoundCase{"mailAtTheBound", true, kBound, true, true},
                                           BoundCase{"mailAnnouncedPastIt", true, kBound + 1, false, false},
                                           BoundCase{"mailChunkedPastIt", true, 3 * kBound, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
