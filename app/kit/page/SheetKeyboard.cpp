// SPDX-License-Identifier: MIT
#include "app/kit/page/SheetKeyboard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <optional>
#include <vector>

namespace kovalt {

namespace {

//! The property of a button that names its sheet action.
constexpr const char* kAction = "kovaltSheetAction";

//! A window-modal dialog of the application's own; the toolkit's alerts and file dialogs keep
//! their own focus rules.
QDialog* asSheet(QObject* object)
{
    auto* sheet = qobject_cast<QDialog*>(object);
    if (!sheet || !sheet->isWindow() || !sheet->parentWidget() || sheet->windowModality() != Qt::WindowModal)
        return nullptr;
    if (qobject_cast<QMessageBox*>(sheet) || qobject_cast<QFileDialog*>(sheet))
        return nullptr;
    return sheet;
}

std::optional<SheetKeyboard::Action> actionOf(const QWidget* widget)
{
    const QVariant value = widget->property(kAction);
    if (!value.isValid())
        return std::nullopt;
    return SheetKeyboard::Action(value.toInt());
}

//! True for an action of a sheet and for whatever is inside one.
bool inAction(const QWidget* widget, const QWidget* sheet)
{
    for (const QWidget* w = widget; w && w != sheet; w = w->parentWidget())
        if (actionOf(w))
            return true;
    return false;
}

//! A widget that takes typed text.
bool isTextField(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        // The line of a spin box or a combo box: the box itself is the field.
        return !line->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(line->parentWidget()) &&
               !qobject_cast<const QComboBox*>(line->parentWidget());
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return !rich->isReadOnly();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return false;
}

bool takesTab(const QWidget* widget, const QWidget* sheet)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(sheet);
}

//! Puts the sheet's actions after everything else in its Tab order, the confirming ones first,
//! and lets its multi-line fields pass Tab on. Done again before each Tab: a row built later joins
//! the order at its end, behind the actions.
void arrange(QDialog* sheet)
{
    for (auto* plain : sheet->findChildren<QPlainTextEdit*>())
        if (plain->window() == sheet)
            plain->setTabChangesFocus(true);
    for (auto* rich : sheet->findChildren<QTextEdit*>())
        if (rich->window() == sheet)
            rich->setTabChangesFocus(true);

    std::vector<QWidget*> confirming;
    std::vector<QWidget*> closing;
    QWidget* last = nullptr;
    for (QWidget* w = sheet->nextInFocusChain(); w != sheet; w = w->nextInFocusChain()) {
        if (const auto action = actionOf(w)) {
            (*action == SheetKeyboard::Action::Confirm ? confirming : closing).push_back(w);
        } else if (!inAction(w, sheet) && w->focusPolicy() != Qt::NoFocus) {
            last = w;
        }
    }
    if (!last)
        return;
    closing.insert(closing.begin(), confirming.begin(), confirming.end());
    for (QWidget* action : closing) {
        QWidget::setTabOrder(last, action);
        last = action;
    }
}

//! Where the focus goes when `sheet` opens: the field the sheet gave the focus to, else its first
//! text field, else the sheet itself, so that no button is pressed by a stray Space (Tab then goes
//! on to its first control).
QWidget* firstFocus(QDialog* sheet)
{
    QWidget* chosen = sheet->focusWidget();
    if (chosen && chosen != sheet && !inAction(chosen, sheet))
        return chosen;
    for (QWidget* w = sheet->nextInFocusChain(); w != sheet; w = w->nextInFocusChain())
        if (isTextField(w) && takesTab(w, sheet) && !inAction(w, sheet))
            return w;
    return sheet;
}

//! The window-modal dialogs and alerts over `window` keep the keys: the top one of them.
QWidget* blockingModal(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window || !modal->isVisible())
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal) {
        for (const QWidget* w = window; w; w = w->parentWidget())
            if (w == modal)
                return nullptr;
        return modal;
    }
    for (const QWidget* w = modal->parentWidget(); w; w = w->parentWidget())
        if (w->window() == window)
            return modal;
    return nullptr;
}

} // namespace

SheetKeyboard::SheetKeyboard(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

SheetKeyboard::~SheetKeyboard()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void SheetKeyboard::setAction(QAbstractButton* button, Action action)
{
    button->setProperty(kAction, int(action));
}

bool SheetKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: the type is asked first.
    switch (event->type()) {
    case QEvent::Show:
        if (QDialog* sheet = asSheet(watched)) {
            arrange(sheet);
            // Before the sheet is active: the window takes this focus when it is activated.
            firstFocus(sheet)->setFocus(Qt::OtherFocusReason);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            break;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (QDialog* sheet = widget ? asSheet(widget->window()) : nullptr)
            arrange(sheet);
        break;
    }
    case QEvent::WindowActivate: {
        // A window manager makes a window active when it is clicked, also one a sheet blocks: its
        // keys would then go nowhere. The sheet takes them back.
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow())
            break;
        if (QWidget* modal = blockingModal(window))
            QMetaObject::invokeMethod(modal, [modal = QPointer<QWidget>(modal)] {
                if (modal && modal->isVisible())
                    modal->activateWindow();
            }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace kovalt
