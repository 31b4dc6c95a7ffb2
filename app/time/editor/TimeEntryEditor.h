// SPDX-License-Identifier: MIT
// The window-modal sheet in which one time entry is created, changed or deleted. Every time
// screen opens it the same way:
//
//     TimeEntryEditor::present(app.time(), TimeEditorMode::create(day), [] { … }, this, clock);
//     TimeEntryEditor::present(app.time(), TimeEditorMode::edit(entry), onDone, this, clock);
//
// Saving and deleting hand the request to the time store, call `onDone` and close; the store
// shows the change and reports a refusal in its own state. "取消" only closes.
#pragma once

#include "app/time/editor/TimeEntryEditorModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kovalt {

class AdaptiveHMPicker;
class CategoryChip;
class Clock;
class DSButton;
class KitLabel;
class TimeStore;

class TimeEntryEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 560;

    //! `clock` gives "now" (Clock::system() when null). Prefills each time it is shown.
    TimeEntryEditor(TimeStore& store, TimeEditorMode mode, std::function<void()> onDone,
                    const Clock* clock = nullptr, QWidget* parent = nullptr);

    //! Opens a new editor window-modal over `parent`; it deletes itself once closed.
    static TimeEntryEditor* present(TimeStore& store, TimeEditorMode mode, std::function<void()> onDone,
                                    QWidget* parent, const Clock* clock = nullptr);
    //! The same, holding what `draft` holds (an entry not saved before).
    static TimeEntryEditor* present(TimeStore& store, TimeEditorDraft draft, std::function<void()> onDone,
                                    QWidget* parent, const Clock* clock = nullptr);

    TimeEntryEditorModel& model() const { return *m_model; }
    //! The sheet's identity: "create" or "edit-<id>".
    QString editorId() const { return m_model->mode().id(); }

    QLineEdit* activityField() const { return m_activity; }
    QDateEdit* dateField() const { return m_date; }
    AdaptiveHMPicker* startPicker() const { return m_start; }
    AdaptiveHMPicker* endPicker() const { return m_end; }
    KitLabel* durationLabel() const { return m_duration; }
    KitLabel* overnightTag() const { return m_overnight; }
    //! The chip of a category id, or "无分类" for none; null when there is none such.
    QAbstractButton* categoryChip(std::optional<std::int64_t> id) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    //! Edit mode only.
    DSButton* deleteButton() const { return m_delete; }
    //! "删除这条时间记录？" while it is open.
    QMessageBox* deleteQuestion() const { return m_question; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTimeSection();
    void rebuildChips();
    void refresh();
    void showDeleteQuestion();
    void finish();

    TimeEntryEditorModel* m_model;
    std::function<void()> m_onDone;
    QLineEdit* m_activity = nullptr;
    QDateEdit* m_date = nullptr;
    AdaptiveHMPicker* m_start = nullptr;
    AdaptiveHMPicker* m_end = nullptr;
    KitLabel* m_duration = nullptr;
    KitLabel* m_overnight = nullptr;
    QWidget* m_chipBox = nullptr;
    QGridLayout* m_chips = nullptr;
    std::vector<TimeCategory> m_chipCategories;
    bool m_chipsBuilt = false;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    DSButton* m_delete = nullptr;
    QPointer<QMessageBox> m_question;
};

} // namespace kovalt
