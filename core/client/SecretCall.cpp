// SPDX-License-Identifier: MIT
#include "core/client/SecretCall.h"

#include "core/client/ClientLog.h"

namespace kovalt {

namespace {

// A keyring that refuses (access denied, a locked collection whose unlock was dismissed) is taken
// like an absent one: the mirror files carry every value that is read.
SecretStore::Result noted(SecretStore::Result r)
{
    static bool toldUnavailable = false;
    static bool toldRefused = false;
    if (r.status == SecretStore::Status::Refused) {
        if (!toldRefused) {
            toldRefused = true;
            qCInfo(lcClient) << "the secret service refused access (" << r.code
                             << "); credentials are kept in the private mirror files only";
        }
        return SecretStore::Result{SecretStore::Status::Unavailable};
    }
    if (r.status == SecretStore::Status::Unavailable && !toldUnavailable) {
        toldUnavailable = true;
        qCInfo(lcClient) << "no secret service answers; credentials are kept in the private mirror files only";
    }
    return r;
}

} // namespace

QCoro::Task<SecretStore::Result> readSecret(SecretStore& store, QString service, QString account)
{
    // Bound to a local: GCC 12 mishandles temporaries inside the awaited expression.
    SecretCall call([&](SecretStore::Done done) { store.read(service, account, std::move(done)); });
    const auto r = co_await call;
    co_return noted(r);
}

QCoro::Task<SecretStore::Result> writeSecret(SecretStore& store, QString service, QString account, QByteArray value)
{
    SecretCall call([&](SecretStore::Done done) { store.write(service, account, value, std::move(done)); });
    const auto r = co_await call;
    co_return noted(r);
}

QCoro::Task<SecretStore::Result> removeSecret(SecretStore& store, QString service, QString account)
{
    SecretCall call([&](SecretStore::Done done) { store.remove(service, account, std::move(done)); });
    const auto r = co_await call;
    co_return noted(r);
}

} // namespace kovalt
