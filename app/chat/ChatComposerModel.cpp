// SPDX-License-Identifier: MIT
#include "app/chat/ChatComposerModel.h"

#include <algorithm>

namespace kovalt::composer {

// The idle hint wins even if a tool is still set. With the loop active at iteration 2, the text
// starts with "iter 2", then names the tool or says it is thinking.
QString placeholder(bool loopActive, const std::optional<QString>& toolCall, std::int64_t iteration)
{
    if (!loopActive)
        return kIdlePlaceholder;
    const QString iter = QStringLiteral("iter ") + QString::number(iteration);
    if (toolCall)
        return iter + QStringLiteral(" · 调 ") + *toolCall + QStringLiteral(" · 继续录下一条也行");
    return iter + QStringLiteral(" · 思考中 · 继续录下一条也行");
}

QString bannerText(std::int64_t iteration)
{
    // An iteration of 0 reads as "iter 1".
    return QStringLiteral("Agent 正在跑 (iter %1)").arg(std::max<std::int64_t>(iteration, 1));
}

} // namespace kovalt::composer
