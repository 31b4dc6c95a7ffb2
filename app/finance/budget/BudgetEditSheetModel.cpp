// SPDX-License-Identifier: MIT
#include "app/finance/budget/BudgetEditSheetModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/kit/text/FixedDecimals.h"
#include "core/store/Detach.h"

namespace kovalt {

// Turns stored budgets into field texts and the edited texts back into the map that a save sends.
// The constructor fills the drafts, setDraft overwrites them as the user types, and save parses
// them all before anything reaches the store. A refusal becomes the error held by m_submit;
// otherwise runSave sends the map in a detached coroutine and emits saved only when the reply
// carries a value.
std::optional<QString> budgetPrefill(double budget)
{
    // Written as a negation so that NaN is turned away along with zero and negative budgets.
    if (!(budget > 0))
        return std::nullopt;
    return fixedDecimals(budget, 0);
}

BudgetDraftOutcome budgetsFromDrafts(const std::vector<FinanceCategory>& categories,
                                     const std::map<QString, QString>& drafts)
{
    std::map<QString, double> sent;
    for (const FinanceCategory& category : categories) {
        const auto draft = drafts.find(category.name);
        // A category never given a draft and one whose field was emptied are treated alike:
        // neither gets an entry in the map.
        if (draft == drafts.end() || draft->second.isEmpty())
            continue;
        const std::optional<double> value = readCNumber(draft->second);
        if (!value || *value < 0)
            return BudgetDraftRefusal{QStringLiteral("「%1」的预算不是有效金额").arg(category.name)};
        // Zero is valid but not sent. Drafts "300", "" and "0" for three categories give a map
        // with the single entry 300.
        if (*value > 0)
            sent[category.name] = *value;
    }
    return sent;
}

BudgetEditSheetModel::BudgetEditSheetModel(BudgetStore& store, QString month, std::vector<FinanceCategory> categories,
                                           const std::map<QString, double>& budgets, QObject* parent)
    : QObject(parent), m_store(&store), m_month(std::move(month)), m_categories(std::move(categories))
{
    for (const FinanceCategory& category : m_categories) {
        const auto budget = budgets.find(category.name);
        if (budget == budgets.end())
            continue;
        if (const std::optional<QString> text = budgetPrefill(budget->second))
            m_drafts[category.name] = *text;
    }
}

QString BudgetEditSheetModel::sectionTitle() const
{
    return m_month + QStringLiteral(" 预算（AUD）");
}

QString BudgetEditSheetModel::draft(const QString& name) const
{
    const auto it = m_drafts.find(name);
    return it == m_drafts.end() ? QString() : it->second;
}

void BudgetEditSheetModel::setDraft(const QString& name, const QString& text)
{
    // Emits no changed signal, as the field being typed in already shows the text.
    m_drafts[name] = text;
}

void BudgetEditSheetModel::save()
{
    // A second click during a running save does nothing, and neither does a save after the store
    // is destroyed, when the QPointer is null.
    if (m_submit.busy() || !m_store)
        return;
    BudgetDraftOutcome outcome = budgetsFromDrafts(m_categories, m_drafts);
    if (const auto* refusal = std::get_if<BudgetDraftRefusal>(&outcome)) {
        m_submit.setError(refusal->message);
        return;
    }
    // The refusal case has returned above, so the variant can only hold the map here.
    detach(runSave(std::get<std::map<QString, double>>(std::move(outcome))), "budget save");
}

QCoro::Task<void> BudgetEditSheetModel::runSave(std::map<QString, double> budgets)
{
    auto saving = m_submit.run(this, [this, budgets = std::move(budgets)] { return m_store->save(m_month, budgets); });
    const std::optional<StoreReply<std::map<QString, double>>> reply = co_await std::move(saving);
    // A missing reply and a reply without a value both end here silently, which keeps the sheet
    // open.
    if (reply && reply->value)
        emit saved();
}

} // namespace kovalt
