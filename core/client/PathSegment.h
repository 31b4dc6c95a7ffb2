// SPDX-License-Identifier: MIT
// Text identifiers inside request paths.
#pragma once

#include <QString>

namespace kovalt {

//! One path segment, percent-encoded: the 66 unreserved characters (A–Z a–z 0–9 - . _ ~) stay,
//! every other character becomes the escapes of its UTF-8 bytes, "/" and "%" included. Send the
//! path as already percent-encoded so nothing is escaped twice.
QString encodePathComponent(const QString& text);

//! encodePathComponent for an identifier that must name one resource below its collection. An
//! empty id, "." and ".." would address another route, and fail with OrvaneAPIError::badURL.
QString pathSegment(const QString& id);

//! A "/"-separated name (an asset slug) as that many segments, each made by pathSegment(), so
//! "/" keeps separating but no part can be empty, "." or "..".
QString pathSegments(const QString& name);

} // namespace kovalt
