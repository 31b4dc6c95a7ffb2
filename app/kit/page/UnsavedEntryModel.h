// SPDX-License-Identifier: MIT
// What a page shows of the entries its store could not save after their sheet had closed, and
// which of them its sheet opens from again. QtCore only.
#pragma once

#include "core/store/StoreBase.h"

#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

//! The unsaved entries of `store` that came from any of `sheets`, oldest first.
std::vector<UnsavedEntry> unsavedEntries(const StoreBase& store, const std::vector<QString>& sheets);
//! "未保存：午饭 · 网络错误：连接被拒绝" for the oldest, and " · 另有 2 条" when more wait behind
//! it; none without any.
std::optional<QString> unsavedEntryText(const std::vector<UnsavedEntry>& entries);
//! "重新编辑": the oldest one's sheet opens again, holding what was typed.
QString unsavedEntryAction();

} // namespace kovalt
