// SPDX-License-Identifier: MIT
// Proposals of the agent that wait for the user's confirmation, and the bodies that create and
// change them.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

namespace kovalt {

struct PendingItem {
    QString id;                            //!< "id", required
    QString domain;                        //!< "domain", required: the record kind, e.g. "finance"
    AnyDict payload;                       //!< "payload", required object
    std::optional<QString> source_session; //!< "source_session", optional
    std::optional<QString> source_text;    //!< "source_text", optional
    QString status;                        //!< "status", required: "pending", "committed" or "rejected"
    std::optional<QString> committed_ref;  //!< "committed_ref", optional
    QString created_at;                    //!< "created_at", required, as the server sends it
    std::optional<QString> committed_at;   //!< "committed_at", optional
    std::optional<QString> rejected_at;    //!< "rejected_at", optional

    static auto jsonFields()
    {
        return json::fields(json::field("id", &PendingItem::id),
                          json::field("domain", &PendingItem::domain),
                          json::field("payload", &PendingItem::payload),
                          json::field("source_session", &PendingItem::source_session),
                          json::field("source_text", &PendingItem::source_text),
                          json::field("status", &PendingItem::status),
                          json::field("committed_ref", &PendingItem::committed_ref),
                          json::field("created_at", &PendingItem::created_at),
                          json::field("committed_at", &PendingItem::committed_at),
                          json::field("rejected_at", &PendingItem::rejected_at));
    }

    bool operator==(const PendingItem&) const = default;
    friend std::size_t qHash(const PendingItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Body of createPending.
struct PendingCreate {
    QString domain;                        //!< "domain", always written
    AnyDict payload;                       //!< "payload", always written
    std::optional<QString> source_session; //!< "source_session", left out when absent
    std::optional<QString> source_text;    //!< "source_text", left out when absent

    static auto jsonFields()
    {
        return json::fields(json::field("domain", &PendingCreate::domain),
                          json::field("payload", &PendingCreate::payload),
                          json::field("source_session", &PendingCreate::source_session),
                          json::field("source_text", &PendingCreate::source_text));
    }
};

//! Body of updatePending: the item's complete new payload.
struct PendingUpdate {
    AnyDict payload; //!< "payload", always written

    static auto jsonFields() { return json::fields(json::field("payload", &PendingUpdate::payload)); }
};

// Their codecs are compiled once, in PendingItem.cpp.
KOVALT_JSON_CODEC_EXTERN(PendingItem);
KOVALT_JSON_CODEC_EXTERN(PendingCreate);
KOVALT_JSON_CODEC_EXTERN(PendingUpdate);

} // namespace kovalt
