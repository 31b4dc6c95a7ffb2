// SPDX-License-Identifier: MIT
// The shared body widgets, which the health overview, the diet page and the metrics and fitness
// pages place with values of their own. Each paints from its inputs and talks to no store.
#pragma once

#include "app/body/ActivityRingView.h"
#include "app/body/BodyComponentsModel.h"
#include "app/body/BodyPalette.h"
#include "app/body/BodySectionShell.h"
#include "app/body/MacroBarsCard.h"
#include "app/body/MetricTile.h"
#include "app/body/TrendChartCard.h"
#include "app/body/WorkoutRow.h"
