// SPDX-License-Identifier: MIT
#include "app/shell/KAgentAppRuntime.h"

#include "app/shell/UpdaterBootstrap.h"
#include "core/store/Detach.h"
#include "platform/ServiceManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace kovalt {

KAgentAppRuntime::KAgentAppRuntime(AppStateOptions options, QObject* parent) : QObject(parent), m_appState(options) {}

void KAgentAppRuntime::bootstrapOnce()
{
    if (m_started)
        return;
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
    if (!self)
        co_return;
    m_finished = true;
    emit bootstrapped();
}

} // namespace kovalt
