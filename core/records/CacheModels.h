// SPDX-License-Identifier: MIT
// Local mirrors of ledger rows and time entries and an outbox of queued requests. They are
// declared only: no store is opened for them and nothing queues or sends an outbox item.
#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

struct Transaction;
struct TimeEntry;

//! How a model declares one attribute.
struct CacheAttribute {
    QString name;          //!< as declared
    QString key;           //!< where the backing data keeps it
    QVariant defaultValue; //!< invalid for `id` and the optional attributes
    bool unique = false;   //!< only the mirrors' `id`

    bool operator==(const CacheAttribute&) const = default;
};

//! Mirror of a ledger row.
struct CachedTransaction {
    std::int64_t id = 0;
    QString date;
    double amount = 0;
    std::optional<QString> currency;
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> desc;
    std::optional<QString> confirmationStatus;
    QDateTime lastSyncedAt;

    CachedTransaction(std::int64_t id, QString date, double amount, std::optional<QString> currency,
                      std::optional<QString> category, std::optional<QString> spender, std::optional<QString> desc,
                      std::optional<QString> confirmationStatus, QDateTime lastSyncedAt);
    //! Copies the row's values unchanged; `lastSyncedAt` is the moment of the conversion.
    explicit CachedTransaction(const Transaction& record, const Clock& clock = Clock::system());

    //! The nine attributes in declared order; the date default is `clock`'s current moment.
    static std::vector<CacheAttribute> schema(const Clock& clock = Clock::system());
};

//! Mirror of a time entry.
struct CachedTimeEntry {
    std::int64_t id = 0;
    QString date;
    QString startTime;
    std::optional<QString> endTime;
    std::optional<double> durationMin;
    QString activity;
    std::optional<std::int64_t> categoryID;
    QString source;
    std::int64_t confirmed = 0;
    QDateTime lastSyncedAt;

    CachedTimeEntry(std::int64_t id, QString date, QString startTime, std::optional<QString> endTime,
                    std::optional<double> durationMin, QString activity, std::optional<std::int64_t> categoryID,
                    QString source, std::int64_t confirmed, QDateTime lastSyncedAt);
    //! Copies the entry's values unchanged; `lastSyncedAt` is the moment of the conversion.
    explicit CachedTimeEntry(const TimeEntry& record, const Clock& clock = Clock::system());

    //! The ten attributes in declared order.
    static std::vector<CacheAttribute> schema(const Clock& clock = Clock::system());
};

//! One outgoing request to the backend, waiting to be sent.
struct OutboxItem {
    QString endpoint;
    QString method = QStringLiteral("POST");
    QString bodyJSON;
    QDateTime createdAt;
    std::int64_t attempts = 0;
    std::optional<QString> lastError;

    OutboxItem(QString endpoint, QString method, QString bodyJSON, QDateTime createdAt, std::int64_t attempts,
               std::optional<QString> lastError);

    //! The six attributes in declared order.
    static std::vector<CacheAttribute> schema(const Clock& clock = Clock::system());
};

//! One model class of the cache.
struct CacheModelType {
    QString name;
    std::vector<CacheAttribute> (*schema)(const Clock&);
};

//! The model classes of the cache.
struct CacheSchema {
    CacheSchema() = delete;
    //! `CachedTransaction`, `CachedTimeEntry`, `OutboxItem`, in that order; built once.
    static const std::vector<CacheModelType>& models();
};

} // namespace kovalt
