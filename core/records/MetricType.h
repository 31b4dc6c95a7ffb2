// SPDX-License-Identifier: MIT
// The catalogue of body metric kinds, keyed by the metric key of the body records.
#pragma once

#include "core/records/Json.h"
#include "core/records/RgbColor.h"

#include <QStringList>
#include <QStringView>

#include <array>
#include <string_view>
#include <vector>

namespace kovalt {

//! How the readings of one metric combine over a period.
enum class MetricAggregation { Sum, Latest, Avg };

constexpr auto enumTexts(MetricAggregation)
{
    using P = std::pair<MetricAggregation, std::string_view>;
    return std::array{P{MetricAggregation::Sum, "sum"}, P{MetricAggregation::Latest, "latest"},
                      P{MetricAggregation::Avg, "avg"}};
}

//! Descriptor of one metric kind. Built by the client, never coded as JSON.
struct MetricType {
    QString key;         //!< the metric key; also the identity
    QString displayName; //!< Chinese display name
    QString unit;        //!< unit label shown with values
    QString systemImage; //!< symbol name of the icon
    QString colorHex;    //!< accent colour, "#RRGGBB"
    MetricAggregation aggregation = MetricAggregation::Latest;
    std::optional<QString> hkIdentifier; //!< health-data quantity identifier, when there is one
    bool isKeyMetric = false;
    bool isUnknown = false; //!< only for descriptors made for keys outside the registry

    const QString& id() const { return key; }
    RgbColor color() const { return color(colorHex); }

    //! "#RRGGBB" or "RRGGBB" as a colour; anything else gives the standard gray.
    static RgbColor color(QStringView hex);

    //! The twelve known kinds, in the order the entry editor offers them.
    static const std::vector<MetricType>& registry();
    //! The registry row for `key` (exact text), else a question-mark descriptor named after the key.
    static MetricType resolve(const QString& key);
    //! The identifiers of every registry row that has one, in registry order.
    static const QStringList& healthKitQuantityIdentifiers();

    //! The five key metrics.
    static const MetricType& weight();
    static const MetricType& steps();
    static const MetricType& activeEnergy();
    static const MetricType& restingHR();
    static const MetricType& sleep();

    bool operator==(const MetricType&) const = default;
};

std::size_t qHash(const MetricType& v, std::size_t seed = 0) noexcept;

} // namespace kovalt
