// SPDX-License-Identifier: MIT
#include "platform/PortalSettings.h"

#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace kovalt {

namespace {

// Reads one portal setting and follows it. follow subscribes to changes and then asks for the
// current value without blocking; the answer and the signals both end in valueChanged, and
// m_changed decides between them when they cross.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int kReadTimeoutMs = 2000;

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject* parent)
    : QObject(parent), m_group(std::move(group)), m_key(std::move(key))
{
}

QVariant PortalSetting::unwrap(QVariant value)
{
    // At most three layers come off: a value wrapped twice takes two turns, and a plain value
    // passes through untouched.
    for (int i = 0; i < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

void PortalSetting::follow()
{
    if (m_following)
        return;
    // Set before the bus is checked, so a call that found no bus is not retried by a later one.
    m_following = true;
    // Never the unguarded session bus: without one configured, asking starts a bus of its own.
    std::optional<QDBusConnection> bus = sessionbus::connection();
    if (!bus || !bus->isConnected())
        return;
    // Subscribing comes before the read, so a change made while the read is under way is not
    // missed.
    bus->connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << m_group << m_key;
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it is deleted later, from the event
        // loop.
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        // A change signalled before the answer came is newer than the answer.
        if (!reply.isError() && !m_changed)
            emit valueChanged(unwrap(reply.value()));
    });
}

void PortalSetting::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The portal sends this signal for all its settings; those of another group or key are
    // dropped.
    if (args.size() != 3 || args[0].toString() != m_group || args[1].toString() != m_key)
        return;
    m_changed = true;
    emit valueChanged(unwrap(args[2]));
}

} // namespace kovalt
