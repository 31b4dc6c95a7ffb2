// SPDX-License-Identifier: MIT
// A snapshot that holds what the backend confirmed: a store writes it again after every write the
// backend took, and a refused write must not leave its change in it.
#pragma once

#include "core/store/Settled.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace kovalt {

//! Counts the writes of a store's snapshot.
class SnapshotWrites {
public:
    //! Called for each write of the snapshot; the count it brings it to.
    std::uint64_t wrote() { return ++m_count; }
    std::uint64_t count() const { return m_count; }

    //! `undo` of a change shown now, for a write whose refusal takes it back: a snapshot written
    //! meanwhile (another write went through) holds the change, so `save` writes it again after
    //! the undo. Runs only while the store that owns this count does (see sendWrite).
    Undo undoing(Undo undo, std::function<void()> save) const
    {
        return [this, since = m_count, undo = std::move(undo), save = std::move(save)] {
            if (undo)
                undo();
            if (m_count != since)
                save();
        };
    }

private:
    std::uint64_t m_count = 0;
};

} // namespace kovalt
