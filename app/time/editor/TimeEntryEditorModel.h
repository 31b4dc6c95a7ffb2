// SPDX-License-Identifier: MIT
// The time entry editor's state and rules: what it opens for, the prefill, the duration across
// midnight, when it may save, and the requests it hands to the time store. Days and times are
// read and written in the device's zone. QtCore only.
#pragma once

#include "core/records/Models.h"
#include "core/records/TimeDomainModels.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

class Clock;
class TimeStore;

//! What the editor opens for: a new entry on a day, or a stored entry.
struct TimeEditorMode {
    std::variant<QDate, TimeEntry> target;

    static TimeEditorMode create(QDate day) { return {day}; }
    static TimeEditorMode edit(TimeEntry entry) { return {std::move(entry)}; }
    bool isEdit() const { return std::holds_alternative<TimeEntry>(target); }
    //! The entry of edit mode.
    const TimeEntry* entry() const { return std::get_if<TimeEntry>(&target); }
    //! "create", or "edit-" and the entry's id ("edit-42"): the sheet's identity.
    QString id() const;
    bool operator==(const TimeEditorMode&) const = default;
};

//! What the editor holds: what it opened for and every field as set. The time store keeps it
//! as an unsaved entry ("time") when the backend refuses the save.
struct TimeEditorDraft {
    TimeEditorMode mode;
    QString activity;
    QDate date;
    QDateTime start;
    QDateTime end;
    std::optional<std::int64_t> categoryID;
    QString prefilledEndHM;
};

namespace timeeditor {

//! The time store's name for the editor's unsaved entries.
inline const QString kUnsavedSheet = QStringLiteral("time");

//! Minutes from start to end on the clock face, across midnight when the end is earlier; equal
//! times give 0. Only the hour and minute in the device's zone count.
std::int64_t durationMinutes(const QDateTime& start, const QDateTime& end);
//! The end's clock time is strictly earlier than the start's.
bool crossesMidnight(const QDateTime& start, const QDateTime& end);
//! "HH:mm" in the device's zone.
QString hmString(const QDateTime& at);
//! The day "yyyy-MM-dd" at the clock time "H:M" in the device's zone, seconds 0. A time that does
//! not exist that day (the clocks went forward) becomes the first time after it that does; a
//! time that happens twice takes the first. None when the day or the time does not read.
std::optional<QDateTime> combine(const QString& ymd, const QString& hm);
//! "yyyy-MM-dd" read strictly; none otherwise.
std::optional<QDate> readDay(const QString& ymd);

} // namespace timeeditor

class TimeEntryEditorModel : public QObject {
    Q_OBJECT
public:
    TimeEntryEditorModel(TimeStore& store, TimeEditorMode mode, const Clock& clock, QObject* parent = nullptr);

    const TimeEditorMode& mode() const { return m_mode; }
    bool isEdit() const { return m_mode.isEdit(); }
    //! "新增记录" / "编辑记录".
    QString title() const;
    //! The time store's categories, in its order: the chips after "无分类".
    const std::vector<TimeCategory>& categories() const;

    //! Overwrites the fields from the mode, or after restore() from its draft; runs each time
    //! the sheet is shown.
    void prefill();
    //! Opens on what `draft` holds from now on: an entry not saved before.
    void restore(TimeEditorDraft draft);
    TimeEditorDraft draft() const;

    const QString& activity() const { return m_activity; }
    QDate date() const { return m_date; }
    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }
    std::optional<std::int64_t> categoryID() const { return m_categoryID; }
    bool isSaving() const { return m_saving; }
    bool isConfirmingDelete() const { return m_confirmingDelete; }
    void setActivity(const QString& activity);
    void setDate(QDate date);
    void setStart(const QDateTime& start);
    void setEnd(const QDateTime& end);
    void setCategoryID(std::optional<std::int64_t> id);

    std::int64_t durationMinutes() const { return timeeditor::durationMinutes(m_start, m_end); }
    bool crossesMidnight() const { return timeeditor::crossesMidnight(m_start, m_end); }
    //! timeHM of the duration ("2h30m").
    QString durationText() const;
    //! The activity has something besides blanks and tabs, and no save runs.
    bool canSave() const;

    //! What a save sends in create mode.
    TimeManualRequest manualRequest() const;
    //! What a save sends in edit mode. An entry still running keeps no end unless the end was moved.
    TimeEntryUpdateRequest updateRequest() const;
    //! The stored day, then the chosen day when it differs.
    std::vector<QString> affectedDates() const;

    //! Hands the request to the store and emits finished(). Nothing while saving is impossible.
    void save();
    //! The delete button: asks first.
    void requestDelete();
    void cancelDelete();
    //! The question's "删除": deletes the entry of its stored day and emits finished().
    void confirmDelete();

signals:
    void changed();
    //! A save or delete was handed to the store: the host calls its completion and closes.
    void finished();

private:
    QDateTime now() const;

    TimeStore& m_store;
    TimeEditorMode m_mode;
    const Clock& m_clock;
    QString m_activity;
    QDate m_date;
    QDateTime m_start;
    QDateTime m_end;
    //! The end as the prefill set it: a running entry's end is written only once it moved.
    QString m_prefilledEndHM;
    std::optional<std::int64_t> m_categoryID;
    bool m_saving = false;
    bool m_confirmingDelete = false;
    std::optional<TimeEditorDraft> m_restored;
};

} // namespace kovalt
