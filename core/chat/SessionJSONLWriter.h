// SPDX-License-Identifier: MIT
// The log of one chat session: JSON lines in the signed-in account's folder,
// Kovalt/users/<account>/sessions/<session id>.jsonl (folder 0700, file 0600). Rows are appended
// through one handle kept open; nothing here reports an error: a row that cannot be written is
// dropped and the next one opens the file again.
#pragma once

#include "core/chat/ChatSyncEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kovalt {

class SessionJSONLWriter {
public:
    //! `sessionsDir` is created (0700) when given; a session id outside [A-Za-z0-9_-]{1,128} or a
    //! missing folder gives a writer that keeps nothing.
    SessionJSONLWriter(std::optional<QString> sessionsDir, QString sessionId);
    SessionJSONLWriter(const SessionJSONLWriter&) = delete;
    SessionJSONLWriter& operator=(const SessionJSONLWriter&) = delete;

    //! "Kovalt/users/<account>/sessions", or none without a usable account.
    static std::optional<QString> sessionsDir(const std::optional<QString>& account);
    //! Whether the id may name a file.
    static bool isValidSessionId(const QString& id);

    const QString& sessionId() const { return m_sessionId; }
    //! Empty when the writer keeps nothing.
    const QString& filePath() const { return m_path; }

    //! Adds "ts" (`now`, whole seconds UTC) when the row has none, and appends it as one line.
    void append(chatsync::Row row, const QDateTime& now);
    //! Appends the text and a line feed.
    void appendRaw(const QString& line);
    void close();
    //! Closes the handle, deletes the file and leaves an empty one.
    void clearAndReset();
    //! Every non-empty line in file order; none when the file is missing or not UTF-8.
    QStringList readLines() const;

private:
    void appendRow(const QByteArray& line);
    void ensureFileExists();

    QString m_sessionId;
    QString m_path;
    std::unique_ptr<QFile> m_handle;
};

//! The ISO 8601 form of chat times: "2026-03-01T04:05:06Z".
QString chatTimestamp(const QDateTime& t);

} // namespace kovalt
