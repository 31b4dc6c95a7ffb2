// SPDX-License-Identifier: MIT
// The chat screens' shared vocabulary: status colours, and (from ChatDesignText.h) the sub-agent
// kind symbols and the short relative-time text of the session list.
#pragma once

#include "app/chat/ChatDesignText.h"
#include "app/kit/theme/Theme.h"

namespace kovalt::ChatDesignTokens {

const DynamicColor& accent();        //!< active session, rename action, new-session row
const DynamicColor& activeRowFill(); //!< background of the active session's row
const DynamicColor& running();       //!< green status
const DynamicColor& waiting();       //!< amber status
const DynamicColor& idle();          //!< grey status; an inactive session's dot
const DynamicColor& errorTint();     //!< red status for failures
const DynamicColor& pinTint();       //!< the pin mark and the pin action

} // namespace kovalt::ChatDesignTokens
