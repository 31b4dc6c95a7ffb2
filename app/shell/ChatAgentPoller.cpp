// SPDX-License-Identifier: MIT
#include "app/shell/ChatAgentPoller.h"

#include "core/chat/SessionsStore.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

namespace kovalt {

ChatAgentPoller::ChatAgentPoller(AppState& appState, Options options, QObject* parent)
    : QObject(parent), m_appState(&appState)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(options.periodMs);
    connect(&m_wait, &QTimer::timeout, this, &ChatAgentPoller::endWait);
}

ChatAgentPoller::~ChatAgentPoller() = default;

void ChatAgentPoller::start()
{
    if (m_running || !m_appState)
        return;
    m_running = true;
    ++m_generation;
    // The chat stores' callbacks come from the application state's configurator; reading the
    // active store makes (and so configures) it now.
    m_appState->sessions().activeStore();
    m_busy = true;
    detach(firstLoad(), "[ChatAgentPoller] first load");
}

void ChatAgentPoller::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // A stop during the wait still runs the round the wait was for.
    if (m_wait.isActive()) {
        m_wait.stop();
        if (!m_busy) {
            m_busy = true;
            detach(round(), "[ChatAgentPoller] last round");
        }
    }
}

void ChatAgentPoller::endWait()
{
    m_wait.stop();
    if (m_busy || !m_running)
        return;
    m_busy = true;
    detach(round(), "[ChatAgentPoller] round");
}

QCoro::Task<void> ChatAgentPoller::firstLoad()
{
    QPointer<ChatAgentPoller> self(this);
    const unsigned generation = m_generation;
    co_await m_appState->sessions().refreshFromServer();
    if (!self || !m_appState)
        co_return;
    co_await m_appState->sessions().activeStore().refreshAggregated();
    if (!self)
        co_return;
    m_busy = false;
    if (m_running && generation == m_generation)
        m_wait.start();
    emit roundFinished();
}

QCoro::Task<void> ChatAgentPoller::round()
{
    QPointer<ChatAgentPoller> self(this);
    const unsigned generation = m_generation;
    // The active store is looked up for every call, so the poll follows a switch of session.
    co_await m_appState->sessions().refreshFromServer();
    if (!self || !m_appState)
        co_return;
    co_await m_appState->sessions().activeStore().syncMessagesIfChanged();
    if (!self || !m_appState)
        co_return;
    co_await m_appState->sessions().activeStore().refreshAggregated();
    if (!self)
        co_return;
    m_busy = false;
    ++m_rounds;
    if (m_running && generation == m_generation)
        m_wait.start();
    emit roundFinished();
}

} // namespace kovalt
