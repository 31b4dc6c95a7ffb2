// SPDX-License-Identifier: MIT
// The owner's asset pages and the server views: list document, health probe results and overview.
#include "standin/ApiError.h"
#include "standin/Money.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Services.h"

#include <QString>

namespace kovalt::standin {

namespace {

// A host whose last report is older than this is shown as stale.
constexpr qint64 kStaleSeconds = 15 * 60;

// Works out staleness, counts and costs on each request from the stored document, so nothing
// derived is saved. The health route calls it too and so sees the same hosts. Without a stored
// document the reply has no "hosts" key, which is why a caller must test "available" first.
Json overview(Services& s, const User& user)
{
    const auto stored = s.docs.get(user.id, "servers/overview");
    if (!stored)
        return Json{{"available", false}, {"reason", "当前账号没有可查看的服务器"}};
    const QDateTime now = s.clock.now();
    Json hosts = Json::array();
    std::int64_t online = 0, warn = 0, servicesOk = 0, servicesTotal = 0;
    double monthly = 0;
    Json costItems = Json::array();
    const std::string stamp = s.clock.stamp();
    // The host is taken by value: the edits below shape the reply and leave the stored document as
    // it was.
    for (Json host : (*stored)["hosts"]) {
        // A live host has just reported.
        if (host.value("live", false))
            host["reported_at"] = stamp;
        // The flag has done its work once the report time is set; it does not belong in the reply.
        host.erase("live");
        const QDateTime reported =
            QDateTime::fromString(QString::fromStdString(host.value("reported_at", std::string())), Qt::ISODate);
        // With a limit of 900 seconds, a report exactly 900 seconds old is still fresh and one of
        // 901 is stale. A missing or unreadable time gives an invalid QDateTime and counts as
        // stale.
        host["stale"] = !reported.isValid() || reported.secsTo(now) > kStaleSeconds;
        const std::string status = host["status"];
        // Whatever is not "down" counts as online, so a host in state "warn" raises both this
        // count and the next.
        online += status != "down" ? 1 : 0;
        warn += status == "warn" ? 1 : 0;
        for (const auto& service : host["services"]) {
            ++servicesTotal;
            // A service without an "ok" key counts in the total only, while one with "ok" false
            // also adds a warning. A "warn" host with one failing service therefore gives 2
            // warnings.
            if (service.value("ok", false))
                ++servicesOk;
            else if (service.contains("ok"))
                ++warn;
        }
        const double cost = host["cost_aud_month"];
        monthly += cost;
        costItems.push_back({{"host", host["name"]}, {"label", host["cost_label"]}, {"amount_aud", cost}, {"free", cost == 0}});
        hosts.push_back(host);
    }
    const std::string headline = warn == 0 ? "一切正常" : std::to_string(warn) + " 项需要留意";
    // The document's own "live" flag, separate from that of each host, decides whether the update
    // time is the present one. The yearly cost is twelve times the plain sum, not twelve times the
    // monthly figure that has been through cents().
    return Json{{"available", true},
                {"updated_at", stored->value("live", false) ? Json(stamp) : (*stored)["updated_at"]},
                {"summary", {{"online", online}, {"total", std::int64_t(hosts.size())}, {"warn", warn},
                             {"services_ok", servicesOk}, {"services_total", servicesTotal}, {"headline", headline}}},
                {"hosts", hosts},
                {"cost", {{"monthly_total_aud", cents(monthly)}, {"yearly_aud", cents(monthly * 12)}, {"items", costItems}}},
                {"capacity", (*stored)["capacity"]}};
}

} // namespace

void addServerRoutes(Router& router, Services& s)
{
    router.get("/assets/list", [&s](Call& c) -> std::optional<Json> {
        // The empty condition selects all of the user's pages, ordered by their key. The id then
        // goes out under the name "slug", as it does for a single page below.
        const auto items = s.assetPages.list(c.me().id, {"", {}, "key"});
        Json out = Json::array();
        for (auto item : items) {
            item["slug"] = item["id"];
            item.erase("id");
            out.push_back(item);
        }
        return Json{{"count", std::int64_t(out.size())}, {"items", out}};
    });
    router.get("/assets/{*}", [&s](Call& c) -> std::optional<Json> {
        Json item = s.assetPages.getKey(c.me().id, c.arg(0), "资产页面");
        item["slug"] = item["id"];
        item.erase("id");
        return item;
    });
    router.get("/servers/overview", [&s](Call& c) -> std::optional<Json> { return overview(s, c.me()); });
    router.get("/servers/list", [&s](Call& c) -> std::optional<Json> {
        const auto doc = s.docs.get(c.me().id, "servers/list");
        if (!doc)
            return Json{{"available", false}, {"reason", "还没有服务器清单"}};
        const QString md = QString::fromStdString((*doc)["markdown"].get<std::string>());
        Json headings = Json::array();
        for (const QString& line : md.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('#')))
                headings.push_back(line.section(QLatin1Char(' '), 1).trimmed().toStdString());
        // Both the count and the preview work in QString's UTF-16 units, so a character outside
        // the basic plane counts as two.
        return Json{{"available", true}, {"headings", headings}, {"raw_md_chars", std::int64_t(md.size())},
                    {"preview", md.left(200).toStdString()}};
    });
    router.get("/servers/health", [&s](Call& c) -> std::optional<Json> {
        const Json view = overview(s, c.me());
        Json results = Json::array();
        std::int64_t ok = 0;
        // When the overview is unavailable the results stay empty, and the summary says there is
        // nothing to probe.
        if (view["available"] == true) {
            for (const auto& host : view["hosts"])
                for (const auto& service : host["services"]) {
                    // Without a domain no address can be formed, so the service is left out of the
                    // results and of the total.
                    if (!service.contains("domain"))
                        continue;
                    // No request goes out here: the result comes from the stored flags. A service
                    // marked ok on a host that is down is reported as failing, and the 200 or 502
                    // is chosen to match.
                    const bool up = service.value("ok", false) && host["status"] != "down";
                    Json r{{"name", service["name"]}, {"url", "https://" + service["domain"].get<std::string>()},
                           {"host", host["name"]}, {"ok", up}, {"status", up ? 200 : 502}};
                    if (!up)
                        r["error"] = "服务没有响应";
                    ok += up ? 1 : 0;
                    results.push_back(r);
                }
        }
        // Two of three services up reads "2/3 正常".
        const std::string summary = results.empty() ? "没有可探测的服务"
                                                    : std::to_string(ok) + "/" + std::to_string(results.size()) + " 正常";
        return Json{{"summary", summary}, {"results", results}};
    });
}

} // namespace kovalt::standin
