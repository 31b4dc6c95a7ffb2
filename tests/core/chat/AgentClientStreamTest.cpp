// SPDX-License-Identifier: MIT
// The reply framing of the agent stream's own HTTP connection: what counts as a whole body, a body
// still open, and a reply that is broken — the same whether the bytes come at once or one by one.
#include "core/chat/AgentClientStream.h"

#include <gtest/gtest.h>

#include <string>

namespace kovalt {
namespace {

// Raw reply bytes go through a fresh AgentClientStream for every run, and what comes out is folded
// into one Outcome. The table in the test runs each row twice, as one buffer and byte by byte, and
// both runs must match the same expected value. That catches a parser whose result depends on
// where the reads happen to split.
enum class End { Complete, Open, Broken };

struct Outcome {
    int status = 0;
    std::string body;
    End end = End::Open;
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome.
// Without it a failed comparison would not print the fields in readable form.
void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "{status " << o.status << ", body \"" << o.body << "\", "
        << (o.end == End::Complete ? "complete" : o.end == End::Open ? "open" : "broken") << "}";
}

Outcome decode(const std::string& bytes, bool oneByOne)
{
    AgentClientStream stream;
    Outcome o;
    bool more = true;
    if (oneByOne) {
        // Feeding stops at the first false from consume, so the bytes after that point are never
        // offered in this mode.
        for (std::size_t i = 0; i < bytes.size() && more; ++i)
            more = stream.consume(QByteArray(bytes.data() + i, 1));
    } else {
        more = stream.consume(QByteArray::fromStdString(bytes));
    }
    o.status = stream.status();
    o.body = stream.readAll().toStdString();
    // bodyComplete is asked first, so a finished reply counts as Complete whatever consume last
    // returned. Only for an unfinished one does false mean Broken.
    o.end = stream.bodyComplete() ? End::Complete : more ? End::Open : End::Broken;
    return o;
}

TEST(AgentClientStreamTest, FramingOfTheReply)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Content-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A head (without its blank line) and a chunk-size or trailer line (without its CR LF) of `size` bytes.
    const auto headOf = [&ok](std::size_t size) {
        // The padding fills the head to exactly `size` bytes, the start included. A `size` below
        // start.size() would wrap the unsigned subtraction.
        const std::string start = ok + "Content-Length: 2\r\nX-Pad: ";
        return start + std::string(size - start.size(), 'h') + "\r\n\r\nhi";
    };
    // "2;" takes two bytes of the line, so a size of 8192 leaves 8190 bytes of extension.
    const auto chunkLineOf = [&chunked](std::size_t size) { return chunked + "2;" + std::string(size - 2, 'e') + "\r\nhi\r\n0\r\n\r\n"; };
    const auto trailerOf = [&chunked](std::size_t size) {
        // "X-T: " takes five bytes, so a size of 8192 leaves 8187 of value. The body comes before
        // the trailer, which is why the row past the limit still expects "hi".
        return chunked + "2\r\nhi\r\n0\r\nX-T: " + std::string(size - 5, 't') + "\r\n\r\n";
    };
    // Status stays 0 until a whole head is accepted, and body bytes decoded before a break are
    // kept, as "hel" shows. Chunk sizes are hex: A announces the ten bytes of " world!!!!". A
    // reply without a length stays Open even with all its data there, since only the close can end
    // it.
    const struct {
        const char* name;
        std::string bytes;
        Outcome expected;
    } cases[] = {
        {"chunks with an extension and a trailer",
         chunked + "5;name=x\r\nhello\r\nA\r\n world!!!!\r\n0\r\nX-Trailer: 1\r\n\r\n", {200, "hello world!!!!", End::Complete}},
        {"bytes after the last chunk are not body", chunked + "2\r\nhi\r\n0\r\n\r\nHTTP/1.1 200", {200, "hi", End::Complete}},
        {"chunked without its last chunk stays open", chunked + "5\r\nhello\r\n", {200, "hello", End::Open}},
        {"chunk cut inside its data", chunked + "9\r\nhello", {200, "hello", End::Open}},
        {"chunk size that is not hex", chunked + "zz\r\nhello\r\n", {200, "", End::Broken}},
        {"negative chunk size", chunked + "-5\r\nhello\r\n", {200, "", End::Broken}},
        {"chunk data longer than its size", chunked + "3\r\nhello\r\n", {200, "hel", End::Broken}},
        {"sized body ends at its length", ok + "Content-Length: 5\r\n\r\nhelloEXTRA", {200, "hello", End::Complete}},
        {"sized body cut short", ok + "Content-Length: 9\r\n\r\nhello", {200, "hello", End::Open}},
        {"no length: the body runs until the close", ok + "Connection: close\r\n\r\ndata: x\n\n", {200, "data: x\n\n", End::Open}},
        {"interim reply before the real one", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nhi",
         {200, "hi", End::Complete}},
        {"error status with a body", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops", {500, "oops", End::Complete}},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", {204, "", End::Complete}},
        {"header names in any case", "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", {200, "x", End::Complete}},
        {"not an HTTP reply", "SSH-2.0-OpenSSH\r\n\r\n", {0, "", End::Broken}},
        {"status that is not a number", "HTTP/1.1 2x0 OK\r\n\r\n", {0, "", End::Broken}},
        {"head not finished yet", ok + "Content-Type: text/event-stream\r\n", {0, "", End::Open}},
        // The limits hold for a whole head or line as much as for one still arriving.
        {"head at its limit", headOf(64 * 1024), {200, "hi", End::Complete}},
        {"head past its limit", headOf(64 * 1024 + 1), {0, "", End::Broken}},
        {"chunk-size line at its limit", chunkLineOf(8 * 1024), {200, "hi", End::Complete}},
        {"chunk-size line past its limit", chunkLineOf(8 * 1024 + 1), {200, "", End::Broken}},
        {"trailer line at its limit", trailerOf(8 * 1024), {200, "hi", End::Complete}},
        {"trailer line past its limit", trailerOf(8 * 1024 + 1), {200, "hi", End::Broken}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes, false), c.expected);
        EXPECT_EQ(decode(c.bytes, true), c.expected) << "one byte at a time";
    }
}

} // namespace
} // namespace kovalt
