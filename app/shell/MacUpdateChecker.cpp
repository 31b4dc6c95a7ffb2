// SPDX-License-Identifier: MIT
#include "app/shell/MacUpdateChecker.h"

#include "core/store/Detach.h"
#include "platform/ServiceManager.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent>
#include <QCoroFuture>

namespace kovalt {

// Polls the update feed, keeps a newer build as an offer and installs that offer on request.
// check() sets m_manifest and m_available together and dismiss() empties both, so what the banner
// shows and what applyUpdate() installs belong to the same build. Both coroutines hold a QPointer
// to this object and test it after each co_await, because the object may be destroyed while they
// are suspended. State changes reach the outside through changed().
MacUpdateChecker::MacUpdateChecker(Options options, QObject* parent)
    : QObject(parent), m_config(options.config ? *options.config : update::UpdateConfig::fromBuildSettings()),
      m_services(options.services ? options.services : &ServiceManager::shared()),
      m_network(options.network ? options.network : new QNetworkAccessManager(this))
{
    m_timer.setInterval(options.intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(check(), "[Updater] check"); });
}

void MacUpdateChecker::setAvailable(std::optional<Available> value)
{
    if (m_available == value)
        return;
    m_available = std::move(value);
    emit changed();
}

void MacUpdateChecker::setMessage(std::optional<QString> value)
{
    if (m_message == value)
        return;
    m_message = std::move(value);
    emit changed();
}

void MacUpdateChecker::start()
{
    if (!isOfficialBuild()) {
        setAvailable(std::nullopt);
        return;
    }
    if (m_started)
        return;
    m_started = true;
    // The timer first fires a whole interval after it starts, so the first check is made by hand
    // here.
    detach(check(), "[Updater] check");
    m_timer.start();
}

QCoro::Task<void> MacUpdateChecker::check()
{
    if (!isOfficialBuild()) {
        setAvailable(std::nullopt);
        co_return;
    }
    QPointer<MacUpdateChecker> self(this);
    update::ManifestResult result = co_await update::fetchManifest(*m_network, m_config);
    if (!self)
        co_return;
    if (std::holds_alternative<update::TransportError>(result))
        co_return; // an unreachable feed leaves everything as it was
    if (auto* refusal = std::get_if<update::Refusal>(&result)) {
        m_manifest.reset();
        setAvailable(std::nullopt);
        setMessage(refusal->message);
        co_return;
    }
    const update::Manifest& manifest = std::get<update::Manifest>(result);
    // Build numbers decide, not version strings: with localBuild 41, a manifest of 41 withdraws
    // any offer and its message, while 42 goes on.
    if (manifest.build <= m_config.localBuild) {
        m_manifest.reset();
        setAvailable(std::nullopt);
        setMessage(std::nullopt);
        co_return;
    }
    // A dismissal covers one build only: after dismissing 42, a feed that moves on to 43 is
    // offered again.
    if (manifest.build == m_dismissedBuild)
        co_return;
    m_manifest = manifest;
    setMessage(std::nullopt);
    setAvailable(Available{manifest.version, manifest.build, manifest.notes});
}

void MacUpdateChecker::dismiss()
{
    if (m_available)
        m_dismissedBuild = m_available->build;
    m_manifest.reset();
    setMessage(std::nullopt);
    setAvailable(std::nullopt);
}

QCoro::Task<void> MacUpdateChecker::applyUpdate()
{
    if (!isOfficialBuild() || !m_manifest || m_updating)
        co_return;
    QPointer<MacUpdateChecker> self(this);
    ServiceManager* services = m_services;
    // Runs on a pool thread so a slow answer does not block the event loop, and before the
    // download so a missing service manager costs no transfer.
    QFuture<bool> probe = QtConcurrent::run([services] { return services->isAvailable(); });
    const bool available = co_await probe;
    if (!self)
        co_return;
    if (!available) {
        setMessage(update::messageUnavailable());
        co_return;
    }
    m_updating = true;
    setMessage(std::nullopt);
    // setMessage() is silent when the message was already empty, so the change of m_updating needs
    // its own signal.
    emit changed();
    const update::Manifest manifest = *m_manifest;
    const QString prefix = m_config.installPrefix;
    update::InstallResult installed = co_await update::install(*m_network, manifest, prefix);
    if (!self)
        co_return;
    if (auto* refusal = std::get_if<update::Refusal>(&installed)) {
        m_updating = false;
        setMessage(refusal->message);
        emit changed();
        co_return;
    }
    const QString path = std::get<QString>(installed);
    // Stored before the relaunch is scheduled, so the path stays known if scheduling fails.
    m_installedPath = path;
    // The service manager starts the new build a moment after this one has quit.
    QFuture<bool> relaunch = QtConcurrent::run(
        [services, path] { return services->runLater(QString::fromLatin1(kRelaunchUnit), path, 2); });
    const bool scheduled = co_await relaunch;
    if (!self)
        co_return;
    if (!scheduled) {
        m_updating = false;
        setMessage(update::messageStartFailed());
        emit changed();
        co_return;
    }
    // m_updating stays true after success, so a further applyUpdate() returns at once while the
    // application is quitting.
    emit changed();
    emit relaunchScheduled();
}

} // namespace kovalt
