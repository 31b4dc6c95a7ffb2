// SPDX-License-Identifier: MIT
#include "app/shell/UpdateFeed.h"

#include "core/records/Json.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>

#include <openssl/evp.h>

#include <memory>

#ifndef KOVALT_UPDATE_FEED
#define KOVALT_UPDATE_FEED ""
#endif
#ifndef KOVALT_UPDATE_PUBLIC_KEY
#define KOVALT_UPDATE_PUBLIC_KEY ""
#endif
#ifndef KOVALT_BUILD_NUMBER
// Used when the build sets no number. Any manifest with a build of 1 or more then counts as newer.
#define KOVALT_BUILD_NUMBER 0
#endif
#ifndef KOVALT_INSTALL_PREFIX
#define KOVALT_INSTALL_PREFIX "/usr/local"
#endif

namespace kovalt::update {

bool UpdateConfig::isOfficial() const
{
    // Looks only at the form of the settings: a usable address and a key of the raw Ed25519
    // length. Whether the scheme is acceptable is decided later, by isAllowedUrl() in fetch().
    return feedBase.isValid() && !feedBase.isEmpty() && publicKey.size() == 32;
}

UpdateConfig UpdateConfig::fromBuildSettings()
{
    UpdateConfig c;
    c.feedBase = QUrl(QStringLiteral(KOVALT_UPDATE_FEED));
    // fromBase64 skips characters that are not base64 instead of failing, so a mistyped setting
    // can come out at another length. The size test in isOfficial() is what catches that.
    c.publicKey = QByteArray::fromBase64(QByteArrayLiteral(KOVALT_UPDATE_PUBLIC_KEY));
    c.localBuild = KOVALT_BUILD_NUMBER;
    c.installPrefix = QStringLiteral(KOVALT_INSTALL_PREFIX);
    return c;
}

QString messageNotHttps() { return QStringLiteral("更新地址不是 https，已拒绝"); }
QString messageTooLarge() { return QStringLiteral("更新清单过大，已拒绝"); }
QString messageBadSignature() { return QStringLiteral("更新清单签名无效，已拒绝"); }
QString messageBadManifest() { return QStringLiteral("更新清单格式不对，已拒绝"); }
QString messageBadHash() { return QStringLiteral("安装包校验失败（SHA-256 不符），已拒绝"); }
QString messageUnavailable() { return QStringLiteral("自动更新不可用：没有 systemd 用户服务"); }
QString messageInstallFailed() { return QStringLiteral("安装更新失败"); }
QString messageStartFailed() { return QStringLiteral("更新已安装，但重启失败，请手动重启 Kovalt"); }

bool isAllowedUrl(const QUrl& url)
{
    // A relative address or a file path has no host and is turned away before the scheme is
    // considered.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // The key and signature are raw bytes, not base64. Both lengths are fixed by Ed25519, so any
    // other size is refused before OpenSSL sees it.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing. For the same reason the
    // message is verified in one call, not fed in pieces.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature. A mismatch gives 0 and other errors may give a negative
    // value, so testing for non-zero would accept failures.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

std::optional<Manifest> parseManifest(const QByteArray& bytes)
{
    // The strict core: the JSON library alone stops at a NUL and takes the object before it.
    Json j;
    try {
        j = json::parse(bytes);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    if (!j.is_object())
        return std::nullopt;
    Manifest m;
    const auto build = j.find("build");
    // A quoted "12" and a fractional 12.0 both fail here; the number must be written as an
    // integer.
    if (build == j.end() || !build->is_number_integer())
        return std::nullopt;
    // Values above INT64_MAX are stored as unsigned and would turn negative in the cast below:
    // 9223372036854775808 would become the lowest int64 and look like a very old build.
    if (build->is_number_unsigned() && build->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    m.build = build->get<std::int64_t>();
    // Gives nothing both for an absent key and for one that is not a string. The caller decides
    // what that means: version and notes fall back to a default, url and sha256 fail the manifest.
    const auto text = [&j](const char* key) -> std::optional<QString> {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            return std::nullopt;
        return json::utf8Text(it->get_ref<const std::string&>());
    };
    m.version = text("version").value_or(QStringLiteral("?"));
    m.notes = text("notes").value_or(QString());
    const std::optional<QString> url = text("url");
    const std::optional<QString> hash = text("sha256");
    if (!url || !hash || hash->size() != 64)
        return std::nullopt;
    for (QChar c : *hash) {
        // A character outside ASCII is replaced by 'g', which is no hex digit, so it is refused
        // and isxdigit gets a value in its range. The check has to come before fromHex, which
        // skips invalid characters silently and would yield a shorter hash.
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return std::nullopt;
    }
    // Strict mode refuses a malformed address instead of repairing it. Scheme and host are not
    // judged here; fetchManifest() does that.
    m.url = QUrl(*url, QUrl::StrictMode);
    m.sha256 = QByteArray::fromHex(hash->toLatin1());
    if (!m.url.isValid())
        return std::nullopt;
    return m;
}

// The address is taken by value because the coroutine goes on after its caller's expression has
// ended. The network manager is a reference and must live until the task finishes.
QCoro::Task<FetchResult> fetch(QNetworkAccessManager& network, QUrl url, qint64 maxBytes)
{
    if (!isAllowedUrl(url))
        co_return Refusal{messageNotHttps()};
    QNetworkRequest request(url);
    // A redirect could lead to an address that isAllowedUrl() has not seen. Left unfollowed, a 302
    // ends as a status other than 200 and so as a TransportError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Ends a transfer that stalls for 30 s; the 60 s limit below covers the whole request even
    // while data keeps coming.
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool tooLarge = false;
    QPointer<QNetworkReply> watched(reply.get());
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [watched, maxBytes, &tooLarge](qint64 received, qint64 total) {
                         // The total is -1 when the server states no length, so the bytes received
                         // are compared too. A stated length over the cap stops the download
                         // early.
                         if ((received > maxBytes || total > maxBytes) && watched && !tooLarge) {
                             // Set before abort(), which can emit signals at once; a nested call
                             // then finds the flag set and does nothing.
                             tooLarge = true;
                             watched->abort();
                         }
                     });
    QNetworkReply* pending = reply.get();
    const std::chrono::seconds limit(60);
    co_await qCoro(pending).waitForFinished(limit);
    // Tested before the error, because an aborted reply also carries one and would otherwise pass
    // for a silent transport failure.
    if (tooLarge)
        co_return Refusal{messageTooLarge()};
    if (!reply->isFinished()) {
        reply->abort();
        co_return TransportError{};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        co_return TransportError{};
    QByteArray body = reply->readAll();
    // Checks the body itself, whatever the progress signals reported. With a cap of 1024, a body
    // of 1024 bytes passes and one of 1025 is refused.
    if (body.size() > maxBytes)
        co_return Refusal{messageTooLarge()};
    co_return body;
}

QCoro::Task<ManifestResult> fetchManifest(QNetworkAccessManager& network, UpdateConfig config)
{
    QUrl manifestUrl = config.feedBase;
    // Appended to the feed's own path: a base path of "/updates" gives
    // "/updates/mac/version.json", and the signature is at "/updates/mac/version.json.sig".
    manifestUrl.setPath(manifestUrl.path() + QLatin1String(kManifestPath));
    QUrl signatureUrl = manifestUrl;
    signatureUrl.setPath(manifestUrl.path() + QStringLiteral(".sig"));

    FetchResult manifest = co_await fetch(network, manifestUrl, kMaxManifestBytes);
    if (auto* refusal = std::get_if<Refusal>(&manifest))
        co_return *refusal;
    if (std::holds_alternative<TransportError>(manifest))
        co_return TransportError{};
    FetchResult signature = co_await fetch(network, signatureUrl, kMaxSignatureBytes);
    if (auto* refusal = std::get_if<Refusal>(&signature))
        co_return *refusal;
    if (std::holds_alternative<TransportError>(signature))
        co_return TransportError{};

    const QByteArray& bytes = std::get<QByteArray>(manifest);
    // The signature file holds the 64 signature bytes in base64.
    const QByteArray rawSignature = QByteArray::fromBase64(std::get<QByteArray>(signature).trimmed());
    // The signature covers the bytes as downloaded, so they are verified before parsing; nothing
    // in an unverified manifest is interpreted.
    if (!verifySignature(bytes, rawSignature, config.publicKey))
        co_return Refusal{messageBadSignature()};
    std::optional<Manifest> parsed = parseManifest(bytes);
    if (!parsed)
        co_return Refusal{messageBadManifest()};
    // A valid signature does not exempt the build's address from the address rule.
    if (!isAllowedUrl(parsed->url))
        co_return Refusal{messageNotHttps()};
    co_return *parsed;
}

// Does not compare build numbers; the caller has to decide first that this manifest is wanted.
QCoro::Task<InstallResult> install(QNetworkAccessManager& network, Manifest manifest, QString installPrefix)
{
    FetchResult build = co_await fetch(network, manifest.url, kMaxBuildBytes);
    if (auto* refusal = std::get_if<Refusal>(&build))
        co_return *refusal;
    // Unlike in fetchManifest(), a transport failure gets a message here, since InstallResult has
    // no silent case.
    if (std::holds_alternative<TransportError>(build))
        co_return Refusal{messageInstallFailed()};
    const QByteArray& bytes = std::get<QByteArray>(build);
    // The whole build is held in memory and checked before the disk is touched, so a wrong
    // download leaves no trace.
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != manifest.sha256)
        co_return Refusal{messageBadHash()};

    const QString folder = installPrefix + QStringLiteral("/bin");
    if (!QDir().mkpath(folder))
        co_return Refusal{messageInstallFailed()};
    const QString target = folder + QStringLiteral("/kovalt");
    // Writes to a temporary file that commit() renames over the target. Each return before that
    // drops the temporary file and leaves the installed binary as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        co_return Refusal{messageInstallFailed()};
    // Executable before it appears under its name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!file.commit())
        co_return Refusal{messageInstallFailed()};
    co_return target;
}

} // namespace kovalt::update
