// SPDX-License-Identifier: MIT
// The text form of chat log rows and the translation between log rows, the server's messages and
// the events of a conversation. Another client writing into the same sessions must derive the same
// message id and content from the same row, so the id and content rules here are exact.
#pragma once

#include "core/chat/ChatEvent.h"
#include "core/client/ChatSyncModels.h"
#include "core/records/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace kovalt::chatsync {

//! A log row: every value the chat store writes is text.
using Row = std::map<QString, QString>;

//! One compact JSON object, keys in ascending order, "/" written as "\/", other characters
//! outside ASCII as UTF-8 without escapes.
QByteArray encodeRow(const Row& row);

//! "user_message", "assistant_text", "error", "pending_emitted", "query_result".
bool isSyncableMessageKind(const QString& kind);
//! "user" for "user_message", otherwise "assistant".
QString role(const QString& kind);

//! The canonical text of a parsed JSON value in the row form above; for a row of text values it
//! equals encodeRow. "{}" when a text is not valid UTF-8 or a number is not finite.
QString canonicalJSON(const Json& object);
//! "mig-" and the 64-bit FNV-1a hash (lower-case hex, no leading zeros) of session id, U+0001,
//! ts, U+0001, content.
QString stableId(const QString& sessionId, const QString& content, const QString& ts);
//! A UUID made of two FNV-1a hashes of the text (backwards, then forwards), each least
//! significant byte first; the same text always gives the same UUID.
QUuid uuidForStableString(const QString& text);

//! A chat time "yyyy-MM-ddTHH:mm:ss" with "Z" or a "+hh:mm" offset, no fractions; none otherwise.
std::optional<QDateTime> parseTimestamp(const QString& text);

//! The message a syncable log line stands for; none for other kinds and for lines that are not
//! JSON objects with a text "type". `now` stands in for a missing "ts".
std::optional<ChatMessageCreate> messageFromJSONLLine(const QString& line, const QString& sessionId,
                                                      const QDateTime& now);
//! The event a message shows as, with the id derived from the message id; none for pending
//! messages (see pendingId) and unknown kinds. `now` stands in for an unreadable "ts".
std::optional<ChatEvent> eventFrom(const ChatMessageDTO& message, const QDateTime& now);
//! The pending item id of a "pending_emitted" message.
std::optional<QString> pendingId(const ChatMessageDTO& message);

//! The id of the event shown for a row or message id.
inline QUuid eventIdForMessage(const QString& messageId)
{
    return uuidForStableString(messageId);
}
//! The id of the event shown for a pending item.
inline QUuid eventIdForPending(const QString& pendingId)
{
    return uuidForStableString(pendingId);
}
//! The id of the text that came before a pending card, shown in its own bubble on replay.
inline QUuid leadTextEventId(const QString& messageId)
{
    return uuidForStableString(messageId + QStringLiteral(":assistant_text"));
}

} // namespace kovalt::chatsync
