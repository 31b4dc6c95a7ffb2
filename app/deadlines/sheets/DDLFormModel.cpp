// SPDX-License-Identifier: MIT
#include "app/deadlines/sheets/DDLFormModel.h"

#include <QRegularExpression>

namespace kovalt::ddl {

namespace {

// QString::trimmed() would take line breaks as well.
bool ddlIsBlank(QChar c)
{
    // A tab is a control character and not a space separator, so it needs its own test. The
    // separator category also covers the full-width space U+3000.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && ddlIsBlank(text.at(begin)))
        ++begin;
    // Stopping at `begin` makes an all-blank text come out empty. For two spaces, "a", a line
    // break and a space, begin is 2 and end is 4, which keeps "a" and the line break.
    while (end > begin && ddlIsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> trimmedOrNil(const QString& text)
{
    QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QDate> dayOf(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Catches texts of the right shape that name no real day, such as "2025-02-30".
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

DDLCourseForm courseForm(const DDLCourseState& state)
{
    // Loading comes first, so neither the list nor the typed entry shows until applyCourses() ends
    // the load.
    if (state.isLoading)
        return DDLCourseForm::Loading;
    if (!state.available.empty() && !state.useCustom)
        return DDLCourseForm::Picker;
    return DDLCourseForm::Custom;
}

bool offersPickList(const DDLCourseState& state)
{
    return !state.available.empty();
}

QString effectiveCourse(const DDLCourseState& state)
{
    // isLoading plays no part: while no names are there yet, the typed text counts, even though
    // the field shows its loading row.
    if (state.useCustom || state.available.empty())
        return state.customText;
    return state.pickerSelection;
}

void chooseCustom(DDLCourseState& state)
{
    state.useCustom = true;
    // Cleared for good: going back to the list starts from "无", not from the earlier choice.
    state.pickerSelection.clear();
}

void choosePickList(DDLCourseState& state)
{
    state.useCustom = false;
    state.customText.clear();
}

void applyCourses(DDLCourseState& state, const std::optional<std::vector<QString>>& loaded)
{
    if (loaded && !loaded->empty())
        state.available = *loaded;
    state.isLoading = false;
}

bool canSubmit(const QString& title)
{
    return !trimmedBlanks(title).isEmpty();
}

DDLAddForm addForm(QDate today)
{
    DDLAddForm form;
    form.dueDay = today;
    return form;
}

std::optional<DDLCreateRequest> createRequest(const DDLAddForm& form)
{
    const DDLFormFields& f = form.fields;
    const QString title = trimmedBlanks(f.title);
    if (title.isEmpty())
        return std::nullopt;
    // The values are matched to the request's fields by position, so their order must follow that
    // struct.
    return DDLCreateRequest{title,
                            dayText(form.dueDay),
                            trimmedOrNil(effectiveCourse(f.course)),
                            form.kind,
                            trimmedOrNil(f.timeOfDay),
                            trimmedOrNil(f.examTime),
                            trimmedOrNil(f.venue),
                            trimmedOrNil(f.seat),
                            trimmedOrNil(f.examFormat),
                            trimmedOrNil(f.note)};
}

DDLEditForm editForm(const DDLItem& item, QDate today)
{
    DDLEditForm form;
    form.item = item;
    DDLFormFields& f = form.fields;
    f.title = item.title;
    f.timeOfDay = item.time_of_day.value_or(QString());
    // The stored course goes into both places, because effectiveCourse() reads one or the other
    // depending on whether a list has arrived. Saved untouched before or after the load, the
    // course therefore equals the stored one and stays out of the patch.
    f.course.pickerSelection = item.course.value_or(QString());
    f.course.customText = item.course.value_or(QString());
    f.examTime = item.exam_time.value_or(QString());
    f.venue = item.venue.value_or(QString());
    f.seat = item.seat.value_or(QString());
    f.examFormat = item.exam_format.value_or(QString());
    f.note = item.note.value_or(QString());
    form.dueDay = dayOf(item.due_at).value_or(today);
    return form;
}

std::optional<DDLUpdateRequest> updatePatch(const DDLEditForm& form)
{
    const DDLFormFields& f = form.fields;
    const QString title = trimmedBlanks(f.title);
    if (title.isEmpty())
        return std::nullopt;
    DDLUpdateRequest patch;
    if (title != form.item.title)
        patch.title = title;
    const QString day = dayText(form.dueDay);
    const bool storedIsDay = dayOf(form.item.due_at).has_value();
    // A stored "2025-05-20" is compared with the form's day and sent only if that differs. A
    // stored text that is no day was shown as today by editForm(), so comparing would always find
    // a difference; dueChanged decides instead.
    if (storedIsDay ? day != form.item.due_at : form.dueChanged)
        patch.due_at = day;
    const std::optional<QString> course = trimmedOrNil(effectiveCourse(f.course));
    if (course != form.item.course)
        patch.course = course;
    patch.time_of_day = trimmedOrNil(f.timeOfDay);
    patch.exam_time = trimmedOrNil(f.examTime);
    patch.venue = trimmedOrNil(f.venue);
    patch.seat = trimmedOrNil(f.seat);
    patch.exam_format = trimmedOrNil(f.examFormat);
    patch.note = trimmedOrNil(f.note);
    return patch;
}

} // namespace kovalt::ddl
