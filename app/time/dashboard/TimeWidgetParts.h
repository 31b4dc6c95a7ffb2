// SPDX-License-Identifier: MIT
// The blocks of the dashboard time card, each built anew from the model's state: the capture
// health warning with its restart and settings buttons, the live capture line, the pending button,
// the pending review hero, the push-rate hero and the activity rows.
#pragma once

#include "app/time/dashboard/TimeWidgetModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace kovalt {

class DynamicColor;

namespace TimeWidgetParts {

const DynamicColor& color(TimeWidgetTint tint);
//! The warning for a missing, stale or untrusted agent; the model's restart and `openSettings`.
QWidget* healthBanner(TimeCaptureHealthIssue issue, TimeCaptureHealthBannerModel& restart,
                      const std::function<void()>& openSettings, QWidget* parent);
QWidget* liveLine(const TimeLiveCaptureStatus& status, QWidget* parent);
QAbstractButton* pendingButton(const QString& title, QWidget* parent);
QAbstractButton* pendingHero(const TimeWidgetFigures& figures, const std::optional<QString>& promptStatus,
                             QWidget* parent);
QWidget* pushRateHero(const TimeWidgetFigures& figures, QWidget* parent);
//! The first four activities with their minutes.
QWidget* activityRows(const std::vector<TimeActivityMinutes>& rows, QWidget* parent);

} // namespace TimeWidgetParts

} // namespace kovalt
