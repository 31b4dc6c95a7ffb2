// SPDX-License-Identifier: MIT
#include "core/chat/ChatSessionModels.h"

#include <QTimeZone>

#include <cmath>

namespace kovalt {

namespace {

// Turns chat sessions into JSON and back, and supplies the titles and sub-agent status texts that
// go with them. Times pass through one fixed reference, the start of 2001 in UTC: reading adds the
// stored seconds to it and writing measures the distance from it, both to the millisecond. Reading
// is strict and stops at the first missing, null or unknown value, so a half-filled session is
// never returned.
const QDateTime& referenceDate()
{
    static const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch2001;
}

QDateTime fromReference(double seconds)
{
    // Rounds to the nearest millisecond, since a product such as seconds * 1000.0 can land just
    // under the whole number and truncation would lose one. For example, 86400.5 becomes 86400500
    // ms, half a second into 2 January 2001.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

double toReference(const QDateTime& t)
{
    return double(referenceDate().msecsTo(t)) / 1000.0;
}

} // namespace

QString ChatSession::displayTitle() const
{
    return title.isEmpty() ? QStringLiteral("新会话") : title;
}

QString ChatSession::deriveTitle(const QString& message)
{
    // Trimming comes first, so line feeds at the ends vanish and only inner ones become blanks:
    // "\nbuy\nmilk\n" gives "buy milk". A message of blanks gives an empty title, which
    // displayTitle replaces.
    QString text = message.trimmed();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return leadingGraphemes(text, 24);
}

std::optional<SubagentRun::Status> SubagentRun::statusFromRaw(const QString& raw)
{
    // Searches by way of rawValue, so the texts are spelled in one place. A new status must be
    // added to this list as well as to the switch, or its text is not recognised here.
    for (Status s : {Status::running, Status::done, Status::failed})
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

QString SubagentRun::rawValue(Status status)
{
    switch (status) {
    case Status::running:
        return QStringLiteral("running");
    case Status::done:
        return QStringLiteral("done");
    case Status::failed:
        return QStringLiteral("failed");
    }
    return {};
}

namespace json {

ChatSession Codec<ChatSession>::read(const Json& j)
{
    if (!j.is_object())
        failType(j, "object");
    const auto at = [&j](const char* key) -> const Json& {
        // A null counts as missing, and the key is named in the failure.
        const auto it = j.find(key);
        if (it == j.end() || it->is_null())
            fail(std::string(key) + ": missing");
        return *it;
    };
    ChatSession s;
    s.id = Codec<QString>::read(at("id"));
    s.title = Codec<QString>::read(at("title"));
    const QString model = Codec<QString>::read(at("model"));
    const auto m = chatmodel::fromRawValue(model);
    if (!m)
        fail("model: unknown value");
    s.model = *m;
    s.createdAt = fromReference(Codec<double>::read(at("createdAt")));
    s.lastActiveAt = fromReference(Codec<double>::read(at("lastActiveAt")));
    s.isPinned = Codec<bool>::read(at("isPinned"));
    s.isArchived = Codec<bool>::read(at("isArchived"));
    return s;
}

Json Codec<ChatSession>::write(const ChatSession& v)
{
    Json out = Json::object();
    out["id"] = Codec<QString>::write(v.id);
    out["title"] = Codec<QString>::write(v.title);
    out["model"] = chatmodel::rawValue(v.model).toStdString();
    out["createdAt"] = toReference(v.createdAt);
    out["lastActiveAt"] = toReference(v.lastActiveAt);
    out["isPinned"] = v.isPinned;
    out["isArchived"] = v.isArchived;
    return out;
}

} // namespace json

KOVALT_JSON_CODEC_DEFINE(SessionsIndex);

} // namespace kovalt
