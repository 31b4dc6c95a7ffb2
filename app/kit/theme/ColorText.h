// SPDX-License-Identifier: MIT
// Colour texts ("#RRGGBB") as the user edits and the records store them. QtCore only.
#pragma once

#include "core/records/TrimBlanks.h"
#include "core/records/RgbColor.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kovalt {

//! Reads a colour text the forgiving way stored colours are drawn: one leading "#" is dropped,
//! exactly six characters must remain, and they are read as one unsigned hexadecimal number (a
//! leading "+" is allowed, and a leading "-" only before zeros). No blanks are trimmed. None for
//! any other text; the caller then draws the standard grey.
std::optional<RgbColor> parseHexColor(QStringView text);

//! True for a text that may be saved as a colour: after trimming spaces and tabs (not line breaks),
//! exactly "#" and six ASCII hexadecimal digits in either case.
bool isValidHex(QStringView text);

//! "#RRGGBB" in upper case.
QString hexText(RgbColor color);

} // namespace kovalt
