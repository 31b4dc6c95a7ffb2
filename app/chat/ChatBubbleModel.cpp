// SPDX-License-Identifier: MIT
#include "app/chat/ChatBubbleModel.h"

#include <QTextBoundaryFinder>

namespace kovalt::ChatBubbleModel {

// Counts the characters of a message, applies the long-text limit and builds the labels of the
// conversation's rows, as plain functions that keep no state between calls.
int characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and each call moves to the end of one grapheme, so the moves are the
    // count: a letter with a combining accent is two UTF-16 units but one move.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isLongText(const QString& text)
{
    // A text of at most 1500 UTF-16 units cannot hold more than 1500 graphemes.
    return text.size() > kLongTextLimit && characterCount(text) > kLongTextLimit;
}

QString longTextHeader(int characters)
{
    return QStringLiteral("长内容 · ") + QString::number(characters) + QStringLiteral(" 字符");
}

QString thinkingLabel(const std::optional<QString>& tool, std::int64_t iteration)
{
    QString label = QStringLiteral("思考中");
    if (tool)
        label += QStringLiteral(" · 调 ") + *tool;
    if (iteration >= 2)
        label += QStringLiteral(" · iter ") + QString::number(iteration);
    return label;
}

QString streamingIteration(std::int64_t iteration)
{
    return QStringLiteral("iter ") + QString::number(iteration);
}

std::optional<QString> streamingTool(const std::optional<QString>& tool)
{
    if (!tool)
        return std::nullopt;
    return QStringLiteral("· 调用 ") + *tool;
}

bool showsUserTextBubble(const QString& text, bool hasThumbnails)
{
    // Both conditions are needed to drop the bubble, so a text that begins with the clip is still
    // shown when there are no thumbnails.
    return !(hasThumbnails && text.startsWith(QStringLiteral("📎")));
}

} // namespace kovalt::ChatBubbleModel
