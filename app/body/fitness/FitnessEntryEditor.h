// SPDX-License-Identifier: MIT
// The window-modal workout form "记录训练" / "编辑训练": type chips and a custom type, duration,
// calories and distance, intensity, day and notes. "保存" hands a checked request to the caller
// (the form stays as it is; the caller closes it), or alerts and keeps every field.
#pragma once

#include "app/body/fitness/FitnessEntryEditorModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <array>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace kovalt {

class SegmentedPill;

//! One type chip: a symbol and a label on a capsule, tinted when selected.
class FitnessTypeChip : public QAbstractButton {
    Q_OBJECT
public:
    FitnessTypeChip(const QString& icon, const QString& label, bool custom, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    //! The colour of the symbol and label as painted now.
    QColor contentColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    bool m_custom;
    bool m_selected = false;
};

class FitnessEntryEditor : public QDialog {
    Q_OBJECT
public:
    FitnessEntryEditor(QDate today, std::optional<FitnessEntry> entry, QWidget* parent = nullptr);
    //! The form as `form` holds it (one not saved before).
    explicit FitnessEntryEditor(FitnessEntryEditorModel form, QWidget* parent = nullptr);

    const FitnessEntryEditorModel& form() const { return m_form; }
    //! The seven quick chips in order, then "自定义".
    const std::vector<FitnessTypeChip*>& chips() const { return m_chips; }
    QLineEdit* customField() const { return m_custom; }
    QLineEdit* durationField() const { return m_duration; }
    QLineEdit* caloriesField() const { return m_calories; }
    QLineEdit* distanceField() const { return m_distance; }
    //! "请输入有效数字" under a number field; hidden while the form takes its number.
    QLabel* message(FitnessEntryEditorModel::NumberField field) const { return m_messages[std::size_t(field)]; }
    SegmentedPill* intensityPicker() const { return m_intensity; }
    QDateEdit* dateField() const { return m_date; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    //! The alert while it is open.
    QMessageBox* alert() const;

    //! What "保存" does: nothing while a field refuses its number (the button is disabled and
    //! the field says why).
    void trySave();

signals:
    void saved(const CreateFitnessRequest& request);
    void cancelled();

private:
    void showChips();
    void showRefusals();
    QWidget* numericRow(FitnessEntryEditorModel::NumberField which, const QString& icon, const QString& label,
                        const QString& placeholder, const QString& unit, QLineEdit** field, QString& bound);

    FitnessEntryEditorModel m_form;
    std::vector<FitnessTypeChip*> m_chips;
    QLineEdit* m_custom = nullptr;
    QLineEdit* m_duration = nullptr;
    QLineEdit* m_calories = nullptr;
    QLineEdit* m_distance = nullptr;
    std::array<QLabel*, 3> m_messages{};
    SegmentedPill* m_intensity = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<QMessageBox> m_alert;
};

} // namespace kovalt
