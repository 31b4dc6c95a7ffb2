// SPDX-License-Identifier: MIT
// The texts and choices of the conversation's row pieces: the long-text rule of an assistant
// text, the labels of the live row of a running turn and when a user message shows its bubble.
// QtCore only.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kovalt::ChatBubbleModel {

//! Above this many characters (grapheme clusters) an assistant text gets the long form.
inline constexpr int kLongTextLimit = 1500;

//! User-perceived characters (grapheme clusters) of `text`.
int characterCount(const QString& text);
bool isLongText(const QString& text);
//! "长内容 · 1501 字符"
QString longTextHeader(int characters);

//! "思考中", then " · 调 <tool>" while a tool runs, then " · iter <n>" from iteration 2 on.
QString thinkingLabel(const std::optional<QString>& tool, std::int64_t iteration);
//! "iter <n>", shown for every iteration, 0 included.
QString streamingIteration(std::int64_t iteration);
//! "· 调用 <tool>", or none while no tool runs.
std::optional<QString> streamingTool(const std::optional<QString>& tool);

//! The bubble of a user message is left out only when thumbnails are shown and the text is the
//! store's image-only text (it begins with "📎").
bool showsUserTextBubble(const QString& text, bool hasThumbnails);

} // namespace kovalt::ChatBubbleModel
