// SPDX-License-Identifier: MIT
// Entries the user made in a sheet that closed before the backend answered, and that the backend
// then did not take. The store that sent one keeps it with what the sheet held and why it failed,
// so that no entry is lost with its failure: a page names it, and its sheet opens from it again.
#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <any>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

struct UnsavedEntry {
    QString sheet;        //!< the sheet it comes from ("diet", "time", …): each page shows its own
    QString name;         //!< the entry as the user knows it: its description or title
    std::any draft;       //!< what the sheet held; the sheet that made it reads it back
    QString message;      //!< why it was not saved: the failure's message
    std::uint64_t id = 0; //!< given when it is kept
};

class UnsavedEntries {
public:
    //! Keeps `entry` with the failure's `message`; nothing for an entry of no sheet. True when kept.
    bool keep(UnsavedEntry entry, QString message)
    {
        if (entry.sheet.isEmpty())
            return false;
        entry.message = std::move(message);
        entry.id = ++m_last;
        m_entries.push_back(std::move(entry));
        return true;
    }
    //! The entries of `sheet`, oldest first.
    std::vector<UnsavedEntry> of(QStringView sheet) const
    {
        std::vector<UnsavedEntry> found;
        for (const UnsavedEntry& e : m_entries)
            if (e.sheet == sheet)
                found.push_back(e);
        return found;
    }
    //! Entry `id`, which is kept no more; none when it is gone already.
    std::optional<UnsavedEntry> take(std::uint64_t id)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const UnsavedEntry& e) { return e.id == id; });
        if (it == m_entries.end())
            return std::nullopt;
        std::optional<UnsavedEntry> taken = std::move(*it);
        m_entries.erase(it);
        return taken;
    }
    //! True when there was something to drop.
    bool clear() { return !std::exchange(m_entries, {}).empty(); }

private:
    std::vector<UnsavedEntry> m_entries;
    std::uint64_t m_last = 0;
};

} // namespace kovalt
