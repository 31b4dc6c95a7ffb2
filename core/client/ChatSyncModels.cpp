// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/client/ChatSyncModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(ChatSessionDTO);
KOVALT_JSON_CODEC_DEFINE(ChatMessageDTO);
KOVALT_JSON_CODEC_DEFINE(ChatSessionCreate);
KOVALT_JSON_CODEC_DEFINE(ChatSessionPatch);
KOVALT_JSON_CODEC_DEFINE(ChatMessageCreate);
KOVALT_JSON_CODEC_DEFINE(ChatMessagePostResult);

} // namespace kovalt
