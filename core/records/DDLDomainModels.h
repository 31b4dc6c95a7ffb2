// SPDX-License-Identifier: MIT
// Deadline records: coursework, exams, personal deadlines and milestones.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>

namespace kovalt {

//! The kind of a deadline.
enum class DDLKind { Assignment, Exam, Personal, Milestone };

inline constexpr std::array kDDLKindAllCases{DDLKind::Assignment, DDLKind::Exam, DDLKind::Personal, DDLKind::Milestone};

constexpr auto enumTexts(DDLKind)
{
    return std::array{std::pair{DDLKind::Assignment, std::string_view("assignment")},
                      std::pair{DDLKind::Exam, std::string_view("exam")},
                      std::pair{DDLKind::Personal, std::string_view("personal")},
                      std::pair{DDLKind::Milestone, std::string_view("milestone")}};
}

//! "作业", "考试", "个人", "时间节点".
QString displayName(DDLKind kind);
//! Symbol name of the kind ("doc.text", "graduationcap", "person", "flag").
QString icon(DDLKind kind);
//! Assignments and exams.
bool isSchool(DDLKind kind);
bool isExam(DDLKind kind);

//! One deadline as the backend lists it.
struct DDLItem {
    QString id;                         //!< "id", required: "inbox-…" and "manual-…" carry meaning
    QString title;                      //!< "title", required
    QString source;                     //!< "source", required
    std::optional<QString> course;      //!< "course", optional
    QString due_at;                     //!< "due_at", required: yyyy-MM-dd
    QString kind;                       //!< "kind", required: a DDLKind raw value, any text decodes
    QString status;                     //!< "status", required: "open" or "done"
    std::int64_t days_left = 0;         //!< "days_left", required: negative is past due
    std::optional<QString> time_of_day; //!< "time_of_day", optional
    std::optional<QString> exam_time;   //!< "exam_time", optional
    std::optional<QString> venue;       //!< "venue", optional
    std::optional<QString> seat;        //!< "seat", optional
    std::optional<QString> exam_format; //!< "exam_format", optional
    std::optional<QString> note;        //!< "note", optional

    bool isInbox() const;
    bool isManual() const;
    bool isDone() const;
    //! Past due and not done; an item due today is not overdue.
    bool isOverdue() const;
    //! An exam with a time, venue or seat (an empty text counts as given).
    bool hasExamDetail() const;
    //! The kind, with any unknown text read as personal.
    DDLKind ddlKind() const;

    static auto jsonFields()
    {
        using T = DDLItem;
        return json::fields(json::field("id", &T::id),
                          json::field("title", &T::title),
                          json::field("source", &T::source),
                          json::field("course", &T::course),
                          json::field("due_at", &T::due_at),
                          json::field("kind", &T::kind),
                          json::field("status", &T::status),
                          json::field("days_left", &T::days_left),
                          json::field("time_of_day", &T::time_of_day),
                          json::field("exam_time", &T::exam_time),
                          json::field("venue", &T::venue),
                          json::field("seat", &T::seat),
                          json::field("exam_format", &T::exam_format),
                          json::field("note", &T::note));
    }
    bool operator==(const DDLItem&) const = default;
    friend std::size_t qHash(const DDLItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of `GET /ddl`: the open and the done items together.
struct DDLListResponse {
    std::vector<DDLItem> items; //!< "items", required

    static auto jsonFields() { return json::fields(json::field("items", &DDLListResponse::items)); }
};

//! Reply of `GET /ddl/courses`.
struct DDLCoursesResponse {
    std::vector<QString> courses; //!< "courses", required

    static auto jsonFields() { return json::fields(json::field("courses", &DDLCoursesResponse::courses)); }
};

//! Body of `POST /ddl`: a new manual deadline (it carries no status).
struct DDLCreateRequest {
    QString title;                      //!< "title", required
    QString due_at;                     //!< "due_at", required
    std::optional<QString> course;      //!< "course", optional
    std::optional<DDLKind> kind;        //!< "kind", optional: written as its raw value
    std::optional<QString> time_of_day; //!< "time_of_day", optional
    std::optional<QString> exam_time;   //!< "exam_time", optional
    std::optional<QString> venue;       //!< "venue", optional
    std::optional<QString> seat;        //!< "seat", optional
    std::optional<QString> exam_format; //!< "exam_format", optional
    std::optional<QString> note;        //!< "note", optional

    static auto jsonFields()
    {
        using T = DDLCreateRequest;
        return json::fields(json::field("title", &T::title),
                          json::field("due_at", &T::due_at),
                          json::field("course", &T::course),
                          json::field("kind", &T::kind),
                          json::field("time_of_day", &T::time_of_day),
                          json::field("exam_time", &T::exam_time),
                          json::field("venue", &T::venue),
                          json::field("seat", &T::seat),
                          json::field("exam_format", &T::exam_format),
                          json::field("note", &T::note));
    }
};

//! Body of `PATCH /ddl/<id>`: only the fields that are set are sent; the kind cannot change.
struct DDLUpdateRequest {
    std::optional<QString> title;       //!< "title"
    std::optional<QString> due_at;      //!< "due_at"
    std::optional<QString> course;      //!< "course"
    std::optional<QString> status;      //!< "status": "done" or "open"
    std::optional<QString> time_of_day; //!< "time_of_day"
    std::optional<QString> exam_time;   //!< "exam_time"
    std::optional<QString> venue;       //!< "venue"
    std::optional<QString> seat;        //!< "seat"
    std::optional<QString> exam_format; //!< "exam_format"
    std::optional<QString> note;        //!< "note"

    static auto jsonFields()
    {
        using T = DDLUpdateRequest;
        return json::fields(json::field("title", &T::title),
                          json::field("due_at", &T::due_at),
                          json::field("course", &T::course),
                          json::field("status", &T::status),
                          json::field("time_of_day", &T::time_of_day),
                          json::field("exam_time", &T::exam_time),
                          json::field("venue", &T::venue),
                          json::field("seat", &T::seat),
                          json::field("exam_format", &T::exam_format),
                          json::field("note", &T::note));
    }
};

// Their codecs are compiled once, in DDLDomainModels.cpp.
KOVALT_JSON_CODEC_EXTERN(DDLItem);
KOVALT_JSON_CODEC_EXTERN(DDLListResponse);
KOVALT_JSON_CODEC_EXTERN(DDLCoursesResponse);
KOVALT_JSON_CODEC_EXTERN(DDLCreateRequest);
KOVALT_JSON_CODEC_EXTERN(DDLUpdateRequest);

} // namespace kovalt
