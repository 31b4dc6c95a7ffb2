// SPDX-License-Identifier: MIT
// Request shapes of the diet workbench records, shared by the diet routes and the pending commit.
#pragma once

#include "standin/BodyShape.h"

namespace kovalt::standin::diet {

const BodyShape& nutrition();
const BodyShape& foodItem();
const BodyShape& mealTemplate();
const BodyShape& pendingCard();

} // namespace kovalt::standin::diet
