// SPDX-License-Identifier: MIT
// Finance and time analysis, the attribution of push time and the weekly trend.
#include "standin/Analysis.h"
#include "standin/ApiError.h"
#include "standin/DayRange.h"
#include "standin/Router.h"
#include "standin/Routes.h"

namespace kovalt::standin {

// Connects four GET addresses to Analysis. Each handler reads its day range from the query, builds
// a short-lived Analysis and returns the computed JSON for the signed-in user. The lambdas keep a
// reference to the services, which must outlive the router.
void addAnalysisRoutes(Router& router, Services& s)
{
    router.get("/analysis/finance", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "start", "end");
        return Analysis(s).finance(c.me(), r.from, r.to);
    });
    router.get("/analysis/time/attribution", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "start", "end");
        return Analysis(s).attribution(c.me(), r.from, r.to);
    });
    router.get("/analysis/time/weekly", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "from", "to", 31);
        auto trend = Analysis(s).weekly(c.me(), r.from, r.to);
        // Turned into a 404 here, because an empty optional means elsewhere that the handler has
        // filled the response itself.
        if (!trend)
            fail(404, "这段时间还没有时间记录");
        return trend;
    });
    router.get("/analysis/time", [&s](Call& c) -> std::optional<Json> {
        const DayRange r = dayRange(c, "start", "end");
        return Analysis(s).time(c.me(), r.from, r.to);
    });
}

} // namespace kovalt::standin
