// SPDX-License-Identifier: MIT
// Arms the periodic updater: a user timer that runs the installed application's own binary with
// "--update" at start and every four hours. Only a binary installed under the install prefix
// qualifies; nothing is copied into the home folder.
#pragma once

#include "app/shell/UpdateFeed.h"

#include <QString>

namespace kovalt {

class ServiceManager;

namespace updater {

inline constexpr const char* kServiceUnit = "kovalt-updater.service";
inline constexpr const char* kTimerUnit = "kovalt-updater.timer";
inline constexpr int kStartIntervalSeconds = 14400;

//! The canonical path of `appPath` when it lies inside `installPrefix` (both canonicalised, so
//! ".." and links cannot lead out), else nothing.
std::optional<QString> qualifyingPath(const QString& appPath, const QString& installPrefix);

//! The unit texts for the canonical binary path; nothing when the path cannot be written safely.
std::optional<QByteArray> serviceUnit(const QString& binaryPath);
QByteArray timerUnit();

//! What a run did, for the log and the tests.
enum class Outcome { NotInstalled, Unavailable, Failed, Armed };

//! Writes the two units when they differ and (re)starts the timer; starts it when it is not
//! running. Blocking: run it off the main thread.
Outcome ensureInstalled(const QString& appPath, const QString& installPrefix, ServiceManager& services);

//! "--update": checks the feed and installs a newer verified build; runs nothing. Exit status.
int runHeadless(const update::UpdateConfig& config);

} // namespace updater
} // namespace kovalt
