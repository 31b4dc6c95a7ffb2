// SPDX-License-Identifier: MIT
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Sends real HTTP requests to the fake server and checks both the scripted replies and the log of
// what arrived. The helper is a coroutine that takes its byte arrays and URL by value, so they
// live in its frame while the reply is pending; the manager is a reference and must outlive the
// task.
QCoro::Task<QByteArray> send(QNetworkAccessManager& nam, QByteArray method, QUrl url, QByteArray body,
                             QByteArray contentType)
{
    QNetworkRequest request(url);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
    co_await reply.get();
    co_return reply->readAll();
}

TEST(FakeServer, LogsRawTargetsAndBodiesAndReplaysScripts)
{
    FakeServer server;
    server.on("POST", "/a%2Fb/up", std::vector<FakeReply>{FakeReply::json("1"), FakeReply::json("2")});
    QNetworkAccessManager nam;

    QUrl url = server.baseUrl();
    // By default setPath takes decoded text and would turn %2F into %252F; strict mode keeps the
    // escape as written.
    url.setPath("/a%2Fb/up", QUrl::StrictMode);
    url.setQuery("q=%2B1&x=", QUrl::StrictMode);
    const QByteArray multipart = "--B\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n--B--\r\n";
    EXPECT_EQ(await(send(nam, "POST", url, multipart, "multipart/form-data; boundary=B")), "1");
    EXPECT_EQ(await(send(nam, "POST", url, "{}", "application/json")), "2");
    EXPECT_EQ(await(send(nam, "POST", url, "{}", "application/json")), "2"); // the last reply repeats
    EXPECT_EQ(await(send(nam, "GET", server.baseUrl().resolved(QUrl("/none")), {}, {})), R"({"detail":"no route"})");

    const auto log = server.requests();
    // The GET without a route is logged too. The assertion stops the test before a shorter log is
    // indexed.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].target, "/a%2Fb/up?q=%2B1&x=");
    EXPECT_EQ(log[0].query, "q=%2B1&x=");
    EXPECT_EQ(log[0].body, multipart);
    // Asked for in lower case here and in mixed case below: the lookup ignores case.
    EXPECT_EQ(log[0].header("content-type"), "multipart/form-data; boundary=B");
    EXPECT_EQ(log[1].header("Content-Type"), "application/json");
    EXPECT_EQ(log[3].method, "GET");
}

} // namespace
} // namespace kovalt::test
