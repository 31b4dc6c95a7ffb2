// SPDX-License-Identifier: MIT
// The one sheet in which a finance or time category is created or edited (name and colour), and,
// when editing, deleted after a confirmation. It hands the values to the caller's closures and
// talks to no store.
#pragma once

#include "app/kit/editors/EditorModels.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace kovalt {

class CategoryPreviewChip;
class ColorPresetRow;
class DSButton;

class CategoryEditorSheet : public QDialog {
    Q_OBJECT
public:
    using Mode = std::optional<CategoryEditorModel::Edit>; //!< none creates
    using SaveHandler = std::function<void(const QString& name, const QString& color)>;

    CategoryEditorSheet(Mode mode, SaveHandler onSave, std::function<void()> onDelete = nullptr,
                        QWidget* parent = nullptr);

    const CategoryEditorModel& model() const { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    ColorPresetRow* colorRow() const { return m_colors; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* warningLabel() const { return m_warning; }
    //! The delete confirmation while it is open.
    QMessageBox* deleteConfirmation() const { return m_confirmBox; }

private:
    void refresh();
    void save();
    void askDelete();

    CategoryEditorModel m_model;
    SaveHandler m_onSave;
    std::function<void()> m_onDelete;
    CategoryPreviewChip* m_chip = nullptr;
    QLineEdit* m_name = nullptr;
    ColorPresetRow* m_colors = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
    QMessageBox* m_confirmBox = nullptr;
};

//! The "新增分类" row under a list of categories: indigo on indigoSoft, edged by the ring colour.
QAbstractButton* newCategoryRow();

//! The category an edit sheet opens on.
struct CategoryEditTarget {
    std::int64_t id = 0;
    CategoryEditorModel::Edit edit;
};

//! Opens the sheet over `host` unless `open` holds one already: the create sheet without a target,
//! else the edit sheet of the target. It saves and deletes through `model`'s create, update and
//! remove while the model is there, and deletes itself when it closes.
template <class Model>
void openCategoryEditor(QPointer<CategoryEditorSheet>& open, Model* model, std::optional<CategoryEditTarget> target,
                        QWidget* host, const QString& objectName = {})
{
    if (open)
        return;
    QPointer<Model> guard(model);
    CategoryEditorSheet* sheet = nullptr;
    if (!target) {
        sheet = new CategoryEditorSheet(std::nullopt, [guard](const QString& name, const QString& color) {
            if (guard)
                guard->create(name, color);
        }, nullptr, host);
    } else {
        const std::int64_t id = target->id;
        sheet = new CategoryEditorSheet(
            target->edit,
            [guard, id](const QString& name, const QString& color) {
                if (guard)
                    guard->update(id, name, color);
            },
            [guard, id] {
                if (guard)
                    guard->remove(id);
            },
            host);
    }
    sheet->setObjectName(objectName);
    QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    open = sheet;
    sheet->open();
}

} // namespace kovalt
