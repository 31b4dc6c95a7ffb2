// SPDX-License-Identifier: MIT
// Creates the backend has not answered yet, as the lists it answers meanwhile may hold them: the
// backend stores a new row before its answer travels back, so a list can hold it under an id the
// store does not know yet. Such a row stands for the create's placeholder: the list shows the
// create once. A store tells the row by what the create sent, among the rows it had not shown
// when the create went out; each create takes one row, and no row stands for two creates.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace kovalt {

//! Whether a field of a listed row holds what a create sent in the same field: anything, where it
//! sent nothing (the backend may fill it).
template <class T>
bool holdsSent(const std::optional<T>& listed, const std::optional<T>& sent)
{
    return !sent || listed == sent;
}

template <class Row, class Key>
class PendingCreates {
public:
    using Id = std::remove_cvref_t<decltype(std::declval<const Row&>().id)>;
    //! Whether a listed row holds every field that a create showing `sent` sent.
    using Holds = std::function<bool(const Row& listed, const Row& sent)>;

    explicit PendingCreates(Holds holds) : m_holds(std::move(holds)) {}

    //! Create `key` goes out, shown as `sent`, while the store shows `shown`.
    void sent(Key key, Row row, const std::vector<Row>& shown)
    {
        std::set<Id> ids;
        for (const Row& r : shown)
            ids.insert(r.id);
        m_creates.push_back({std::move(key), std::move(row), std::move(ids)});
    }
    //! The create's answer is in, or no longer counts: a list read from now on does not stand in
    //! for it.
    void answered(const Key& key)
    {
        std::erase_if(m_creates, [&key](const Create& c) { return c.key == key; });
    }
    //! The creates whose row `listed` holds already, in the order they were sent.
    std::set<Key> heldIn(const std::vector<Row>& listed) const
    {
        std::set<Key> held;
        std::vector<bool> taken(listed.size(), false);
        for (const Create& c : m_creates) {
            for (std::size_t i = 0; i < listed.size(); ++i) {
                if (taken[i] || c.shownBefore.contains(listed[i].id) || !m_holds(listed[i], c.row))
                    continue;
                taken[i] = true;
                held.insert(c.key);
                break;
            }
        }
        return held;
    }
    //! Another user: none of the creates sent before counts.
    void clear() { m_creates.clear(); }

private:
    struct Create {
        Key key;
        Row row;
        //! The ids the store showed when the create went out: none of them is its row.
        std::set<Id> shownBefore;
    };
    Holds m_holds;
    std::vector<Create> m_creates;
};

} // namespace kovalt
