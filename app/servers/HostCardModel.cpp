// SPDX-License-Identifier: MIT
#include "app/servers/HostCardModel.h"

#include "app/kit/text/FixedDecimals.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace kovalt::servers {

namespace {

// Turns a host as the server reports it into the texts, tones and numbers that its card shows.
// hostCard calls the small formatting functions and gathers their results; hostCardDescription
// reads the finished card out as one line. The age is left out of the card, which carries the raw
// report time for relativeTime to measure against a given moment. sameCardApartFromAge compares
// the inputs of hostCard, so that a caller can skip building a card that would look the same.
QString decimal(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
    // to_chars writes no terminator; the length comes from the end pointer.
    std::array<char, 24> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return QString::fromLatin1(buffer.data(), int(end - buffer.data()));
}

// The whole-number part of `value`, when it is a number that fits a 64-bit integer.
std::optional<std::int64_t> wholePart(double value)
{
    // Converting NaN, an infinity or an out-of-range double to an integer is undefined behaviour,
    // so all of them are turned away before the cast.
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // -2^63 is exact as a double; 2^63 is the first value out of range.
    constexpr double kLow = -9223372036854775808.0;
    constexpr double kHigh = 9223372036854775808.0;
    if (whole < kLow || whole >= kHigh)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// Equal as shown: -0 prints its sign.
bool sameNumber(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

bool sameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two missing values are equal; a missing and a present one are not.
    return a.has_value() == b.has_value() && (!a || sameNumber(*a, *b));
}

} // namespace

std::optional<QDateTime> parseServerTimestamp(const QString& text)
{
    // QDateTime's ISO reader also takes a blank for "T", "+1100", missing seconds and no zone.
    static const QRegularExpression strict(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!strict.match(text).hasMatch())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks only the shape: a month of 13 passes it and is caught here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Both times are compared as milliseconds since the epoch, so their zones do not matter. Each unit
// is rounded down: 3725 seconds is past the limit for minutes, and 3725 / 3600 gives 1 hour.
QString relativeTime(const std::optional<QString>& timestamp, const QDateTime& now)
{
    const QString dash = QStringLiteral("—");
    if (!timestamp)
        return dash;
    const std::optional<QDateTime> instant = parseServerTimestamp(*timestamp);
    if (!instant)
        return dash;
    // Integer division truncates toward zero: half a second ahead is still "0 秒前".
    const std::int64_t age = (now.toMSecsSinceEpoch() - instant->toMSecsSinceEpoch()) / 1000;
    // Reached only when the timestamp is at least a full second ahead of the clock.
    if (age < 0)
        return QStringLiteral("刚刚");
    if (age < 60)
        return decimal(age) + QStringLiteral(" 秒前");
    if (age < 3600)
        return decimal(age / 60) + QStringLiteral(" 分钟前");
    if (age < 86400)
        return decimal(age / 3600) + QStringLiteral(" 小时前");
    return decimal(age / 86400) + QStringLiteral(" 天前");
}

// No time at all gives the bare dash, while a time that cannot be read keeps the prefix in front
// of the dash.
QString freshnessText(const std::optional<QString>& updatedAt, const QDateTime& now)
{
    if (!updatedAt)
        return QStringLiteral("—");
    return QStringLiteral("更新于 ") + relativeTime(updatedAt, now);
}

// A missing part takes its separator with it: 4 vCPUs without a memory size give "4 vCPU", and a
// spec with neither gives an empty string.
QString specSize(const HostSpec& spec)
{
    QStringList size;
    if (spec.vcpu)
        size << decimal(*spec.vcpu) + QStringLiteral(" vCPU");
    if (spec.mem_gb)
        size << fixedDecimals(*spec.mem_gb, 0) + QStringLiteral(" GB");
    return size.join(QStringLiteral(" / "));
}

QString metaLine(const ServerHost& host)
{
    QStringList parts;
    if (host.ip)
        parts << *host.ip;
    if (host.spec) {
        const QString size = specSize(*host.spec);
        // An empty part would leave a dangling " · " in the joined line.
        if (!size.isEmpty())
            parts << size;
    }
    return parts.join(QStringLiteral(" · "));
}

QString providerTag(const ServerHost& host)
{
    // Cuts after the first whole grapheme, so a surrogate pair or a letter with combining marks is
    // not split. Region "eu" contributes "e"; an empty region contributes nothing after the
    // separator.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, host.region);
    const qsizetype end = host.region.isEmpty() ? 0 : graphemes.toNextBoundary();
    return host.provider + QStringLiteral(" · ") + host.region.left(end < 0 ? 0 : end);
}

Tone statusTone(const QString& status)
{
    if (status == u"ok")
        return Tone::Success;
    if (status == u"warn")
        return Tone::Warning;
    // "down" and every status not named above end up here.
    return Tone::Expense;
}

// The limits belong to the higher band: 80 is Expense, 79.9 and 60 are Warning, 59.9 is Success.
// percentText cuts off decimals, so 79.9 reads "79%" and the text never shows a limit that the
// tone has not reached.
Tone usageTone(double pct)
{
    if (pct >= 80)
        return Tone::Expense;
    if (pct >= 60)
        return Tone::Warning;
    return Tone::Success;
}

Tone serviceTone(const std::optional<bool>& ok)
{
    // No check result is kept apart from a failed one.
    if (!ok)
        return Tone::Muted;
    return *ok ? Tone::Success : Tone::Expense;
}

QString percentText(double pct)
{
    const std::optional<std::int64_t> whole = wholePart(pct);
    return whole ? decimal(*whole) + QLatin1Char('%') : QStringLiteral("—");
}

// Gives 0 for the values that percentText shows as a dash, and for negative ones. There is no
// upper cap: 150 gives 1.5.
double usageFill(double pct)
{
    if (!wholePart(pct))
        return 0;
    return std::max(0.0, pct / 100);
}

QString sectionHeaderText(const QString& title)
{
    QString upper = title;
    for (QChar& c : upper) {
        // Only Latin letters change; letters of other scripts keep their case. Working one QChar
        // at a time keeps the length the same.
        if (c.script() == QChar::Script_Latin)
            c = c.toUpper();
    }
    return upper;
}

QString noMetricsText(const ServerHost& host)
{
    return host.status == u"down" ? QStringLiteral("无数据（离线）") : QStringLiteral("等待首次上报…");
}

QString loadText(const HostMetrics& metrics)
{
    return QStringLiteral("load ") + fixedDecimals(metrics.load1, 2);
}

QString uptimeText(const HostMetrics& metrics)
{
    return QStringLiteral("↑ ") + fixedDecimals(metrics.uptime_days, 1) + QStringLiteral(" 天");
}

// The order here is the order in which hostCardDescription reads the rows out.
std::vector<UsageRow> usageRows(const HostMetrics& metrics)
{
    return {{QStringLiteral("CPU"), metrics.cpu_pct},
            {QStringLiteral("内存"), metrics.mem_pct},
            {QStringLiteral("磁盘"), metrics.disk_pct}};
}

// Without metrics the usage rows, load and uptime stay empty and noMetrics is filled instead;
// hasMetrics tells which set to use. A host field newly read here must also be compared in
// sameCardApartFromAge, or setHosts keeps the old card when only that field changes.
HostCard hostCard(const ServerHost& host)
{
    HostCard card;
    card.id = host.id;
    card.name = host.name;
    card.status = statusTone(host.status);
    card.tag = providerTag(host);
    card.meta = metaLine(host);
    card.hasMetrics = host.metrics.has_value();
    if (host.metrics) {
        card.usage = usageRows(*host.metrics);
        card.load = loadText(*host.metrics);
        card.uptime = uptimeText(*host.metrics);
    } else {
        card.noMetrics = noMetricsText(host);
    }
    // Kept as received, so the card need not be rebuilt as the time passes.
    card.reportedAt = host.reported_at;
    card.chips.reserve(host.services.size());
    for (const HostService& service : host.services)
        card.chips.push_back({service.name, serviceTone(service.ok)});
    return card;
}

// True when hostCard would give both hosts the same card but for reportedAt. It may also be false
// for cards that come out equal, for example when one unlisted status replaces another; setHosts
// then finds that out by comparing the built cards.
bool sameCardApartFromAge(const ServerHost& a, const ServerHost& b)
{
    // Keep to what hostCard reads.
    const auto sameSpec = [](const std::optional<HostSpec>& x, const std::optional<HostSpec>& y) {
        return x.has_value() == y.has_value() && (!x || (x->vcpu == y->vcpu && sameNumber(x->mem_gb, y->mem_gb)));
    };
    const auto sameMetrics = [](const std::optional<HostMetrics>& x, const std::optional<HostMetrics>& y) {
        return x.has_value() == y.has_value() &&
               (!x || (sameNumber(x->cpu_pct, y->cpu_pct) && sameNumber(x->mem_pct, y->mem_pct) &&
                       sameNumber(x->disk_pct, y->disk_pct) && sameNumber(x->load1, y->load1) &&
                       sameNumber(x->uptime_days, y->uptime_days)));
    };
    const auto sameChip = [](const HostService& x, const HostService& y) { return x.name == y.name && x.ok == y.ok; };
    // Services are compared in order, so the same ones in a new order count as a change, as their
    // chips would move.
    return a.id == b.id && a.name == b.name && a.status == b.status && a.provider == b.provider &&
           a.region == b.region && a.ip == b.ip && sameSpec(a.spec, b.spec) && sameMetrics(a.metrics, b.metrics) &&
           std::equal(a.services.begin(), a.services.end(), b.services.begin(), b.services.end(), sameChip);
}

// The host's name is left out because the model gives it under its own role. The age is read out
// only along with metrics.
QString hostCardDescription(const HostCard& card, const QDateTime& now)
{
    QStringList parts{card.tag};
    if (!card.meta.isEmpty())
        parts << card.meta;
    if (card.hasMetrics) {
        for (const UsageRow& row : card.usage)
            parts << row.label + QLatin1Char(' ') + percentText(row.pct);
        parts << card.load << card.uptime << relativeTime(card.reportedAt, now);
    } else {
        parts << card.noMetrics;
    }
    for (const ServiceChip& chip : card.chips)
        parts << chip.name;
    return parts.join(QStringLiteral("，"));
}

} // namespace kovalt::servers
