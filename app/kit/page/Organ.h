// SPDX-License-Identifier: MIT
// The application's sections ("organs") and their sub-screen lists.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

enum class OrganID { Finance, Time, Reports, Zevazad, Health, Servers };

inline constexpr std::array kAllOrgans{OrganID::Finance, OrganID::Time,   OrganID::Reports,
                                       OrganID::Zevazad, OrganID::Health, OrganID::Servers};

//! One entry of an organ's sub-screen list.
struct OrganSubScreen {
    QString id;          //!< the key a route carries
    QString name;        //!< Chinese label
    QString systemImage; //!< symbol name

    bool operator==(const OrganSubScreen&) const = default;
    friend std::size_t qHash(const OrganSubScreen& v, std::size_t seed = 0) noexcept
    {
        return qHashMulti(seed, v.id, v.name, v.systemImage);
    }
};

//! "finance", "time", "reports", "zevazad", "health", "servers".
QString rawValue(OrganID organ);
//! Exact, case-sensitive match of one of the six raw values.
std::optional<OrganID> organFromRaw(const QString& raw);
QString title(OrganID organ);
//! What the page of an organ without screens of its own says (the school section's); empty for the others.
QString placeholderMessage(OrganID organ);
QString emoji(OrganID organ);
//! A new list on every call, in sidebar order.
std::vector<OrganSubScreen> subScreens(OrganID organ);
//! The sub-screen an organ opens on from the sidebar and the home page: its first entry, or
//! "overview" when the list is empty.
QString firstSubScreen(OrganID organ);
//! Report-viewer keys ("viewer-weekly", …) look up the one "viewer" entry.
QString subScreenLookupKey(const QString& sub);

inline std::size_t qHash(OrganID organ, std::size_t seed = 0) noexcept
{
    return qHash(rawValue(organ), seed);
}

} // namespace kovalt
