// SPDX-License-Identifier: MIT
// The grouped-card look of both deadline sheets: a titled card, a row of symbol, label and
// content, the divider between rows, the kind picker, and the course field.
#pragma once

#include "app/deadlines/sheets/DDLFormModel.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class DSButton;
class SegmentedPill;

//! A title over a rounded, bordered, shadowed body whose rows stack without spacing.
class DDLFormCard : public QWidget {
    Q_OBJECT
public:
    explicit DDLFormCard(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    //! Rows that bring their own dividers, added as they are.
    void addBlock(QWidget* block);

private:
    QWidget* m_body;
    QVBoxLayout* m_rows;
};

//! A symbol, a label 72 wide and the content filling the rest; at least 44 high.
class DDLFormRow : public QWidget {
    Q_OBJECT
public:
    DDLFormRow(const QString& icon, const QString& label, QWidget* content, QWidget* parent = nullptr);
    void setIcon(const QString& icon);

private:
    QHBoxLayout* m_layout;
    QWidget* m_icon;
};

//! A hairline starting under the rows' content column.
QWidget* ddlFormDivider(QWidget* parent = nullptr);

//! The four kinds as segments, by their display names.
SegmentedPill* ddlKindSegmented(DDLKind selection, QWidget* parent = nullptr);

//! The course input: "加载课程…", the list ("无" then the names) with "自定义", or the typed
//! name with "选列表" when there is a list. It shows and writes the sheet's DDLCourseState.
class DDLCourseField : public QWidget {
    Q_OBJECT
public:
    DDLCourseField(ddl::DDLCourseState& state, QWidget* parent = nullptr);
    //! Shows the state again (after a load).
    void refresh();
    ddl::DDLCourseForm form() const { return m_form; }
    QComboBox* picker() const { return m_picker; }
    QLineEdit* customField() const { return m_custom; }
    DSButton* customButton() const { return m_toCustom; }
    DSButton* pickListButton() const { return m_toList; }

private:
    ddl::DDLCourseState& m_state;
    ddl::DDLCourseForm m_form = ddl::DDLCourseForm::Custom;
    QWidget* m_loading;
    QWidget* m_pickerRow;
    QComboBox* m_picker;
    DSButton* m_toCustom;
    QWidget* m_customRow;
    QLineEdit* m_custom;
    DSButton* m_toList;
    bool m_filling = false;
};

} // namespace kovalt
