// SPDX-License-Identifier: MIT
#include "core/client/RelayBearerStore.h"

#include "core/client/ClientLog.h"
#include "core/client/CredentialFiles.h"
#include "core/client/SecretCall.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace kovalt {

namespace {

using StoreError = RelayBearerStore::StoreError;
using credentials::TextFile;

// Together with m_service this names the entry in the secret store. Reading, writing and removing
// must use the same pair, or a stored token is no longer found.
const QString kAccount = QStringLiteral("brellin-bearer");

QString mirrorFile()
{
    return credentials::folder() + QStringLiteral("/brellin-bearer.txt");
}

QString fallbackFile()
{
    // This file is only read here; store() and clear() leave it alone, so a token in it outlasts
    // clear() and is reported by remainingSource().
    return QDir::homePath() + QStringLiteral("/.config/brellin/bearer");
}

std::optional<QString> relayTokenOverride()
{
    auto token = credentials::environmentToken("BRELLIN_BEARER");
    // Keeps the notice to one per process, although each look-up calls this function. The log
    // names the variable and not its value.
    static bool told = false;
    if (token && !told) {
        told = true;
        qCInfo(lcClient) << "BRELLIN_BEARER is set and overrides the stored relay token";
    }
    return token;
}

void copyToMirror(const QString& token)
{
    // A failed copy is only logged, because the caller already holds a usable token and can still
    // return it.
    if (!paths::writePrivateFile(mirrorFile(), token.toUtf8()))
        qCInfo(lcClient) << "could not copy the relay token into its mirror file";
}

} // namespace

QString RelayBearerStore::StoreError::userMessage() const
{
    switch (m_kind) {
    case Kind::UnexpectedStatus:
        return QStringLiteral("无法访问系统钥匙串（错误 %1），请稍后重试").arg(m_status);
    case Kind::NotFound:
        return QStringLiteral("未找到中继服务的令牌，请先设置");
    case Kind::FileWriteFailed:
        // store() throws with exactly this text for a rejected token. If the wording changes in
        // one place only, the user is told to check disk space instead.
        if (m_reason == QLatin1String("invalid token"))
            return QStringLiteral("中继令牌无效，无法保存");
        return QStringLiteral("无法保存中继令牌，请检查磁盘空间和文件权限");
    }
    return {};
}

RelayBearerStore::StoreError::StoreError(Kind kind, int status, QString reason)
    : m_kind(kind), m_status(status), m_reason(std::move(reason))
{
    switch (kind) {
    case Kind::UnexpectedStatus:
        m_what = "RelayBearerStore.StoreError.unexpectedStatus(" + std::to_string(status) + ")";
        break;
    case Kind::NotFound:
        m_what = "RelayBearerStore.StoreError.notFound";
        break;
    case Kind::FileWriteFailed:
        // Uses the member, because the parameter has been moved from in the initializer list.
        m_what = "RelayBearerStore.StoreError.fileWriteFailed(" + m_reason.toStdString() + ")";
        break;
    }
}

StoreError RelayBearerStore::StoreError::unexpectedStatus(int status)
{
    return {Kind::UnexpectedStatus, status, {}};
}

StoreError RelayBearerStore::StoreError::notFound()
{
    return {Kind::NotFound, 0, {}};
}

StoreError RelayBearerStore::StoreError::fileWriteFailed(QString reason)
{
    return {Kind::FileWriteFailed, 0, std::move(reason)};
}

RelayBearerStore::RelayBearerStore(SecretStore& secrets, QString service)
    : m_secrets(secrets), m_service(std::move(service))
{
}

RelayBearerStore& RelayBearerStore::shared()
{
    // Created on first use and shared afterwards. The host of the relay address serves as the
    // service name, so a different host means a different secret-store entry.
    static RelayBearerStore store(SecretStore::system(), QUrl(QStringLiteral(KOVALT_RELAY_BASE)).host());
    return store;
}

QCoro::Task<QString> RelayBearerStore::bearer()
{
    // The turn is held until this coroutine ends, so a look-up does not interleave with store() or
    // clear(). readBearer() does not enter the gate itself and relies on its caller having done
    // so.
    const auto turn = co_await m_gate.enter();
    co_return co_await readBearer();
}

QCoro::Task<QString> RelayBearerStore::readBearer()
{
    // Sources are tried in order: environment, mirror file, fallback file, secret store. The first
    // usable token wins, and the override is returned without being copied anywhere.
    if (auto token = relayTokenOverride())
        co_return *token;

    // A mirror file that exists but cannot be read sends the look-up to the secret store; the
    // fallback file is only for a mirror file that is missing or blank.
    const TextFile mirror = credentials::readTextFile(mirrorFile());
    if (mirror.state != TextFile::State::Unreadable) {
        if (mirror.state == TextFile::State::Read) {
            if (auto token = credentials::usableToken(mirror.text))
                co_return *token;
        }
        const TextFile fallback = credentials::readTextFile(fallbackFile());
        if (fallback.state == TextFile::State::Read) {
            if (auto token = credentials::usableToken(fallback.text)) {
                // Copying the token lets the next look-up find it in the mirror and stop there.
                copyToMirror(*token);
                co_return *token;
            }
        }
    }

    const SecretStore::Result r = co_await readSecret(m_secrets, m_service, kAccount);
    // A failing store is reported with its code, apart from a missing entry, which ends in
    // notFound below.
    if (r.status == SecretStore::Status::Failed)
        throw StoreError::unexpectedStatus(r.code);
    // Invalid UTF-8 or text that usableToken refuses is treated like no entry at all.
    const auto token = r.status == SecretStore::Status::Ok && r.value.isValidUtf8()
                           ? credentials::usableToken(QString::fromUtf8(r.value))
                           : std::nullopt;
    if (!token)
        throw StoreError::notFound();
    copyToMirror(*token);
    co_return *token;
}

QCoro::Task<void> RelayBearerStore::store(QString token)
{
    const auto turn = co_await m_gate.enter();
    // Checked before the first write, so a rejected token leaves the secret store and the mirror
    // as they were.
    if (token.trimmed().isEmpty() || credentials::hasControlCharacter(token))
        throw StoreError::fileWriteFailed(QStringLiteral("invalid token"));
    const QByteArray value = token.toUtf8();
    const SecretStore::Result r = co_await writeSecret(m_secrets, m_service, kAccount, value);
    if (r.status == SecretStore::Status::Failed)
        throw StoreError::unexpectedStatus(r.code);
    // Unlike copyToMirror, this failure is thrown: look-ups read the mirror before the secret
    // store, so an older token left there would be returned in place of the new one.
    if (!paths::writePrivateFile(mirrorFile(), token.toUtf8()))
        throw StoreError::fileWriteFailed(QStringLiteral("mirror file not written"));
}

QCoro::Task<void> RelayBearerStore::clear()
{
    // Raised before waiting for the gate, so the count changes even while another call still holds
    // its turn.
    ++m_clears;
    const auto turn = co_await m_gate.enter();
    const SecretStore::Result r = co_await removeSecret(m_secrets, m_service, kAccount);
    // An error here does not stop the clearing; the mirror must go as well, since look-ups would
    // find the token there first.
    if (r.status == SecretStore::Status::Failed)
        qCInfo(lcClient) << "ignoring secret-store error" << r.code << "while clearing the relay token";
    if (QFileInfo::exists(mirrorFile()) && !QFile::remove(mirrorFile()))
        qCInfo(lcClient) << "could not remove the relay token's mirror file";
}

QCoro::Task<bool> RelayBearerStore::hasToken()
{
    const auto turn = co_await m_gate.enter();
    // A mirror file counts by its existence; its text is not read here.
    if (relayTokenOverride() || QFileInfo::exists(mirrorFile()))
        co_return true;
    const SecretStore::Result r = co_await readSecret(m_secrets, m_service, kAccount);
    // A failed read gives false, where readBearer() would throw.
    co_return r.status == SecretStore::Status::Ok;
}

RelayBearerStore::Remaining RelayBearerStore::remainingSource() const
{
    // Reports what clear() does not remove, the environment first because it also wins in
    // readBearer(). A fallback file counts only if it holds a usable token.
    if (relayTokenOverride())
        return Remaining::Environment;
    const TextFile fallback = credentials::readTextFile(fallbackFile());
    if (fallback.state == TextFile::State::Read && credentials::usableToken(fallback.text))
        return Remaining::FallbackFile;
    return Remaining::None;
}

} // namespace kovalt
