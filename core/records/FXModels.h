// SPDX-License-Identifier: MIT
// The live exchange-rate quote.
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! One live quote: `rate` units of `to` for one unit of `from`. Read from the backend only.
struct FXRate {
    QString from;
    QString to;
    double rate = 0;
    std::optional<QString> date;
    std::optional<QString> source; //!< "market", "ecb", "cache" or the backend's own text
    std::optional<QString> asOf;   //!< coded as "as_of"

    static auto jsonFields()
    {
        return json::fields(json::field("from", &FXRate::from), json::field("to", &FXRate::to),
                          json::field("rate", &FXRate::rate), json::field("date", &FXRate::date),
                          json::field("source", &FXRate::source), json::field("as_of", &FXRate::asOf));
    }
    bool operator==(const FXRate&) const = default;
};

// Their codecs are compiled once, in FXModels.cpp.
KOVALT_JSON_CODEC_EXTERN(FXRate);

} // namespace kovalt
