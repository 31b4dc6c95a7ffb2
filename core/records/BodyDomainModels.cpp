// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/records/BodyDomainModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(BodyMetric);
KOVALT_JSON_CODEC_DEFINE(BodyMetricsLatest);
KOVALT_JSON_CODEC_DEFINE(SeriesPoint);
KOVALT_JSON_CODEC_DEFINE(MetricSeries);
KOVALT_JSON_CODEC_DEFINE(CreateMetricRequest);
KOVALT_JSON_CODEC_DEFINE(MetricBatchItem);
KOVALT_JSON_CODEC_DEFINE(MetricBatchRequest);
KOVALT_JSON_CODEC_DEFINE(MetricBatchResponse);
KOVALT_JSON_CODEC_DEFINE(UpdateMetricRequest);
KOVALT_JSON_CODEC_DEFINE(BodyTargets);
KOVALT_JSON_CODEC_DEFINE(SaveTargetsRequest);
KOVALT_JSON_CODEC_DEFINE(OverviewMetrics);
KOVALT_JSON_CODEC_DEFINE(EnergyBalance);
KOVALT_JSON_CODEC_DEFINE(BodyOverview);

} // namespace kovalt
