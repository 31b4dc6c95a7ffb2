// SPDX-License-Identifier: MIT
#include "app/kit/page/UnsavedEntryModel.h"

#include <algorithm>

namespace kovalt {

// Gathers the entries of several sheets into one list ordered by id, the lowest counting as the
// oldest, and words the banner's text from it. unsavedEntryText() does not sort, so it needs the
// list in that order.
std::vector<UnsavedEntry> unsavedEntries(const StoreBase& store, const std::vector<QString>& sheets)
{
    std::vector<UnsavedEntry> entries;
    for (const QString& sheet : sheets) {
        std::vector<UnsavedEntry> of = store.unsaved(sheet);
        entries.insert(entries.end(), std::make_move_iterator(of.begin()), std::make_move_iterator(of.end()));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const UnsavedEntry& a, const UnsavedEntry& b) { return a.id < b.id; });
    return entries;
}

std::optional<QString> unsavedEntryText(const std::vector<UnsavedEntry>& entries)
{
    if (entries.empty())
        return std::nullopt;
    const UnsavedEntry& first = entries.front();
    QString text = QStringLiteral("未保存：");
    // Without a name the message follows the prefix directly, with no stray separator.
    if (!first.name.isEmpty())
        text += first.name + QStringLiteral(" · ");
    text += first.message;
    // The first entry is not counted again: three entries give "另有 2 条".
    if (entries.size() > 1)
        text += QStringLiteral(" · 另有 ") + QString::number(entries.size() - 1) + QStringLiteral(" 条");
    return text;
}

QString unsavedEntryAction()
{
    return QStringLiteral("重新编辑");
}

} // namespace kovalt
