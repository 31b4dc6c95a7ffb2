// SPDX-License-Identifier: MIT
// The update feed: a signed manifest, the build it names, and the checks a build passes before it
// is installed. Only a manifest whose detached signature verifies against the public key fixed at
// build time is believed, and only a build whose SHA-256 matches that manifest is installed.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace kovalt::update {

//! What the build settings fix.
struct UpdateConfig {
    QUrl feedBase;         //!< KOVALT_UPDATE_FEED: https (http for loopback hosts only)
    QByteArray publicKey;  //!< KOVALT_UPDATE_PUBLIC_KEY: raw 32-byte Ed25519 key
    std::int64_t localBuild = 0; //!< this build's number
    QString installPrefix; //!< where the application is installed; the build goes to bin/kovalt

    //! Both a feed and a key are set: this is an official build, which checks and updates.
    bool isOfficial() const;
    static UpdateConfig fromBuildSettings();
};

//! The manifest's fields.
struct Manifest {
    std::int64_t build = 0;
    QString version; //!< "?" when absent
    QString notes;
    QUrl url;        //!< where the build is
    QByteArray sha256; //!< 32 bytes
    bool operator==(const Manifest&) const = default;
};

inline constexpr qint64 kMaxManifestBytes = 64 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 1024;
inline constexpr qint64 kMaxBuildBytes = 512LL * 1024 * 1024;

//! The manifest's path on the feed; its signature is the same path with ".sig".
inline constexpr const char* kManifestPath = "/mac/version.json";

//! Why a step refused; the banner shows the text.
struct Refusal {
    QString message;
};

// The banner's texts.
QString messageNotHttps();
QString messageTooLarge();
QString messageBadSignature();
QString messageBadManifest();
QString messageBadHash();
QString messageUnavailable();
QString messageInstallFailed();
QString messageStartFailed();

//! https, or http to a loopback host.
bool isAllowedUrl(const QUrl& url);
//! Ed25519 over the exact manifest bytes.
bool verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
//! "build" must be a whole number; "url" and "sha256" (64 hex digits) name the build.
std::optional<Manifest> parseManifest(const QByteArray& bytes);

//! A transport failure, which the checker leaves silent.
struct TransportError {};

using FetchResult = std::variant<QByteArray, Refusal, TransportError>;
//! GET with the address rule and a size cap; redirects are not followed.
QCoro::Task<FetchResult> fetch(QNetworkAccessManager& network, QUrl url, qint64 maxBytes);

using ManifestResult = std::variant<Manifest, Refusal, TransportError>;
//! The manifest and its signature, verified.
QCoro::Task<ManifestResult> fetchManifest(QNetworkAccessManager& network, UpdateConfig config);

using InstallResult = std::variant<QString, Refusal>; //!< the installed path, or why not
//! Downloads the build, checks its SHA-256 against the manifest and writes it atomically to
//! prefix/bin/kovalt (0755). Nothing is run.
QCoro::Task<InstallResult> install(QNetworkAccessManager& network, Manifest manifest, QString installPrefix);

} // namespace kovalt::update
