// SPDX-License-Identifier: MIT
// The servers overview (`GET servers/overview`): hosts, services, costs and provider capacity.
// Read-only; encoded only for the servers store's snapshot. No record compares or hashes.
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! Counts of hosts and services with the backend's status line.
struct OverviewSummary {
    std::int64_t online = 0;         //!< "online", required
    std::int64_t total = 0;          //!< "total", required
    std::int64_t warn = 0;           //!< "warn", required: 0 means all is well
    std::int64_t services_ok = 0;    //!< "services_ok", required
    std::int64_t services_total = 0; //!< "services_total", required
    QString headline;                //!< "headline", required

    static auto jsonFields()
    {
        using T = OverviewSummary;
        return json::fields(json::field("online", &T::online),
                          json::field("total", &T::total),
                          json::field("warn", &T::warn),
                          json::field("services_ok", &T::services_ok),
                          json::field("services_total", &T::services_total),
                          json::field("headline", &T::headline));
    }
};

//! The size of a host.
struct HostSpec {
    std::optional<std::int64_t> vcpu;    //!< "vcpu"
    std::optional<double> mem_gb;        //!< "mem_gb"
    std::optional<std::int64_t> disk_gb; //!< "disk_gb"

    static auto jsonFields()
    {
        return json::fields(json::field("vcpu", &HostSpec::vcpu),
                          json::field("mem_gb", &HostSpec::mem_gb),
                          json::field("disk_gb", &HostSpec::disk_gb));
    }
};

//! Recent CPU and memory samples, in percent.
struct MetricHistory {
    std::optional<std::vector<double>> cpu; //!< "cpu"
    std::optional<std::vector<double>> mem; //!< "mem"

    static auto jsonFields()
    {
        return json::fields(json::field("cpu", &MetricHistory::cpu), json::field("mem", &MetricHistory::mem));
    }
};

//! Live metrics of a host.
struct HostMetrics {
    double cpu_pct = 0;                   //!< "cpu_pct", required
    double mem_pct = 0;                   //!< "mem_pct", required
    double mem_used_gb = 0;               //!< "mem_used_gb", required
    double mem_total_gb = 0;              //!< "mem_total_gb", required
    double disk_pct = 0;                  //!< "disk_pct", required
    double disk_used_gb = 0;              //!< "disk_used_gb", required
    double disk_total_gb = 0;             //!< "disk_total_gb", required
    double load1 = 0;                     //!< "load1", required
    double load5 = 0;                     //!< "load5", required
    double load15 = 0;                    //!< "load15", required
    double uptime_days = 0;               //!< "uptime_days", required
    std::optional<double> net_rx_mbps;    //!< "net_rx_mbps", optional
    std::optional<double> net_tx_mbps;    //!< "net_tx_mbps", optional
    std::optional<MetricHistory> history; //!< "history", optional

    static auto jsonFields()
    {
        using T = HostMetrics;
        return json::fields(json::field("cpu_pct", &T::cpu_pct),
                          json::field("mem_pct", &T::mem_pct),
                          json::field("mem_used_gb", &T::mem_used_gb),
                          json::field("mem_total_gb", &T::mem_total_gb),
                          json::field("disk_pct", &T::disk_pct),
                          json::field("disk_used_gb", &T::disk_used_gb),
                          json::field("disk_total_gb", &T::disk_total_gb),
                          json::field("load1", &T::load1),
                          json::field("load5", &T::load5),
                          json::field("load15", &T::load15),
                          json::field("uptime_days", &T::uptime_days),
                          json::field("net_rx_mbps", &T::net_rx_mbps),
                          json::field("net_tx_mbps", &T::net_tx_mbps),
                          json::field("history", &T::history));
    }
};

//! One service on a host.
struct HostService {
    QString name;                     //!< "name", required
    std::optional<bool> ok;           //!< "ok", optional: absent when the state is unknown
    std::optional<std::int64_t> port; //!< "port", optional
    std::optional<QString> type;      //!< "type", optional: "systemd", "docker", …
    std::optional<QString> domain;    //!< "domain", optional
    std::optional<QString> path;      //!< "path", optional
    std::optional<QString> desc;      //!< "desc", optional

    static auto jsonFields()
    {
        using T = HostService;
        return json::fields(json::field("name", &T::name),
                          json::field("ok", &T::ok),
                          json::field("port", &T::port),
                          json::field("type", &T::type),
                          json::field("domain", &T::domain),
                          json::field("path", &T::path),
                          json::field("desc", &T::desc));
    }
};

//! One host with its state, size, cost, metrics and services.
struct ServerHost {
    QString id;                         //!< "id", required
    QString name;                       //!< "name", required
    QString provider;                   //!< "provider", required
    QString region;                     //!< "region", required
    std::optional<QString> ip;          //!< "ip", optional
    std::optional<HostSpec> spec;       //!< "spec", optional
    double cost_aud_month = 0;          //!< "cost_aud_month", required
    QString cost_label;                 //!< "cost_label", required
    QString status;                     //!< "status", required: "ok", "warn", "down", …
    std::optional<QString> reported_at; //!< "reported_at", optional: ISO-8601 timestamp
    bool stale = false;                 //!< "stale", required
    std::optional<HostMetrics> metrics; //!< "metrics", optional: absent until the host reports
    std::vector<HostService> services;  //!< "services", required

    static auto jsonFields()
    {
        using T = ServerHost;
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("provider", &T::provider),
                          json::field("region", &T::region),
                          json::field("ip", &T::ip),
                          json::field("spec", &T::spec),
                          json::field("cost_aud_month", &T::cost_aud_month),
                          json::field("cost_label", &T::cost_label),
                          json::field("status", &T::status),
                          json::field("reported_at", &T::reported_at),
                          json::field("stale", &T::stale),
                          json::field("metrics", &T::metrics),
                          json::field("services", &T::services));
    }
};

//! One cost line. Its id is the host, so two lines of one host share it.
struct CostItem {
    QString host;          //!< "host", required
    QString label;         //!< "label", required
    double amount_aud = 0; //!< "amount_aud", required
    bool free = false;     //!< "free", required: a free tier

    const QString& id() const { return host; }

    static auto jsonFields()
    {
        using T = CostItem;
        return json::fields(json::field("host", &T::host),
                          json::field("label", &T::label),
                          json::field("amount_aud", &T::amount_aud),
                          json::field("free", &T::free));
    }
};

//! The running costs of all hosts.
struct CostBlock {
    double monthly_total_aud = 0; //!< "monthly_total_aud", required
    double yearly_aud = 0;        //!< "yearly_aud", required
    std::vector<CostItem> items;  //!< "items", required

    static auto jsonFields()
    {
        return json::fields(json::field("monthly_total_aud", &CostBlock::monthly_total_aud),
                          json::field("yearly_aud", &CostBlock::yearly_aud),
                          json::field("items", &CostBlock::items));
    }
};

//! One measured dimension of a quota.
struct QuotaDimension {
    QString label;    //!< "label", required
    double used = 0;  //!< "used", required
    double limit = 0; //!< "limit", required
    QString unit;     //!< "unit", required

    static auto jsonFields()
    {
        using T = QuotaDimension;
        return json::fields(json::field("label", &T::label),
                          json::field("used", &T::used),
                          json::field("limit", &T::limit),
                          json::field("unit", &T::unit));
    }
};

//! One free quota of a provider: "count" (used, limit, unit, full) or "multi" (dimensions, open).
struct Quota {
    QString provider;                                      //!< "provider", required
    QString name;                                          //!< "name", required
    QString kind;                                          //!< "kind", required
    std::optional<std::int64_t> used;                      //!< "used", optional
    std::optional<std::int64_t> limit;                     //!< "limit", optional
    std::optional<QString> unit;                           //!< "unit", optional
    std::optional<bool> full;                              //!< "full", optional
    std::optional<QString> note;                           //!< "note", optional
    std::optional<bool> open;                              //!< "open", optional
    std::optional<std::vector<QuotaDimension>> dimensions; //!< "dimensions", optional
    std::optional<QString> tip;                            //!< "tip", optional

    //! "provider-name" as is; not unique ("a-b"+"c" and "a"+"b-c" meet), so lists key rows by position.
    QString id() const { return provider + u'-' + name; }

    static auto jsonFields()
    {
        using T = Quota;
        return json::fields(json::field("provider", &T::provider),
                          json::field("name", &T::name),
                          json::field("kind", &T::kind),
                          json::field("used", &T::used),
                          json::field("limit", &T::limit),
                          json::field("unit", &T::unit),
                          json::field("full", &T::full),
                          json::field("note", &T::note),
                          json::field("open", &T::open),
                          json::field("dimensions", &T::dimensions),
                          json::field("tip", &T::tip));
    }
};

//! One paid instance; its id is the host.
struct PaidInstance {
    QString host;     //!< "host", required
    QString provider; //!< "provider", required
    QString spec;     //!< "spec", required
    QString note;     //!< "note", required

    const QString& id() const { return host; }

    static auto jsonFields()
    {
        using T = PaidInstance;
        return json::fields(json::field("host", &T::host),
                          json::field("provider", &T::provider),
                          json::field("spec", &T::spec),
                          json::field("note", &T::note));
    }
};

//! One capacity suggestion; its id is the text.
struct Suggestion {
    QString level; //!< "level", required: "warn" marks a warning
    QString text;  //!< "text", required

    const QString& id() const { return text; }

    static auto jsonFields()
    {
        return json::fields(json::field("level", &Suggestion::level), json::field("text", &Suggestion::text));
    }
};

//! Capacity at the providers.
struct CapacityBlock {
    std::vector<Quota> quotas;           //!< "quotas", required
    std::vector<PaidInstance> paid;      //!< "paid", required
    std::vector<Suggestion> suggestions; //!< "suggestions", required

    static auto jsonFields()
    {
        return json::fields(json::field("quotas", &CapacityBlock::quotas),
                          json::field("paid", &CapacityBlock::paid),
                          json::field("suggestions", &CapacityBlock::suggestions));
    }
};

//! Reply of `GET servers/overview`. When `available` is false the other fields may all be absent.
struct ServerOverview {
    bool available = false;                       //!< "available", required
    std::optional<QString> reason;                //!< "reason", optional
    std::optional<QString> updated_at;            //!< "updated_at", optional: ISO-8601 timestamp
    std::optional<OverviewSummary> summary;       //!< "summary", optional
    std::optional<std::vector<ServerHost>> hosts; //!< "hosts", optional
    std::optional<CostBlock> cost;                //!< "cost", optional
    std::optional<CapacityBlock> capacity;        //!< "capacity", optional

    static auto jsonFields()
    {
        using T = ServerOverview;
        return json::fields(json::field("available", &T::available),
                          json::field("reason", &T::reason),
                          json::field("updated_at", &T::updated_at),
                          json::field("summary", &T::summary),
                          json::field("hosts", &T::hosts),
                          json::field("cost", &T::cost),
                          json::field("capacity", &T::capacity));
    }
};

// Their codecs are compiled once, in ServersModels.cpp.
KOVALT_JSON_CODEC_EXTERN(OverviewSummary);
KOVALT_JSON_CODEC_EXTERN(HostSpec);
KOVALT_JSON_CODEC_EXTERN(MetricHistory);
KOVALT_JSON_CODEC_EXTERN(HostMetrics);
KOVALT_JSON_CODEC_EXTERN(HostService);
KOVALT_JSON_CODEC_EXTERN(ServerHost);
KOVALT_JSON_CODEC_EXTERN(CostItem);
KOVALT_JSON_CODEC_EXTERN(CostBlock);
KOVALT_JSON_CODEC_EXTERN(QuotaDimension);
KOVALT_JSON_CODEC_EXTERN(Quota);
KOVALT_JSON_CODEC_EXTERN(PaidInstance);
KOVALT_JSON_CODEC_EXTERN(Suggestion);
KOVALT_JSON_CODEC_EXTERN(CapacityBlock);
KOVALT_JSON_CODEC_EXTERN(ServerOverview);

} // namespace kovalt
