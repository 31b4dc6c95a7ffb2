// SPDX-License-Identifier: MIT
// The chat input bar's rules without widgets: when a send is possible, how tall the editor is,
// the relay dot and the model picker's texts.
#pragma once

#include "core/chat/SharedChatTypes.h"

#include <QString>

#include <optional>

namespace kovalt::chatinput {

inline constexpr int kMinEditorHeight = 64;
inline constexpr int kMaxEditorHeight = 140;
//! The editor's height before its first measurement.
inline constexpr int kInitialEditorHeight = 24;

inline const QString kHint = QStringLiteral("↩ 发送 · ⇧↩ 换行");
inline const QString kPickerTooltip = QStringLiteral("选模型 = 选意图：Haiku 记一笔 · Sonnet/Opus 提问");

//! The text sent: white space and line breaks removed at both ends, inner line breaks kept.
QString trimmedForSend(const QString& text);
//! Something to send (text that is not blank, or an image) and no send being refused.
bool canSubmit(const QString& text, bool hasImages, bool isSubmitting);
//! The editor's height for a measured content height: between 64 and 140.
int editorHeight(double reported);

struct RelayDot {
    enum class Tone { unknown, online, offline };
    Tone tone;
    QString text; //!< tooltip and accessible name
};
RelayDot relayDot(std::optional<bool> healthy);

//! The menu entry of a model: "Sonnet · 标准 · 多事拆分 · 跨日链".
QString pickerEntry(ChatModel model);
//! The symbol before the model's name: "pencil.line" for recording, "bubble.left" for asking.
QString intentSymbol(ChatModel model);

} // namespace kovalt::chatinput
