// SPDX-License-Identifier: MIT
// The codecs of these records, compiled once for every unit that codes them.
#include "core/client/TransferModels.h"

namespace kovalt {

KOVALT_JSON_CODEC_DEFINE(AccountTransferRequest);
KOVALT_JSON_CODEC_DEFINE(AccountTransferResponse);
KOVALT_JSON_CODEC_DEFINE(FXRateResponse);

} // namespace kovalt
