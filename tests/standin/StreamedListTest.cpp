// SPDX-License-Identifier: MIT
// A list answered a page at a time: the client gets exactly the array, whatever its length, and a
// client that leaves early stops the server from making the rest.
#include "standin/Router.h"
#include "tests/standin/StandinFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kovalt::standin::test {
namespace {

using Json = nlohmann::json;

//! A server whose one route streams `count` elements {"i": index, "pad": …}.
class StreamedList {
public:
    explicit StreamedList(std::size_t count)
    {
        m_server.Get("/list", [this, count](const httplib::Request&, httplib::Response& response) {
            Router::streamJsonArray(
                response, count, [](std::size_t i) { return Json{{"i", i}, {"pad", std::string(200, 'x')}}; },
                [this](std::size_t built) {
                    const std::lock_guard lock(m_mutex);
                    m_built = built;
                    m_ended.notify_all();
                });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~StreamedList()
    {
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    //! How many elements were made, once the reply is over; none within ten seconds.
    std::optional<std::size_t> built()
    {
        std::unique_lock lock(m_mutex);
        if (!m_ended.wait_for(lock, std::chrono::seconds(10), [this] { return m_built.has_value(); }))
            return std::nullopt;
        return m_built;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<std::size_t> m_built;
};

TEST(StreamedListTest, TheClientGetsTheWholeArrayWhateverItsLength)
{
    // Around the page size (500) and across several pages.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(500), std::size_t(501), std::size_t(1234)}) {
        SCOPED_TRACE(count);
        StreamedList list(count);
        httplib::Client client = standinClient(list.port());
        const auto reply = client.Get("/list");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=utf-8");
        const Json body = Json::parse(reply->body);
        ASSERT_TRUE(body.is_array());
        ASSERT_EQ(body.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(body[i]["i"], i);
        EXPECT_EQ(list.built(), count);
    }
}

TEST(StreamedListTest, AListIsSentAsItIsWhateverTheClientAccepts)
{
    // Brotli at the library's setting took 38 s for a ledger of 20,000 rows, past the client's limits.
    StreamedList list(3000);
    for (const char* accepts : {"br", "gzip, deflate, br, zstd", "gzip", "identity"}) {
        SCOPED_TRACE(accepts);
        httplib::Client client = standinClient(list.port());
        client.set_decompress(false);
        const auto reply = client.Get("/list", httplib::Headers{{"Accept-Encoding", accepts}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_FALSE(reply->has_header("Content-Encoding")) << reply->get_header_value("Content-Encoding");
        EXPECT_EQ(Json::parse(reply->body).size(), 3000u);
    }
}

TEST(StreamedListTest, AClientThatLeavesStopsTheRestBeingMade)
{
    constexpr std::size_t kCount = 200000; // some 45 MB: more than the socket buffers hold
    StreamedList list(kCount);
    httplib::Client client = standinClient(list.port());
    std::size_t received = 0;
    const auto reply = client.Get("/list", [&](const char*, std::size_t length) {
        received += length;
        return false; // gone after the first piece
    });
    EXPECT_FALSE(reply);
    EXPECT_GT(received, 0u);
    const std::optional<std::size_t> built = list.built();
    ASSERT_TRUE(built) << "the reply never ended";
    EXPECT_LT(*built, kCount / 4);
}

} // namespace
} // namespace kovalt::standin::test
