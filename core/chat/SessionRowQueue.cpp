// SPDX-License-Identifier: MIT
#include "core/chat/SessionRowQueue.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"

namespace kovalt {

SessionRowQueue::SessionRowQueue(std::optional<QString> sessionsDir, QString sessionId, OrvaneAPIClient* client,
                                 std::function<bool()> mayRequest)
    : m_writer(std::move(sessionsDir), std::move(sessionId)),
      m_client(client),
      m_mayRequest(std::move(mayRequest))
{
}

void SessionRowQueue::stop()
{
    m_stopped = true;
    m_jobs.clear();
}

void SessionRowQueue::enqueue(ServerJob job)
{
    if (m_stopped)
        return;
    m_jobs.push_back(std::move(job));
    if (m_draining)
        return;
    m_draining = true;
    detach(drain(), "chat session uploads");
}

QCoro::Task<void> SessionRowQueue::drain()
{
    // Keeps the queue alive while jobs remain, also after its store is gone.
    const std::shared_ptr<SessionRowQueue> self = shared_from_this();
    while (!m_jobs.empty()) {
        ServerJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Nothing goes out under the token of an account that is no longer this session's.
        if (!m_client || (m_mayRequest && !m_mayRequest()))
            continue;
        try {
            co_await job(*m_client);
        } catch (...) {
            // Dropped: the message merge uploads what the server lacks.
        }
    }
    m_draining = false;
}

} // namespace kovalt
