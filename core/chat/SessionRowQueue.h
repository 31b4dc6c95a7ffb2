// SPDX-License-Identifier: MIT
// The one first-in-first-out road of a chat session's rows to disk and to the server: rows are
// written in call order, and the server work (message uploads, clearing) runs one job at a time in
// the same order, so the log and the server's sequence agree.
#pragma once

#include "core/chat/SessionJSONLWriter.h"

#include <QCoroTask>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

namespace kovalt {

class OrvaneAPIClient;

class SessionRowQueue : public std::enable_shared_from_this<SessionRowQueue> {
public:
    using ServerJob = std::function<QCoro::Task<void>(OrvaneAPIClient&)>;

    //! `mayRequest` (when given) is asked before each job: a job it refuses is dropped.
    SessionRowQueue(std::optional<QString> sessionsDir, QString sessionId, OrvaneAPIClient* client,
                    std::function<bool()> mayRequest = {});

    SessionJSONLWriter& writer() { return m_writer; }
    //! Appends a row at once.
    void append(chatsync::Row row, const QDateTime& now) { m_writer.append(std::move(row), now); }
    //! Queues server work behind the jobs already queued. Failures are dropped, never retried.
    void enqueue(ServerJob job);
    //! True while server work is queued or running.
    bool busy() const { return m_draining; }
    //! Drops the queued server work and refuses more (the account changed). Rows are still written.
    void stop();
    bool stopped() const { return m_stopped; }

private:
    QCoro::Task<void> drain();

    SessionJSONLWriter m_writer;
    QPointer<OrvaneAPIClient> m_client;
    std::function<bool()> m_mayRequest;
    std::deque<ServerJob> m_jobs;
    bool m_draining = false;
    bool m_stopped = false;
};

} // namespace kovalt
