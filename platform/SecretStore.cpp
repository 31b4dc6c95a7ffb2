// SPDX-License-Identifier: MIT
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QMetaObject>

#include <qt6keychain/keychain.h>

namespace kovalt {

namespace {

// Without an address or a per-user bus socket, D-Bus libraries fall back to autolaunching a bus
// through X11, which starts daemons nobody asked for; this check keeps that from ever happening.
bool sessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Only a service that already runs counts: activating one on demand may start a keyring that
// waits for a password prompt no one can see.
bool secretServiceRunning()
{
    if (!sessionBusConfigured())
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd5"}) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value())
            return true;
    }
    return false;
}

SecretStore::Result resultOf(const QKeychain::Job& job)
{
    SecretStore::Result r;
    switch (job.error()) {
    case QKeychain::NoError:
        r.status = SecretStore::Status::Ok;
        break;
    case QKeychain::EntryNotFound:
        r.status = SecretStore::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        r.status = SecretStore::Status::Unavailable;
        break;
    default:
        r.status = SecretStore::Status::Failed;
        r.code = int(job.error());
        r.message = job.errorString();
        break;
    }
    return r;
}

class KeychainSecretStore final : public SecretStore {
public:
    void read(const QString& service, const QString& account, Done done) override
    {
        if (!secretServiceRunning())
            return done(Result{Status::Unavailable});
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        run(job, std::move(done));
    }

    void write(const QString& service, const QString& account, const QByteArray& value, Done done) override
    {
        if (!secretServiceRunning())
            return done(Result{Status::Unavailable});
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        // Text goes in as text, so the keyring shows it as it is rather than base64-encoded.
        if (value.isValidUtf8())
            job->setTextData(QString::fromUtf8(value));
        else
            job->setBinaryData(value);
        run(job, std::move(done));
    }

    void remove(const QString& service, const QString& account, Done done) override
    {
        if (!secretServiceRunning())
            return done(Result{Status::Unavailable});
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        run(job, std::move(done));
    }

private:
    void run(QKeychain::Job* job, Done done)
    {
        // Never store in the clear when no keyring answers; the callers keep their own files.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, &m_context, [this, done](QKeychain::Job* j) {
            Result r = resultOf(*j);
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(j); reader && r.status == Status::Ok)
                r.value = reader->binaryData();
            // Report from the event loop rather than inside QtKeychain's signal, so the caller may
            // start its next job at once.
            QMetaObject::invokeMethod(&m_context, [done, r] { done(r); }, Qt::QueuedConnection);
        });
        job->start();
    }

    QObject m_context;
};

} // namespace

SecretStore& SecretStore::system()
{
    static KeychainSecretStore store;
    return store;
}

} // namespace kovalt
