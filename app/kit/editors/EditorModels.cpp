// SPDX-License-Identifier: MIT
#include "app/kit/editors/EditorModels.h"

#include "app/kit/theme/ColorText.h"

#include <QTimeZone>

namespace kovalt {

// Holds the rules for preset colours, the category form and the time picker, with no widgets
// involved. The form stores name and colour as they were typed and works out validity, preview and
// saved values from them on each call, so nothing cached can go stale. savedName() and
// savedColor() only trim, so canSave() has to be asked first. The time functions return a new
// value or none and leave the selection alone.
const QStringList& ColorPresets::presets()
{
    static const QStringList list{
        QStringLiteral("#4F46E5"), QStringLiteral("#6366F1"), QStringLiteral("#8B5CF6"), QStringLiteral("#EC4899"),
        QStringLiteral("#0EA5E9"), QStringLiteral("#06B6D4"), QStringLiteral("#10B981"), QStringLiteral("#16A34A"),
        QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#F97316"), QStringLiteral("#6B7280"),
    };
    return list;
}

bool ColorPresets::isSelected(const QString& bound, const QString& preset)
{
    return bound.compare(preset, Qt::CaseInsensitive) == 0;
}

bool ColorPresets::previewShowsColor(const QString& bound)
{
    return isValidHex(bound);
}

CategoryEditorModel::CategoryEditorModel(std::optional<Edit> edit, bool hasDelete)
    : m_edit(edit.has_value())
    , m_hasDelete(hasDelete)
    , m_color(QString::fromUtf16(kDefaultColor))
{
    if (edit) {
        m_name = edit->name;
        // An invalid stored colour is dropped and the default stays, so the form does not open on
        // a colour that blocks saving.
        if (isValidHex(edit->color))
            m_color = edit->color;
    }
}

QString CategoryEditorModel::title() const
{
    return m_edit ? QStringLiteral("编辑分类") : QStringLiteral("新增分类");
}

QString CategoryEditorModel::confirmLabel() const
{
    return m_edit ? QStringLiteral("保存") : QStringLiteral("创建");
}

bool CategoryEditorModel::canSave() const
{
    return !trimBlanks(m_name).isEmpty() && isValidHex(m_color);
}

bool CategoryEditorModel::showsColorWarning() const
{
    // An empty text gets no warning, so clearing the field to type a new colour does not raise
    // one.
    return !m_color.isEmpty() && !isValidHex(m_color);
}

QString CategoryEditorModel::previewText() const
{
    const QString trimmed = trimBlanks(m_name);
    return trimmed.isEmpty() ? QStringLiteral("分类名称预览") : trimmed;
}

bool CategoryEditorModel::previewIsPlaceholder() const
{
    return trimBlanks(m_name).isEmpty();
}

QString CategoryEditorModel::savedName() const
{
    return trimBlanks(m_name);
}

QString CategoryEditorModel::savedColor() const
{
    return trimBlanks(m_color);
}

QString CategoryEditorModel::warningText()
{
    return QStringLiteral("须为 #RRGGBB 格式，例如 #4F46E5");
}

namespace {

std::optional<QDateTime> rebuilt(const QDateTime& selection, int hour, int minute)
{
    const QDateTime local = selection.toLocalTime();
    // With hour 9, a selection of 14:35:20 becomes 09:35:00 on the same local date.
    QDateTime result(local.date(), QTime(hour, minute, 0), Qt::LocalTime);
    // A wall time inside a spring-forward gap does not exist: Qt moves it, so compare back.
    if (!result.isValid() || result.time() != QTime(hour, minute, 0))
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QDateTime> HourMinute::withHour(const QDateTime& selection, int hour)
{
    if (!selection.isValid() || hour < 0 || hour > 23)
        return std::nullopt;
    // The minute is read in local time because rebuilt() uses the local date. At UTC+8, 23:30 UTC
    // is 07:30 the next day, so hour 9 gives 09:30 on that next day.
    return rebuilt(selection, hour, selection.toLocalTime().time().minute());
}

std::optional<QDateTime> HourMinute::withMinute(const QDateTime& selection, int minute)
{
    if (!selection.isValid() || minute < 0 || minute > 59)
        return std::nullopt;
    return rebuilt(selection, selection.toLocalTime().time().hour(), minute);
}

QString HourMinute::twoDigits(int value)
{
    // Pads but never cuts: 7 gives "07" and 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace kovalt
