// SPDX-License-Identifier: MIT
// The text form of chat log rows and the message kinds the server keeps.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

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

} // namespace kovalt::chatsync
