// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace kovalt::test {

//! The ids of rows, in their order.
template <class Row>
std::vector<std::int64_t> rowIds(const std::vector<Row>& rows)
{
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.push_back(row.id);
    return ids;
}

} // namespace kovalt::test
