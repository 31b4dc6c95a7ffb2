// SPDX-License-Identifier: MIT
// The ledger's category sheet: categories in sections by group, a create sheet and the edit sheet
// of one category. A row's context menu and the Delete key delete it without asking.
#pragma once

#include "app/finance/categories/CategoryManagementModel.h"
#include "app/finance/accounts/FinanceAccountSheets.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class KitLabel;

//! A filled circle in a category's colour text (the standard grey when it does not read).
class CategoryDot : public QWidget {
    Q_OBJECT
public:
    CategoryDot(const QString& hex, int side, QWidget* parent = nullptr);
    const QString& hex() const { return m_hex; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    int m_side;
};

//! A hairline between rows in the gray200 of the current appearance.
class CategoryDivider : public QWidget {
    Q_OBJECT
public:
    explicit CategoryDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! The name and colour form of the create and edit sheets (420 × 320). It edits `form` in place and
//! signals "submitted" only while the form can be saved; the host closes it or shows an error.
class CategoryFormSheet : public FormSheet {
    Q_OBJECT
public:
    //! Edits `shared` when given (it outlives the sheet), else a form of its own.
    CategoryFormSheet(const QString& title, const QString& confirmLabel, CategoryForm* shared, QWidget* parent);

    const CategoryForm& form() const { return *m_form; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* colorField() const { return m_color; }
    void showError(const QString& message) { setErrorText(message); }
    using FormSheet::errorLabel;

signals:
    void submitted();

protected:
    //! Puts `form` into the fields.
    void fill(const CategoryForm& form);

private:
    void refresh();

    CategoryForm m_own;
    CategoryForm* m_form;
    QLineEdit* m_name;
    QLineEdit* m_color;
};

//! The edit sheet of one category: its own copy of the name and colour, refilled from the
//! category each time it is shown; the title keeps the stored name.
class CategoryEditSheet : public CategoryFormSheet {
    Q_OBJECT
public:
    CategoryEditSheet(const FinanceCategory& category, QWidget* parent);
    const FinanceCategory& category() const { return m_category; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    FinanceCategory m_category;
};

class CategoryManagementView : public QDialog {
    Q_OBJECT
public:
    explicit CategoryManagementView(FinanceStore& store, QWidget* parent = nullptr);

    CategoryManagementModel& model() { return *m_model; }
    //! The open create or edit sheet, or null.
    CategoryFormSheet* createSheet() const { return m_createSheet; }
    CategoryEditSheet* editSheet() const { return m_editSheet; }

    void openCreate();
    void openEdit(const FinanceCategory& category);

private:
    void rebuild();
    QWidget* sectionHeader(const CategoryGroup& group);
    QWidget* categoryRow(const FinanceCategory& category);

    CategoryManagementModel* m_model;
    KitLabel* m_title;
    QVBoxLayout* m_list;
    std::optional<std::vector<FinanceCategory>> m_shown;
    QPointer<CategoryFormSheet> m_createSheet;
    QPointer<CategoryEditSheet> m_editSheet;
};

} // namespace kovalt
