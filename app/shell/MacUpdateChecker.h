// SPDX-License-Identifier: MIT
// Offers a newer signed build from the update feed and installs it on request. Only an official
// build (one with a feed and a public key fixed at build time) checks, offers or updates.
#pragma once

#include "app/shell/UpdateFeed.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <optional>

class QNetworkAccessManager;

namespace kovalt {

class ServiceManager;

class MacUpdateChecker final : public QObject {
    Q_OBJECT
public:
    struct Available {
        QString version;
        std::int64_t build = 0;
        QString notes;
        bool operator==(const Available&) const = default;
    };

    struct Options {
        std::optional<update::UpdateConfig> config; //!< the build settings when absent
        ServiceManager* services = nullptr;         //!< ServiceManager::shared() when null
        QNetworkAccessManager* network = nullptr;   //!< an own one when null
        int intervalMs = 1800 * 1000;
    };

    explicit MacUpdateChecker(QObject* parent = nullptr) : MacUpdateChecker(Options(), parent) {}
    MacUpdateChecker(Options options, QObject* parent);

    const std::optional<Available>& available() const { return m_available; }
    std::int64_t dismissedBuild() const { return m_dismissedBuild; }
    bool started() const { return m_started; }
    //! A refusal or failure the banner shows; cleared by the next offer or dismissal.
    const std::optional<QString>& message() const { return m_message; }
    bool updating() const { return m_updating; }
    //! The path a successful update installed.
    const std::optional<QString>& installedPath() const { return m_installedPath; }

    bool isOfficialBuild() const { return m_config.isOfficial(); }

    //! One check now and one every interval after; only the first call counts.
    void start();
    QCoro::Task<void> check();
    void dismiss();
    //! Installs the offered build (verified) and asks the service manager to start it.
    QCoro::Task<void> applyUpdate();

    //! The transient unit that starts the installed build.
    static constexpr const char* kRelaunchUnit = "kovalt-relaunch";

signals:
    void changed();
    //! The new build is installed and starts shortly: the application should quit now.
    void relaunchScheduled();

private:
    void setAvailable(std::optional<Available> value);
    void setMessage(std::optional<QString> value);

    update::UpdateConfig m_config;
    ServiceManager* m_services;
    QNetworkAccessManager* m_network;
    QTimer m_timer;
    std::optional<Available> m_available;
    std::optional<update::Manifest> m_manifest; //!< the verified manifest behind the offer
    std::int64_t m_dismissedBuild = 0;
    bool m_started = false;
    bool m_updating = false;
    std::optional<QString> m_message;
    std::optional<QString> m_installedPath;
};

} // namespace kovalt
