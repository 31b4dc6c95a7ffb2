// SPDX-License-Identifier: MIT
#include "platform/SecretServiceProbe.h"

#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <utility>

namespace kovalt {

namespace {

// Long enough for a busy bus, short enough that a hung one does not stall sign-in for long.
constexpr int kAskTimeoutMs = 3000;

// Only a service that already runs counts: activating one on demand may start a keyring that
// waits for a password prompt no one can see. Runs on a worker thread: connecting and asking are
// both round trips.
bool secretServiceRegistered()
{
    const std::optional<QDBusConnection> bus = sessionbus::connection();
    if (!bus || !bus->isConnected())
        return false;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = bus->call(ask, QDBus::Block, kAskTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QStringList names = reply.arguments().constFirst().toStringList();
    return names.contains(QStringLiteral("org.freedesktop.secrets")) ||
           names.contains(QStringLiteral("org.kde.kwalletd5"));
}

} // namespace

SecretServiceProbe::SecretServiceProbe()
    : m_ask([this](Answer answer) { askSessionBus(&m_context, std::move(answer)); })
{
}

SecretServiceProbe::SecretServiceProbe(Ask ask)
    : m_ask(std::move(ask))
{
}

void SecretServiceProbe::whenKnown(Answer then)
{
    if (m_state == State::Known)
        return then(m_running);
    m_waiting.push_back(std::move(then));
    if (m_state == State::Asking)
        return;
    m_state = State::Asking;
    const unsigned round = ++m_round;
    m_ask([this, round](bool running) { answered(round, running); });
}

void SecretServiceProbe::forget()
{
    if (m_state == State::Known)
        m_state = State::Unknown;
}

void SecretServiceProbe::answered(unsigned round, bool running)
{
    if (round != m_round || m_state != State::Asking)
        return;
    m_state = State::Known;
    m_running = running;
    // A waiter may start the next operation, which may add waiters: take the list first.
    std::vector<Answer> waiting = std::exchange(m_waiting, {});
    for (Answer& then : waiting)
        then(running);
}

void SecretServiceProbe::askSessionBus(QObject* context, Answer answer)
{
    if (!sessionbus::configured())
        return answer(false);
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([target, answer = std::move(answer)] {
        const bool running = secretServiceRegistered();
        if (target)
            QMetaObject::invokeMethod(target, [answer, running] { answer(running); }, Qt::QueuedConnection);
    });
}

} // namespace kovalt
