// SPDX-License-Identifier: MIT
#include "app/finance/budget/BudgetEditSheet.h"

#include "app/finance/categories/CategoryManagementModel.h"
#include "app/finance/categories/CategoryManagementView.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovalt {

// Builds a form with one amount row per category and keeps it in step with a BudgetEditSheetModel.
// Each edit goes straight into the model's drafts, and the confirm button runs the model's save.
// The model's changed signal leads to refresh, which redraws the buttons, spinner and error text,
// while its saved signal accepts the dialog. A refused or failed save therefore only refreshes the
// sheet and leaves the typed amounts in place.
BudgetEditSheet::BudgetEditSheet(BudgetStore& store, const QString& month, std::vector<FinanceCategory> categories,
                                 const std::map<QString, double>& budgets, QWidget* parent)
    : FormSheet(QStringLiteral("设置预算"), QStringLiteral("保存"), QSize(520, 600), parent)
    , m_model(new BudgetEditSheetModel(store, month, std::move(categories), budgets, this))
{
    setObjectName(QStringLiteral("budgetEditSheet"));
    QVBoxLayout* section = addSection(m_model->sectionTitle());
    for (const FinanceCategory& category : m_model->categories()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(ds::spacingMedium);
        row->addWidget(new CategoryDot(categoryDotHex(category), 10));
        row->addWidget(new KitLabel(category.name, Fonts::ui(ds::fontCallout), SystemColor::label), 1);
        auto* field = new QLineEdit(m_model->draft(category.name));
        field->setObjectName(QStringLiteral("budgetField"));
        field->setProperty("category", category.name);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setAccessibleName(category.name + QStringLiteral(" 预算"));
        field->setFont(Fonts::ui(ds::fontCallout));
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(100);
        // textEdited reports the user's typing only, so the prefilled text is not written back as
        // a draft. The name is copied into the lambda because the lambda outlives this loop.
        connect(field, &QLineEdit::textEdited, this, [this, name = category.name](const QString& text) {
            m_model->setDraft(name, text);
        });
        row->addWidget(field);
        section->addLayout(row);
        m_fields.push_back(field);
    }
    setErrorText(std::nullopt);

    // While saving the confirm button shows a spinner in place of its text.
    m_spinner = new Spinner(14, confirmButton());
    m_spinner->setObjectName(QStringLiteral("savingSpinner"));
    m_spinner->hide();
    connect(confirmButton(), &QPushButton::clicked, m_model, &BudgetEditSheetModel::save);
    connect(m_model, &BudgetEditSheetModel::changed, this, &BudgetEditSheet::refresh);
    connect(m_model, &BudgetEditSheetModel::saved, this, &QDialog::accept);
    // Sets the first state by hand, since no changed signal has come yet. It must follow the
    // creation of m_spinner, which refresh dereferences.
    refresh();
}

void BudgetEditSheet::reject()
{
    // Neither "取消" nor Escape closes the sheet while its save runs.
    if (!m_model->isSaving())
        FormSheet::reject();
}

// Compares the "category" property set in the constructor; if two categories share a name, the
// first field is returned.
QLineEdit* BudgetEditSheet::field(const QString& category) const
{
    for (QLineEdit* f : m_fields)
        if (f->property("category").toString() == category)
            return f;
    return nullptr;
}

void BudgetEditSheet::refresh()
{
    const bool saving = m_model->isSaving();
    cancelButton()->setEnabled(!saving);
    confirmButton()->setText(saving ? QString() : QStringLiteral("保存"));
    // The visible text is empty during a save, so the accessible name is set separately and stays
    // the same in both states.
    confirmButton()->setAccessibleName(QStringLiteral("保存"));
    // The spinner is a plain child of the button and sits in no layout, so it is centred by hand
    // from the current sizes: a 14-pixel spinner in an 80-pixel button goes to x = 33.
    m_spinner->move((confirmButton()->width() - m_spinner->width()) / 2, (confirmButton()->height() - m_spinner->height()) / 2);
    m_spinner->setVisible(saving);
    setErrorText(m_model->saveError());
}

} // namespace kovalt
