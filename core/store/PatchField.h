// SPDX-License-Identifier: MIT
// Applying a partial update to a local copy: a field the update leaves out keeps its value.
#pragma once

#include <optional>

namespace kovalt {

template <class T>
void patchField(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

template <class T>
void patchField(std::optional<T>& field, const std::optional<T>& value)
{
    if (value)
        field = value;
}

} // namespace kovalt
