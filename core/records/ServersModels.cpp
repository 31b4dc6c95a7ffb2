// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/records/ServersModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(OverviewSummary);
KOVALT_JSON_CODEC_DEFINE(HostSpec);
KOVALT_JSON_CODEC_DEFINE(MetricHistory);
KOVALT_JSON_CODEC_DEFINE(HostMetrics);
KOVALT_JSON_CODEC_DEFINE(HostService);
KOVALT_JSON_CODEC_DEFINE(ServerHost);
KOVALT_JSON_CODEC_DEFINE(CostItem);
KOVALT_JSON_CODEC_DEFINE(CostBlock);
KOVALT_JSON_CODEC_DEFINE(QuotaDimension);
KOVALT_JSON_CODEC_DEFINE(Quota);
KOVALT_JSON_CODEC_DEFINE(PaidInstance);
KOVALT_JSON_CODEC_DEFINE(Suggestion);
KOVALT_JSON_CODEC_DEFINE(CapacityBlock);
KOVALT_JSON_CODEC_DEFINE(ServerOverview);

} // namespace kovalt
