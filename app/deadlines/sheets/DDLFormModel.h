// SPDX-License-Identifier: MIT
// The state of the deadline add and edit sheets and what they send: free text trimmed of spaces
// and tabs (line breaks kept), the course from the list or typed, the create request and the
// edit patch, which leaves out what the user did not change.
#pragma once

#include "core/records/DDLDomainModels.h"

#include <QDate>

#include <optional>
#include <vector>

namespace kovalt::ddl {

//! The deadline store's name for the unsaved entries of the add and edit sheets, which hold
//! their DDLAddForm or DDLEditForm.
inline const QString kUnsavedDeadline = QStringLiteral("deadline");

//! `text` without the space separators and tabs at either end; line breaks stay.
QString trimmedBlanks(const QString& text);
//! trimmedBlanks(), none when that leaves nothing.
std::optional<QString> trimmedOrNil(const QString& text);
//! A "yyyy-MM-dd" text as a day; none for any other text ("2025-5-20", "").
std::optional<QDate> dayOf(const QString& text);
QString dayText(QDate day);

//! The course field's state, owned by its sheet.
struct DDLCourseState {
    std::vector<QString> available; //!< names as the backend gave them
    bool isLoading = false;
    QString pickerSelection; //!< "" is the entry "无"
    QString customText;
    bool useCustom = false;
};

//! What the course field shows: "加载课程…", the list with "自定义", or the typed name.
enum class DDLCourseForm { Loading, Picker, Custom };
DDLCourseForm courseForm(const DDLCourseState& state);
//! "选列表" beside the typed name only when there is a list to go back to.
bool offersPickList(const DDLCourseState& state);
//! The typed name while the typed entry is in use (chosen, or no list), else the list's choice.
QString effectiveCourse(const DDLCourseState& state);
//! "自定义": the typed entry, the list's choice cleared.
void chooseCustom(DDLCourseState& state);
//! "选列表": the list again, the typed name cleared.
void choosePickList(DDLCourseState& state);
//! The end of a course load: a non-empty list replaces the names; an empty list or a failure
//! (none) leaves them.
void applyCourses(DDLCourseState& state, const std::optional<std::vector<QString>>& loaded);

//! Both sheets' free-text fields.
struct DDLFormFields {
    QString title;
    QString timeOfDay;
    DDLCourseState course;
    QString examTime;
    QString venue;
    QString seat;
    QString examFormat;
    QString note;
};

//! "添加" and "保存" need a title that is not blank.
bool canSubmit(const QString& title);

struct DDLAddForm {
    DDLFormFields fields;
    DDLKind kind = DDLKind::Personal;
    QDate dueDay;
};
//! A new form: kind personal, due `today`, everything else empty.
DDLAddForm addForm(QDate today);
//! The request "添加" sends; none for a blank title. Hidden fields are sent all the same.
std::optional<DDLCreateRequest> createRequest(const DDLAddForm& form);

struct DDLEditForm {
    DDLItem item; //!< as it was when the sheet opened
    DDLFormFields fields;
    QDate dueDay;
    //! The user changed the date. A stored day that does not read as one is sent only then, so
    //! an untouched save never moves the deadline to today.
    bool dueChanged = false;
};
//! The form of `item`: its fields, its day (today when it does not read as one).
DDLEditForm editForm(const DDLItem& item, QDate today);
//! The patch "保存" sends; none for a blank title. Title, day and course only when they differ
//! from the stored ones; every other free text whenever it is not blank; never a status.
std::optional<DDLUpdateRequest> updatePatch(const DDLEditForm& form);

} // namespace kovalt::ddl
