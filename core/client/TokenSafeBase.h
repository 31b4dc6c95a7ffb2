// SPDX-License-Identifier: MIT
#pragma once

class QUrl;

namespace kovalt {

//! Whether a bearer token may be sent to `base`: over https anywhere, over plain http only to this
//! machine, since elsewhere it would be readable on the wire.
bool isTokenSafeBase(const QUrl& base);

} // namespace kovalt
