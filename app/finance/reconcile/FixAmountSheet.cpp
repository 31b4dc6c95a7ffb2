// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/FixAmountSheet.h"

#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/store/Detach.h"

#include <QFormLayout>
#include <QLineEdit>

namespace kovalt {

// Builds a form around one near match and turns the typed text into a number for the confirm
// callback. Each edit runs refresh(), which reads the field again and sets both the hint and the
// save button, so the button is enabled just while parsedAmount() holds a value. The frame's
// action signal starts submit(), which parses once more and runs the callback through runAction().
// Cancelling and a settled action both end in m_onCancel, which therefore has to serve as the way
// out after a save too.
FixAmountSheet::FixAmountSheet(FuzzySuggestion suggestion, Confirm onConfirm, std::function<void()> onCancel,
                               QWidget* parent)
    : ReconcileSheetFrame(QStringLiteral("修正金额"), QStringLiteral("保存"), {420, 380}, parent),
      m_suggestion(std::move(suggestion)), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("FixAmountSheet"));
    auto* compare = addSection(QStringLiteral("对比"));
    compare->addRow(QStringLiteral("银行金额"), trailing(new AmountText(m_suggestion.bank_amount, m_suggestion.bank_currency,
                                                                     AmountText::Size::Body, true)));
    // Takes bank_currency like the row above, so the two figures are compared in one currency.
    compare->addRow(QStringLiteral("语音原记"), trailing(new AmountText(m_suggestion.voice_amount, m_suggestion.bank_currency,
                                                                     AmountText::Size::Body, true)));

    auto* amount = addSection(QStringLiteral("修正后金额"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("fixAmountField"));
    m_field->setPlaceholderText(QStringLiteral("输入正确金额"));
    m_field->setAccessibleName(QStringLiteral("修正后金额"));
    m_field->setFont(Fonts::mono(ds::fontBody));
    // Pre-filled once per opening; edits stay.
    m_field->setText(FinanceReconcileModel::fixAmountPrefill(m_suggestion.bank_amount));
    amount->addRow(m_field);
    m_hint = new KitLabel(QStringLiteral("金额必须是大于 0 的数字（且 ≤ 1,000,000）"), Fonts::ui(ds::fontCaption), DSColor::expense, this);
    m_hint->setObjectName(QStringLiteral("fixAmountHint"));
    amount->addRow(m_hint);

    auto* note = new KitLabel(QStringLiteral("修正后这笔语音记录的金额会被覆盖，并与该银行流水关联（标记为已对账）。"),
                              Fonts::ui(ds::fontCaption), DSColor::gray400, this);
    note->setWordWrap(true);
    addNote(note);
    setError(std::nullopt);

    connect(m_field, &QLineEdit::textChanged, this, &FixAmountSheet::refresh);
    connect(this, &ReconcileSheetFrame::cancelRequested, this, [this] { m_onCancel(); });
    connect(this, &ReconcileSheetFrame::actionRequested, this, [this] { detach(submit(), "fix amount"); });
    connect(this, &ReconcileSheetFrame::actionSettled, this, [this] { m_onCancel(); });
    // The pre-fill went in before textChanged was connected, so the hint and the button need this
    // first pass.
    refresh();
}

std::optional<double> FixAmountSheet::parsedAmount() const
{
    return FinanceReconcileModel::parseFixAmount(m_field->text());
}

void FixAmountSheet::refresh()
{
    m_hint->setVisible(FinanceReconcileModel::fixAmountHint(m_field->text()));
    actionButton()->setEnabled(parsedAmount().has_value());
}

QCoro::Task<void> FixAmountSheet::submit()
{
    // submit() is public and can be called while the button is disabled, so the text is checked
    // here again.
    const auto amount = parsedAmount();
    if (!amount)
        co_return;
    // The callback and the number are copied into the lambda; edits made while the action runs
    // don't change the amount being saved.
    auto running = runAction([confirm = m_onConfirm, value = *amount] { return confirm(value); });
    co_await std::move(running);
}

} // namespace kovalt
