// SPDX-License-Identifier: MIT
// The timer and the asset photos from a hostile client: a timer dated far ahead, an end before its
// start, photos that are no photos and names, kinds and dates past their bounds are refused with a
// 4xx and a detail, and nothing is stored; a running timer can always be stopped, and a photo is
// served to its household only.
#include "tests/standin/HostileFixture.h"

namespace kovalt::standin::test {
namespace {

class HostileTimerTest : public HostileFixture {
protected:
    // Reads both the running timer and the day's entries: a refused stop that still took effect
    // would show in the first, a stray entry dated 2025-03-12 in the second.
    Json timeState() { return answers({"/time/current", "/time/list?date=2025-03-12&limit=100"}, owner); }

    Attempt send(const std::string& name, const std::string& path, const Json& body, int status)
    {
        // Copies the path and the body, so the closure does not depend on how long the caller's
        // temporaries live.
        return {name, [=, this] { return post(path, body, owner); }, status};
    }

    // The time carries its own offset, so a case may be written in Melbourne time or in UTC.
    static Json start(const std::string& at)
    {
        return {{"activity", "写论文"}, {"source", "app"}, {"start_time", at}};
    }
};

// The timer started first gives the stop cases something to stop; without it they would meet the
// "nothing was running" answer instead of the bounds.
TEST_F(HostileTimerTest, StartsFarAheadAndEndsBeforeTheStartAreRefused)
{
    // 12:00 in Melbourne (+11:00) is now; a timer runs since 11:00.
    ASSERT_EQ(post("/time/start", start("2025-03-12T11:00:00+11:00"), owner).status, 200);
    // 12:01 on the 13th is 24 hours and one minute after now, just past the day that the next test
    // stays within. The last two bodies are sent as raw text: one is 600 open and 600 closed
    // brackets, the other holds 1e999, which no double can represent.
    expectRefusedAndNothingStored(
        {
            send("a start in 2099", "/time/start", start("2099-01-01T00:00:00Z"), 422),
            send("a start a day and a minute ahead", "/time/start", start("2025-03-13T12:01:00+11:00"), 422),
            send("an end before the start", "/time/stop", {{"end_time", "2025-03-12T10:00:00+11:00"}}, 422),
            // A stop answered 400 reads as "nothing was running": its bounds answer 422.
            send("a stop with a note of 200 KB", "/time/stop", {{"note", std::string(200u * 1024u, 'n')}}, 422),
            {"a stop nested 600 deep",
             [this] { return call("POST", "/time/stop", owner, "{\"note\":" + std::string(600, '[') + std::string(600, ']') + "}"); },
             422},
            {"a stop with a number past every bound", [this] { return call("POST", "/time/stop", owner, R"({"note":1e999})"); }, 422},
        },
        [this] { return timeState(); });
    EXPECT_TRUE(get("/time/current", owner).json()["active"].get<bool>()) << "the timer runs on";
}

// Each round must end with nothing running, because the next one starts its own timer ahead of
// now.
TEST_F(HostileTimerTest, ATimerStartedAheadOfNowCanAlwaysBeStoppedOrReplaced)
{
    struct Case {
        const char* name;
        // Both the path to post to and the switch that picks the body and the expected status
        // below; as a std::string it compares by text, not by pointer.
        std::string next; //!< what ends the timer
    };
    const Case cases[] = {{"a stop", "/time/stop"}, {"a new start", "/time/start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 11:00 on the 13th is 23 hours after now, so the start is accepted although a stop sent
        // now comes before it.
        ASSERT_EQ(post("/time/start", start("2025-03-13T11:00:00+11:00"), owner).status, 200) << "within a day ahead";
        // The stop names no end_time, so it ends at a moment before the start; the replacement
        // starts at 11:30, half an hour before now.
        const Reply ended = post(c.next, c.next == "/time/stop" ? Json::object() : start("2025-03-12T11:30:00+11:00"), owner);
        ASSERT_EQ(ended.status, 200) << ended.text;
        const Reply stop = post("/time/stop", Json::object(), owner);
        // After a stop nothing runs, so this second stop gets 400; after a new start the
        // replacement is still running and the stop ends it with 200.
        EXPECT_EQ(stop.status, c.next == "/time/stop" ? 400 : 200) << stop.text;
        EXPECT_FALSE(get("/time/current", owner).json()["active"].get<bool>());
        // The timer that claimed a start ahead of its end left no entry.
        for (const auto& e : get("/time/list?date=2025-03-13&limit=100", owner).json())
            EXPECT_NE(e["activity"], "写论文") << e.dump();
    }
}

class HostileAssetTest : public HostileFixture {
protected:
    // The base goes first, since the request below needs what it sets up. A failed ASSERT here
    // makes GoogleTest skip the test body, so no test runs with an empty id.
    void SetUp() override
    {
        HostileFixture::SetUp();
        const Reply created = post("/finance/physical-assets", asset(), owner);
        ASSERT_EQ(created.status, 200) << created.text;
        id = std::to_string(created.json()["id"].get<std::int64_t>());
    }

    // A complete, acceptable body; a test changes one field of it, so that a refusal can be put
    // down to that field.
    static Json asset()
    {
        return {{"name", "相机"},    {"category", "相机"}, {"purchase_price", 900}, {"valuation", 600}, {"currency", "AUD"},
                {"location", "墨尔本"}, {"status", "in_use"}, {"note", ""}};
    }

    // Bytes and declared type are separate so that they can disagree, and the file name has no
    // extension to hint at a type. A kind of std::nullopt leaves the form part out, which differs
    // from sending a blank one.
    Reply photo(const std::string& bytes, const std::string& declared, const std::optional<std::string>& kind = "photo")
    {
        httplib::MultipartFormDataItems items{{"file", bytes, "upload", declared}};
        if (kind)
            items.push_back({"kind", *kind, "", ""});
        return upload("/finance/physical-assets/" + id + "/images", owner, items);
    }

    // Net worth is read too, because valuations add into it.
    Json assetState() { return answers({"/finance/physical-assets", "/finance/net-worth"}, owner); }

    std::string id;
};

//! The bytes of a literal, NULs inside included.
template <std::size_t N>
std::string bytes(const char (&literal)[N])
{
    // N counts the closing NUL, hence N - 1. Building from the pointer alone would stop at the
    // first NUL and leave kHeic empty.
    return std::string(literal, N - 1);
}

const std::string kPng = bytes("\x89PNG\r\n\x1a\n-image-bytes");
const std::string kJpeg = bytes("\xFF\xD8\xFF\xE0-jpeg-bytes");
// RIFF alone is not enough: the refused "RIFF but not an image" below starts the same way but
// lacks the WEBP that follows here.
const std::string kWebp = bytes("RIFF\x10\x00\x00\x00WEBPVP8 -");
// The literal is split after \x18 because the f of ftyp is a hex digit and would be read as part
// of the escape.
const std::string kHeic = bytes("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00mif1heic");

TEST_F(HostileAssetTest, OnlyJpegPngHeicAndWebpBytesAreTakenWhateverTheDeclaredType)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)";
    std::string longKind;
    // One character here takes three bytes in UTF-8, so the kind is 201 characters but 603 bytes
    // long.
    for (int i = 0; i < 201; ++i)
        longKind += "类";
    expectRefusedAndNothingStored(
        {
            {"an SVG as an SVG", [&] { return photo(svg, "image/svg+xml"); }, 422},
            {"an SVG called a PNG", [&] { return photo(svg, "image/png"); }, 422},
            {"a GIF called a JPEG", [&] { return photo(bytes("GIF89a\x01\x00\x01\x00"), "image/jpeg"); }, 422},
            {"text called a WebP", [&] { return photo("RIFF but not an image", "image/webp"); }, 422},
            {"a PNG of a kind of 201 characters", [&] { return photo(kPng, "image/png", longKind); }, 400},
            {"a PNG of a blank kind", [&] { return photo(kPng, "image/png", " "); }, 422},
            {"an asset bought on the 45th", [&] {
                 // Month 13 and day 45 are both out of range; the rest of the asset is valid.
                 Json a = asset();
                 a["acquired_date"] = "2025-13-45";
                 return post("/finance/physical-assets", a, owner);
             }, 422},
            {"an asset paid for 'yesterday'", [&] { return put("/finance/physical-assets/" + id, {{"purchase_date", "yesterday"}}, owner); }, 422},
        },
        [this] { return assetState(); });

    struct Case {
        const char* name;
        std::string bytes;
        std::string served;
    };
    const Case cases[] = {{"JPEG", kJpeg, "image/jpeg"},
                          {"PNG", kPng, "image/png"},
                          {"WebP", kWebp, "image/webp"},
                          {"HEIC", kHeic, "image/heic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same neutral type is declared for all four, so the type served later can come only
        // from the bytes.
        const Reply r = photo(c.bytes, "application/octet-stream");
        ASSERT_EQ(r.status, 200) << r.text;
        const Reply served = get(r.json()["url"], owner);
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.text, c.bytes);
        EXPECT_EQ(served.contentType, c.served) << "the type of the bytes, not the declared one";
    }
    Json dated = asset();
    // A real leap day is accepted, which shows that the refusal above was about the value and not
    // the field.
    dated["acquired_date"] = "2024-02-29";
    EXPECT_EQ(post("/finance/physical-assets", dated, owner).status, 200);
}

TEST_F(HostileAssetTest, APhotoIsServedToItsHouseholdOnly)
{
    const Reply uploaded = photo(kPng, "image/png");
    ASSERT_EQ(uploaded.status, 200) << uploaded.text;
    const std::string url = uploaded.json()["url"];
    EXPECT_EQ(get(url, owner).status, 200);
    EXPECT_EQ(get(url, member).status, 200) << "the household's member";
    EXPECT_EQ(get(url, "").status, 401);

    // The member leaves: the photo is no longer theirs to see.
    const Reply me = get("/auth/me", member);
    ASSERT_EQ(me.status, 200) << me.text;
    // The relation is addressed by the member's user id, read with the member's own token while
    // the tie still exists.
    ASSERT_EQ(del("/auth/relations/" + std::to_string(me.json()["id"].get<std::int64_t>()), owner).status, 200);
    const Reply foreign = get(url, member);
    // 404 and not the 401 of a missing token: the member's token is still accepted, but the photo
    // is no longer found for it.
    EXPECT_EQ(foreign.status, 404);
    EXPECT_FALSE(foreign.detail().empty());
    EXPECT_EQ(get(url, owner).status, 200) << "the server still answers its owner";
}

} // namespace
} // namespace kovalt::standin::test
