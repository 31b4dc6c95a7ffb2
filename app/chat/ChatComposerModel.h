// SPDX-License-Identifier: MIT
// The composer's texts, derived from the chat store's turn state.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kovalt::composer {

inline const QString kIdlePlaceholder = QStringLiteral("记一笔 — 例：今天午餐 50 · Ctrl+V 可粘贴截图");
inline const QString kCancelText = QStringLiteral("取消");
inline const QString kCancelTooltip = QStringLiteral("取消当前 LLM 调用并清掉解析中状态");
//! JPEG quality of the thumbnails kept with a sent message.
inline constexpr int kThumbnailJpegQuality = 85;

//! The editor's placeholder: the idle hint, or the running turn's iteration and tool.
QString placeholder(bool loopActive, const std::optional<QString>& toolCall, std::int64_t iteration);
//! "Agent 正在跑 (iter N)", N at least 1.
QString bannerText(std::int64_t iteration);

} // namespace kovalt::composer
