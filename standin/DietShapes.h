// SPDX-License-Identifier: MIT
// Request shapes of the diet workbench records, shared by the diet routes and the pending commit.
#pragma once

#include "standin/BodyShape.h"

namespace kovalt::standin::diet {

//! One of the four meals: "breakfast", "lunch", "dinner" or "snack".
FieldRule meal(std::string key);

const BodyShape& nutrition();
const BodyShape& foodItem();
const BodyShape& mealTemplate();
const BodyShape& pendingCard();

} // namespace kovalt::standin::diet
