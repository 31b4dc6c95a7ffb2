// SPDX-License-Identifier: MIT
#include "platform/SecretStore.h"

#include "platform/SecretServiceProbe.h"
#include "platform/SessionBus.h"

#include <QMetaObject>
#include <QObject>

#include <qt6keychain/keychain.h>

namespace kovalt {

namespace {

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
    case QKeychain::AccessDenied:       // a locked collection, or the unlock prompt dismissed
    case QKeychain::AccessDeniedByUser:
        r.status = SecretStore::Status::Refused;
        r.code = int(job.error());
        r.message = job.errorString();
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
        whenRunning(std::move(done), [service, account] {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        });
    }

    void write(const QString& service, const QString& account, const QByteArray& value, Done done) override
    {
        whenRunning(std::move(done), [service, account, value] {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            // Text goes in as text, so the keyring shows it as it is rather than base64-encoded.
            if (value.isValidUtf8())
                job->setTextData(QString::fromUtf8(value));
            else
                job->setBinaryData(value);
            return job;
        });
    }

    void remove(const QString& service, const QString& account, Done done) override
    {
        whenRunning(std::move(done), [service, account] {
            auto* job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        });
    }

private:
    // Starts the job made by `makeJob` once the service is known to run; Unavailable otherwise.
    template <class MakeJob>
    void whenRunning(Done done, MakeJob makeJob)
    {
        if (!sessionbus::configured())
            return done(Result{Status::Unavailable});
        m_probe.whenKnown([this, done = std::move(done), makeJob = std::move(makeJob)](bool running) {
            if (!running)
                return done(Result{Status::Unavailable});
            run(makeJob(), done);
        });
    }

    void run(QKeychain::Job* job, Done done)
    {
        // Never store in the clear when no keyring answers; the callers keep their own files.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, &m_context, [this, done](QKeychain::Job* j) {
            Result r = resultOf(*j);
            if (r.status != Status::Ok && r.status != Status::NotFound)
                m_probe.forget(); // the service may have gone: ask again next time
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(j); reader && r.status == Status::Ok)
                r.value = reader->binaryData();
            // Report from the event loop rather than inside QtKeychain's signal, so the caller may
            // start its next job at once.
            QMetaObject::invokeMethod(&m_context, [done, r] { done(r); }, Qt::QueuedConnection);
        });
        job->start();
    }

    QObject m_context;
    SecretServiceProbe m_probe;
};

} // namespace

SecretStore& SecretStore::system()
{
    static KeychainSecretStore store;
    return store;
}

} // namespace kovalt
