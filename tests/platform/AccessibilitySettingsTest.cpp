// SPDX-License-Identifier: MIT
#include "platform/AccessibilitySettings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kovalt {
namespace {

// Checks which commands openAccessibilitySettings starts, without touching a real desktop: this
// log stands in for both the program lookup and the process start. A case sets the installed
// programs and whether starts succeed, hands options() to the call, and then compares the recorded
// command lines, in order, with the expected ones.
struct AccessibilityLauncherLog {
    std::set<QString> installed;
    bool startsSucceed = true;
    std::vector<QStringList> started;

    // Both callbacks capture this, so the log has to outlive the options it gives out.
    AccessibilitySettingsOptions options(std::optional<QString> address)
    {
        AccessibilitySettingsOptions o;
        o.address = std::move(address);
        o.find = [this](const QString& program) { return installed.count(program) ? "/usr/bin/" + program : QString(); };
        o.start = [this](const QString& program, const QStringList& arguments) {
            // Recorded before the result is returned, so a failed start is listed too; the
            // fallback case relies on this to see two entries.
            started.push_back(QStringList{program} + arguments);
            return startsSucceed;
        };
        return o;
    }
};

TEST(AccessibilitySettingsTest, ConfiguredAddressFirstThenTheDesktopsSettings)
{
    struct Case {
        const char* name;
        std::optional<QString> address;
        std::set<QString> installed;
        bool startsSucceed;
        std::vector<QStringList> expected;
    };
    const Case cases[] = {
        {"configured address opens", QStringLiteral("settings://accessibility"), {"xdg-open", "gnome-control-center"}, true,
         {{"/usr/bin/xdg-open", "settings://accessibility"}}},
        {"address fails: fallback, unchecked", QStringLiteral("settings://accessibility"), {"xdg-open", "systemsettings"}, false,
         {{"/usr/bin/xdg-open", "settings://accessibility"}, {"/usr/bin/systemsettings", "kcm_access"}}},
        {"no address", std::nullopt, {"xdg-open", "gnome-control-center", "systemsettings"}, true,
         {{"/usr/bin/gnome-control-center", "universal-access"}}},
        {"an option is no address", QStringLiteral("--help"), {"xdg-open", "xfce4-accessibility-settings"}, true,
         {{"/usr/bin/xfce4-accessibility-settings"}}},
        {"nothing installed", QStringLiteral("settings://x"), {}, true, {}},
    };
    for (const Case& c : cases) {
        AccessibilityLauncherLog log;
        log.installed = c.installed;
        log.startsSucceed = c.startsSucceed;
        // A case without an address reaches the call as an empty string, not as an empty optional.
        openAccessibilitySettings(log.options(c.address.value_or(QString())));
        EXPECT_EQ(log.started, c.expected) << c.name;
    }
}

} // namespace
} // namespace kovalt
