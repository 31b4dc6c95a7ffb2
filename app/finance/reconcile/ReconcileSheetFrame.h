// SPDX-License-Identifier: MIT
// The frame shared by the reconcile screen's sheets: a window-modal dialog of fixed size with a
// title bar ("取消" on the left, the action on the right, a spinner in its place while the action
// runs) over a column of grouped form sections. The action runs through the sheet's model.
#pragma once

#include "app/finance/reconcile/ReconcileSheetModel.h"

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
    bool isSubmitting() const { return m_model->isSubmitting(); }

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
    //! Shows a refusal of the action before anything was sent.
    void refuse(const QString& message) { m_model->refuse(message); }
    //! Runs the action (nothing while one runs): a spinner in place of the action button and "取消"
    //! disabled meanwhile, then actionSettled() or the error shown.
    QCoro::Task<void> runAction(ReconcileSheetModel::Action action);

signals:
    void cancelRequested();
    void actionRequested();
    //! The action left its row settled: the sheet is done.
    void actionSettled();

private:
    QVBoxLayout* m_body;
    DSButton* m_cancel;
    DSButton* m_action;
    QStackedWidget* m_actionSlot;
    QWidget* m_errorBox = nullptr;
    KitLabel* m_error = nullptr;
    ReconcileSheetModel* m_model;
};

} // namespace kovalt
