// SPDX-License-Identifier: MIT
// The follow-up question after a leisure or rest confirmation: was the break an active rest, or
// did the user give in? An answer writes the rest quality (with the activity, when the row has a
// display name); "跳过" ends the row at once and sends nothing. QtCore only.
#pragma once

#include "core/records/TimeDomainModels.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class TimeStore;

//! One answer of the row.
struct RestQualityAnswer {
    QString label; //!< the button's text, also the label written into the activity
    QString value; //!< sent as "rest_quality"
    QString symbol;

    //! "主动休息" (active), then "没忍住" (lost).
    static const std::vector<RestQualityAnswer>& all();
};

//! The activity written back with an answer: the override unchanged when there is one, else the
//! display name with the label in "（）" (the label alone for an empty name). None without a
//! display name: then only the rest quality is sent.
std::optional<QString> restQualityActivity(const std::optional<QString>& displayName,
                                           const std::optional<QString>& activityOverride, const QString& label);

class RestQualityRowModel final : public QObject {
    Q_OBJECT
public:
    RestQualityRowModel(TimeStore& store, std::int64_t entryId, std::optional<QString> activityDisplayName,
                        std::optional<QString> activityOverride, QObject* parent = nullptr);

    std::int64_t entryId() const { return m_entryId; }
    const std::optional<QString>& activityDisplayName() const { return m_displayName; }
    const std::optional<QString>& activityOverride() const { return m_override; }
    //! An answer is out: the answer buttons are disabled ("跳过" stays enabled).
    bool isWorking() const { return m_working; }
    //! The message of the last failed answer, shown without a prefix.
    const std::optional<QString>& errorMessage() const { return m_error; }

    //! Sends the answer unless one is out. A success raises the time store's change counter, also
    //! when the row is gone by then.
    void answer(const RestQualityAnswer& answer);
    //! Ends the row now, counting as a change; a running answer goes on.
    void skip();

signals:
    void changed();
    //! After a successful answer or a skip; a late answer after a skip ends the row again.
    void done();
    //! A quality sent alone came back with "habit_learned" true; before done().
    void habitLearned();

private:
    QCoro::Task<void> send(RestQualityAnswer answer);

    TimeStore& m_store;
    std::int64_t m_entryId;
    std::optional<QString> m_displayName;
    std::optional<QString> m_override;
    bool m_working = false;
    std::optional<QString> m_error;
};

} // namespace kovalt
