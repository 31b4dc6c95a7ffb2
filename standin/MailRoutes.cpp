// SPDX-License-Identifier: MIT
// The mail digest: paged list, one mail with its body and analysis, status and advertisement marks.
#include "standin/ApiError.h"
#include "standin/DemoSeedParts.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Services.h"

#include <charconv>
#include <cstdint>

namespace kovalt::standin {

namespace {

constexpr std::int64_t kPageSize = 20;

// Works on its own copy, so the stored mail keeps the fields dropped here. A list row goes without
// the body, link and full analysis; detail keeps those and drops the score, summary and analysed
// mark instead.
Json listItem(Json mail)
{
    mail.erase("html_body");
    mail.erase("url");
    mail.erase("ai_analysis");
    return mail;
}

Json detail(Json mail)
{
    mail.erase("importance_score");
    mail.erase("ai_summary");
    mail.erase("ai_analyzed");
    return mail;
}

} // namespace

// Mails are looked up by the user's own id, not by household, so members do not share them.
void addMailRoutes(Router& router, Services& s)
{
    // The demo newsletter's remote image, asked for as any web image is: without a token.
    router.get("/newsletter/banner.png", [](Call& c) -> std::optional<Json> {
        c.response.set_content(demo::demoNewsletterBanner(), "image/png");
        return std::nullopt;
    }, Router::Access::Open);
    router.get("/mail", [&s](Call& c) -> std::optional<Json> {
        const std::string pageText = c.requireParam("page");
        std::int64_t page = 0;
        const auto [ptr, ec] = std::from_chars(pageText.data(), pageText.data() + pageText.size(), page);
        // The number must use up the whole text: "2x" stops early and is refused, as is an empty
        // value.
        if (ec != std::errc() || ptr != pageText.data() + pageText.size() || page < 1)
            badInput("page 应为从 1 开始的整数");
        // The page's first row must stay countable.
        if (page > INT64_MAX / kPageSize)
            fail(400, "page 超出允许的范围");
        const std::string ads = c.requireParam("include_ads");
        if (ads != "true" && ads != "false")
            badInput("include_ads 只能是 true 或 false");
        // The plain "1" is a condition that holds for every row, so the status clause can be
        // appended with AND in either case.
        std::string where = ads == "true" ? "1" : "is_ad = 0";
        std::vector<SqlValue> params;
        if (const auto status = c.param("status")) {
            where += " AND status = ?";
            params.emplace_back(*status);
        }
        const auto all = s.mails.list(c.me().id, {where, params, "received_at DESC, id DESC"});
        Json items = Json::array();
        // The full match list is read and cut here, which also gives the total. With 45 mails,
        // page 3 starts at index 40, holds 5 and has no more; a page past the end is empty.
        const auto first = std::size_t((page - 1) * kPageSize);
        for (std::size_t i = first; i < all.size() && i < first + std::size_t(kPageSize); ++i)
            items.push_back(listItem(all[i]));
        return Json{{"items", items}, {"total", std::int64_t(all.size())}, {"page", page}, {"page_size", kPageSize},
                    {"has_more", first + std::size_t(kPageSize) < all.size()}};
    });
    router.get("/mail/{n}", [&s](Call& c) -> std::optional<Json> { return detail(s.mails.get(c.me().id, c.id(0), "邮件")); });
    router.post("/mail/{n}/status", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("status").among({"new", "read", "done", "archived"})};
        const Json body = c.body(shape);
        Json mail = s.mails.get(c.me().id, c.id(0), "邮件");
        // Only this field changes; the rest of the mail is written back as it was read.
        mail["status"] = body["status"];
        s.mails.replace(c.me().id, c.id(0), mail);
        return Json{{"ok", true}};
    });
    router.post("/mail/{n}/ad", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{flag("is_ad")};
        const Json body = c.body(shape);
        Json mail = s.mails.get(c.me().id, c.id(0), "邮件");
        mail["is_ad"] = body["is_ad"];
        s.mails.replace(c.me().id, c.id(0), mail);
        return Json{{"ok", true}};
    });
}

} // namespace kovalt::standin
