// SPDX-License-Identifier: MIT
// Rules of the kit's editors: the colour preset row, the category editor sheet and the hour and
// minute picker. QtCore only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovalt {

//! The colour preset row's twelve presets and its selection rule.
struct ColorPresets {
    static const QStringList& presets();
    //! The swatch is selected when the bound text equals it ignoring letter case (no trimming).
    static bool isSelected(const QString& bound, const QString& preset);
    //! The preview dot is drawn in the bound colour only when the text is a valid colour.
    static bool previewShowsColor(const QString& bound);
};

//! The state and rules of the category editor sheet.
class CategoryEditorModel {
public:
    static constexpr const char16_t* kDefaultColor = u"#4F46E5";

    struct Edit {
        QString name;
        QString color;
    };

    //! Create mode (none) or edit mode with the category's current name and colour.
    explicit CategoryEditorModel(std::optional<Edit> edit, bool hasDelete = false);

    bool isEdit() const { return m_edit; }
    QString title() const;        //!< "编辑分类" / "新增分类"
    QString confirmLabel() const; //!< "保存" / "创建"
    bool showsDelete() const { return m_edit && m_hasDelete; }

    const QString& name() const { return m_name; }
    const QString& color() const { return m_color; }
    void setName(const QString& name) { m_name = name; }
    void setColor(const QString& color) { m_color = color; }

    //! A name that is not blank (spaces and tabs) and a colour of the "#RRGGBB" form.
    bool canSave() const;
    //! The warning "须为 #RRGGBB 格式，例如 #4F46E5" shows for a non-empty text that is no colour.
    bool showsColorWarning() const;
    //! The preview chip's text: the trimmed name, or the placeholder "分类名称预览".
    QString previewText() const;
    bool previewIsPlaceholder() const;
    //! What onSave receives: both texts trimmed of spaces and tabs (letter case kept), so a saved
    //! colour always draws.
    QString savedName() const;
    QString savedColor() const;

    static QString warningText();

private:
    bool m_edit;
    bool m_hasDelete;
    QString m_name;
    QString m_color;
};

//! The hour and minute picker's write: only the hour or the minute of the day in the device's
//! time zone changes and the seconds are cleared. None when that wall time does not exist (a
//! daylight-saving gap); the selection then stays.
struct HourMinute {
    static std::optional<QDateTime> withHour(const QDateTime& selection, int hour);
    static std::optional<QDateTime> withMinute(const QDateTime& selection, int minute);
    //! "00".."23" / "00".."59".
    static QString twoDigits(int value);
};

} // namespace kovalt
