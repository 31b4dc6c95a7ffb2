// SPDX-License-Identifier: MIT
#include "app/shell/KAgentAppRuntime.h"

#include "app/shell/KovaltRootView.h"
#include "app/shell/UpdaterBootstrap.h"
#include "core/store/Detach.h"
#include "platform/ServiceManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QtConcurrent>

namespace kovalt {

// Starts the application state once and reports when that is done. bootstrapOnce hands the updater
// installation to a worker thread in official builds and launches the coroutine without waiting
// for it; runBootstrap awaits the state, then emits bootstrapped.
KAgentAppRuntime::KAgentAppRuntime(AppStateOptions options, QObject* parent) : QObject(parent), m_appState(options) {}

void KAgentAppRuntime::bootstrapOnce()
{
    if (m_started)
        return;
    // Set before any work, so a second call returns even while the first start-up is still
    // running.
    m_started = true;
    const update::UpdateConfig config = update::UpdateConfig::fromBuildSettings();
    if (config.isOfficial()) {
        const QString binary = QCoreApplication::applicationFilePath();
        // Nobody waits for it and nothing reads its outcome.
        (void)QtConcurrent::run([binary, prefix = config.installPrefix] {
            updater::ensureInstalled(binary, prefix, ServiceManager::shared());
        });
    }
    detach(runBootstrap(), "[Runtime] bootstrap");
}

QCoro::Task<void> KAgentAppRuntime::runBootstrap()
{
    QPointer<KAgentAppRuntime> self(this);
    co_await m_appState.bootstrap();
    // The object can be gone once the await returns; its members may not be touched then.
    if (!self)
        co_return;
    // The start-up benchmark reads this line: every store has its server's answer.
    qCDebug(lcStartup).noquote() << QStringLiteral("start-up refresh ended at %1").arg(QDateTime::currentMSecsSinceEpoch());
    // Set before the signal, so slots that ask bootstrapFinished get true.
    m_finished = true;
    emit bootstrapped();
}

} // namespace kovalt
