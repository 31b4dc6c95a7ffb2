// SPDX-License-Identifier: MIT
#include "app/chat/ChatInputBarModel.h"

#include <algorithm>
#include <cmath>

namespace kovalt::chatinput {

QString trimmedForSend(const QString& text)
{
    return text.trimmed();
}

// An image alone is enough: blank text such as "  \n" gives false without images and true with
// one. A running submission refuses both.
bool canSubmit(const QString& text, bool hasImages, bool isSubmitting)
{
    return (!trimmedForSend(text).isEmpty() || hasImages) && !isSubmitting;
}

// Clamping comes before rounding and the cast, so no fraction passes the limit and a huge value
// cannot overflow int: 24 gives 64, 100.2 gives 101, 500 gives 140.
int editorHeight(double reported)
{
    const double clamped = std::min(std::max(reported, double(kMinEditorHeight)), double(kMaxEditorHeight));
    return int(std::ceil(clamped));
}

RelayDot relayDot(std::optional<bool> healthy)
{
    // The empty optional has to be ruled out first, since the next test dereferences it.
    if (!healthy)
        return {RelayDot::Tone::unknown, QStringLiteral("CC 状态未知")};
    if (*healthy)
        return {RelayDot::Tone::online, QStringLiteral("CC 在线")};
    return {RelayDot::Tone::offline, QStringLiteral("CC 离线")};
}

QString pickerEntry(ChatModel model)
{
    return chatmodel::displayName(model) + QStringLiteral(" · ") + chatmodel::roleHint(model);
}

QString intentSymbol(ChatModel model)
{
    return chatmodel::intent(model) == chatmodel::Intent::record ? QStringLiteral("pencil.line")
                                                                 : QStringLiteral("bubble.left");
}

} // namespace kovalt::chatinput
