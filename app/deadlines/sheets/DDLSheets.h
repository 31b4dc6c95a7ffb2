// SPDX-License-Identifier: MIT
// The deadline add and edit sheets: window-modal 520 × 620 dialogs with "取消" and a bold
// confirmation, built from the form pieces. Each loads the course names once when shown and
// hands its request to the caller before it closes; it never waits for the store.
#pragma once

#include "app/deadlines/sheets/DDLFormModel.h"
#include "core/client/CancelToken.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kovalt {

class DDLCourseField;
class DDLFormCard;
class DDLFormRow;
class DDLStore;
class KitLabel;
class Reveal;
class SegmentedPill;

//! What both sheets share: the bar, the scrolling column, the text fields, the 学校 and 备注
//! cards and the course load.
class DDLSheetBase : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{520, 620};

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* titleField() const { return m_title; }
    QDateEdit* dateField() const { return m_date; }
    QLineEdit* timeField() const { return m_time; }
    DDLCourseField* courseField() const { return m_course; }
    QLineEdit* examTimeField() const { return m_examTime; }
    QLineEdit* venueField() const { return m_venue; }
    QLineEdit* seatField() const { return m_seat; }
    QLineEdit* formatField() const { return m_format; }
    QPlainTextEdit* noteField() const { return m_note; }
    //! The 学校 card; hidden for kinds that are not school kinds.
    DDLFormCard* schoolCard() const { return m_school; }
    //! True once the exam rows show (or are on their way in).
    bool showsExamRows() const;
    //! The exam rows with their dividers, one block under the course row.
    QWidget* examRows() const { return m_examRows; }

protected:
    DDLSheetBase(DDLStore& store, const QString& title, const QString& confirm, QWidget* parent);
    //! The fields the widgets write; set by the sheet before it builds its rows.
    void bindFields(ddl::DDLFormFields& fields) { m_fields = &fields; }
    ~DDLSheetBase() override;

    //! The 基本 card's rows go here, then buildLowerCards() adds 学校 and 备注.
    QVBoxLayout* column() const { return m_column; }
    DDLFormRow* titleRow();
    DDLFormRow* dateRow(QDate day);
    DDLFormRow* timeRow();
    void buildLowerCards();
    //! Shows the 学校 card and the exam rows for `kind`; hidden fields keep their values. With
    //! `animated`, exam rows that come or go in a shown card unfold or fold (0.18 s, ease-in-out).
    void showKind(DDLKind kind, bool animated = false);
    void updateConfirm();
    virtual void submit() = 0;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLineEdit* textField(const QString& placeholder, QString& bound, const QString& accessibleName);
    void loadCourses();

    DDLStore& m_store;
    ddl::DDLFormFields* m_fields = nullptr;
    CancelSource m_courseLoad;
    bool m_loadStarted = false;
    QVBoxLayout* m_column;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    QLineEdit* m_title = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_time = nullptr;
    DDLFormCard* m_school = nullptr;
    DDLCourseField* m_course = nullptr;
    QWidget* m_examRows = nullptr;
    Reveal* m_examReveal = nullptr;
    QLineEdit* m_examTime = nullptr;
    QLineEdit* m_venue = nullptr;
    QLineEdit* m_seat = nullptr;
    QLineEdit* m_format = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

class DDLAddSheet : public DDLSheetBase {
    Q_OBJECT
public:
    //! The request, and the form it was made from.
    using OnCreate = std::function<void(const DDLCreateRequest&, const ddl::DDLAddForm&)>;
    DDLAddSheet(DDLStore& store, QDate today, OnCreate onCreate, QWidget* parent = nullptr);
    //! The sheet as `form` holds it (one not saved before).
    DDLAddSheet(DDLStore& store, ddl::DDLAddForm form, OnCreate onCreate, QWidget* parent = nullptr);

    const ddl::DDLAddForm& form() const { return m_form; }
    SegmentedPill* kindPicker() const { return m_kind; }

protected:
    void submit() override;

private:
    ddl::DDLAddForm m_form;
    OnCreate m_onCreate;
    SegmentedPill* m_kind;
};

class DDLEditSheet : public DDLSheetBase {
    Q_OBJECT
public:
    using OnUpdate = std::function<void(const DDLUpdateRequest&, const ddl::DDLEditForm&)>;
    DDLEditSheet(DDLStore& store, const DDLItem& item, QDate today, OnUpdate onUpdate, QWidget* parent = nullptr);
    //! The sheet as `form` holds it (an edit not saved before).
    DDLEditSheet(DDLStore& store, ddl::DDLEditForm form, OnUpdate onUpdate, QWidget* parent = nullptr);

    const ddl::DDLEditForm& form() const { return m_form; }

protected:
    void submit() override;

private:
    ddl::DDLEditForm m_form;
    OnUpdate m_onUpdate;
};

} // namespace kovalt
