// SPDX-License-Identifier: MIT
#include "platform/AccessibilitySettings.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <utility>
#include <vector>

namespace kovalt {

namespace {

//! An absolute address with a scheme, as one encoded argument (it can never look like an option).
std::optional<QString> settingsAddress(const QString& text)
{
    // An empty text, as an unset key gives, makes an invalid URL, so it ends as no address.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A bare word or path such as "settings/access" has no scheme and is refused, which sends the
    // caller on to the desktop programs.
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The variables are removed from a copy: this process keeps its tokens and only the started
    // program goes without them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("K_AGENT_BEARER"));
    environment.remove(QStringLiteral("BRELLIN_BEARER"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The result tells only that the program started; it runs on after this QProcess is destroyed.
    return process.startDetached();
}

void openAccessibilitySettings(const AccessibilitySettingsOptions& options)
{
    // Calling an empty std::function throws, so both get their defaults before any use.
    const auto start = options.start ? options.start : AccessibilitySettingsOptions::Starter(&startDetachedProgram);
    const auto find = options.find ? options.find : AccessibilitySettingsOptions::Finder([](const QString& program) {
        return QStandardPaths::findExecutable(program);
    });
    // An address given in the options wins even when it is empty or unusable; the settings key is
    // then not read.
    const QString configured = options.address
        ? *options.address
        : QSettings().value(QString::fromLatin1(kAccessibilitySettingsKey)).toString();
    if (const std::optional<QString> address = settingsAddress(configured)) {
        const QString opener = find(QStringLiteral("xdg-open"));
        // A true start ends the search, even if xdg-open itself later fails to open the address.
        if (!opener.isEmpty() && start(opener, {*address}))
            return;
    }
    // The settings programs of the common desktops, each at its accessibility page.
    static const std::vector<std::pair<QString, QStringList>> programs{
        {QStringLiteral("gnome-control-center"), {QStringLiteral("universal-access")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_access")}},
        {QStringLiteral("xfce4-accessibility-settings"), {}},
    };
    for (const auto& [program, arguments] : programs) {
        const QString path = find(program);
        if (!path.isEmpty()) {
            start(path, arguments);
            return;
        }
    }
}

} // namespace kovalt
