// SPDX-License-Identifier: MIT
// The log of one chat session: JSON lines in the signed-in account's folder,
// Kovalt/users/<account>/sessions/<session id>.jsonl (folder 0700, file 0600).
//
// Every write and read of a log runs on a worker of its own (one per file, shared by every writer
// of that file), in the order they were asked for, so the GUI thread never waits on the disk and a
// read sees every row appended before it. Nothing here reports an error: a row that cannot be
// written is dropped and the next one opens the file again.
#pragma once

#include "core/chat/ChatSyncEncoding.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

class SessionLogWorker;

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
    //! The syncable messages of a log's lines (chatsync::messageFromJSONLLine of each, in order).
    static std::vector<ChatMessageCreate> messagesOf(const QStringList& lines, const QString& sessionId,
                                                     const QDateTime& now);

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
    //! Moves the file, once the rows before are written, into `trashFolder` (made 0700) as
    //! "<id>-<stamp>.jsonl" ("-2", "-3", … when taken), or deletes it when it cannot be moved.
    void moveToTrash(QString trashFolder, QString stamp);

    //! Every non-empty line in file order; none when the file is missing or not UTF-8.
    QCoro::Task<QStringList> readLines() const;
    //! messagesOf the log's lines, read and parsed on the worker.
    QCoro::Task<std::vector<ChatMessageCreate>> readMessages(QDateTime now) const;

private:
    void appendRow(QByteArray line);

    QString m_sessionId;
    QString m_path;
    std::shared_ptr<SessionLogWorker> m_worker; //!< none when the writer keeps nothing
};

//! The ISO 8601 form of chat times: "2026-03-01T04:05:06Z".
QString chatTimestamp(const QDateTime& t);

} // namespace kovalt
