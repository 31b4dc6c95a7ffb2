// SPDX-License-Identifier: MIT
// Parsed one-line diet records that wait for the user's confirmation.
#pragma once

#include "core/records/DietFoodModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>
#include <string_view>

namespace kovalt {

//! The state of a pending card, set by the backend.
enum class DietPendingStatus { Pending, Committed, NeedsEdit };

constexpr auto enumTexts(DietPendingStatus)
{
    using E = DietPendingStatus;
    using P = std::pair<E, std::string_view>;
    return std::array{P{E::Pending, "pending"}, P{E::Committed, "committed"}, P{E::NeedsEdit, "needs_edit"}};
}

//! Body of POST /body/diet/parse.
struct DietParseRequest {
    QString raw_text;                //!< "raw_text", required
    QString date;                    //!< "date", required, yyyy-MM-dd
    std::optional<QString> timezone; //!< "timezone", optional, an IANA zone name

    static auto jsonFields()
    {
        return json::fields(json::field("raw_text", &DietParseRequest::raw_text),
                          json::field("date", &DietParseRequest::date),
                          json::field("timezone", &DietParseRequest::timezone));
    }
};

//! One food of a pending card.
struct DietPendingLineItem {
    QString id;                                               //!< "id", required
    QString food_name;                                        //!< "food_name", required
    QString quantity_desc;                                    //!< "quantity_desc", required
    NutritionTotals nutrition;                                //!< "nutrition", required
    DietNutritionSource source = DietNutritionSource::Manual; //!< "source", required
    double confidence = 0;                                    //!< "confidence", required, a fraction

    static auto jsonFields()
    {
        using T = DietPendingLineItem;
        return json::fields(json::field("id", &T::id),
                          json::field("food_name", &T::food_name),
                          json::field("quantity_desc", &T::quantity_desc),
                          json::field("nutrition", &T::nutrition),
                          json::field("source", &T::source),
                          json::field("confidence", &T::confidence));
    }
    bool operator==(const DietPendingLineItem&) const = default;
    friend std::size_t qHash(const DietPendingLineItem& v, std::size_t seed = 0) noexcept
    {
        return hashRecord(v, seed);
    }
};

//! A parsed meal that waits for confirmation. The client never edits it; a commit sends it back as received.
struct DietPendingCard {
    QString id;                                            //!< "id", required; the commit's path segment
    QString date;                                          //!< "date", required, yyyy-MM-dd
    QString meal;                                          //!< "meal", required; any text kept
    QString raw_text;                                      //!< "raw_text", required
    DietPendingStatus status = DietPendingStatus::Pending; //!< "status", required
    double confidence = 0;                                 //!< "confidence", required, a fraction
    std::vector<DietPendingLineItem> line_items;           //!< "line_items", required, may be empty
    std::vector<QString> missing_fields;                   //!< "missing_fields", required, may be empty
    QString safety_note;                                   //!< "safety_note", required

    //! The lines' nutrition summed field by field, unrounded.
    NutritionTotals totals() const;

    static auto jsonFields()
    {
        using T = DietPendingCard;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("meal", &T::meal),
                          json::field("raw_text", &T::raw_text),
                          json::field("status", &T::status),
                          json::field("confidence", &T::confidence),
                          json::field("line_items", &T::line_items),
                          json::field("missing_fields", &T::missing_fields),
                          json::field("safety_note", &T::safety_note));
    }
    bool operator==(const DietPendingCard&) const = default;
    friend std::size_t qHash(const DietPendingCard& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Body of POST /body/diet/pending/<id>/commit.
struct DietPendingCommitRequest {
    DietPendingCard card; //!< "card", required

    static auto jsonFields() { return json::fields(json::field("card", &DietPendingCommitRequest::card)); }
};

// Their codecs are compiled once, in DietPendingModels.cpp.
KOVALT_JSON_CODEC_EXTERN(DietParseRequest);
KOVALT_JSON_CODEC_EXTERN(DietPendingLineItem);
KOVALT_JSON_CODEC_EXTERN(DietPendingCard);
KOVALT_JSON_CODEC_EXTERN(DietPendingCommitRequest);

} // namespace kovalt
