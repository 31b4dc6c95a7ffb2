// SPDX-License-Identifier: MIT
// Until when each unconfirmed entry stays quiet: snoozed (prompted), notified, dock attention and
// briefly dismissed. Kept in memory and in the settings of the signed-in account, so it survives
// a restart but never crosses to another account.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QDateTime>
#include <QStringList>

#include <map>

class QSettings;

namespace kovalt {

//! Entry id → expiry in seconds since 1970. A record is active while its expiry is later than now.
using TimePendingPromptRecords = std::map<std::int64_t, double>;

namespace TimePendingPromptSnooze {
//! Drops expired records and sets now + ttl for every id; an empty `ids` returns `records` as is.
TimePendingPromptRecords mark(const TimeEntryIDSet& ids, const TimePendingPromptRecords& records, const QDateTime& now,
                              double ttl);
TimeEntryIDSet activeIDs(const TimePendingPromptRecords& records, const QDateTime& now);
//! The active records whose id is in `activeIDs`.
TimePendingPromptRecords prune(const TimePendingPromptRecords& records, const TimeEntryIDSet& activeIDs,
                               const QDateTime& now);
} // namespace TimePendingPromptSnooze

class TimePendingPromptMemoryStore {
public:
    //! `defaults` null keeps the memory in this value only. `keyPrefix` goes before every key.
    TimePendingPromptMemoryStore(QSettings* defaults, QString keyPrefix, QString legacyKey,
                                 QStringList stalePromptedKeys, QString promptedKey, QString notificationKey,
                                 QString backgroundAttentionKey, QString dismissedKey, double snoozeSeconds,
                                 double notificationThrottleSeconds, double backgroundAttentionThrottleSeconds,
                                 double dismissThrottleSeconds);

    //! The application's configuration, under the settings group "users/<account>/" of the signed-in
    //! account. Without an account (a token that names none) nothing is persisted.
    static TimePendingPromptMemoryStore forAccount(QSettings* settings, const std::optional<QString>& account);
    //! Deletes an account's prompt memory (the account was forgotten on this device).
    static void forgetAccount(QSettings* settings, const QString& account);

    TimeEntryIDSet promptedIDs(const QDateTime& now);
    TimeEntryIDSet notifiedIDs(const QDateTime& now);
    TimeEntryIDSet backgroundAttentionIDs(const QDateTime& now);
    TimeEntryIDSet dismissedIDs(const QDateTime& now);

    void markPrompted(const TimeEntryIDSet& ids, const QDateTime& now);
    void markNotified(const TimeEntryIDSet& ids, const QDateTime& now);
    void markBackgroundAttention(const TimeEntryIDSet& ids, const QDateTime& now);
    void markDismissed(const TimeEntryIDSet& ids, const QDateTime& now);

    //! Keeps only the records of entries still pending, and deletes the old prompted keys.
    void prune(const TimeEntryIDSet& activeIDs, const QDateTime& now);

private:
    struct Kind {
        QString key;
        double ttl;
        TimePendingPromptRecords session;
    };

    TimeEntryIDSet read(Kind& kind, const QDateTime& now);
    void mark(Kind& kind, const TimeEntryIDSet& ids, const QDateTime& now);
    TimePendingPromptRecords loadRecords(const QString& key, const QDateTime& now);
    void saveRecords(const TimePendingPromptRecords& records, const QString& key);

    QSettings* m_defaults;
    QString m_prefix;
    QString m_legacyKey;
    QStringList m_stalePromptedKeys;
    Kind m_prompted;
    Kind m_notified;
    Kind m_backgroundAttention;
    Kind m_dismissed;
};

} // namespace kovalt
