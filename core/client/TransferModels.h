// SPDX-License-Identifier: MIT
// Transfers between two finance accounts, and the backend's rate of a currency pair.
#pragma once

#include "core/records/Json.h"

#include <cstdint>
#include <optional>

namespace kovalt {

//! Body of POST /finance/accounts/transfer.
struct AccountTransferRequest {
    std::int64_t from_account_id = 0;
    std::int64_t to_account_id = 0;
    double from_amount = 0;
    std::optional<double> to_amount; //!< in the target currency, when it differs
    std::optional<double> rate;
    std::optional<QString> date; //!< yyyy-MM-dd
    std::optional<QString> note;

    static auto jsonFields()
    {
        using T = AccountTransferRequest;
        return json::fields(json::field("from_account_id", &T::from_account_id),
                          json::field("to_account_id", &T::to_account_id), json::field("from_amount", &T::from_amount),
                          json::field("to_amount", &T::to_amount),        json::field("rate", &T::rate),
                          json::field("date", &T::date),                  json::field("note", &T::note));
    }
};

//! Every key is required.
struct AccountTransferResponse {
    bool ok = false;
    QString transfer_group_id;
    std::int64_t from_tx_id = 0;
    std::int64_t to_tx_id = 0;
    double from_balance = 0;
    double to_balance = 0;

    static auto jsonFields()
    {
        using T = AccountTransferResponse;
        return json::fields(json::field("ok", &T::ok),
                          json::field("transfer_group_id", &T::transfer_group_id),
                          json::field("from_tx_id", &T::from_tx_id),
                          json::field("to_tx_id", &T::to_tx_id),
                          json::field("from_balance", &T::from_balance),
                          json::field("to_balance", &T::to_balance));
    }
};

//! Reply of GET /finance/fx/rate; every key is required.
struct FXRateResponse {
    QString from;
    QString to;
    QString date;
    double rate = 0;

    static auto jsonFields()
    {
        return json::fields(json::field("from", &FXRateResponse::from), json::field("to", &FXRateResponse::to),
                          json::field("date", &FXRateResponse::date), json::field("rate", &FXRateResponse::rate));
    }
};

// Their codecs are compiled once, in TransferModels.cpp.
KOVALT_JSON_CODEC_EXTERN(AccountTransferRequest);
KOVALT_JSON_CODEC_EXTERN(AccountTransferResponse);
KOVALT_JSON_CODEC_EXTERN(FXRateResponse);

} // namespace kovalt
