// SPDX-License-Identifier: MIT
// What a section's load-status row shows. QtCore only.
#pragma once
#include <QString>
#include <optional>

namespace kovalt {

enum class TimeStatusForm { None, Loading, Error };
//! An error wins over loading; neither shows nothing.
TimeStatusForm timeStatusForm(bool isLoading, const std::optional<QString>& error);

} // namespace kovalt
