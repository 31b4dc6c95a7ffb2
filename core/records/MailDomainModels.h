// SPDX-License-Identifier: MIT
// Mail rows, full mails with their AI analysis, and the labels the mail screens show.
#pragma once

#include "core/Clock.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <QTimeZone>

namespace kovalt {

//! The AI analysis of a mail. It decodes forgivingly: a missing, null or mistyped key takes its
//! default, and `action_required` also reads integers and texts such as "yes".
struct MailAnalysis {
    QString summary;                             //!< "summary", default ""
    QString type = QStringLiteral("other");      //!< "type", default "other"
    bool action_required = false;                //!< "action_required", default false
    QString priority = QStringLiteral("medium"); //!< "priority", default "medium"

    bool operator==(const MailAnalysis&) const = default;
    friend std::size_t qHash(const MailAnalysis& v, std::size_t seed = 0) noexcept
    {
        seed = hashValue(seed, v.summary);
        seed = hashValue(seed, v.type);
        seed = hashValue(seed, v.action_required);
        return hashValue(seed, v.priority);
    }
};

namespace json {

template <>
struct Codec<MailAnalysis> {
    static MailAnalysis read(const Json& j);
    static Json write(const MailAnalysis& v);
};

} // namespace json

//! One mail row of a list page.
struct MailItem {
    std::int64_t id = 0;               //!< "id", required
    QString source;                    //!< "source", required
    QString kind;                      //!< "kind", required
    QString sender;                    //!< "sender", required
    QString sender_addr;               //!< "sender_addr", required
    QString title;                     //!< "title", required
    QString snippet;                   //!< "snippet", required
    QString received_at;               //!< "received_at", required: ISO-8601 with zone
    std::optional<QString> due_at;     //!< "due_at", optional
    double importance_score = 0;       //!< "importance_score", required
    QString status;                    //!< "status", required: "new", "read", "done" or "archived"
    bool is_ad = false;                //!< "is_ad", required
    std::optional<QString> ai_summary; //!< "ai_summary", optional: plain text or a MailAnalysis object
    bool ai_analyzed = false;          //!< "ai_analyzed", required

    bool isUnread() const;
    std::optional<QDateTime> receivedDate() const;
    //! "刚刚", "N 分钟前", "N 小时前", "昨天" or "M月d日" (in `zone`), by elapsed time since receipt.
    QString relativeTimeLabel(const Clock& clock = Clock::system(),
                              const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    QString kindLabel() const;
    QString sourceLabel() const;
    //! The line under the subject: the AI summary when there is one, else the snippet.
    QString displaySummary() const;

    static auto jsonFields()
    {
        using T = MailItem;
        return json::fields(json::field("id", &T::id),
                          json::field("source", &T::source),
                          json::field("kind", &T::kind),
                          json::field("sender", &T::sender),
                          json::field("sender_addr", &T::sender_addr),
                          json::field("title", &T::title),
                          json::field("snippet", &T::snippet),
                          json::field("received_at", &T::received_at),
                          json::field("due_at", &T::due_at),
                          json::field("importance_score", &T::importance_score),
                          json::field("status", &T::status),
                          json::field("is_ad", &T::is_ad),
                          json::field("ai_summary", &T::ai_summary),
                          json::field("ai_analyzed", &T::ai_analyzed));
    }
    bool operator==(const MailItem&) const = default;
    friend std::size_t qHash(const MailItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of `GET /mail`.
struct MailListResponse {
    std::vector<MailItem> items; //!< "items", required
    std::int64_t total = 0;      //!< "total", required
    std::int64_t page = 0;       //!< "page", required
    std::int64_t page_size = 0;  //!< "page_size", required
    bool has_more = false;       //!< "has_more", required

    static auto jsonFields()
    {
        using T = MailListResponse;
        return json::fields(json::field("items", &T::items),
                          json::field("total", &T::total),
                          json::field("page", &T::page),
                          json::field("page_size", &T::page_size),
                          json::field("has_more", &T::has_more));
    }
};

//! Reply of `GET /mail/<id>`: one mail with its HTML body and analysis.
struct MailDetail {
    std::int64_t id = 0;                     //!< "id", required
    QString source;                          //!< "source", required
    QString kind;                            //!< "kind", required
    QString sender;                          //!< "sender", required
    QString sender_addr;                     //!< "sender_addr", required
    QString title;                           //!< "title", required
    QString snippet;                         //!< "snippet", required
    std::optional<QString> html_body;        //!< "html_body", optional
    std::optional<QString> url;              //!< "url", optional
    QString received_at;                     //!< "received_at", required
    std::optional<QString> due_at;           //!< "due_at", optional
    QString status;                          //!< "status", required
    bool is_ad = false;                      //!< "is_ad", required
    std::optional<MailAnalysis> ai_analysis; //!< "ai_analysis", optional

    std::optional<QDateTime> receivedDate() const;
    //! "M月d日 HH:mm" in `zone`, or the first 16 characters of `received_at` when it does not parse.
    QString formattedReceivedAt(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    static auto jsonFields()
    {
        using T = MailDetail;
        return json::fields(json::field("id", &T::id),
                          json::field("source", &T::source),
                          json::field("kind", &T::kind),
                          json::field("sender", &T::sender),
                          json::field("sender_addr", &T::sender_addr),
                          json::field("title", &T::title),
                          json::field("snippet", &T::snippet),
                          json::field("html_body", &T::html_body),
                          json::field("url", &T::url),
                          json::field("received_at", &T::received_at),
                          json::field("due_at", &T::due_at),
                          json::field("status", &T::status),
                          json::field("is_ad", &T::is_ad),
                          json::field("ai_analysis", &T::ai_analysis));
    }
};

//! Body of `POST /mail/<id>/status`.
struct MailSetStatusRequest {
    QString status; //!< "status", required

    static auto jsonFields() { return json::fields(json::field("status", &MailSetStatusRequest::status)); }
};

//! Body of `POST /mail/<id>/ad`.
struct MailSetAdRequest {
    bool is_ad = false; //!< "is_ad", required

    static auto jsonFields() { return json::fields(json::field("is_ad", &MailSetAdRequest::is_ad)); }
};

// Their codecs are compiled once, in MailDomainModels.cpp.
KOVALT_JSON_CODEC_EXTERN(MailItem);
KOVALT_JSON_CODEC_EXTERN(MailListResponse);
KOVALT_JSON_CODEC_EXTERN(MailDetail);
KOVALT_JSON_CODEC_EXTERN(MailSetStatusRequest);
KOVALT_JSON_CODEC_EXTERN(MailSetAdRequest);

} // namespace kovalt
