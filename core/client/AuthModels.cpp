// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/client/AuthModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(LoginRequest);
KOVALT_JSON_CODEC_DEFINE(LoginResponse);
KOVALT_JSON_CODEC_DEFINE(UserProfile);
KOVALT_JSON_CODEC_DEFINE(AddRelationRequest);
KOVALT_JSON_CODEC_DEFINE(TransferOwnerRequest);

} // namespace kovalt
