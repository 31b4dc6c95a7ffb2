// SPDX-License-Identifier: MIT
// The question asked before a deletion (or an archive): one place for the rule that Return and
// Escape keep the row.
#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace kovalt {

//! A window-modal warning over `parent` with the destructive `confirm` button ("confirmDelete")
//! and "取消" ("cancelDelete"), which is the default and the escape button: Return and Escape
//! keep the row. The texts are plain; the box deletes itself when closed. The caller connects
//! the answer and opens it.
QMessageBox* deleteQuestion(QWidget* parent, const QString& title, const QString& text,
                            const QString& confirm = QStringLiteral("删除"));

//! The destructive button of a box made by deleteQuestion().
QAbstractButton* deleteQuestionConfirm(const QMessageBox* box);

//! Opens a deleteQuestion() whose answer calls `confirmed` once its destructive button is pressed,
//! or `kept` (when given) once it closes any other way: "取消", Return, Escape, or closed by the
//! caller. Neither is called after `parent` is gone.
QMessageBox* askToDelete(QWidget* parent, const QString& title, const QString& text, std::function<void()> confirmed,
                         std::function<void()> kept = {}, const QString& confirm = QStringLiteral("删除"));

} // namespace kovalt
