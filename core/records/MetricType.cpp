// SPDX-License-Identifier: MIT
#include "core/records/MetricType.h"

#include "core/records/Hashing.h"

#include <QHash>

namespace kovalt {

namespace {

// The braces fill the result by position, and the order differs from the parameters: image and
// color come before the aggregation. A null `hk` becomes an empty optional. The closing false
// marks a known metric; `resolve` passes true there for a key it does not find.
MetricType row(const char16_t* key, const char16_t* name, const char16_t* unit, MetricAggregation aggregation,
               const char16_t* image, const char16_t* color, const char16_t* hk, bool isKey)
{
    return {QString::fromUtf16(key),
            QString::fromUtf16(name),
            QString::fromUtf16(unit),
            QString::fromUtf16(image),
            QString::fromUtf16(color),
            aggregation,
            hk ? std::optional(QString::fromUtf16(hk)) : std::nullopt,
            isKey,
            false};
}

// The order of the rows carries meaning: `keyTable` stores positions in this list, and
// `healthKitQuantityIdentifiers` returns its identifiers in the same order.
std::vector<MetricType> buildRegistry()
{
    using A = MetricAggregation;
    return {
        row(u"weight_kg", u"体重", u"kg", A::Latest, u"scalemass", u"#4F46E5", u"HKQuantityTypeIdentifierBodyMass", true),
        row(u"body_fat_pct", u"体脂率", u"%", A::Latest, u"figure.arms.open", u"#8B5CF6",
            u"HKQuantityTypeIdentifierBodyFatPercentage", false),
        row(u"steps", u"步数", u"步", A::Sum, u"figure.walk", u"#10B981", u"HKQuantityTypeIdentifierStepCount", true),
        row(u"active_energy_kcal", u"活动能量", u"kcal", A::Sum, u"flame.fill", u"#FF375F",
            u"HKQuantityTypeIdentifierActiveEnergyBurned", true),
        row(u"resting_energy_kcal", u"静息能量", u"kcal", A::Sum, u"flame", u"#F97316",
            u"HKQuantityTypeIdentifierBasalEnergyBurned", false),
        row(u"exercise_min", u"运动时间", u"min", A::Sum, u"figure.run", u"#10B981",
            u"HKQuantityTypeIdentifierAppleExerciseTime", false),
        row(u"heart_rate_bpm", u"心率", u"bpm", A::Avg, u"heart.fill", u"#FF375F", u"HKQuantityTypeIdentifierHeartRate",
            false),
        row(u"resting_hr_bpm", u"静息心率", u"bpm", A::Avg, u"heart.text.square", u"#FF375F",
            u"HKQuantityTypeIdentifierRestingHeartRate", true),
        row(u"hrv_ms", u"心率变异性", u"ms", A::Avg, u"waveform.path.ecg", u"#06B6D4",
            u"HKQuantityTypeIdentifierHeartRateVariabilitySDNN", false),
        row(u"distance_km", u"步行/跑步距离", u"km", A::Sum, u"location.fill", u"#0EA5E9",
            u"HKQuantityTypeIdentifierDistanceWalkingRunning", false),
        row(u"blood_oxygen_pct", u"血氧", u"%", A::Avg, u"lungs.fill", u"#14B8A6",
            u"HKQuantityTypeIdentifierOxygenSaturation", false),
        row(u"sleep_min", u"睡眠", u"min", A::Sum, u"bed.double.fill", u"#5E5CE6", nullptr, true),
    };
}

// Maps each key to its row's position, so `resolve` need not scan the list. Positions stay valid
// because the registry is const once built.
const QHash<QString, qsizetype>& keyTable()
{
    // Built on the first call, which also builds the registry if nothing has asked for it yet.
    // Keys must be unique: `insert` replaces an earlier entry, so of two rows with one key only
    // the later would be found.
    static const QHash<QString, qsizetype> table = [] {
        QHash<QString, qsizetype> out;
        const auto& rows = MetricType::registry();
        for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
            out.insert(rows[std::size_t(i)].key, i);
        return out;
    }();
    return table;
}

// Gives 0 to 15 for either letter case, so 'f' and 'F' are both 15, and -1 for any other
// character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Reads six hex digits with or without one leading '#'; any other length or a character that is no
// hex digit gives the standard gray. "#4F46E5" becomes red 79, green 70, blue 229.
RgbColor MetricType::color(QStringView hex)
{
    if (hex.startsWith(u'#'))
        hex = hex.mid(1);
    if (hex.size() != 6)
        return RgbColor::standardGray();
    // Six digits fill 24 bits at most, so the 32-bit value cannot overflow.
    std::uint32_t value = 0;
    for (QChar c : hex) {
        const int digit = hexDigit(c);
        // The test has to precede the cast below, which would turn -1 into a huge unsigned number.
        if (digit < 0)
            return RgbColor::standardGray();
        // Each step moves the earlier digits up by four bits: "4F" goes from 4 to 4 * 16 + 15 =
        // 79.
        value = value * 16 + std::uint32_t(digit);
    }
    return {std::uint8_t((value >> 16) & 0xFF), std::uint8_t((value >> 8) & 0xFF), std::uint8_t(value & 0xFF)};
}

// The rows are built on the first call and live until the program ends, so callers may keep
// references to them.
const std::vector<MetricType>& MetricType::registry()
{
    static const std::vector<MetricType> rows = buildRegistry();
    return rows;
}

// Never fails: a known key returns a copy of its row, an unknown one a stand-alone entry that the
// registry does not take in.
MetricType MetricType::resolve(const QString& key)
{
    const auto& table = keyTable();
    if (const auto it = table.constFind(key); it != table.cend())
        return registry()[std::size_t(*it)];
    // With nothing else to show, the key doubles as the display name and the unit stays empty.
    return {key, key, QString(), QStringLiteral("questionmark.circle"), QStringLiteral("#9CA3AF"),
            MetricAggregation::Latest, std::nullopt, false, true};
}

const QStringList& MetricType::healthKitQuantityIdentifiers()
{
    static const QStringList identifiers = [] {
        QStringList out;
        // A row without an identifier, such as `sleep_min`, is passed over, so positions in this
        // list do not match those in the registry.
        for (const MetricType& type : registry())
            if (type.hkIdentifier)
                out.append(*type.hkIdentifier);
        return out;
    }();
    return identifiers;
}

// The row is looked up once and kept. The literal must match a registry key exactly, since
// `resolve` would answer a misspelt one with an unknown metric and no error. The accessors below
// work the same way.
const MetricType& MetricType::weight()
{
    static const MetricType type = resolve(QStringLiteral("weight_kg"));
    return type;
}

const MetricType& MetricType::steps()
{
    static const MetricType type = resolve(QStringLiteral("steps"));
    return type;
}

const MetricType& MetricType::activeEnergy()
{
    static const MetricType type = resolve(QStringLiteral("active_energy_kcal"));
    return type;
}

const MetricType& MetricType::restingHR()
{
    static const MetricType type = resolve(QStringLiteral("resting_hr_bpm"));
    return type;
}

const MetricType& MetricType::sleep()
{
    static const MetricType type = resolve(QStringLiteral("sleep_min"));
    return type;
}

// Each result seeds the next call, so every field affects the final hash. Qt's hash containers
// need equal values to hash equally, so a field that equality ignores must not be added here.
std::size_t qHash(const MetricType& v, std::size_t seed) noexcept
{
    seed = hashValue(seed, v.key);
    seed = hashValue(seed, v.displayName);
    seed = hashValue(seed, v.unit);
    seed = hashValue(seed, v.systemImage);
    seed = hashValue(seed, v.colorHex);
    seed = hashValue(seed, v.aggregation);
    seed = hashValue(seed, v.hkIdentifier);
    seed = hashValue(seed, v.isKeyMetric);
    return hashValue(seed, v.isUnknown);
}

} // namespace kovalt
