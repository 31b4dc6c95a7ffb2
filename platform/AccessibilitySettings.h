// SPDX-License-Identifier: MIT
// Opens the desktop's accessibility settings, where the capture agent's permission is granted.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovalt {

struct AccessibilitySettingsOptions {
    //! Starts a program without waiting for it; true when it started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    //! The full path of a program on PATH, or an empty text.
    using Finder = std::function<QString(const QString& program)>;

    //! The address to open; none reads the settings key kAccessibilitySettingsKey.
    std::optional<QString> address;
    Starter start;   //!< startDetachedProgram when empty
    Finder find;     //!< QStandardPaths::findExecutable when empty
};

//! The device-wide settings key of a configured settings address ("scheme:…").
inline constexpr const char* kAccessibilitySettingsKey = "time.capture.accessibilitySettingsURL";

//! Opens the configured address with xdg-open when there is one and it starts; otherwise starts the
//! first desktop settings program found on PATH at its accessibility page. That last start is not
//! checked: there is nothing more to try.
void openAccessibilitySettings(const AccessibilitySettingsOptions& options = {});

//! Starts `program` detached with `arguments`, without this application's token variables.
bool startDetachedProgram(const QString& program, const QStringList& arguments);

} // namespace kovalt
