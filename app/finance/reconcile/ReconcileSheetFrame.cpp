// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/ReconcileSheetFrame.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

// Lays out a fixed-size form dialog and ties its look to the model it owns. Button presses leave
// as cancelRequested and actionRequested, while runAction hands an action to the model. The
// model's changed signal then swaps the action button for the spinner, switches the cancel button
// and shows the error, and its settled signal goes on as actionSettled. Sections stack up in the
// body column, above the error box. Nothing here closes the dialog, since reject also only emits a
// signal.
ReconcileSheetFrame::ReconcileSheetFrame(const QString& title, const QString& actionLabel, QSize size, QWidget* parent)
    : QDialog(parent), m_model(new ReconcileSheetModel(this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    m_cancel = DSButton::ghost(QStringLiteral("取消"), DSColor::indigo, bar);
    m_cancel->setObjectName(QStringLiteral("sheetCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &ReconcileSheetFrame::cancelRequested);
    auto* heading = new KitLabel(title, Fonts::ui(ds::fontCallout, QFont::DemiBold), DSColor::gray900, bar);
    heading->setAlignment(Qt::AlignCenter);
    m_actionSlot = new QStackedWidget(bar);
    m_action = DSButton::ghost(actionLabel, DSColor::indigo, m_actionSlot);
    m_action->setObjectName(QStringLiteral("sheetAction"));
    connect(m_action, &QAbstractButton::clicked, this, &ReconcileSheetFrame::actionRequested);
    // The order of the pages matters: the button goes in first as index 0 and the spinner second
    // as index 1, the numbers the changed handler below uses.
    m_actionSlot->addWidget(m_action);
    SheetKeyboard::setAction(m_cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(m_action, SheetKeyboard::Action::Confirm);
    auto* spinnerBox = new QWidget(m_actionSlot);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addStretch(1);
    auto* spinner = new Spinner(16, spinnerBox);
    spinner->setObjectName(QStringLiteral("sheetSpinner"));
    spinnerRow->addWidget(spinner);
    m_actionSlot->addWidget(spinnerBox);
    // The slot's width is fixed, so swapping in the narrow spinner doesn't shift the bar. With
    // hints of 40 and 64 both sides become 64, which keeps the stretched heading centred.
    m_actionSlot->setFixedWidth(std::max(m_action->sizeHint().width(), m_cancel->sizeHint().width()));
    // setFixedWidth resizes the widget at once, so width() already holds the new value before any
    // layout has run.
    m_cancel->setFixedWidth(m_actionSlot->width());
    barRow->addWidget(m_cancel);
    barRow->addWidget(heading, 1);
    barRow->addWidget(m_actionSlot);
    root->addWidget(bar);

    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(16, 4, 16, 16);
    m_body->setSpacing(14);
    root->addWidget(body, 1);

    // A child of the body but not yet in its layout; setError puts it there on its first call.
    m_errorBox = new QWidget(body);
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new KitLabel(Symbols::glyph(u"exclamationmark.triangle.fill"), Fonts::icon(12), DSColor::expense, m_errorBox),
                        0, Qt::AlignTop);
    m_error = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::expense, m_errorBox);
    m_error->setObjectName(QStringLiteral("sheetError"));
    m_error->setWordWrap(true);
    errorRow->addWidget(m_error, 1);
    m_errorBox->hide();

    // Re-reads the whole state on each signal, so an error the model has dropped also disappears
    // here.
    connect(m_model, &ReconcileSheetModel::changed, this, [this] {
        const bool submitting = m_model->isSubmitting();
        m_actionSlot->setCurrentIndex(submitting ? 1 : 0);
        m_cancel->setEnabled(!submitting);
        setError(m_model->error());
    });
    connect(m_model, &ReconcileSheetModel::settled, this, &ReconcileSheetFrame::actionSettled);
}

QFormLayout* ReconcileSheetFrame::addSection(const QString& title, QWidget** box)
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!title.isEmpty())
        column->addWidget(new KitLabel(title, Fonts::ui(ds::fontFootnote), DSColor::gray500, section));
    auto* card = new Card(12, 10, section);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    card->contentLayout()->addLayout(form);
    column->addWidget(card);
    // The error section always stays last.
    const int at = m_body->indexOf(m_errorBox);
    // Before the first setError the index is -1 and the section is appended. Later, with the box
    // at index 2, the section goes in at 2 and the box moves to 3.
    m_body->insertWidget(at < 0 ? m_body->count() : at, section);
    if (box)
        *box = section;
    return form;
}

QWidget* ReconcileSheetFrame::addNote(QWidget* content, const QString& title)
{
    QWidget* section = nullptr;
    addSection(title, &section)->addRow(content);
    return section;
}

QWidget* ReconcileSheetFrame::trailing(QWidget* value)
{
    // Made without a parent; the layout that takes the row adopts it.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(value);
    return box;
}

void ReconcileSheetFrame::setError(const std::optional<QString>& message)
{
    // True on the first call only, so the box and the stretch that takes the spare height below it
    // are added once.
    if (m_body->indexOf(m_errorBox) < 0) {
        m_body->addWidget(m_errorBox);
        m_body->addStretch(1);
    }
    // Only a missing message hides the box; a message that is present but empty still shows it.
    m_errorBox->setVisible(message.has_value());
    m_error->setText(message.value_or(QString()));
}

// QDialog also comes here when the window is closed. The base method isn't called, so the dialog
// stays open until a receiver of the signal closes it.
void ReconcileSheetFrame::reject()
{
    // Escape counts as "取消", which is off while the action runs; the screen closes the sheet.
    if (!m_model->isSubmitting())
        emit cancelRequested();
}

QCoro::Task<void> ReconcileSheetFrame::runAction(ReconcileSheetModel::Action action)
{
    // The task is kept in this coroutine's frame for the whole wait. No member is touched after
    // the await.
    auto running = m_model->submit(std::move(action));
    co_await std::move(running);
}

} // namespace kovalt
