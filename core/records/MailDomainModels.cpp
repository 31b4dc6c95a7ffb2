// SPDX-License-Identifier: MIT
#include "core/records/MailDomainModels.h"
#include "core/records/MailLabels.h"

#include "core/records/IsoTimestamp.h"

namespace kovalt {

namespace {

//! The first `count` characters, cut between code points so no UTF-8 sequence breaks.
QString firstCharacters(const QString& text, qsizetype count)
{
    // Here `pos` counts UTF-16 units while `taken` counts code points. For an emoji followed by
    // "ab" and a count of 2, `pos` ends at 3 and the cut falls after "a".
    qsizetype pos = 0;
    // A surrogate without its partner counts as one character, and the check of `pos + 1` keeps
    // the look-ahead inside the text.
    for (qsizetype taken = 0; taken < count && pos < text.size(); ++taken)
        pos += (text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(pos);
}

//! Trims space characters and tabs only; line breaks stay.
QString trimBlanksAndTabs(const QString& text)
{
    // The space category takes in the no-break and the ideographic space. A tab is a control
    // character in Unicode, as a line feed is, so it has to be named on its own.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    // The test against `begin` stops this loop on a text of blanks only, which then yields an
    // empty string.
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// An absent key, a null and a value of another type all take the fallback; an empty string that is
// present does not.
QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return json::read<QString>(*it);
}

// Goes by the type the value has: a boolean as it is, a number by being nonzero, a string by its
// word. Null, arrays and objects end at the last line as false.
bool lenientFlag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number()) {
        try {
            return json::read<std::int64_t>(*it) != 0;
        } catch (const DecodeError&) {
            return false; // a fraction or a number beyond the integer range
        }
    }
    if (it->is_string()) {
        // Trimming and lower-casing come before the comparison, so " Yes " counts as true, while
        // "on" or an empty text is false.
        const QString word = trimBlanksAndTabs(json::read<QString>(*it)).toLower();
        return word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1")
            || word == QLatin1String("y");
    }
    return false;
}

//! Month and day as "M月d日", without leading zeros.
QString monthDay(const QDate& date)
{
    return QString::number(date.month()) + QStringLiteral("月") + QString::number(date.day()) + QStringLiteral("日");
}

} // namespace

namespace json {

// Only a value that is not an object is refused. This codec has no tape reader, so `readTape` in
// JsonTape.h builds a tree of the value and passes it here.
MailAnalysis Codec<MailAnalysis>::read(const Json& j)
{
    if (!j.is_object())
        failType(j, "object");
    MailAnalysis out;
    out.summary = textOr(j, "summary", QString());
    out.type = textOr(j, "type", QStringLiteral("other"));
    out.action_required = lenientFlag(j, "action_required");
    out.priority = textOr(j, "priority", QStringLiteral("medium"));
    return out;
}

// All four keys are written, even when they hold their defaults.
Json Codec<MailAnalysis>::write(const MailAnalysis& v)
{
    Json out = Json::object();
    out["summary"] = json::write(v.summary);
    out["type"] = json::write(v.type);
    out["action_required"] = v.action_required;
    out["priority"] = json::write(v.priority);
    return out;
}

} // namespace json

bool MailItem::isUnread() const
{
    return status == QLatin1String("new");
}

std::optional<QDateTime> MailItem::receivedDate() const
{
    return parseIsoTimestamp(received_at);
}

// Each limit is tested in rising order, so a branch can rely on the age being at least the limit
// before it. A receipt time that does not parse shows its first 10 characters, which in ISO form
// is the date.
QString MailItem::relativeTimeLabel(const Clock& clock, const QTimeZone& zone) const
{
    const auto received = receivedDate();
    if (!received)
        return firstCharacters(received_at, 10);
    // Positive when the mail came before now. A receipt time ahead of the clock gives a negative
    // age and falls into the first branch.
    const double age = double(received->msecsTo(clock.now())) / 1000.0;
    if (age < 60)
        return QStringLiteral("刚刚");
    // The cast drops the fraction: 119 seconds shows 1 minute, and 3599 shows 59.
    if (age < 3600)
        return QString::number(std::int64_t(age / 60)) + QStringLiteral(" 分钟前");
    if (age < 86400)
        return QString::number(std::int64_t(age / 3600)) + QStringLiteral(" 小时前");
    if (age < 172800)
        return QStringLiteral("昨天");
    // Only this branch depends on `zone`: a mail received at 23:30 UTC on May 1 reads 5月2日 in a
    // zone eight hours ahead.
    return monthDay(received->toTimeZone(zone).date());
}

QString mailKindLabel(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return QStringLiteral("邮件");
    if (kind == QLatin1String("deadline"))
        return QStringLiteral("截止");
    if (kind == QLatin1String("grade"))
        return QStringLiteral("成绩");
    if (kind == QLatin1String("announcement"))
        return QStringLiteral("公告");
    return kind;
}

QString mailSourceLabel(const QString& source)
{
    if (source == QLatin1String("gmail"))
        return QStringLiteral("Gmail");
    if (source == QLatin1String("qq"))
        return QStringLiteral("QQ");
    if (source == QLatin1String("zevazad"))
        return QStringLiteral("墨大");
    if (source == QLatin1String("instructure") || source == QLatin1String("canvas"))
        return QStringLiteral("Canvas");
    return source;
}

QString MailItem::kindLabel() const
{
    return mailKindLabel(kind);
}

QString MailItem::sourceLabel() const
{
    return mailSourceLabel(source);
}

// Blank summaries count as none. Text that does not open with a brace is shown trimmed, without an
// attempt to decode it.
QString MailItem::displaySummary() const
{
    if (!ai_summary)
        return snippet;
    const QString trimmed = ai_summary->trimmed();
    if (trimmed.isEmpty())
        return snippet;
    if (!trimmed.startsWith(u'{'))
        return trimmed;
    // A brace alone does not prove JSON: a text such as "{draft} see below" fails to decode and is
    // shown as it stands.
    try {
        const auto analysis = decode<MailAnalysis>(trimmed.toUtf8());
        return analysis.summary.isEmpty() ? trimmed : analysis.summary;
    } catch (const DecodeError&) {
        return trimmed;
    }
}

std::optional<QDateTime> MailDetail::receivedDate() const
{
    return parseIsoTimestamp(received_at);
}

QString MailDetail::formattedReceivedAt(const QTimeZone& zone) const
{
    const auto received = receivedDate();
    // Sixteen characters of "2024-05-01T09:30:00Z" give "2024-05-01T09:30", so the fallback too
    // ends at the minute.
    if (!received)
        return firstCharacters(received_at, 16);
    // Date and time both come from this one converted value, so they agree when the zone shift
    // crosses midnight.
    const QDateTime local = received->toTimeZone(zone);
    return monthDay(local.date()) + u' ' + local.time().toString(QStringLiteral("HH:mm"));
}

// `MailAnalysis` is not in this list because its codec is written by hand above.
KOVALT_JSON_CODEC_DEFINE(MailItem);
KOVALT_JSON_CODEC_DEFINE(MailListResponse);
KOVALT_JSON_CODEC_DEFINE(MailDetail);
KOVALT_JSON_CODEC_DEFINE(MailSetStatusRequest);
KOVALT_JSON_CODEC_DEFINE(MailSetAdRequest);

} // namespace kovalt
