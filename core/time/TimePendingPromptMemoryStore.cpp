// SPDX-License-Identifier: MIT
#include "core/time/TimePendingPromptMemoryStore.h"

#include "core/client/KeychainStore.h"

#include <QSettings>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace kovalt {

namespace {

// Remembers which entry ids were prompted, notified, flagged for background attention or
// dismissed, each until an expiry in seconds since the epoch. Every kind has a session map and,
// when settings are given, a JSON object of id to expiry stored under the account's prefix.
// Reading drops what has expired and merges both copies; marking extends both, and pruning cuts
// both down to the ids still active. The TimePendingPromptSnooze functions compute new record maps
// without touching storage, while the store loads and saves around them.
double secondsOf(const QDateTime& now)
{
    return double(now.toMSecsSinceEpoch()) / 1000.0;
}

//! An optional sign, then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> entryID(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    // Skips one sign; a lone "+" or "-" has no digits and is refused.
    std::size_t pos = name[0] == '+' || name[0] == '-' ? 1 : 0;
    if (pos == name.size())
        return std::nullopt;
    // Needed besides the check on `end` below: for "+-5" parsing would start after the plus and
    // read -5.
    for (std::size_t i = pos; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
    // std::from_chars takes a leading minus but not a plus, so "+42" is parsed from the 4 and
    // "-42" from its sign.
    const char* begin = name.data() + (name[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(begin, name.data() + name.size(), value);
    // Digits beyond the 64-bit range, such as 9223372036854775808, fail here through `ec`.
    if (ec != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return value;
}

// The legacy and stale keys are only removed in this code; their contents aren't read or carried
// over.
const QString kLegacyKey = QStringLiteral("time.pending.prompted.ids.v2");
const QStringList kStaleKeys = {QStringLiteral("time.pending.prompted.ids.v3"), QStringLiteral("time.pending.prompted.ids.v4"),
                                QStringLiteral("time.pending.prompted.ids.v5"), QStringLiteral("time.pending.prompted.ids.v6")};
const QString kPromptedKey = QStringLiteral("time.pending.prompted.ids.v7");
const QString kNotificationKey = QStringLiteral("time.pending.notification.ids.v1");
const QString kBackgroundAttentionKey = QStringLiteral("time.pending.backgroundAttention.ids.v1");
const QString kDismissedKey = QStringLiteral("time.pending.dismissed.ids.v1");

// The closing slash keeps accounts apart when one name begins with another, as "ann" and "anna"
// do.
QString accountPrefix(const QString& account)
{
    return QStringLiteral("users/") + KeychainStore::fileSafeName(account) + QLatin1Char('/');
}

} // namespace

// ---- records ------------------------------------------------------------------------------------

namespace TimePendingPromptSnooze {

// Returns the unexpired records plus `ids`, due at now + ttl. At second 1000 with a ttl of 300,
// marking 9 in {7: 900, 8: 1100} gives {8: 1100, 9: 1300}. With no ids the records come back as
// they were, expired ones included.
TimePendingPromptRecords mark(const TimeEntryIDSet& ids, const TimePendingPromptRecords& records, const QDateTime& now,
                              double ttl)
{
    if (ids.empty())
        return records;
    const double at = secondsOf(now);
    TimePendingPromptRecords out;
    for (const auto& [id, expiry] : records)
        if (expiry > at)
            out.emplace(id, expiry);
    // Assignment replaces an existing expiry, so marking an id again restarts its time, even if
    // that shortens it.
    for (std::int64_t id : ids)
        out[id] = at + ttl;
    return out;
}

// A record is over at the very second of its expiry; the other functions here draw the same
// boundary.
TimeEntryIDSet activeIDs(const TimePendingPromptRecords& records, const QDateTime& now)
{
    const double at = secondsOf(now);
    TimeEntryIDSet out;
    for (const auto& [id, expiry] : records)
        if (expiry > at)
            out.insert(id);
    return out;
}

// A record must be both unexpired and in `activeIDs` to stay, so an empty set clears everything.
TimePendingPromptRecords prune(const TimePendingPromptRecords& records, const TimeEntryIDSet& activeIDs,
                               const QDateTime& now)
{
    const double at = secondsOf(now);
    TimePendingPromptRecords out;
    for (const auto& [id, expiry] : records)
        if (expiry > at && activeIDs.count(id))
            out.emplace(id, expiry);
    return out;
}

} // namespace TimePendingPromptSnooze

// ---- store --------------------------------------------------------------------------------------

TimePendingPromptMemoryStore::TimePendingPromptMemoryStore(
    QSettings* defaults, QString keyPrefix, QString legacyKey, QStringList stalePromptedKeys, QString promptedKey,
    QString notificationKey, QString backgroundAttentionKey, QString dismissedKey, double snoozeSeconds,
    double notificationThrottleSeconds, double backgroundAttentionThrottleSeconds, double dismissThrottleSeconds)
    : m_defaults(defaults),
      m_prefix(std::move(keyPrefix)),
      m_legacyKey(std::move(legacyKey)),
      m_stalePromptedKeys(std::move(stalePromptedKeys)),
      m_prompted{std::move(promptedKey), snoozeSeconds, {}},
      m_notified{std::move(notificationKey), notificationThrottleSeconds, {}},
      m_backgroundAttention{std::move(backgroundAttentionKey), backgroundAttentionThrottleSeconds, {}},
      m_dismissed{std::move(dismissedKey), dismissThrottleSeconds, {}}
{
}

// Without an account, or with one whose file-safe name is empty, settings are dropped and the
// records live only as long as the store. The lifetimes are one day for prompted, 30 minutes for
// notified, 5 for background attention and 10 for dismissed.
TimePendingPromptMemoryStore TimePendingPromptMemoryStore::forAccount(QSettings* settings,
                                                                      const std::optional<QString>& account)
{
    const bool persisted = account && !KeychainStore::fileSafeName(*account).isEmpty();
    return TimePendingPromptMemoryStore(persisted ? settings : nullptr, persisted ? accountPrefix(*account) : QString(),
                                        kLegacyKey, kStaleKeys, kPromptedKey, kNotificationKey,
                                        kBackgroundAttentionKey, kDismissedKey, 86400, 1800, 300, 600);
}

// Clears only the settings; a store already created for the account keeps its session records.
void TimePendingPromptMemoryStore::forgetAccount(QSettings* settings, const QString& account)
{
    if (!settings || KeychainStore::fileSafeName(account).isEmpty())
        return;
    const QString prefix = accountPrefix(account);
    for (const QString& key : QStringList{kPromptedKey, kNotificationKey, kBackgroundAttentionKey, kDismissedKey,
                                          kLegacyKey} + kStaleKeys)
        settings->remove(prefix + key);
}

// Reading can also write: expired or unreadable records are dropped from the stored value too. A
// missing value, a wrong type or broken JSON reads as no records and is left in place.
TimePendingPromptRecords TimePendingPromptMemoryStore::loadRecords(const QString& key, const QDateTime& now)
{
    if (!m_defaults)
        return {};
    const QVariant stored = m_defaults->value(m_prefix + key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return {};
    const QByteArray bytes = stored.toByteArray();
    // The final false turns parse errors into a discarded value instead of an exception.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return {};
    // One value that isn't a number rejects the whole object, before anything is kept or
    // rewritten.
    for (const auto& [name, value] : doc.items())
        if (!value.is_number())
            return {};
    const double at = secondsOf(now);
    TimePendingPromptRecords kept;
    for (const auto& [name, value] : doc.items()) {
        const std::optional<std::int64_t> id = entryID(name);
        const double expiry = value.get<double>();
        if (id && expiry > at)
            kept[*id] = expiry;
    }
    // A smaller map means that something was expired, had a bad name, or named an id twice, as
    // "+5" and "5" do. Otherwise no write is made.
    if (kept.size() != doc.size())
        saveRecords(kept, key);
    return kept;
}

void TimePendingPromptMemoryStore::saveRecords(const TimePendingPromptRecords& records, const QString& key)
{
    if (!m_defaults)
        return;
    // No records means no key, rather than a stored empty object.
    if (records.empty()) {
        m_defaults->remove(m_prefix + key);
        return;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [id, expiry] : records) {
        // The JSON library would write such a number as null, and loadRecords would then refuse
        // every record under the key.
        if (!std::isfinite(expiry))
            return; // not encodable: the stored value stays
        doc[std::to_string(id)] = expiry;
    }
    const std::string text = doc.dump();
    // Stored as a QByteArray because loadRecords accepts no other type.
    m_defaults->setValue(m_prefix + key, QByteArray(text.data(), qsizetype(text.size())));
}

// Brings the session map up to date from settings and returns its ids, so records written there by
// another store are picked up as well.
TimeEntryIDSet TimePendingPromptMemoryStore::read(Kind& kind, const QDateTime& now)
{
    const double at = secondsOf(now);
    std::erase_if(kind.session, [at](const auto& record) { return record.second <= at; });
    for (const auto& [id, expiry] : loadRecords(kind.key, now)) {
        // The later expiry wins: 1100 in the session and 1300 in settings gives 1300.
        auto [it, inserted] = kind.session.try_emplace(id, expiry);
        if (!inserted && expiry > it->second)
            it->second = expiry;
    }
    TimeEntryIDSet ids;
    for (const auto& record : kind.session)
        ids.insert(record.first);
    return ids;
}

// Session and stored records are extended separately, so an id known only to the session isn't
// written out unless it is in `ids`.
void TimePendingPromptMemoryStore::mark(Kind& kind, const TimeEntryIDSet& ids, const QDateTime& now)
{
    if (ids.empty())
        return;
    const TimePendingPromptRecords persisted = loadRecords(kind.key, now);
    kind.session = TimePendingPromptSnooze::mark(ids, kind.session, now, kind.ttl);
    saveRecords(TimePendingPromptSnooze::mark(ids, persisted, now, kind.ttl), kind.key);
}

// These getters aren't plain reads: each drops expired session records, merges in stored ones and
// may rewrite the stored value.
TimeEntryIDSet TimePendingPromptMemoryStore::promptedIDs(const QDateTime& now) { return read(m_prompted, now); }
TimeEntryIDSet TimePendingPromptMemoryStore::notifiedIDs(const QDateTime& now) { return read(m_notified, now); }
TimeEntryIDSet TimePendingPromptMemoryStore::backgroundAttentionIDs(const QDateTime& now)
{
    return read(m_backgroundAttention, now);
}
TimeEntryIDSet TimePendingPromptMemoryStore::dismissedIDs(const QDateTime& now) { return read(m_dismissed, now); }

void TimePendingPromptMemoryStore::markPrompted(const TimeEntryIDSet& ids, const QDateTime& now)
{
    mark(m_prompted, ids, now);
}
void TimePendingPromptMemoryStore::markNotified(const TimeEntryIDSet& ids, const QDateTime& now)
{
    mark(m_notified, ids, now);
}
void TimePendingPromptMemoryStore::markBackgroundAttention(const TimeEntryIDSet& ids, const QDateTime& now)
{
    mark(m_backgroundAttention, ids, now);
}
void TimePendingPromptMemoryStore::markDismissed(const TimeEntryIDSet& ids, const QDateTime& now)
{
    mark(m_dismissed, ids, now);
}

// Expects the full set of ids still pending: one left out is forgotten in all four kinds, and its
// snooze or throttle ends early.
void TimePendingPromptMemoryStore::prune(const TimeEntryIDSet& activeIDs, const QDateTime& now)
{
    Kind* kinds[] = {&m_prompted, &m_notified, &m_backgroundAttention, &m_dismissed};
    for (Kind* kind : kinds)
        kind->session = TimePendingPromptSnooze::prune(kind->session, activeIDs, now);
    // A kind with no record left has its key removed by saveRecords.
    for (Kind* kind : kinds)
        saveRecords(TimePendingPromptSnooze::prune(loadRecords(kind->key, now), activeIDs, now), kind->key);
    if (m_defaults) {
        m_defaults->remove(m_prefix + m_legacyKey);
        for (const QString& key : m_stalePromptedKeys)
            m_defaults->remove(m_prefix + key);
    }
}

} // namespace kovalt
