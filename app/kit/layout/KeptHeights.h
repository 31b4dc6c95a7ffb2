// SPDX-License-Identifier: MIT
// Row heights kept by what they depend on besides the width: a long list measures each kind of
// row once, not every row, and a scroll bar that comes and goes does not measure them again.
#pragma once

#include <QHash>
#include <QString>

#include <utility>

namespace kovalt {

class KeptHeights {
public:
    //! The height kept for `key` at `width`, else what `measure()` gives, then kept.
    template <typename Measure>
    int height(const QString& key, int width, Measure&& measure)
    {
        if (width != m_widths[0]) {
            // The other width is the one a scroll bar's coming or going switches back to.
            std::swap(m_widths[0], m_widths[1]);
            std::swap(m_heights[0], m_heights[1]);
            if (width != m_widths[0]) {
                m_widths[0] = width;
                m_heights[0].clear();
            }
        }
        // A list of distinct texts would otherwise keep one height per row.
        if (m_heights[0].size() >= kMostKept)
            m_heights[0].clear();
        auto kept = m_heights[0].constFind(key);
        if (kept == m_heights[0].cend())
            kept = m_heights[0].insert(key, std::forward<Measure>(measure)());
        return *kept;
    }

    //! What rows look like changed (another layout): every height is measured again.
    void clear()
    {
        for (QHash<QString, int>& heights : m_heights)
            heights.clear();
    }

private:
    static constexpr qsizetype kMostKept = 4096;
    int m_widths[2] = {-1, -1};
    QHash<QString, int> m_heights[2];
};

} // namespace kovalt
