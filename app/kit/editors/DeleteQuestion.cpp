// SPDX-License-Identifier: MIT
#include "app/kit/editors/DeleteQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace kovalt {

// Builds a warning box with one destructive and one keeping button, and turns its outcome into a
// callback. askToDelete() gets the box from deleteQuestion(), finds the destructive button by
// object name and connects the answer before opening. The box deletes itself on closing, so
// callers should not hold on to a bare pointer.
QMessageBox* deleteQuestion(QWidget* parent, const QString& title, const QString& text, const QString& confirm)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(confirm, QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    box->setEscapeButton(cancel);
    // Return must not delete: it presses the default button.
    box->setDefaultButton(cancel);
    return box;
}

QAbstractButton* deleteQuestionConfirm(const QMessageBox* box)
{
    // The name must stay the one set in deleteQuestion().
    return box->findChild<QPushButton*>(QStringLiteral("confirmDelete"));
}

QMessageBox* askToDelete(QWidget* parent, const QString& title, const QString& text, std::function<void()> confirmed,
                         std::function<void()> kept, const QString& confirm)
{
    QMessageBox* box = deleteQuestion(parent, title, text, confirm);
    QAbstractButton* remove = deleteQuestionConfirm(box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, remove, confirmed = std::move(confirmed), kept = std::move(kept)] {
                         // A box closed without a click has no clicked button and so counts as
                         // kept. `confirmed` is called untested and must hold a function.
                         if (box->clickedButton() == remove)
                             confirmed();
                         else if (kept)
                             kept();
                     });
    box->open();
    return box;
}

} // namespace kovalt
