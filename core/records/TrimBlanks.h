// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kovalt {

//! `text` without leading and trailing space separators (Unicode Zs, the ideographic space
//! included) and tabs; line breaks stay.
QString trimBlanks(const QString& text);

} // namespace kovalt
