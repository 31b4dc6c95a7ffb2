// SPDX-License-Identifier: MIT
// The budget edit sheet: one amount field per category prefilled from the month's budgets, and a
// save that replaces the whole month, refused while a field does not read as an amount. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/BudgetStore.h"
#include "core/records/Models.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

//! The field text of a stored budget: "%.0f" when above 0, else none (an empty field).
std::optional<QString> budgetPrefill(double budget);

//! What a save sends, or the message that refuses it.
struct BudgetDraftRefusal {
    QString message;
    bool operator==(const BudgetDraftRefusal&) const = default;
};
using BudgetDraftOutcome = std::variant<std::map<QString, double>, BudgetDraftRefusal>;

//! The month's map from the fields, in category order: an empty field or 0 clears a budget; a
//! positive C-locale number is sent; anything else ("1,200", "-50", "twelve") refuses the whole
//! save with "「<分类>」的预算不是有效金额" naming the first such category, since the save replaces
//! the month and would drop that budget unseen.
BudgetDraftOutcome budgetsFromDrafts(const std::vector<FinanceCategory>& categories,
                                     const std::map<QString, QString>& drafts);

class BudgetEditSheetModel : public QObject {
    Q_OBJECT
public:
    BudgetEditSheetModel(BudgetStore& store, QString month, std::vector<FinanceCategory> categories,
                         const std::map<QString, double>& budgets, QObject* parent = nullptr);

    const QString& month() const { return m_month; }
    //! "<month> 预算（AUD）".
    QString sectionTitle() const;
    const std::vector<FinanceCategory>& categories() const { return m_categories; }
    //! A field's text; empty for a category without one.
    QString draft(const QString& name) const;
    void setDraft(const QString& name, const QString& text);

    bool isSaving() const { return m_submit.busy(); }
    const std::optional<QString>& saveError() const { return m_submit.error(); }
    //! Sends the month's map and waits for it; `saved()` on success, else the message stays.
    void save();

signals:
    void changed();
    //! The store took the month: the sheet closes.
    void saved();

private:
    QCoro::Task<void> runSave(std::map<QString, double> budgets);

    QPointer<BudgetStore> m_store;
    QString m_month;
    std::vector<FinanceCategory> m_categories;
    std::map<QString, QString> m_drafts;
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
