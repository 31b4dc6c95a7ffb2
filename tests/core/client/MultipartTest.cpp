// SPDX-License-Identifier: MIT
#include "core/client/Multipart.h"
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Checks multipart bodies byte by byte, first as buildMultipart returns them and then as the
// client posts them to the fake server. The boundary changes with each build, so boundaryOf takes
// it from the content type and the expected bytes are put together around it. Names, field values
// and the MIME type are each given line breaks, because each is handled differently. The last two
// tests cover the token and an error reply.
QByteArray boundaryOf(const MultipartBody& body)
{
    // The check below is an EXPECT because googletest's fatal assertions cannot be used in a
    // function that returns a value.
    const QByteArray prefix = "multipart/form-data; boundary=";
    EXPECT_TRUE(body.contentType.startsWith(prefix)) << body.contentType.toStdString();
    return body.contentType.mid(prefix.size());
}

TEST(Multipart, LaysOutTheFileThenTheFieldsByteForByte)
{
    // The map sorts by key, so currency comes before spender in the body although it is listed
    // second here.
    const std::map<QString, QString> fields{{QStringLiteral("spender"), QStringLiteral("阿")},
                                            {QStringLiteral("currency"), QStringLiteral("AUD")}};
    const MultipartBody body = buildMultipart("a,b\r\n1,2", QStringLiteral("bill.csv"), QStringLiteral("text/csv"), fields);
    const QByteArray b = boundaryOf(body);
    EXPECT_TRUE(b.startsWith("KAgentBoundary-"));
    // KAgentBoundary- has 15 characters, which leaves 36 after it.
    EXPECT_EQ(b.size(), qsizetype(15 + 36));

    // Two hyphens open each boundary line, and two more after the last one close the body. The
    // spender's single character arrives as its three UTF-8 bytes, e9 98 bf.
    const QByteArray expected = "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"file\"; filename=\"bill.csv\"\r\n"
                                "Content-Type: text/csv\r\n\r\n"
                                "a,b\r\n1,2\r\n"
                                "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"currency\"\r\n\r\nAUD\r\n"
                                "--" + b + "\r\n" +
                                "Content-Disposition: form-data; name=\"spender\"\r\n\r\n\xe9\x98\xbf\r\n"
                                "--" + b + "--\r\n";
    EXPECT_EQ(body.data, expected);
}

TEST(Multipart, EmptyFileAndNoFields)
{
    const MultipartBody body = buildMultipart({}, QStringLiteral("x"), QStringLiteral("text/csv"), {});
    const QByteArray b = boundaryOf(body);
    // An empty file still gets its part. The break that ends its header line, the blank line and
    // the break that closes the content then stand together, three in a row.
    EXPECT_EQ(body.data, "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x\"\r\n" +
                             "Content-Type: text/csv\r\n\r\n\r\n--" + b + "--\r\n");
    // The same arguments must give a different boundary the second time.
    EXPECT_NE(boundaryOf(buildMultipart({}, QStringLiteral("x"), QStringLiteral("text/csv"), {})), b);
}

TEST(Multipart, NamesCannotBreakOutOfTheirHeader)
{
    const std::map<QString, QString> fields{{QStringLiteral("a\"b\r\nX: 1"), QStringLiteral("v\r\n")}};
    const MultipartBody body =
        buildMultipart("data", QStringLiteral("evil\".csv\r\nContent-Type: text/html"), QStringLiteral("text/csv"), fields);
    // A quote becomes %22, a carriage return %0D and a line feed %0A, so the would-be second
    // header stays inside the quoted file name.
    EXPECT_TRUE(body.data.contains("filename=\"evil%22.csv%0D%0AContent-Type: text/html\"\r\n"));
    // Only the field's name is escaped. Its value is content and keeps its own line break,
    // followed by the one that closes the part.
    EXPECT_TRUE(body.data.contains("name=\"a%22b%0D%0AX: 1\"\r\n\r\nv\r\n\r\n"));

    // A zero character in a name is refused instead of escaped.
    EXPECT_THROW(buildMultipart("d", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("text/csv"), {}),
                 EncodeError);
}

TEST(Multipart, AMimeTypeThatWouldBreakItsHeaderIsRefused)
{
    // A line break in the type is an error, where one in a name is escaped; a lone carriage return
    // or line feed is enough.
    for (const QString& type : {QStringLiteral("text/csv\r\nX-Evil: 1"), QStringLiteral("text/csv\nX: 1"),
                                QStringLiteral("text/csv\r"), QStringLiteral("text/csv") + QChar(0)})
        EXPECT_THROW(buildMultipart("d", QStringLiteral("x.csv"), type, {}), EncodeError) << type.toStdString();
    // A parameter after a semicolon is legitimate and goes through unchanged.
    EXPECT_TRUE(buildMultipart("d", QStringLiteral("x.csv"), QStringLiteral("text/csv; charset=utf-8"), {})
                    .data.contains("Content-Type: text/csv; charset=utf-8\r\n"));
}

TEST_F(ClientTest, UploadsGoAsOnePostWithTheirOwnContentType)
{
    signIn();
    server.on("POST", "/finance/import", FakeReply::json(R"({"inserted":"2"})"));
    const auto reply = await(client.multipartRequest<Reply>(QStringLiteral("/finance/import"), "x,y",
                                                            QStringLiteral("a.csv"), QStringLiteral("text/csv"),
                                                            {{QStringLiteral("spender"), QStringLiteral("amy")}},
                                                            Auth::Bearer));
    EXPECT_EQ(reply.at(QStringLiteral("inserted")), QStringLiteral("2"));

    const auto log = server.requests();
    // Fatal on purpose: the lines below index log[0], which does not exist if no request arrived.
    ASSERT_EQ(log.size(), 1u);
    const QByteArray type = log[0].header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=KAgentBoundary-"));
    // The boundary is what follows the first equals sign; it is read from the request itself,
    // since the client built the body out of the test's sight.
    const QByteArray b = type.mid(type.indexOf('=') + 1);
    EXPECT_TRUE(log[0].body.startsWith("--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.csv\""));
    EXPECT_TRUE(log[0].body.endsWith("--" + b + "--\r\n"));
    EXPECT_EQ(log[0].header("Authorization"), "Bearer tok-amy");
}

TEST_F(ClientTest, UploadsWithoutAuthNeitherAskForNorSendAToken)
{
    server.on("POST", "/up", FakeReply::json("{}")); // nobody is signed in
    await(client.multipartRequest<Reply>(QStringLiteral("/up"), "x", QStringLiteral("a.csv"), QStringLiteral("text/csv"),
                                         {}, Auth::None));
    ASSERT_EQ(server.requestCount(), 1u);
    // Checks that the header is absent, not merely empty.
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));

    // Takes the place of the earlier reply for this route. The detail text of the 400 must become
    // the user's message, as the upload's error.
    server.on("POST", "/up", FakeReply::json(R"({"detail":"bad file"})", 400));
    const OrvaneAPIError e = apiError(client.multipartRequest<Reply>(
        QStringLiteral("/up"), "x", QStringLiteral("a.csv"), QStringLiteral("text/csv"), {}, Auth::None));
    EXPECT_EQ(e.kind(), Kind::ClientError);
    EXPECT_EQ(e.userMessage(), QStringLiteral("bad file"));
}

} // namespace
} // namespace kovalt::test
