// SPDX-License-Identifier: MIT
#include "app/time/capture/TimeCaptureHealthPoll.h"

#include "core/store/Detach.h"

#include <QPointer>
#include <QTimer>

namespace kovalt {

TimeCaptureHealthPoll::TimeCaptureHealthPoll(QString file, QObject* parent)
    : QObject(parent), m_file(file.isEmpty() ? TimeCaptureHealth::filePath() : std::move(file)), m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TimeCaptureHealthPoll::readNow);
}

int TimeCaptureHealthPoll::intervalMs() const
{
    return m_timer->interval();
}

void TimeCaptureHealthPoll::start()
{
    if (m_running)
        return;
    m_running = true;
    // A new run number separates this run from readings begun earlier.
    ++m_run;
    readNow();
    m_timer->start();
}

void TimeCaptureHealthPoll::stop()
{
    m_running = false;
    // Readings in flight carry the old number and so fail the check in readOnce: one begun in run
    // 1 finds 2 here and is dropped, even if start follows at once.
    ++m_run;
    m_timer->stop();
}

void TimeCaptureHealthPoll::readNow()
{
    detach(readOnce(m_run), "reading the capture health");
}

QCoro::Task<void> TimeCaptureHealthPoll::readOnce(std::uint64_t run)
{
    // The poll may be destroyed during the await, so the guard is tested before m_run is touched.
    QPointer<TimeCaptureHealthPoll> self(this);
    auto reading = TimeCaptureHealth::load(m_file);
    std::optional<TimeCaptureHealth> health = co_await reading;
    if (self && run == m_run)
        emit read(health);
}

} // namespace kovalt
