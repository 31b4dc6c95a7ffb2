// SPDX-License-Identifier: MIT
// The frame shared by the reconcile screen's sheets: a window-modal dialog of fixed size with a
// title bar ("取消" on the left, the action on the right, a spinner in its place while the action
// runs) over a column of grouped form sections.
#pragma once

#include <QDialog>

#include <optional>

class QStackedWidget;
class QVBoxLayout;
class QFormLayout;

namespace kovalt {

class DSButton;
class KitLabel;

class ReconcileSheetFrame : public QDialog {
    Q_OBJECT
public:
    ReconcileSheetFrame(const QString& title, const QString& actionLabel, QSize size, QWidget* parent);

    DSButton* cancelButton() const { return m_cancel; }
    DSButton* actionButton() const { return m_action; }
    //! Spinner in place of the action, "取消" disabled.
    void setSubmitting(bool submitting);
    bool isSubmitting() const { return m_submitting; }

protected:
    //! A titled group of rows; without a title just the group.
    QFormLayout* addSection(const QString& title, QWidget** box = nullptr);
    //! A group holding one widget.
    QWidget* addNote(QWidget* content, const QString& title = QString());
    //! `value` pushed to the trailing edge of its form row.
    static QWidget* trailing(QWidget* value);
    //! The error section, hidden until set.
    void setError(const std::optional<QString>& message);
    void reject() override;

signals:
    void cancelRequested();
    void actionRequested();

private:
    QVBoxLayout* m_body;
    DSButton* m_cancel;
    DSButton* m_action;
    QStackedWidget* m_actionSlot;
    QWidget* m_errorBox = nullptr;
    KitLabel* m_error = nullptr;
    bool m_submitting = false;
};

} // namespace kovalt
