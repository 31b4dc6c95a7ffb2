// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/CreateFromBankSheet.h"

#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/store/Detach.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace kovalt {

namespace {

// Shows an unmatched bank row and gathers what is needed to book it as a transaction. The
// constructor lists the row's fixed values, fills the category and spender pickers and blocks the
// action for an invalid amount. Pressing the action runs submit(), which builds the request from
// the current fields and hands it to the create callback through the frame's runAction. When the
// frame reports the action as settled, the sheet leaves through the same callback as cancel.
KitLabel* value(const QString& text, QWidget* parent)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontBody), DSColor::gray700, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The row is moved into the sheet because request() needs it later. The categories and the default
// spender are read during construction and not kept.
CreateFromBankSheet::CreateFromBankSheet(UnmatchedRow row, const QString& defaultSpender,
                                         const std::vector<FinanceCategory>& categories, Create onCreate,
                                         std::function<void()> onCancel, QWidget* parent)
    : ReconcileSheetFrame(QStringLiteral("补录这笔流水"), QStringLiteral("补录"), {460, 480}, parent),
      m_row(std::move(row)), m_onCreate(std::move(onCreate)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("CreateFromBankSheet"));
    using M = FinanceReconcileModel;
    auto* bank = addSection(QStringLiteral("银行流水"));
    bank->addRow(QStringLiteral("金额"), trailing(new AmountText(m_row.amount, M::rowCurrency(m_row), AmountText::Size::Body, true)));
    bank->addRow(QStringLiteral("日期"), value(m_row.date.value_or(QStringLiteral("—")), this));
    bank->addRow(QStringLiteral("描述"), value(m_row.description.value_or(QStringLiteral("—")), this));

    auto* entry = addSection(QStringLiteral("入账信息"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    m_category->setAccessibleName(QStringLiteral("分类"));
    const auto names = M::categoryNames(categories);
    for (const QString& name : names)
        m_category->addItem(name, name);
    // Finds an entry in each case: categoryNames returns at least one name, and initialCategory
    // picks one from that list.
    m_category->setCurrentIndex(m_category->findData(M::initialCategory(names)));
    entry->addRow(QStringLiteral("分类"), m_category);
    m_spender = new QComboBox(this);
    m_spender->setObjectName(QStringLiteral("spenderPicker"));
    m_spender->setAccessibleName(QStringLiteral("付款人"));
    // The data keeps the stored value while the label may differ: "split" is shown as 拆分, and the
    // two names are shown as they are.
    for (const QString& option : {QStringLiteral("Arvel"), QStringLiteral("Selka"), QStringLiteral("split")})
        m_spender->addItem(M::spenderLabel(option), option);
    // A value outside the three options is kept until the user picks one.
    if (m_spender->findData(defaultSpender) < 0)
        m_spender->addItem(defaultSpender, defaultSpender);
    // Found in either case, as a default outside the three options has just been added as a fourth
    // entry.
    m_spender->setCurrentIndex(m_spender->findData(defaultSpender));
    entry->addRow(QStringLiteral("付款人"), m_spender);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("中文描述（可选）"));
    m_description->setAccessibleName(QStringLiteral("中文描述（可选）"));
    entry->addRow(m_description);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("备注（可选）"));
    m_note->setAccessibleName(QStringLiteral("备注（可选）"));
    entry->addRow(m_note);

    // An amount of zero or below cannot be booked. The user sees why, and the button below stays
    // disabled because the row does not change while the sheet is open.
    if (!M::rowAmountValid(m_row)) {
        auto* warning = new KitLabel(M::invalidAmountText(m_row), Fonts::ui(ds::fontCaption), DSColor::expense, this);
        warning->setObjectName(QStringLiteral("invalidAmount"));
        warning->setWordWrap(true);
        addNote(warning);
    }
    setError(std::nullopt);
    actionButton()->setEnabled(M::rowAmountValid(m_row));

    connect(this, &ReconcileSheetFrame::cancelRequested, this, [this] { m_onCancel(); });
    connect(this, &ReconcileSheetFrame::actionRequested, this, [this] { detach(submit(), "create from bank"); });
    // A settled action leaves by the cancel callback, so the presenter has one way to close the
    // sheet.
    connect(this, &ReconcileSheetFrame::actionSettled, this, [this] { m_onCancel(); });
}

// Reads the pickers' data, not their shown labels, and the fields as they are at the time of the
// call. Blanks around the two texts are trimmed in createRequest.
ReconcileCreateFromBankRequest CreateFromBankSheet::request() const
{
    return FinanceReconcileModel::createRequest(m_row, m_category->currentData().toString(),
                                                m_spender->currentData().toString(), m_description->text(),
                                                m_note->text());
}

QCoro::Task<void> CreateFromBankSheet::submit()
{
    // A second press while the first request is running does nothing, so the row is not sent
    // twice.
    if (isSubmitting())
        co_return;
    // Repeats the button's condition because submit() is public and can be called without the
    // button.
    if (!FinanceReconcileModel::rowAmountValid(m_row)) {
        refuse(QStringLiteral("流水金额无效，无法补录"));
        co_return;
    }
    // The lambda owns copies of the callback and of the request, so edits made in the fields while
    // it runs do not alter what is sent.
    auto running = runAction([create = m_onCreate, body = request()] { return create(body); });
    co_await std::move(running);
}

} // namespace kovalt
