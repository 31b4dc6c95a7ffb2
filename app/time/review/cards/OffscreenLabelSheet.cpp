// SPDX-License-Identifier: MIT
#include "app/time/review/cards/OffscreenLabelSheet.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/OffscreenLabelSheetModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kovalt {

// Builds a window-modal dialog that asks for one text label for a time entry and hands it back
// through a signal. The constructor lays out a button bar above the question, the entry's time
// line and the text field, then wires them up. Each edit runs the field's text through
// offscreenLabelFromText to decide whether confirming is possible, and confirm() applies the same
// function again before it emits labelConfirmed and accepts. present() wraps this for callers: it
// creates the sheet, ties its deletion to the finished signal, connects the callback and opens it.
OffscreenLabelSheet::OffscreenLabelSheet(const TimeEntry& entry, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("offscreenLabelSheet"));
    setWindowTitle(QStringLiteral("贴标签"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Plain buttons, never a dialog default: Return in the field must not confirm.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(ds::marginBar);
    auto* cancel = DSButton::ghost(QStringLiteral("取消"), DSColor::indigo);
    cancel->setObjectName(QStringLiteral("offscreenLabelCancelButton"));
    m_cancel = cancel;
    bar->addWidget(cancel);
    bar->addStretch(1);
    bar->addWidget(uiLabel(QStringLiteral("贴标签"), ds::fontHeadline, DSColor::gray900, this, QFont::DemiBold));
    bar->addStretch(1);
    auto* confirmButton = DSButton::ghost(QStringLiteral("确认"), DSColor::indigo);
    confirmButton->setObjectName(QStringLiteral("offscreenLabelConfirmButton"));
    m_confirm = confirmButton;
    SheetKeyboard::setAction(cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(confirmButton, SheetKeyboard::Action::Confirm);
    bar->addWidget(confirmButton);
    outer->addLayout(bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(ds::marginSheet);
    body->setSpacing(ds::spacingLarge);
    body->addWidget(uiLabel(QStringLiteral("这段离屏时间在做什么？"), ds::fontHeadline, DSColor::gray900, this,
                            QFont::DemiBold));
    auto* timeLine =
        new KitLabel(offscreenLabelTimeLine(entry), Fonts::figures(ds::fontSmall), DSColor::gray400, this);
    timeLine->setObjectName(QStringLiteral("offscreenLabelTimeLabel"));
    body->addWidget(timeLine);
    m_field->setObjectName(QStringLiteral("offscreenLabelLineEdit"));
    m_field->setPlaceholderText(QStringLiteral("例：散步、接电话、开会…"));
    m_field->setAccessibleName(QStringLiteral("标签"));
    m_field->setFont(Fonts::ui(ds::fontCallout));
    body->addWidget(m_field);
    body->addStretch(1);
    // The body takes the stretch, so extra height goes below the field and the bar keeps its own
    // height.
    outer->addLayout(body, 1);

    // The trimmed result decides, not the raw text: two spaces give no label and leave the button
    // disabled, while " 散步 " enables it.
    const auto updateConfirm = [this] { m_confirm->setEnabled(offscreenLabelFromText(m_field->text()).has_value()); };
    connect(m_field, &QLineEdit::textChanged, this, updateConfirm);
    // textChanged fires only on a change, so the empty field of a new sheet needs this first call
    // to start with confirm disabled.
    updateConfirm();
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, &OffscreenLabelSheet::confirm);
}

void OffscreenLabelSheet::confirm()
{
    // The text is checked again here, so a call with a blank field emits nothing and leaves the
    // sheet open, whatever state the button is in.
    const std::optional<QString> label = offscreenLabelFromText(m_field->text());
    if (!label)
        return;
    emit labelConfirmed(*label);
    accept();
}

OffscreenLabelSheet* OffscreenLabelSheet::present(QWidget* parent, const TimeEntry& entry,
                                                  std::function<void(const QString&)> onConfirm)
{
    auto* sheet = new OffscreenLabelSheet(entry, parent);
    // Accept and reject only hide a dialog; every ending frees it.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // With the sheet as context, the connection and whatever the callback captured go away with
    // it. Cancelling emits no label, so the callback does not run then.
    connect(sheet, &OffscreenLabelSheet::labelConfirmed, sheet, std::move(onConfirm));
    // open() returns at once, so the caller gets the pointer while the sheet is still up. It must
    // not be used once the sheet has finished, because deletion follows from the event loop.
    sheet->open();
    return sheet;
}

} // namespace kovalt
