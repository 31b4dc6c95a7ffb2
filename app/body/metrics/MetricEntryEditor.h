// SPDX-License-Identifier: MIT
// The sheet "手动补录": one body-metric value typed by hand, handed to the body store, which shows
// it at once and writes it in the background; the sheet closes in the same step.
#pragma once

#include "app/body/metrics/BodyMetricsComponentsModel.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovalt {

class KitLabel;

class MetricEntryEditor : public QDialog {
    Q_OBJECT
public:
    MetricEntryEditor(BodyStore& store, const BodyScreenContext& context, QWidget* parent = nullptr);
    //! The sheet as `typed` holds it (a value not saved before).
    MetricEntryEditor(BodyStore& store, MetricEntryModel typed, QWidget* parent = nullptr);

    const MetricEntryModel& model() const { return m_model; }
    QComboBox* typeBox() const { return m_type; }
    KitLabel* valueSectionTitle() const { return m_valueTitle; }
    QLineEdit* valueField() const { return m_value; }
    KitLabel* unitLabel() const { return m_unit; }
    //! "请输入有效数字" under the field; hidden but for a number the sheet refuses in place.
    KitLabel* valueMessage() const { return m_message; }
    QDateEdit* dateField() const { return m_date; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void sync();
    void save();
    void fitNotes();

    BodyStore& m_store;
    MetricEntryModel m_model;
    QComboBox* m_type;
    KitLabel* m_valueTitle;
    QLineEdit* m_value;
    KitLabel* m_unit;
    KitLabel* m_message;
    QDateEdit* m_date;
    QPlainTextEdit* m_notes;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace kovalt
