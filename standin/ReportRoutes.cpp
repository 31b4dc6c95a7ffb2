// SPDX-License-Identifier: MIT
// Report history, regeneration and the report pages (HTML).
#include "standin/ApiError.h"
#include "standin/QueryLimit.h"
#include "standin/ReportBuilder.h"
#include "standin/Router.h"
#include "standin/Routes.h"

namespace kovalt::standin {

void addReportRoutes(Router& router, Services& s)
{
    router.get("/reports/", [&s](Call& c) -> std::optional<Json> {
        // Newest first; the id settles the order of reports with the same time stamp.
        Collection::Filter filter{"", {}, "generated_at DESC, id DESC", queryLimit(c, 1000)};
        if (const auto period = c.param("period")) {
            filter.where = "period = ?";
            filter.params.emplace_back(*period);
        }
        Json out = Json::array();
        // The html is left out of the list, as it would make the answer large.
        for (const auto& r : s.reports.list(c.me().id, filter))
            out.push_back({{"period", r["period"]}, {"key", r["key"]}, {"generated_at", r["generated_at"]}, {"source", r["source"]}});
        return out;
    });
    router.post("/reports/regenerate/{s}/{s}", [&s](Call& c) -> std::optional<Json> {
        c.body();
        const Json doc = ReportBuilder(s).generate(c.me(), c.arg(0), c.arg(1));
        // The size is in bytes, not characters: a Chinese character counts as three in UTF-8.
        return Json{{"period", doc["period"]}, {"key", doc["key"]}, {"generated_at", doc["generated_at"]},
                    {"bytes", std::int64_t(doc["html"].get<std::string>().size())}};
    });
    // The page is read as text, and so are its errors: short plain text.
    router.get("/reports/{s}/{s}", [&s](Call& c) -> std::optional<Json> {
        const std::string period = c.arg(0);
        const std::string key = c.arg(1);
        // A stored page is served as it was written, even if the data has changed since; the
        // regenerate route renews it.
        auto stored = s.reports.findKey(c.me().id, period + "/" + key);
        if (!stored) {
            const auto days = ReportBuilder::range(period, key);
            // A period that has begun but not ended is accepted, and its page holds the data so
            // far. Only a bad key or a start after today gives 404.
            if (!days || days->from > s.clock.today()) {
                c.response.status = 404;
                c.response.set_content("report not found", "text/plain; charset=utf-8");
                // The response is already filled in, so there is no JSON to return.
                return std::nullopt;
            }
            // generate also stores the page, so the next request finds it above.
            stored = ReportBuilder(s).generate(c.me(), period, key);
        }
        c.response.set_content((*stored)["html"].get<std::string>(), "text/html; charset=utf-8");
        return std::nullopt;
    });
}

} // namespace kovalt::standin
