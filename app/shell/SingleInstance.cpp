// SPDX-License-Identifier: MIT
#include "app/shell/SingleInstance.h"

#include "platform/Paths.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>

#include <unistd.h>

namespace kovalt {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "kovalt.instance")

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

//! An existing folder (not a link) owned by this user that nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid() && (info.permissions() & kOthers) == 0;
}

//! Tells the instance that holds the claim to raise its window. It may still be starting: it is
//! given a moment to listen.
void askToRaise(const QString& socket)
{
    const QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(200)) {
            probe.write("raise\n");
            probe.waitForBytesWritten(500);
            probe.disconnectFromServer();
            return;
        }
        QThread::msleep(50); // before the event loop runs: nothing to wait on but time
    }
    qCInfo(lcInstance) << "the running instance did not answer";
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? runtimeFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime + QStringLiteral("/Kovalt");
    return paths::dataRoot() + QStringLiteral("/run");
}

bool SingleInstance::claim()
{
    if (!paths::ensurePrivateDir(m_folder) || !isPrivateFolder(m_folder)) {
        qCWarning(lcInstance) << "no private folder for the single-instance claim; running unguarded";
        return true;
    }
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/kovalt.lock"));
    // Held for the life of the process: never stale by age, only when its process is gone.
    m_lock->setStaleLockTime(0);
    const QString socket = m_folder + QStringLiteral("/kovalt.sock");
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance) << "cannot write the single-instance lock; running unguarded";
            return true;
        }
        askToRaise(socket);
        return false;
    }
    // Ours now: a socket left there by an instance that died is stale.
    QLocalServer::removeServer(socket);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socket))
        return true; // run anyway; only the raising of a second start is lost
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection()) {
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            emit raiseRequested();
        }
    });
    return true;
}

} // namespace kovalt
