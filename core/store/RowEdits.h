// SPDX-License-Identifier: MIT
// Optimistic changes to a list of rows with an `id`, and the undo of each that takes back only
// that change: rows a reload or another edit has changed meanwhile stay as they are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

//! The rows a removal took out, each with its place.
template <class Row>
using RemovedRows = std::vector<std::pair<std::size_t, Row>>;

template <class Row, class Id>
std::optional<std::size_t> rowIndex(const std::vector<Row>& rows, const Id& id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return i;
    return std::nullopt;
}

//! Removes every row with `id` and gives them with their places.
template <class Row, class Id>
RemovedRows<Row> takeOutRows(std::vector<Row>& rows, const Id& id)
{
    RemovedRows<Row> removed;
    std::vector<Row> kept;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            removed.emplace_back(i, rows[i]);
        else
            kept.push_back(rows[i]);
    }
    if (!removed.empty())
        rows = std::move(kept);
    return removed;
}

//! Puts the removed rows back at their old places (or the end), unless the list holds their id
//! again: then a reload brought the row back and it stays as loaded. True when rows went back.
template <class Row>
bool putBackRows(std::vector<Row>& rows, const RemovedRows<Row>& removed)
{
    if (removed.empty() || rowIndex(rows, removed.front().second.id))
        return false;
    for (const auto& [place, row] : removed)
        rows.insert(rows.begin() + std::ptrdiff_t(std::min(place, rows.size())), row);
    return true;
}

//! Shows `after` in place of the first row with its id; gives that row as it was, none when the
//! list has no such row (and then nothing changes).
template <class Row>
std::optional<Row> replaceRow(std::vector<Row>& rows, Row after)
{
    const auto at = rowIndex(rows, after.id);
    if (!at)
        return std::nullopt;
    std::optional<Row> before = std::move(rows[*at]);
    rows[*at] = std::move(after);
    return before;
}

//! Undoes replaceRow: the row goes back to `before` only while it still shows `after`. True when
//! it went back.
template <class Row>
bool revertRow(std::vector<Row>& rows, const Row& before, const Row& after)
{
    const auto at = rowIndex(rows, after.id);
    if (!at || !(rows[*at] == after) || after == before)
        return false;
    rows[*at] = before;
    return true;
}

} // namespace kovalt
