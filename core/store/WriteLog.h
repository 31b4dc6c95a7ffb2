// SPDX-License-Identifier: MIT
// The writes of a store's rows that a read may not show: a list the backend answered before a
// write of a row went through (or while it was still out) shows that row as it was, so the store
// keeps the row as it shows it instead of taking the list's copy.
#pragma once

#include "core/store/Settled.h"

#include <QCoroTask>

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace kovalt {

//! Rows are named by `Key` (an id). A read takes now() when it is asked for; by its answer,
//! writtenSince() names the rows whose last write the answer may not show.
template <class Key>
class WriteLog {
public:
    //! Where the log stands; a read asked for now keeps it until its answer.
    std::uint64_t now() const { return m_taken; }

    //! Awaits `write`, a write of `key` just sent, counting it as under way until its answer.
    //! `stillOurs` (the store's guard) says whether the log may be touched by then: the store
    //! may be gone, or serve another user whose log starts empty.
    template <class T, class StillOurs>
    QCoro::Task<Settled<T>> track(Key key, QCoro::Task<Settled<T>> write, StillOurs stillOurs)
    {
        ++m_underWay[key];
        Settled<T> outcome = co_await std::move(write);
        if (stillOurs)
            end(key, outcome.accepted());
        co_return outcome;
    }

    //! The backend took a write of `key` just now (a created row, under the id it was given).
    void taken(const Key& key) { m_takenAt[key] = ++m_taken; }

    //! The rows with a write under way, or taken after a read asked for at `askedAt`.
    std::set<Key> writtenSince(std::uint64_t askedAt) const
    {
        std::set<Key> keys;
        for (const auto& [key, count] : m_underWay)
            keys.insert(key);
        for (const auto& [key, at] : m_takenAt)
            if (at > askedAt)
                keys.insert(key);
        return keys;
    }
    bool writtenSince(const Key& key, std::uint64_t askedAt) const
    {
        if (m_underWay.contains(key))
            return true;
        const auto taken = m_takenAt.find(key);
        return taken != m_takenAt.end() && taken->second > askedAt;
    }

    //! The previous user's writes: their answers no longer touch the log.
    void clear()
    {
        m_underWay.clear();
        m_takenAt.clear();
    }

private:
    void end(const Key& key, bool accepted)
    {
        if (const auto found = m_underWay.find(key); found != m_underWay.end() && --found->second == 0)
            m_underWay.erase(found);
        // A refused write changed nothing on the backend: a read of any age shows the row right.
        if (accepted)
            taken(key);
    }

    std::uint64_t m_taken = 0;
    std::map<Key, int> m_underWay;
    std::map<Key, std::uint64_t> m_takenAt;
};

} // namespace kovalt
