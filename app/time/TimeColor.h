// SPDX-License-Identifier: MIT
// The colour of a time category on every time screen.
#pragma once

#include "core/records/Models.h"

#include <QColor>

#include <optional>

namespace kovalt {

//! gray300 without a category; the category's own "#RRGGBB" when it is a valid colour text; else
//! one of nine palette colours chosen by |id| mod 9.
QColor timeColor(const std::optional<TimeCategory>& category);

} // namespace kovalt
