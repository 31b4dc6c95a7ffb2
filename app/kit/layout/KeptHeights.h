// SPDX-License-Identifier: MIT
// Heights kept so that asking again does not measure again: a long list's row heights by what they
// depend on besides the width (each kind of row measured once, not every row, and not again when a
// scroll bar comes and goes), and one widget's heights at the few widths its layouts ask.
#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace kovalt {

//! Row heights by key, at the last two widths.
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

//! One widget's heights at the last `Kept` widths asked: the layouts above it ask again, pass after
//! pass, at the same few widths.
template <std::size_t Kept>
class HeightsAtWidths {
public:
    //! The height kept at `width`, else what `measure()` gives, then kept in place of the oldest.
    template <typename Measure>
    int height(int width, Measure&& measure)
    {
        for (const auto& [asked, height] : m_heights)
            if (asked == width)
                return height;
        const int height = std::forward<Measure>(measure)();
        if (m_heights.size() >= Kept)
            m_heights.erase(m_heights.begin());
        m_heights.emplace_back(width, height);
        return height;
    }

    //! What the heights depend on changed: every width is measured again.
    void clear() { m_heights.clear(); }

private:
    std::vector<std::pair<int, int>> m_heights;
};

} // namespace kovalt
