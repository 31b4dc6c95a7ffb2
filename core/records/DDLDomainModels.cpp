// SPDX-License-Identifier: MIT
#include "core/records/DDLDomainModels.h"

namespace kovalt {

// Gives deadline kinds their texts and icons and answers questions about a deadline from its raw
// fields. Id prefixes, status and kind are compared exactly, so a status other than "done" counts
// as not done; ddlKind turns the kind text into the enum that the free functions take.
QString displayName(DDLKind kind)
{
    switch (kind) {
    case DDLKind::Assignment: return QStringLiteral("作业");
    case DDLKind::Exam: return QStringLiteral("考试");
    case DDLKind::Personal: return QStringLiteral("个人");
    case DDLKind::Milestone: return QStringLiteral("时间节点");
    }
    return {};
}

QString icon(DDLKind kind)
{
    switch (kind) {
    case DDLKind::Assignment: return QStringLiteral("doc.text");
    case DDLKind::Exam: return QStringLiteral("graduationcap");
    case DDLKind::Personal: return QStringLiteral("person");
    case DDLKind::Milestone: return QStringLiteral("flag");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new kind is left out.
    return {};
}

bool isSchool(DDLKind kind)
{
    return kind == DDLKind::Assignment || kind == DDLKind::Exam;
}

bool isExam(DDLKind kind)
{
    return kind == DDLKind::Exam;
}

bool DDLItem::isInbox() const
{
    return id.startsWith(QLatin1String("inbox-"));
}

bool DDLItem::isManual() const
{
    return id.startsWith(QLatin1String("manual-"));
}

bool DDLItem::isDone() const
{
    return status == QLatin1String("done");
}

bool DDLItem::isOverdue() const
{
    return days_left < 0 && !isDone();
}

bool DDLItem::hasExamDetail() const
{
    return kind == QLatin1String("exam") && (exam_time || venue || seat);
}

DDLKind DDLItem::ddlKind() const
{
    // An unknown text such as "quiz" becomes Personal, so isSchool is false for it.
    return json::fromText<DDLKind>(kind).value_or(DDLKind::Personal);
}

KOVALT_JSON_CODEC_DEFINE(DDLItem);
KOVALT_JSON_CODEC_DEFINE(DDLListResponse);
KOVALT_JSON_CODEC_DEFINE(DDLCoursesResponse);
KOVALT_JSON_CODEC_DEFINE(DDLCreateRequest);
KOVALT_JSON_CODEC_DEFINE(DDLUpdateRequest);

} // namespace kovalt
