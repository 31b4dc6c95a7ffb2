// SPDX-License-Identifier: MIT
// Asset pictures come through the finance store: the token only to the backend's own origin, no
// redirect followed, a size cap, and nothing of a previous user's download.
#include "tests/core/finance/FinanceFixture.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Not a picture that could be decoded. The tests compare bytes, so the store has to hand them on
// exactly as they came.
const QByteArray kPicture = "\x89PNG-bytes";

FakeReply picture()
{
    FakeReply r;
    r.body = kPicture;
    r.contentType = "image/png";
    return r;
}

class FinanceStoreAssetImage : public FinanceTest {
protected:
    // A second server has an address of its own and so counts as another origin. It also records
    // whether anything reached it that should not have.
    FakeServer foreign;
    // Built after the base class, whose relay and list of sign-in failures makeStore uses, and
    // destroyed before them.
    std::unique_ptr<FinanceStore> store = makeStore();
};

TEST_F(FinanceStoreAssetImage, OnlyTheBackendsOwnOriginGetsTheTokenAndNothingIsFollowed)
{
    // none stands for an address that is not on the web; the loop leaves the file address in place
    // for it.
    enum class Host { own, foreign, none };
    struct Case {
        const char* name;
        Host host;
        FakeReply reply;
        bool value;
        std::optional<QString> error;
        bool token;
        // How many sign-in failures the store must report: one if its own backend refuses the
        // token, none if a foreign host answers 401.
        std::size_t signOuts;
    };
    FakeReply redirect = FakeReply::json({}, 302);
    redirect.headers = {{"Location", foreign.baseUrl().toString().toUtf8() + "/p.png"}};
    const std::vector<Case> cases = {
        {"own origin: the picture, with the token", Host::own, picture(), true, std::nullopt, true, 0},
        {"another origin: the picture, without it", Host::foreign, picture(), true, std::nullopt, false, 0},
        {"not a web address: nothing is sent", Host::none, picture(), false, OrvaneAPIError::badURL().userMessage(),
         false, 0},
        {"a redirect is not followed", Host::own, redirect, false,
         OrvaneAPIClient::errorForStatus(302, std::nullopt).userMessage(), true, 0},
        {"own origin refuses the token: a sign-out", Host::own, FakeReply::json({}, 401), false,
         OrvaneAPIError::unauthorized().userMessage(), true, 1},
        {"another origin refuses: only the message", Host::foreign, FakeReply::json({}, 401), false,
         OrvaneAPIError::unauthorized().userMessage(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both servers and the list of failures outlive a case, so they are emptied for the counts
        // below to belong to this one.
        server.clearRequests();
        foreign.clearRequests();
        authFailures.clear();
        // Both servers know the path, so a request sent to the wrong one is answered normally and
        // is caught by the counts, not hidden behind some other error.
        server.on("GET", "/p.png", c.reply);
        foreign.on("GET", "/p.png", c.reply);
        QUrl url(QStringLiteral("file:///etc/passwd"));
        if (c.host != Host::none)
            url = (c.host == Host::own ? server : foreign).baseUrl().resolved(QUrl(QStringLiteral("/p.png")));

        const StoreReply<QByteArray> reply = await(store->assetImage(url));

        EXPECT_EQ(reply.value.has_value(), c.value);
        if (reply.value) {
            EXPECT_EQ(*reply.value, kPicture);
        }
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(authFailures.size(), c.signOuts);
        // For none the first count must be 0 as well, so the two checks together show that no
        // server was asked.
        const FakeServer& asked = c.host == Host::foreign ? foreign : server;
        const FakeServer& other = c.host == Host::foreign ? server : foreign;
        EXPECT_EQ(asked.requestCount(), c.host == Host::none ? 0u : 1u);
        EXPECT_EQ(other.requestCount(), 0u); // a redirect's target is never asked
        // Guards front(), which must not be called on an empty list when a count above has already
        // failed.
        if (asked.requestCount() == 1) {
            EXPECT_EQ(asked.requests().front().header("authorization"),
                      c.token ? QByteArray("Bearer tok-amy") : QByteArray());
        }
    }
}

TEST_F(FinanceStoreAssetImage, ADownloadOfThePreviousUserIsCalledOffAndAnswersNothing)
{
    Gate gate;
    server.on("GET", "/p.png", gate.hold(picture()));
    auto loading = store->assetImage(server.baseUrl().resolved(QUrl(QStringLiteral("/p.png"))));
    // The request has to be on its way before the user changes, or there would be no download to
    // call off.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Called off at once, without waiting for the server.
    const StoreReply<QByteArray> reply = await(std::move(loading), std::chrono::seconds(5));
    // Neither picture nor error: the next user must not be shown a message about a download that
    // was not theirs. The gate is still closed here, so the answer cannot have come from the
    // server.
    EXPECT_FALSE(reply.value);
    EXPECT_FALSE(reply.error);
    EXPECT_TRUE(authFailures.empty());
    gate.open();
}

TEST_F(FinanceStoreAssetImage, APictureOverTheCapIsRefused)
{
    struct Case {
        const char* name;
        bool chunked;
        qint64 bytes;
        bool taken;
    };
    // 4097 bytes is one over the cap and 4096 is the cap itself, which still passes. A chunked
    // answer announces no length, so there the size shows only while the bytes arrive.
    const std::vector<Case> cases = {
        {"announced length over the cap", false, 4097, false},
        {"chunked, over the cap", true, 4097, false},
        {"exactly the cap", false, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReply big = picture();
        big.body = QByteArray(c.bytes, 'x');
        big.chunked = c.chunked;
        server.on("GET", "/big.png", big);
        // The client is called directly because it takes the cap as an argument, which lets the
        // test use a small one.
        auto downloading = client.downloadImage(server.baseUrl().resolved(QUrl(QStringLiteral("/big.png"))), 4096);
        if (c.taken) {
            EXPECT_EQ(await(std::move(downloading)).size(), c.bytes);
        } else {
            EXPECT_EQ(apiError(std::move(downloading)).kind(), Kind::Transport);
        }
    }
}

TEST_F(FinanceStoreAssetImage, OnlyWebAddressesLoadAndOnlyTheBackendOriginGetsTheToken)
{
    const OrvaneAPIClient backend(options(QUrl(QStringLiteral("https://api.example.com"))));
    // An origin is scheme, host and port together. Port 443 is the default of https and host names
    // ignore case, so those spellings still match, while port 8443 or plain http do not. The host
    // is compared as a whole, not by how it begins. An address of another origin may load, only
    // without the token.
    const struct {
        const char* name;
        const char* url;
        bool loadable;
        bool token;
    } cases[] = {
        {"own origin", "https://api.example.com/photos/a", true, true},
        {"own origin, explicit default port", "https://api.example.com:443/photos/a", true, true},
        {"own host, upper case", "https://API.example.com/photos/a", true, true},
        {"own host, other port", "https://api.example.com:8443/photos/a", true, false},
        {"own host, plain http", "http://api.example.com/photos/a", true, false},
        {"foreign host", "https://cdn.example.org/a.jpg", true, false},
        {"host that merely starts alike", "https://api.example.com.evil.net/a", true, false},
        {"file", "file:///etc/passwd", false, false},
        {"data", "data:image/png;base64,AAAA", false, false},
        {"relative path", "/photos/a", false, false},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        // Two separate questions, asked without sending anything: may the address be loaded at
        // all, and does the token go with it.
        EXPECT_EQ(OrvaneAPIClient::isWebAddress(url), c.loadable) << c.name;
        EXPECT_EQ(backend.sendsTokenTo(url), c.token) << c.name;
    }
    // A base the client refuses sends its token nowhere.
    const OrvaneAPIClient refused(options(QUrl(QStringLiteral("http://api.example.com"))));
    // The address has the very same origin as the base, and still the answer is no.
    EXPECT_FALSE(refused.sendsTokenTo(QUrl(QStringLiteral("http://api.example.com/photos/a"))));
}

} // namespace
} // namespace kovalt::test
