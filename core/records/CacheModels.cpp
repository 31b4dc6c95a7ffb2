// SPDX-License-Identifier: MIT
#include "core/records/CacheModels.h"

#include "core/records/Models.h"

namespace kovalt {

namespace {

// Builds the local mirror records and describes their attributes as data. Converting a Transaction
// or TimeEntry passes its values to the member-wise constructor together with the clock's current
// time. The schema functions list their attributes through this helper, which uses one text as
// both name and key; a default left out stays an invalid QVariant, as for the id and the optional
// attributes. CacheSchema ties the model names to those functions.
CacheAttribute attribute(const char* name, QVariant defaultValue = {}, bool unique = false)
{
    const QString n = QString::fromLatin1(name);
    return {n, n, std::move(defaultValue), unique};
}

} // namespace

CachedTransaction::CachedTransaction(std::int64_t id, QString date, double amount, std::optional<QString> currency,
                                     std::optional<QString> category, std::optional<QString> spender,
                                     std::optional<QString> desc, std::optional<QString> confirmationStatus,
                                     QDateTime lastSyncedAt)
    : id(id)
    , date(std::move(date))
    , amount(amount)
    , currency(std::move(currency))
    , category(std::move(category))
    , spender(std::move(spender))
    , desc(std::move(desc))
    , confirmationStatus(std::move(confirmationStatus))
    , lastSyncedAt(std::move(lastSyncedAt))
{
}

CachedTransaction::CachedTransaction(const Transaction& record, const Clock& clock)
    : CachedTransaction(record.id, record.date, record.amount, record.currency, record.category, record.spender,
                        record.desc, record.confirmation_status, clock.now())
{
}

// Only "lastSyncedAt" takes its default from the clock, read on each call, so two calls can
// differ; "date" defaults to an empty text, which is a valid QVariant, unlike the default of
// "currency".
std::vector<CacheAttribute> CachedTransaction::schema(const Clock& clock)
{
    return {attribute("id", {}, true),
            attribute("date", QString()),
            attribute("amount", 0.0),
            attribute("currency"),
            attribute("category"),
            attribute("spender"),
            attribute("desc"),
            attribute("confirmationStatus"),
            attribute("lastSyncedAt", clock.now())};
}

CachedTimeEntry::CachedTimeEntry(std::int64_t id, QString date, QString startTime, std::optional<QString> endTime,
                                 std::optional<double> durationMin, QString activity,
                                 std::optional<std::int64_t> categoryID, QString source, std::int64_t confirmed,
                                 QDateTime lastSyncedAt)
    : id(id)
    , date(std::move(date))
    , startTime(std::move(startTime))
    , endTime(std::move(endTime))
    , durationMin(durationMin)
    , activity(std::move(activity))
    , categoryID(categoryID)
    , source(std::move(source))
    , confirmed(confirmed)
    , lastSyncedAt(std::move(lastSyncedAt))
{
}

// The values are matched by position, so their order must follow the constructor above: date and
// startTime are both QString parameters, and their types would not reveal a swap.
CachedTimeEntry::CachedTimeEntry(const TimeEntry& record, const Clock& clock)
    : CachedTimeEntry(record.id, record.date, record.start_time, record.end_time, record.duration_min, record.activity,
                      record.category_id, record.source, record.confirmed, clock.now())
{
}

std::vector<CacheAttribute> CachedTimeEntry::schema(const Clock& clock)
{
    // qint64(0) makes the default of "confirmed" a 64-bit number like the field; a plain 0 would
    // be stored as an int.
    return {attribute("id", {}, true),
            attribute("date", QString()),
            attribute("startTime", QString()),
            attribute("endTime"),
            attribute("durationMin"),
            attribute("activity", QString()),
            attribute("categoryID"),
            attribute("source", QString()),
            attribute("confirmed", qint64(0)),
            attribute("lastSyncedAt", clock.now())};
}

// Every field comes from the caller: the "POST" and 0 given in the class are overridden here, so
// neither applies unless passed.
OutboxItem::OutboxItem(QString endpoint, QString method, QString bodyJSON, QDateTime createdAt, std::int64_t attempts,
                       std::optional<QString> lastError)
    : endpoint(std::move(endpoint))
    , method(std::move(method))
    , bodyJSON(std::move(bodyJSON))
    , createdAt(std::move(createdAt))
    , attempts(attempts)
    , lastError(std::move(lastError))
{
}

std::vector<CacheAttribute> OutboxItem::schema(const Clock& clock)
{
    return {attribute("endpoint", QString()),
            attribute("method", QStringLiteral("POST")),
            attribute("bodyJSON", QString()),
            attribute("createdAt", clock.now()),
            attribute("attempts", qint64(0)),
            attribute("lastError")};
}

const std::vector<CacheModelType>& CacheSchema::models()
{
    // Holds function pointers, not finished lists, so defaults such as "createdAt" are read from
    // the clock when a schema is called. A call through the pointer must pass the clock, as
    // default arguments are not part of its type.
    static const std::vector<CacheModelType> models{
        {QStringLiteral("CachedTransaction"), &CachedTransaction::schema},
        {QStringLiteral("CachedTimeEntry"), &CachedTimeEntry::schema},
        {QStringLiteral("OutboxItem"), &OutboxItem::schema},
    };
    return models;
}

} // namespace kovalt
