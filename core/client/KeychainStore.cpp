// SPDX-License-Identifier: MIT
#include "core/client/KeychainStore.h"

#include "core/client/ClientLog.h"
#include "core/client/CredentialFiles.h"
#include "core/client/SecretCall.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace kovalt {

namespace {

using KeychainError = KeychainStore::KeychainError;

// These texts name the secret-store items and, through mirrorFile(), the mirror files as well.
// Changing one leaves values already saved under the old name out of reach. The legacy account is
// the exception on the file side: its token is kept in bearer.txt, not in the mirror folder.
const QString kLegacyAccount = QStringLiteral("orvane-api-bearer");
const QString kCurrent = QStringLiteral("current-username");
const QString kKnown = QStringLiteral("known-users");
const QString kTokenPrefix = QStringLiteral("user-token-");
const QString kDisplayPrefix = QStringLiteral("user-display-");

QString legacyFile()
{
    return credentials::folder() + QStringLiteral("/bearer.txt");
}

QString mirrorFolder()
{
    return credentials::folder() + QStringLiteral("/kc");
}

// "user-token-ann" becomes "kc/user-token-ann.txt" below the credential folder. Replacing "/"
// keeps the file directly in that folder, but would give "a/b" and "a_b" the same file;
// isValidUsername() rules that out by refusing the slash.
QString mirrorFile(const QString& account)
{
    return mirrorFolder() + QLatin1Char('/') + KeychainStore::fileSafeName(account) + QStringLiteral(".txt");
}

// The name comes from the server's login answer and becomes part of file names.
bool isValidUsername(const QString& name)
{
    // The control-character check also keeps line feeds out, which separate the names in the
    // known-users list: a name holding one would be read back as two.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || credentials::hasControlCharacter(name))
        return false;
    if (name.trimmed() != name) // would be read back trimmed, and the token look-up would miss
        return false;
    // The longest file it names, "user-display-<name>.txt", must fit the 255-byte limit.
    return (kDisplayPrefix + name + QStringLiteral(".txt")).toUtf8().size() <= 255;
}

bool isStorableToken(const QString& token)
{
    // Stricter than usableToken(): the control check sees the untrimmed text, so "abc\n" is
    // refused here although usableToken() would accept it as "abc". Surrounding spaces pass and
    // are dropped on reading.
    return !token.trimmed().isEmpty() && !credentials::hasControlCharacter(token);
}

std::optional<QString> backendTokenOverride()
{
    // The variable is read again on each call, so an unusable value simply counts as no override.
    // Only the log line is limited to one per process.
    auto token = credentials::environmentToken("K_AGENT_BEARER");
    static bool told = false;
    if (token && !told) {
        told = true;
        qCInfo(lcClient) << "K_AGENT_BEARER is set and overrides the stored backend tokens";
    }
    return token;
}

} // namespace

KeychainStore::KeychainError::KeychainError(Kind kind, int status, QString reason)
    : m_kind(kind), m_status(status), m_reason(std::move(reason))
{
    // Builds the text that goes to the log; userMessage() words the one for the user. Status 5,
    // for example, gives "KeychainError.unexpectedStatus(5)".
    switch (kind) {
    case Kind::UnexpectedStatus:
        m_what = "KeychainError.unexpectedStatus(" + std::to_string(status) + ")";
        break;
    case Kind::FileWriteFailed:
        m_what = "KeychainError.fileWriteFailed(" + m_reason.toStdString() + ")";
        break;
    case Kind::NotFound:
        m_what = "KeychainError.notFound";
        break;
    }
}

QString KeychainStore::KeychainError::userMessage() const
{
    switch (m_kind) {
    case Kind::UnexpectedStatus:
        return QStringLiteral("无法访问系统钥匙串（错误 %1），请稍后重试").arg(m_status);
    case Kind::FileWriteFailed:
        // The reasons thrown in this file are matched by their text, so rewording one changes what
        // the user reads. "mirror file not removed" and "bearer.txt not removed" both contain
        // "removed" and get the deletion message; the "not written" reasons fall through to the
        // saving message.
        if (m_reason == QLatin1String("invalid username"))
            return QStringLiteral("用户名无效，无法保存登录信息");
        if (m_reason == QLatin1String("invalid token"))
            return QStringLiteral("登录凭据无效，无法保存");
        if (m_reason.contains(QLatin1String("removed")))
            return QStringLiteral("无法删除本机保存的登录信息，请检查文件权限");
        return QStringLiteral("无法保存登录信息，请检查磁盘空间和文件权限");
    case Kind::NotFound:
        break;
    }
    return QStringLiteral("未找到登录凭据，请重新登录");
}

KeychainError KeychainStore::KeychainError::unexpectedStatus(int status)
{
    return {Kind::UnexpectedStatus, status, {}};
}

KeychainError KeychainStore::KeychainError::fileWriteFailed(QString reason)
{
    return {Kind::FileWriteFailed, 0, std::move(reason)};
}

KeychainError KeychainStore::KeychainError::notFound()
{
    return {Kind::NotFound, 0, {}};
}

KeychainStore::KeychainStore(SecretStore& secrets, QString service)
    : m_secrets(secrets), m_service(std::move(service))
{
}

QString KeychainStore::fileSafeName(QString name)
{
    // The name is taken by value, so the replacement changes this copy and not the caller's
    // string.
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QByteArray KeychainStore::tokenFingerprint(const QString& token)
{
    // Gives 64 lowercase hex digits. removeLegacyToken() compares this exact form, so a caller can
    // say which token it means without passing the token itself.
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

KeychainStore& KeychainStore::shared()
{
    // Built on the first call. The service name is only the host of the API base URL, so a
    // different path or port still finds the same secret-store items.
    static KeychainStore store(SecretStore::system(), QUrl(QStringLiteral(KOVALT_API_BASE)).host());
    return store;
}

// ---- secret-store items and mirror files ---------------------------------------------------------

QCoro::Task<void> KeychainStore::writeSecretItem(QString account, QByteArray value)
{
    // Only Failed raises an error; any other status counts as written.
    const SecretStore::Result r = co_await writeSecret(m_secrets, m_service, account, value);
    if (r.status == SecretStore::Status::Failed)
        throw KeychainError::unexpectedStatus(r.code);
}

QCoro::Task<void> KeychainStore::removeSecretItem(QString account)
{
    const SecretStore::Result r = co_await removeSecret(m_secrets, m_service, account);
    if (r.status == SecretStore::Status::Failed)
        throw KeychainError::unexpectedStatus(r.code);
}

std::optional<QString> KeychainStore::readValue(const QString& account) const
{
    // Reads look at the mirror file alone and do not ask the secret store, which is why the
    // getters built on this can be plain functions instead of coroutines.
    return credentials::readValue(mirrorFile(account));
}

// The mirror file first: reads use it, so a value whose secret-store write fails is still in
// effect (and the caller still gets the error). A mirror file that cannot be written fails the
// call, since the value would otherwise be lost.
//
// Read-modify-write sequences (the known-users list) read and write the file without an await in
// between, so they stay whole even when operations interleave.
QCoro::Task<void> KeychainStore::writeValue(QString account, QString value)
{
    const QByteArray bytes = value.toUtf8();
    if (!paths::writePrivateFile(mirrorFile(account), bytes))
        throw KeychainError::fileWriteFailed(QStringLiteral("mirror file not written"));
    co_await writeSecretItem(account, bytes);
}

// The mirror file is what reads use: one left behind keeps the value in effect, so its removal
// must succeed before the delete counts.
QCoro::Task<void> KeychainStore::deleteValue(QString account)
{
    const QString file = mirrorFile(account);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to catch
    // that case. With neither, the file step is skipped, and deleting an account that has no
    // mirror file still clears its secret-store item.
    if (QFileInfo(file).exists() || QFileInfo(file).isSymLink()) {
        if (!QFile::remove(file))
            throw KeychainError::fileWriteFailed(QStringLiteral("mirror file not removed"));
    }
    co_await removeSecretItem(account);
}

// Ignores the secret store only; a mirror file left behind is still reported.
QCoro::Task<void> KeychainStore::deleteValueQuietly(QString account)
{
    try {
        co_await deleteValue(account);
    } catch (const KeychainError& e) {
        // UnexpectedStatus can only come from removeSecretItem(), which deleteValue() reaches
        // after the mirror file is gone. By then reads no longer see the value, so the error can
        // be dropped.
        if (e.kind() != KeychainError::Kind::UnexpectedStatus)
            throw;
        qCInfo(lcClient) << "ignoring" << e.what() << "while deleting a credential";
    }
}

QCoro::Task<void> KeychainStore::deleteValueIgnoringErrors(QString account)
{
    try {
        // Unlike deleteValueQuietly(), this also swallows a mirror file that could not be removed,
        // so that clear() carries on with the remaining accounts.
        co_await deleteValue(account);
    } catch (const KeychainError& e) {
        qCWarning(lcClient) << "ignoring" << e.what() << "while clearing credentials";
    }
}

// ---- accounts ------------------------------------------------------------------------------------

QCoro::Task<void> KeychainStore::storeUser(QString username, QString token, QString displayName, bool setCurrent)
{
    // The turn is held until the coroutine ends, across all its awaits. The private helpers it
    // calls, such as writeValue(), do not enter the gate themselves and leave that to their
    // callers.
    const auto turn = co_await m_gate.enter();
    if (!isValidUsername(username))
        throw KeychainError::fileWriteFailed(QStringLiteral("invalid username"));
    if (!isStorableToken(token))
        throw KeychainError::fileWriteFailed(QStringLiteral("invalid token"));

    // The token goes first and the current name after it, so a failed token write throws before
    // the account is made current. Nothing is rolled back: what was written before a failure
    // stays.
    const QString tokenAccount = kTokenPrefix + username;
    co_await writeValue(tokenAccount, token);
    const QString displayAccount = kDisplayPrefix + username;
    co_await writeValue(displayAccount, displayName);
    if (setCurrent)
        co_await writeValue(kCurrent, username);
    // A name already listed is not added again, so signing in twice leaves the list as it was.
    // With "ann" stored, adding "bob" writes "ann\nbob".
    QStringList known = listKnownUsernames();
    if (!known.contains(username)) {
        known.append(username);
        const QString joined = known.join(QLatin1Char('\n'));
        co_await writeValue(kKnown, joined);
    }
}

QString KeychainStore::readUserToken(const QString& username) const
{
    // storeUser() refuses such a name, so it is reported like an account that was never saved.
    if (!isValidUsername(username))
        throw KeychainError::notFound();
    const auto raw = readValue(kTokenPrefix + username);
    // The text is checked again on reading, since the file may have changed since storeUser()
    // wrote it; a token with a control character ends as NotFound.
    const auto token = raw ? credentials::usableToken(*raw) : std::nullopt;
    if (!token)
        throw KeychainError::notFound();
    return *token;
}

QString KeychainStore::readUserDisplayName(const QString& username) const
{
    if (!isValidUsername(username))
        throw KeychainError::notFound();
    // A blank file counts as none, so a display name stored empty also ends in NotFound.
    auto name = readValue(kDisplayPrefix + username);
    if (!name)
        throw KeychainError::notFound();
    return *name;
}

QCoro::Task<void> KeychainStore::setCurrentUsername(QString username)
{
    const auto turn = co_await m_gate.enter();
    if (!isValidUsername(username))
        throw KeychainError::fileWriteFailed(QStringLiteral("invalid username"));
    // Only a name on the known-users list can become current. Whether its token is still usable is
    // not checked here; requestCredential() finds that out.
    if (!listKnownUsernames().contains(username))
        throw KeychainError::notFound();
    co_await writeValue(kCurrent, username);
}

std::optional<QString> KeychainStore::currentUsername() const
{
    return readValue(kCurrent);
}

QStringList KeychainStore::listKnownUsernames() const
{
    const auto joined = readValue(kKnown);
    // Empty parts are skipped, so "ann\n\nbob" still gives two names. No list at all gives an
    // empty one, not an error.
    return joined ? joined->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

QCoro::Task<void> KeychainStore::removeUser(QString username)
{
    const auto turn = co_await m_gate.enter();
    if (!isValidUsername(username))
        throw KeychainError::fileWriteFailed(QStringLiteral("invalid username"));
    const QString tokenAccount = kTokenPrefix + username;
    // A mirror file that cannot be removed throws here, before the list is touched. The name then
    // stays known and the removal can be repeated.
    co_await deleteValueQuietly(tokenAccount);
    const QString displayAccount = kDisplayPrefix + username;
    co_await deleteValueQuietly(displayAccount);
    QStringList known = listKnownUsernames();
    known.removeAll(username);
    if (!known.isEmpty()) {
        const QString joined = known.join(QLatin1Char('\n'));
        co_await writeValue(kKnown, joined);
    } else {
        co_await deleteValueQuietly(kKnown);
    }
    // An empty optional never equals a name, so this does nothing when no account is current, and
    // another user's choice is kept.
    if (currentUsername() == username)
        co_await deleteValueQuietly(kCurrent);
}

QCoro::Task<void> KeychainStore::clearCurrentUsername()
{
    const auto turn = co_await m_gate.enter();
    // The account's token and its place in the list stay, so setCurrentUsername() can select it
    // again without a new sign-in.
    co_await deleteValueQuietly(kCurrent);
}

// ---- tokens --------------------------------------------------------------------------------------

QCoro::Task<QString> KeychainStore::bearerV1()
{
    // No gate here: requestCredential() enters it itself.
    const RequestCredential credential = co_await requestCredential();
    co_return credential.token;
}

QCoro::Task<KeychainStore::RequestCredential> KeychainStore::requestCredential()
{
    const auto turn = co_await m_gate.enter();
    // The order is environment, current account, legacy token. The source travels with the token,
    // and a user name is given only for an account token.
    if (auto token = backendTokenOverride())
        co_return RequestCredential{*token, std::nullopt, TokenSource::Environment};
    if (const auto name = currentUsername()) {
        // A current account without a usable token is no error yet; control falls through to the
        // legacy token, and NotFound comes from legacyBearer() if that is missing too.
        const auto raw = readValue(kTokenPrefix + *name);
        if (const auto token = raw ? credentials::usableToken(*raw) : std::nullopt)
            co_return RequestCredential{*token, *name, TokenSource::Account};
    }
    // Kept apart: GCC 12 mishandles a co_await inside an aggregate initialiser.
    QString legacy = co_await legacyBearer();
    co_return RequestCredential{std::move(legacy), std::nullopt, TokenSource::Legacy};
}

bool KeychainStore::hasToken() const
{
    // A quick check that does not ask the secret store. The existence of bearer.txt is enough and
    // its content is not read, so true does not promise that requestCredential() succeeds. A
    // legacy token held only in the secret store does not count until legacyBearer() has copied it
    // to the file.
    if (backendTokenOverride() || QFileInfo::exists(legacyFile()))
        return true;
    const auto name = currentUsername();
    const auto raw = name ? readValue(kTokenPrefix + *name) : std::nullopt;
    return raw && credentials::usableToken(*raw);
}

QCoro::Task<QString> KeychainStore::bearer()
{
    // Gives the environment or legacy token even when an account is current; bearerV1() is the one
    // that considers accounts.
    const auto turn = co_await m_gate.enter();
    QString token = co_await legacyBearer();
    co_return token;
}

QCoro::Task<QString> KeychainStore::legacyBearer()
{
    if (auto token = backendTokenOverride())
        co_return *token;
    // A file that is missing, blank or holds an unusable token does not end the search; the secret
    // store is asked next.
    if (const auto text = credentials::readValue(legacyFile())) {
        if (auto token = credentials::usableToken(*text))
            co_return *token;
    }
    const SecretStore::Result r = co_await readSecret(m_secrets, m_service, kLegacyAccount);
    if (r.status == SecretStore::Status::Failed)
        throw KeychainError::unexpectedStatus(r.code);
    // Anything but a clean UTF-8 token counts as none and ends in NotFound; only Failed passes its
    // code on to the caller.
    const auto token = r.status == SecretStore::Status::Ok && r.value.isValidUtf8()
                           ? credentials::usableToken(QString::fromUtf8(r.value))
                           : std::nullopt;
    if (!token)
        throw KeychainError::notFound();
    // From now on the file serves the token; a failed copy only means the next read asks again.
    if (!paths::writePrivateFile(legacyFile(), token->toUtf8()))
        qCInfo(lcClient) << "could not copy the legacy token into its mirror file";
    co_return *token;
}

QCoro::Task<void> KeychainStore::store(QString token)
{
    const auto turn = co_await m_gate.enter();
    if (!isStorableToken(token))
        throw KeychainError::fileWriteFailed(QStringLiteral("invalid token"));
    const QByteArray bytes = token.toUtf8();
    // The reverse of writeValue(): the secret store comes first, so a failure there throws while
    // bearer.txt still holds the earlier token, which legacyBearer() goes on using.
    co_await writeSecretItem(kLegacyAccount, bytes);
    if (!paths::writePrivateFile(legacyFile(), bytes))
        throw KeychainError::fileWriteFailed(QStringLiteral("bearer.txt not written"));
}

QCoro::Task<void> KeychainStore::clear()
{
    const auto turn = co_await m_gate.enter();
    // Clearing goes on past KeychainError failures: each is logged and the next step still runs.
    try {
        co_await removeSecretItem(kLegacyAccount);
    } catch (const KeychainError& e) {
        qCInfo(lcClient) << "ignoring" << e.what() << "while clearing credentials";
    }
    if (QFileInfo::exists(legacyFile()) && !QFile::remove(legacyFile()))
        qCInfo(lcClient) << "could not remove the legacy token file";
    // The names come from the known-users file, so this loop must run before kKnown is deleted
    // below; otherwise no account would be found to clear.
    for (const QString& name : listKnownUsernames()) {
        const QString tokenAccount = kTokenPrefix + name;
        co_await deleteValueIgnoringErrors(tokenAccount);
        const QString displayAccount = kDisplayPrefix + name;
        co_await deleteValueIgnoringErrors(displayAccount);
    }
    co_await deleteValueIgnoringErrors(kCurrent);
    co_await deleteValueIgnoringErrors(kKnown);

    // Also what no known account names, such as files of accounts dropped from the list by hand.
    QDir folder(mirrorFolder());
    // Hidden and System widen the listing to dot files and dangling links, which a plain listing
    // would leave behind.
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed itself; never what it points at.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QCoro::Task<void> KeychainStore::removeLegacyToken(QByteArray fingerprint)
{
    const auto turn = co_await m_gate.enter();
    const auto matches = [&fingerprint](const std::optional<QString>& token) {
        // Both sides must hash the trimmed text. usableToken() trims here just as it does for the
        // tokens requestCredential() hands out, so the fingerprints agree.
        return token && tokenFingerprint(*token) == fingerprint;
    };
    const auto fileText = credentials::readValue(legacyFile());
    const auto fileToken = fileText ? credentials::usableToken(*fileText) : std::nullopt;
    // Leaving here also spares the secret-store item. With no usable token in the file, the item
    // is still examined.
    if (fileToken && !matches(fileToken))
        co_return; // replaced since that request: the new token stays
    if (fileToken && !QFile::remove(legacyFile()))
        throw KeychainError::fileWriteFailed(QStringLiteral("bearer.txt not removed"));
    // Without this step the next legacyBearer() would find the old token in the secret store and
    // copy it back into bearer.txt. The item is compared on its own because it may differ from the
    // file; a failed read counts as no match and ends the call quietly.
    const SecretStore::Result r = co_await readSecret(m_secrets, m_service, kLegacyAccount);
    const auto itemToken = r.status == SecretStore::Status::Ok && r.value.isValidUtf8()
                               ? credentials::usableToken(QString::fromUtf8(r.value))
                               : std::nullopt;
    if (matches(itemToken))
        co_await removeSecretItem(kLegacyAccount);
}

} // namespace kovalt
