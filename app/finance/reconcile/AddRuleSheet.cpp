// SPDX-License-Identifier: MIT
#include "app/finance/reconcile/AddRuleSheet.h"

#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/records/TrimBlanks.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace kovalt {

// Collects a keyword, a match type and an optional reason for an auto-ignore rule and hands them
// to the callback given by the presenter. A change of keyword or match type runs refresh(), which
// updates the hint and enables the action button. The frame's signals lead to the two callbacks:
// the action passes on the trimmed texts, cancel passes nothing. The sheet does not store the rule
// or close itself.
AddRuleSheet::AddRuleSheet(Add onAdd, std::function<void()> onCancel, QWidget* parent)
    : ReconcileSheetFrame(QStringLiteral("新增自动忽略规则"), QStringLiteral("添加"), {420, 360}, parent),
      m_onAdd(std::move(onAdd)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("AddRuleSheet"));
    auto* keyword = addSection(QStringLiteral("关键词"));
    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(QStringLiteral("patternField"));
    m_pattern->setPlaceholderText(QStringLiteral("例如 Transfer to / BPAY / 利息"));
    m_pattern->setAccessibleName(QStringLiteral("关键词"));
    keyword->addRow(m_pattern);
    m_matchType = new QComboBox(this);
    m_matchType->setObjectName(QStringLiteral("matchTypePicker"));
    m_matchType->setAccessibleName(QStringLiteral("匹配方式"));
    // The shown text is for the user; the item data, "substring" or "prefix", is what reaches the
    // hint and the add callback.
    m_matchType->addItem(QStringLiteral("包含（substring）"), QStringLiteral("substring"));
    m_matchType->addItem(QStringLiteral("前缀（prefix）"), QStringLiteral("prefix"));
    keyword->addRow(QStringLiteral("匹配方式"), m_matchType);

    auto* reason = addSection(QStringLiteral("说明（可选）"));
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setPlaceholderText(QStringLiteral("例如 自动转账 / 银行手续费"));
    m_reason->setAccessibleName(QStringLiteral("说明（可选）"));
    reason->addRow(m_reason);

    m_hint = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::gray400, this);
    m_hint->setObjectName(QStringLiteral("ruleHint"));
    addNote(m_hint);
    setError(std::nullopt);

    connect(m_pattern, &QLineEdit::textChanged, this, &AddRuleSheet::refresh);
    connect(m_matchType, &QComboBox::currentIndexChanged, this, &AddRuleSheet::refresh);
    connect(this, &ReconcileSheetFrame::cancelRequested, this, [this] { m_onCancel(); });
    connect(this, &ReconcileSheetFrame::actionRequested, this, [this] {
        const QString pattern = trimBlanks(m_pattern->text());
        // Tested again although refresh() disables the button for a blank keyword, so an action
        // request by another path cannot add an empty pattern either.
        if (pattern.isEmpty())
            return;
        m_onAdd(pattern, m_matchType->currentData().toString(), trimBlanks(m_reason->text()));
    });
    // The first addItem already selected an entry before the signals were connected, so the hint
    // and the disabled button need this first call.
    refresh();
}

// A keyword made of blanks counts as empty, by the same trimming as in the action handler, so the
// button and the handler agree.
void AddRuleSheet::refresh()
{
    m_hint->setText(FinanceReconcileModel::addRuleHint(m_matchType->currentData().toString()));
    actionButton()->setEnabled(!trimBlanks(m_pattern->text()).isEmpty());
}

} // namespace kovalt
