// SPDX-License-Identifier: MIT
// Tooltips of outside text (descriptions, sources, errors).
#pragma once

#include <QString>

namespace kovalt {

//! The tooltip that shows `text` exactly as written: a tooltip guesses rich text from its content,
//! so plain text is handed over as escaped rich text ("A & B" shows as "A & B", not "&amp;").
//! Empty stays empty, so no tooltip shows.
QString plainToolTip(const QString& text);

} // namespace kovalt
