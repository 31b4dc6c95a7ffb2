// SPDX-License-Identifier: MIT
#include "core/client/SecretCall.h"

#include "core/client/ClientLog.h"

namespace kovalt {

namespace {

SecretStore::Result noted(SecretStore::Result r)
{
    static bool told = false;
    if (r.status == SecretStore::Status::Unavailable && !told) {
        told = true;
        qCInfo(lcClient) << "no secret service answers; credentials are kept in the private mirror files only";
    }
    return r;
}

} // namespace

QCoro::Task<SecretStore::Result> readSecret(SecretStore& store, QString service, QString account)
{
    const auto r = co_await SecretCall([&](SecretStore::Done done) { store.read(service, account, std::move(done)); });
    co_return noted(r);
}

QCoro::Task<SecretStore::Result> writeSecret(SecretStore& store, QString service, QString account, QByteArray value)
{
    const auto r =
        co_await SecretCall([&](SecretStore::Done done) { store.write(service, account, value, std::move(done)); });
    co_return noted(r);
}

QCoro::Task<SecretStore::Result> removeSecret(SecretStore& store, QString service, QString account)
{
    const auto r = co_await SecretCall([&](SecretStore::Done done) { store.remove(service, account, std::move(done)); });
    co_return noted(r);
}

} // namespace kovalt
