// SPDX-License-Identifier: MIT
#include "core/records/ServersModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks how a server overview reply is decoded, identified and encoded again. One full JSON body
// serves most tests: single edits of it show which keys are required, its decoded values and ids
// are read back, and it must encode to the same JSON. Unavailable replies use short literals of
// their own. The body is constant and each test parses its own copy, so edits stay local, but the
// pointers and indexes in the tests depend on its layout.
constexpr const char* kServersOverview = R"({
  "available": true, "updated_at": "2026-03-10T09:30:00.250+11:00",
  "summary": {"online": 2, "total": 3, "warn": 1, "services_ok": 5, "services_total": 6, "headline": "一台离线"},
  "hosts": [
    {"id": "syd-1", "name": "Sydney", "provider": "oracle", "region": "ap-sydney-1", "ip": "10.0.0.1",
     "spec": {"vcpu": 4, "mem_gb": 24, "disk_gb": 200}, "cost_aud_month": 0, "cost_label": "免费",
     "status": "ok", "reported_at": "2026-03-10T09:29:00Z", "stale": false,
     "metrics": {"cpu_pct": 12.5, "mem_pct": 40, "mem_used_gb": 9.6, "mem_total_gb": 24, "disk_pct": 30,
                 "disk_used_gb": 60, "disk_total_gb": 200, "load1": 0.1, "load5": 0.2, "load15": 0.3,
                 "uptime_days": 12.75, "net_rx_mbps": 1.5, "net_tx_mbps": 0.5,
                 "history": {"cpu": [10, 12.5], "mem": [40]}},
     "services": [{"name": "api", "ok": true, "port": 8000, "type": "systemd", "domain": "api.example.org",
                   "path": "/srv/api", "desc": "backend"}, {"name": "cron-job"}]},
    {"id": "mel-1", "name": "Melbourne", "provider": "vultr", "region": "mel", "cost_aud_month": 7.5,
     "cost_label": "$7.5/月", "status": "down", "stale": true, "services": []}
  ],
  "cost": {"monthly_total_aud": 7.5, "yearly_aud": 90,
           "items": [{"host": "mel-1", "label": "VPS", "amount_aud": 7.5, "free": false},
                     {"host": "mel-1", "label": "Backup", "amount_aud": 1, "free": false}]},
  "capacity": {
    "quotas": [{"provider": "oracle", "name": "ARM", "kind": "multi", "open": false,
                "dimensions": [{"label": "OCPU", "used": 4, "limit": 4, "unit": "core"}], "tip": "满了"},
               {"provider": "gcp", "name": "", "kind": "count", "used": 1, "limit": 1, "unit": "台", "full": true,
                "note": "e2-micro"}],
    "paid": [{"host": "mel-1", "provider": "vultr", "spec": "1C1G", "note": "主力"}],
    "suggestions": [{"level": "warn", "text": "mel-1 已离线"}]
  }
})";

TEST(ServerOverview, UnavailableReply)
{
    for (const char* body : {R"({"available": false})", R"({"available": false, "reason": null})"}) {
        const auto o = decode<ServerOverview>(body);
        EXPECT_FALSE(o.available);
        EXPECT_FALSE(o.reason || o.updated_at || o.summary || o.hosts || o.cost || o.capacity) << body;
        // Unset fields are dropped on encoding, so the body with a null reason also comes back
        // with available alone.
        EXPECT_EQ(test::encoded(o), Json::parse(R"({"available": false})"));
    }
    EXPECT_EQ(decode<ServerOverview>(R"({"available": false, "reason": "仅限所有者"})").reason, "仅限所有者");
    // available is the one required top-level key; the loop above shows that a body with nothing
    // else decodes.
    EXPECT_THROW(decode<ServerOverview>("{}"), DecodeError);
    // The text "false" is not converted to a boolean.
    EXPECT_THROW(decode<ServerOverview>(R"({"available": "false"})"), DecodeError);
}

TEST(ServerOverview, AllOrNothingDecoding)
{
    // Each case edits a fresh parse of the body: nullopt drops the key, other text replaces its
    // value, and the last member says whether the reply must still decode. A fault deep inside,
    // such as one history sample given as text, fails the whole reply and does not just drop that
    // host. Null counts as absent, so it passes for optional keys such as hosts. An empty spec
    // decodes because its fields are optional, yet vcpu must be a whole number, so 4.5 fails.
    // Metrics are edited on host 0 because host 1 has none.
    test::expectMutations<ServerOverview>(
        kServersOverview, {
                       {"hostWithoutServices", "/hosts/1/services", std::nullopt, false},
                       {"hostWithoutMetrics", "/hosts/0/metrics", std::nullopt, true},
                       {"metricsWithoutHistory", "/hosts/0/metrics/history", std::nullopt, true},
                       {"metricsWithoutRx", "/hosts/0/metrics/net_rx_mbps", std::nullopt, true},
                       {"metricsWithoutLoad15", "/hosts/0/metrics/load15", std::nullopt, false},
                       {"historyWithoutCpu", "/hosts/0/metrics/history/cpu", std::nullopt, true},
                       {"historySampleText", "/hosts/0/metrics/history/mem", R"(["40"])", false},
                       {"specEmpty", "/hosts/0/spec", "{}", true},
                       {"specVcpuFraction", "/hosts/0/spec/vcpu", "4.5", false},
                       {"hostWithoutStale", "/hosts/0/stale", std::nullopt, false},
                       {"serviceOkNull", "/hosts/0/services/0/ok", "null", true},
                       {"serviceWithoutName", "/hosts/0/services/1/name", std::nullopt, false},
                       {"capacityWithoutPaid", "/capacity/paid", std::nullopt, false},
                       {"costLineWithoutFree", "/cost/items/0/free", std::nullopt, false},
                       {"summaryOnlineText", "/summary/online", R"("2")", false},
                       {"summaryWithoutHeadline", "/summary/headline", std::nullopt, false},
                       {"dimensionWithoutUnit", "/capacity/quotas/0/dimensions/0/unit", std::nullopt, false},
                       {"quotaWithoutKind", "/capacity/quotas/1/kind", std::nullopt, false},
                       {"suggestionWithoutLevel", "/capacity/suggestions/0/level", std::nullopt, false},
                       {"hostsNull", "/hosts", "null", true},
                   });
}

TEST(ServerOverview, ValuesAndIdentities)
{
    const auto o = decode<ServerOverview>(kServersOverview);
    // Stops the test here if a section is unset, since the lines below dereference these
    // optionals.
    ASSERT_TRUE(o.hosts && o.cost && o.capacity);
    const ServerHost& syd = (*o.hosts)[0];
    EXPECT_EQ(syd.id, "syd-1");
    EXPECT_EQ(syd.spec->mem_gb, 24.0);
    EXPECT_EQ(syd.metrics->history->cpu, (std::vector<double>{10, 12.5}));
    EXPECT_EQ(syd.services[0].ok, true);
    EXPECT_FALSE(syd.services[1].ok.has_value()); // unknown, neither running nor stopped
    EXPECT_FALSE((*o.hosts)[1].metrics.has_value());
    // services may be empty but not missing; the hostWithoutServices case above covers the latter.
    EXPECT_TRUE((*o.hosts)[1].services.empty());

    // The ids match although label and amount differ, so a cost line's id cannot serve as a unique
    // key within items.
    EXPECT_EQ(o.cost->items[0].id(), o.cost->items[1].id()); // two lines of one host
    EXPECT_EQ(o.capacity->quotas[0].id(), "oracle-ARM");
    // The id is provider, a dash and name, and the dash stays when the name is empty.
    EXPECT_EQ(o.capacity->quotas[1].id(), "gcp-");
    EXPECT_EQ(o.capacity->paid[0].id(), "mel-1");
    EXPECT_EQ(o.capacity->suggestions[0].id(), "mel-1 已离线");

    // provider, name and kind are enough for a quota; the eight other fields stay unset and get no
    // default.
    const auto minimal = decode<Quota>(R"({"provider": "a-b", "name": "c", "kind": "count"})");
    EXPECT_FALSE(minimal.used || minimal.limit || minimal.unit || minimal.full || minimal.note || minimal.open
                 || minimal.dimensions || minimal.tip);
    // The dash is not escaped: "a-b" with "c" and "a" with "b-c" both give "a-b-c". Equal ids
    // therefore do not prove equal quotas.
    EXPECT_EQ(minimal.id(), decode<Quota>(R"({"provider": "a", "name": "b-c", "kind": "count"})").id());
}

TEST(ServerOverview, EncodingRoundTrips)
{
    const auto o = decode<ServerOverview>(kServersOverview);
    const Json once = test::encoded(o);
    // Parsed values are compared, so key order and spacing do not count and 24 equals 24.0.
    // Timestamps are text and must keep their fraction and offset as written.
    EXPECT_EQ(once, Json::parse(kServersOverview)); // every key back, absent ones left out
    EXPECT_EQ(test::encoded(decode<ServerOverview>(json::dump(once))), once);

    Json withNulls = Json::parse(kServersOverview);
    // Both keys hold values in the base body. Setting them to null shows that a null is read as
    // unset and then left out, so such a body does not encode back to itself.
    withNulls["hosts"][0]["ip"] = nullptr;
    withNulls["hosts"][0]["services"][0]["port"] = nullptr;
    const Json out = test::encoded(decode<ServerOverview>(json::dump(withNulls)));
    EXPECT_FALSE(out["hosts"][0].contains("ip"));
    EXPECT_FALSE(out["hosts"][0]["services"][0].contains("port"));
}

} // namespace
} // namespace kovalt
