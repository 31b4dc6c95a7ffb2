// SPDX-License-Identifier: MIT
// What the service detail shows of one service: its status word and tone, and the rows of its
// deployment card. QtCore only.
#pragma once

#include "app/servers/HostCardModel.h"

#include <vector>

namespace kovalt::servers {

//! One row of the deployment card: a label and its value, formatted for display.
struct KVRow {
    QString key;
    QString value;
    bool operator==(const KVRow&) const = default;
};

//! "运行中", "已停止" or "状态未知" with its tone.
struct ServiceStatus {
    QString text;
    Tone tone = Tone::Warning;
};
ServiceStatus serviceStatus(const std::optional<bool>& ok);

//! The display text of a deployment kind ("systemd" → "systemd 服务", …); an unknown kind as sent.
QString deployTypeLabel(const QString& type);

//! "主机" always, then port, deployment type, domain, path and description when present (an
//! empty text is present).
std::vector<KVRow> infoRows(const HostService& service, const QString& hostName);

} // namespace kovalt::servers
