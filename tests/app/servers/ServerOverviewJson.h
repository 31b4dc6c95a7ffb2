// SPDX-License-Identifier: MIT
// Small server overviews as the backend sends them, for the servers screens' tests.
#pragma once

#include <QByteArray>

namespace kovalt::servers::test {

//! One host: `status`, `stale`, and metrics unless `withMetrics` is false.
inline QByteArray hostJson(const char* id, const char* status, bool stale = false, bool withMetrics = true)
{
    QByteArray host = QByteArray(R"({"id":")") + id + R"(","name":")" + id +
                      R"(","provider":"Vultr","region":"Sydney","ip":"203.0.113.24","spec":{"vcpu":2,"mem_gb":4},)"
                      R"("cost_aud_month":18,"cost_label":"A$18/月","status":")" +
                      status + R"(","stale":)" + (stale ? "true" : "false") +
                      R"(,"reported_at":"2026-03-10T09:29:30+11:00","services":[{"name":"api","ok":true},{"name":"db"}])";
    if (withMetrics)
        host += R"(,"metrics":{"cpu_pct":23.5,"mem_pct":61.2,"mem_used_gb":2.4,"mem_total_gb":3.9,"disk_pct":91.3,)"
                R"("disk_used_gb":37.6,"disk_total_gb":78.4,"load1":0.42,"load5":0.38,"load15":0.31,"uptime_days":41.6})";
    return host + "}";
}

//! An available overview of `hosts` (a JSON array's elements) with a summary of `warn` warnings.
inline QByteArray overviewJson(const QByteArray& hosts, int warn = 0)
{
    return R"({"available":true,"updated_at":"2026-03-10T09:29:50+11:00","summary":{"online":2,"total":3,"warn":)" +
           QByteArray::number(warn) + R"(,"services_ok":4,"services_total":5,"headline":"一切正常"},"hosts":[)" + hosts +
           "]}";
}

} // namespace kovalt::servers::test
