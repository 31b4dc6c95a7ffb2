// SPDX-License-Identifier: MIT
// The stand-in answers on this machine only: its replies leave as they are, whatever encodings the
// client says it accepts (the HTTP library would otherwise spend most of its time in brotli).
#include "standin/DemoSeedParts.h"
#include "tests/standin/StandinFixture.h"

namespace kovalt::standin::test {
namespace {

using StandinServerReplies = StandinFixture;

TEST_F(StandinServerReplies, NoReplyIsCompressedWhateverTheClientAccepts)
{
    ASSERT_EQ(post("/reports/regenerate/daily/2025-03-11", Json::object(), owner).status, 200);
    struct Case {
        const char* path;
        const char* type; //!< how the content type starts
    };
    const Case cases[] = {
        {"/time/list?limit=5000", "application/json"},
        {"/time/categories", "application/json"},
        {"/reports/daily/2025-03-11?no_llm=1", "text/html"},
        {"/no/such/route", "application/json"},
    };
    httplib::Client client = standinClient(server.port());
    client.set_decompress(false);
    for (const Case& c : cases) {
        std::string first;
        for (const char* accepts : {"", "br", "gzip, deflate, br, zstd", "gzip", "deflate"}) {
            SCOPED_TRACE(testing::Message() << c.path << " accepting \"" << accepts << '"');
            httplib::Headers headers{{"Authorization", "Bearer " + owner}};
            if (*accepts)
                headers.emplace("Accept-Encoding", accepts);
            const auto reply = client.Get(c.path, headers);
            ASSERT_TRUE(reply);
            EXPECT_FALSE(reply->has_header("Content-Encoding")) << reply->get_header_value("Content-Encoding");
            EXPECT_EQ(reply->get_header_value("Content-Type").rfind(c.type, 0), 0u) << reply->get_header_value("Content-Type");
            ASSERT_GT(reply->body.size(), 0u);
            if (first.empty())
                first = reply->body;
            EXPECT_EQ(reply->body, first) << "the same bytes as without any encoding";
        }
    }
}

TEST_F(StandinServerReplies, TheDemoNewslettersRemoteImageIsServedAsAnyWebImageIs)
{
    // The newsletter's banner lies under the stand-in's own address; a web view asks for it
    // without the account's token.
    const std::string html = demo::demoNewsletterHtml("http://127.0.0.1:8787");
    ASSERT_NE(html.find("http://127.0.0.1:8787/newsletter/banner.png"), std::string::npos);
    const Reply banner = get("/newsletter/banner.png", "");
    EXPECT_EQ(banner.status, 200);
    EXPECT_EQ(banner.contentType, "image/png");
    EXPECT_EQ(banner.text.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "a PNG file";
}

} // namespace
} // namespace kovalt::standin::test
