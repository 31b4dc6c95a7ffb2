// SPDX-License-Identifier: MIT
#include "app/shell/UpdaterBootstrap.h"

#include "platform/ServiceManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTimer>

namespace kovalt::updater {

Q_LOGGING_CATEGORY(lcUpdater, "kovalt.updater")

std::optional<QString> qualifyingPath(const QString& appPath, const QString& installPrefix)
{
    // Both paths are resolved through symbolic links before they are compared, and the result is
    // empty for a path that does not exist. A link inside the prefix to a binary elsewhere
    // therefore does not qualify.
    const QString binary = QFileInfo(appPath).canonicalFilePath();
    const QString prefix = QFileInfo(installPrefix).canonicalFilePath();
    if (binary.isEmpty() || prefix.isEmpty())
        return std::nullopt;
    // The slash keeps the match to whole folder names: "/usr/local" must not accept
    // "/usr/local2/bin/kovalt". A prefix of "/" already ends in one.
    const QString withSlash = prefix.endsWith(QLatin1Char('/')) ? prefix : prefix + QLatin1Char('/');
    if (!binary.startsWith(withSlash))
        return std::nullopt;
    return binary;
}

std::optional<QByteArray> serviceUnit(const QString& binaryPath)
{
    if (!ServiceManager::isSafePath(binaryPath))
        return std::nullopt;
    // The path becomes part of a systemd command line, so it is quoted by that syntax. If that
    // cannot be done there is no unit at all, and ensureInstalled() reports Failed.
    const std::optional<QString> program = ServiceManager::quoteExecArgument(binaryPath);
    if (!program)
        return std::nullopt;
    QString text;
    text += QStringLiteral("[Unit]\nDescription=Kovalt updater\n\n[Service]\nType=oneshot\n");
    text += QStringLiteral("ExecStart=") + *program + QStringLiteral(" --update\n");
    return text.toUtf8();
}

QByteArray timerUnit()
{
    // The first run comes one second after the timer starts, and later ones are counted from the
    // service's last activation. The description is fixed text and does not follow
    // kStartIntervalSeconds.
    return QByteArrayLiteral("[Unit]\nDescription=Kovalt updater, at start and every four hours\n\n"
                             "[Timer]\nOnActiveSec=1\nOnUnitActiveSec=") +
        QByteArray::number(kStartIntervalSeconds) +
        QByteArrayLiteral("\nUnit=kovalt-updater.service\n\n[Install]\nWantedBy=timers.target\n");
}

Outcome ensureInstalled(const QString& appPath, const QString& installPrefix, ServiceManager& services)
{
    // Location is checked first, so a copy running from outside the prefix writes no units.
    const std::optional<QString> binary = qualifyingPath(appPath, installPrefix);
    if (!binary)
        return Outcome::NotInstalled;
    if (!services.isAvailable()) {
        qCInfo(lcUpdater).noquote() << QStringLiteral("UpdaterBootstrap: no user service manager, updater off");
        return Outcome::Unavailable;
    }
    const std::optional<QByteArray> service = serviceUnit(*binary);
    if (!service) {
        qCWarning(lcUpdater).noquote() << QStringLiteral("UpdaterBootstrap: the application path cannot go into a unit");
        return Outcome::Failed;
    }
    const QString serviceName = QString::fromLatin1(kServiceUnit);
    const QString timerName = QString::fromLatin1(kTimerUnit);
    QString error;
    const bool serviceWritten = services.writeUnit(serviceName, *service, &error);
    // A false from writeUnit() is not taken as failure by itself. If the unit on disk already
    // holds the wanted text, there was nothing to change and the work goes on.
    if (!serviceWritten && services.readUnit(serviceName) != *service) {
        qCWarning(lcUpdater).noquote() << QStringLiteral("UpdaterBootstrap: ") << error;
        return Outcome::Failed;
    }
    const bool timerWritten = services.writeUnit(timerName, timerUnit(), &error);
    if (!timerWritten && services.readUnit(timerName) != timerUnit()) {
        qCWarning(lcUpdater).noquote() << QStringLiteral("UpdaterBootstrap: ") << error;
        return Outcome::Failed;
    }
    if (serviceWritten || timerWritten) {
        // systemd keeps its loaded copy of a unit until told to reload, so this comes before the
        // timer is enabled. Only the timer is enabled; it starts the service.
        services.daemonReload();
        services.enableNow(timerName);
    } else if (!services.isActive(timerName)) {
        // The units are unchanged but the timer is not running, so it is started again without a
        // reload.
        services.enableNow(timerName);
    }
    qCInfo(lcUpdater).noquote() << QStringLiteral("UpdaterBootstrap: armed for ") << *binary;
    return Outcome::Armed;
}

// Returns 2 when the build is not official, 0 when it is up to date or the update was installed,
// and 1 for every other outcome. Needs an existing QCoreApplication, whose event loop it runs
// itself.
int runHeadless(const update::UpdateConfig& config)
{
    if (!config.isOfficial())
        return 2;
    QNetworkAccessManager network;
    int status = 1;
    bool done = false;
    // The coroutine uses the locals through the closure's references, so the closure is a named
    // variable that lives until the loop has ended. A temporary would be gone after the first
    // suspension.
    auto body = [&]() -> QCoro::Task<void> {
        update::ManifestResult manifest = co_await update::fetchManifest(network, config);
        if (auto* m = std::get_if<update::Manifest>(&manifest)) {
            // An equal or lower number counts as up to date, so the feed cannot cause a downgrade:
            // with local build 41, a manifest of 41 ends with 0 and one of 42 is installed.
            if (m->build <= config.localBuild) {
                status = 0;
            } else {
                const update::Manifest chosen = *m;
                update::InstallResult result = co_await update::install(network, chosen, config.installPrefix);
                if (auto* path = std::get_if<QString>(&result)) {
                    qCInfo(lcUpdater).noquote() << QStringLiteral("installed ") << *path;
                    status = 0;
                } else {
                    qCWarning(lcUpdater).noquote() << std::get<update::Refusal>(result).message;
                }
            }
        } else if (auto* refusal = std::get_if<update::Refusal>(&manifest)) {
            // A TransportError matches neither branch: nothing is logged here and the status stays
            // 1.
            qCWarning(lcUpdater).noquote() << refusal->message;
        }
        done = true;
        QCoreApplication::quit();
    };
    auto task = body();
    // The task starts running at once and may finish without suspending, for example when the feed
    // address is refused. Its quit() then came before any loop was running, and exec() would wait
    // for good.
    if (!done)
        QCoreApplication::exec();
    return status;
}

} // namespace kovalt::updater
