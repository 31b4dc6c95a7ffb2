// SPDX-License-Identifier: MIT
// The three uploads as they reach the server, byte for byte.
#include "tests/core/client/ClientFixture.h"

namespace kovalt::test {
namespace {

// Compares the multipart bodies of the three upload calls with expected bytes. SetUp signs in and
// scripts a reply for each route; a test awaits an upload, sentUpload fetches the recorded request
// with its boundary, and body rebuilds the expected text around that boundary. Tests that upload
// in a loop must call clearRequests before each round, because sentUpload expects exactly one
// request.
const QByteArray kSpreadsheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

class Uploads : public ClientTest {
protected:
    void SetUp() override
    {
        signIn();
        server.on("POST", "/finance/import", FakeReply::json(R"({"inserted":1,"skipped":0,"pending_review":0})"));
        server.on("POST", "/finance/reconcile/match", FakeReply::json(encode(ReconcileMatchResponse{})));
        server.on("POST", "/finance/physical-assets/4/images",
                  FakeReply::json(R"({"id":6,"asset_id":4,"url":"/p/6.png","kind":"photo","sort_order":0})"));
    }

    //! The one request received; its boundary is read from its Content-Type.
    std::pair<ReceivedRequest, QByteArray> sentUpload()
    {
        const auto log = server.requests();
        EXPECT_EQ(log.size(), 1u);
        // EXPECT does not stop the function, so an empty log must not reach front().
        const ReceivedRequest sent = log.empty() ? ReceivedRequest{} : log.front();
        const QByteArray prefix = "multipart/form-data; boundary=";
        const QByteArray type = sent.header("Content-Type");
        EXPECT_TRUE(type.startsWith(prefix + "KAgentBoundary-")) << type.toStdString();
        return {sent, type.mid(prefix.size())};
    }

    // Builds the file part first, then the fields in the order given, and closes with the boundary
    // between two pairs of dashes. quotedFileName must already be escaped; it is inserted as it
    // is.
    static QByteArray body(const QByteArray& b, const QByteArray& quotedFileName, const QByteArray& type,
                           const QByteArray& data, const std::vector<std::pair<QByteArray, QByteArray>>& fields)
    {
        QByteArray out = "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                         quotedFileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" + data + "\r\n";
        for (const auto& [name, value] : fields)
            out += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        return out + "--" + b + "--\r\n";
    }
};

TEST_F(Uploads, ImportSendsTheFileThenSpenderCurrencyAndRate)
{
    // The length is explicit because the data starts with a zero byte, where a C string would end.
    // The line break and dashes resemble a part delimiter and must still arrive unchanged.
    const QByteArray data("\x00\x01\r\n--x", 7);
    await(client.financeImport(data, QStringLiteral("bill \"march\".csv"), QStringLiteral("阿米"),
                               QStringLiteral("CNY"), 5.0));
    const auto [sent, b] = sentUpload();
    EXPECT_EQ(sent.target, "/finance/import");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-amy");
    // The fields are sorted by name, not in the order of the arguments, and the quotes in the file
    // name become %22.
    EXPECT_EQ(sent.body, body(b, "bill %22march%22.csv", "text/csv", data,
                              {{"currency", "CNY"}, {"fx_rate", "5.0"}, {"spender", "\xe9\x98\xbf\xe7\xb1\xb3"}}));
}

TEST_F(Uploads, ImportWithoutARateSendsTwoFields)
{
    await(client.financeImport("x", QStringLiteral("Bill.XLSX"), QStringLiteral("amy"), QStringLiteral("AUD"),
                               std::nullopt));
    const auto [sent, b] = sentUpload();
    // Without a rate the fx_rate field is left out, not sent empty.
    EXPECT_EQ(sent.body, body(b, "Bill.XLSX", kSpreadsheet, "x", {{"currency", "AUD"}, {"spender", "amy"}}));
}

TEST_F(Uploads, ReconcileMatchKeepsALineBreakInTheNameInsideItsHeader)
{
    await(client.financeReconcileMatch("rows", QStringLiteral("bank\r\nX-Evil: 1\".xlsx"), QStringLiteral("amy")));
    const auto [sent, b] = sentUpload();
    EXPECT_EQ(sent.target, "/finance/reconcile/match");
    // CR, LF and the quote become %0D, %0A and %22. Left raw, they would end the file name and
    // begin a header of their own.
    EXPECT_EQ(sent.body, body(b, "bank%0D%0AX-Evil: 1%22.xlsx", kSpreadsheet, "rows", {{"spender", "amy"}}));
}

TEST_F(Uploads, AssetImageSendsTheCallersNameAndTypeAndOnlyTheKind)
{
    // The first argument is the asset id, which picks the scripted route with the 4 in it.
    await(client.financeAddAssetImage(4, "\x89PNG", QStringLiteral("upload.png"), QStringLiteral("image/png"),
                                      QStringLiteral("photo")));
    const auto [sent, b] = sentUpload();
    EXPECT_EQ(sent.body, body(b, "upload.png", "image/png", "\x89PNG", {{"kind", "photo"}}));
}

TEST_F(Uploads, TheStatementTypeFollowsTheFileName)
{
    // Only a final ".xlsx" counts, in upper or lower case. "xlsx" without a dot, "a.xls" and
    // "a.xlsx.csv" are all sent as CSV.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"a.xlsx", kSpreadsheet}, {"A.XlSx", kSpreadsheet}, {"a.xls", "text/csv"},
        {"a.csv", "text/csv"},    {"xlsx", "text/csv"},     {"a.xlsx.csv", "text/csv"},
    };
    for (const auto& [name, type] : cases) {
        server.clearRequests();
        await(client.financeReconcileMatch("x", QString::fromLatin1(name), QStringLiteral("amy")));
        const auto [sent, b] = sentUpload();
        // The line breaks around the type make sure that the whole header value matches and not
        // just a part of it.
        EXPECT_TRUE(sent.body.contains("\r\nContent-Type: " + type + "\r\n\r\n")) << name;
    }
}

TEST_F(Uploads, TheRateIsTheShortestTextThatReadsBackWholeNumbersWithAPoint)
{
    // 0.1 + 0.2 needs all 17 digits, because "0.3" would read back as a different double. Whole
    // numbers gain ".0", so 5 becomes "5.0".
    const std::vector<std::pair<double, QByteArray>> cases = {
        {5, "5.0"}, {4.85, "4.85"}, {0.2119, "0.2119"}, {100, "100.0"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [rate, text] : cases) {
        server.clearRequests();
        await(client.financeImport("x", QStringLiteral("a.csv"), QStringLiteral("amy"), QStringLiteral("AUD"), rate));
        const auto [sent, b] = sentUpload();
        EXPECT_TRUE(sent.body.contains("name=\"fx_rate\"\r\n\r\n" + text + "\r\n")) << text.toStdString();
    }
}

TEST_F(Uploads, ARateWithoutNumberFormIsNeverSent)
{
    // NaN has no text that could stand in the field, so the call throws before sending.
    EXPECT_THROW(await(client.financeImport("x", QStringLiteral("a.csv"), QStringLiteral("amy"),
                                            QStringLiteral("AUD"), std::nan(""))),
                 EncodeError);
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace kovalt::test
