// SPDX-License-Identifier: MIT
// Bodies past their route's bound, however they are framed, and framing that two readers could
// read two ways: each is refused before the body is read (a declared length) or as soon as it
// passes the bound (chunks, multipart parts), nothing is stored and the server keeps answering.
#include "standin/Limits.h"
#include "tests/standin/HostileFixture.h"
#include "tests/standin/RawConnection.h"

namespace kovalt::standin::test {
namespace {

// These cases write HTTP requests by hand as strings, because a normal client library would not
// send the wrong or unfinished framing they need. The helpers build the head, the framing lines
// and the body, and exchange() sends them on a raw connection and parses what came back. The first
// test puts such exchanges in a table with the status each must get, 413 for size and 400 for
// unclear lengths, and compares the ledger around them. The second sends a well-formed chunked
// body, so that refusing all chunks would not pass.
constexpr std::size_t kMB = 1024 * 1024;

class StandinServerBodies : public HostileFixture {
protected:
    //! What the server answers to `head` and then `body`, sent as they are.
    Reply exchange(const std::string& head, const std::string& body = {})
    {
        RawConnection connection(server.port());
        // The results of both sends are ignored on purpose: a server that refuses early may close
        // before the whole body is written, and only its reply counts here.
        connection.send(head);
        connection.send(body);
        const std::optional<std::string> raw = connection.readToEnd();
        // Status 0 equals none of the expected statuses, so a connection left open fails the case
        // with this text as its reason.
        return raw ? parseReply(*raw) : Reply{0, "the server kept the connection open", ""};
    }

    std::string head(const std::string& path, const std::string& token, const std::string& framing,
                     const std::string& type = "application/json")
    {
        // "Connection: close" asks the server to close after its answer, which is what lets
        // readToEnd() come to an end.
        std::string h = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + type + "\r\n";
        if (!token.empty())
            h += "Authorization: Bearer " + token + "\r\n";
        // `framing` brings the line end of each of its headers, so two of them can simply be
        // joined; the last "\r\n" is the blank line that ends the head.
        return h + framing + "\r\n";
    }

    static std::string lengthOf(std::size_t bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }
    static constexpr const char* kChunked = "Transfer-Encoding: chunked\r\n";

    //! `bytes` of filler in chunks of 64 KB, without the last chunk that would end the body.
    static std::string chunksOf(std::size_t bytes)
    {
        std::string out;
        const std::string piece(64 * 1024, ' ');
        // The total is rounded up to whole pieces: 100 KB asked for gives two chunks, 128 KB.
        for (std::size_t sent = 0; sent < bytes; sent += piece.size())
            out += chunk(piece);
        return out;
    }

    static std::string multipartStart()
    {
        // The delimiter must match the "boundary=B" of the content type. No closing delimiter
        // follows, so all filler sent after this counts as the file's content.
        return "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"bank.csv\"\r\n"
               "Content-Type: text/csv\r\n\r\n";
    }

    static Json transaction(const std::string& cn)
    {
        return {{"date", "2025-03-12"}, {"amount", 12.5}, {"description", cn}, {"description_cn", cn},
                {"category", "餐饮"},   {"spender", "Arvel"}, {"note", ""},       {"reviewed", 1},
                {"currency", "AUD"}};
    }
};

TEST_F(StandinServerBodies, BodiesPastTheirRoutesBoundAndAmbiguousLengthsAreRefused)
{
    const std::string tx = transaction("两个长度").dump();
    const std::string multipart = "multipart/form-data; boundary=B";
    const std::vector<Attempt> attempts{
        {"24 MB declared to a JSON route, none of it sent",
         [&] { return exchange(head("/finance/transactions", owner, lengthOf(24 * kMB))); }, 413},
        {"24 MB declared to the sign-in, without a token",
         [&] { return exchange(head("/auth/login", "", lengthOf(24 * kMB))); }, 413},
        {"a statement declared past the upload bound",
         [&] { return exchange(head("/finance/import", owner, lengthOf(limits::kMaxUpload + 1), multipart)); }, 413},
        {"chunks past a JSON route's bound, the body never ended",
         [&] { return exchange(head("/auth/login", "", kChunked), chunksOf(limits::kMaxJsonBody + 64 * 1024)); }, 413},
        {"a chunked statement past the upload bound, the body never ended",
         [&] {
             return exchange(head("/finance/import", owner, kChunked, multipart),
                             chunk(multipartStart()) + chunksOf(limits::kMaxUpload + 64 * 1024));
         },
         413},
        {"a chunked multipart body past a JSON route's bound",
         [&] {
             return exchange(head("/finance/transactions", owner, kChunked, multipart),
                             chunk(multipartStart()) + chunksOf(limits::kMaxJsonBody + 64 * 1024));
         },
         413},
        {"two Content-Length headers", [&] { return exchange(head("/finance/transactions", owner, lengthOf(tx.size()) + lengthOf(2)), tx); },
         400},
        {"one Content-Length header naming two lengths",
         [&] {
             // Both values are the same, correct length, and 400 is still expected; the attempt
             // before this one sends two headers that disagree.
             const std::string n = std::to_string(tx.size());
             return exchange(head("/finance/transactions", owner, "Content-Length: " + n + ", " + n + "\r\n"), tx);
         },
         400},
    };
    expectRefusedAndNothingStored(attempts, [this] { return ledgerState(); });
}

TEST_F(StandinServerBodies, AChunkedBodyWithinTheBoundIsReadWhole)
{
    const std::string tx = transaction("分块的午饭").dump();
    // The JSON is cut after byte 10, so it parses only if the server joins the chunks; the
    // zero-length chunk ends the body.
    const Reply r = exchange(head("/finance/transactions", owner, kChunked),
                             chunk(tx.substr(0, 10)) + chunk(tx.substr(10)) + "0\r\n\r\n");
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_NE(get("/finance/transactions", owner).text.find("分块的午饭"), std::string::npos);
}

} // namespace
} // namespace kovalt::standin::test
