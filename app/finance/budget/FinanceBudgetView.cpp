// SPDX-License-Identifier: MIT
#include "app/finance/budget/FinanceBudgetView.h"

#include "app/finance/budget/BudgetEditSheet.h"
#include "app/finance/budget/BudgetRowView.h"
#include "app/finance/categories/CategoryManagementView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/Clock.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Lays out the budget page once and then redraws it from a FinanceBudgetModel. The build functions
// create the widgets, and refresh, run after each changed signal, only sets their texts,
// visibility and rows. Typing a month goes to the model, which starts the load whose results come
// back through that same signal; showing the page starts a load too. The edit sheet writes to the
// same budget store the model listens to, so the page needs no separate path to learn of a save.
KitLabel* budgetHeaderLabel(const QString& text)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

FinanceBudgetView::FinanceBudgetView(AppState& app, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(new FinanceBudgetModel(app.budget(), app.finance(), initialBudgetMonth(clock.now()), this))
{
    setObjectName(QStringLiteral("financeBudgetView"));
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The toolbar is added outside the scroll area, so the edit button stays in place while the
    // page scrolls.
    outer->addWidget(buildToolbar());
    auto* scroll = scrollingPage();
    outer->addWidget(scroll, 1);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ds::marginPanel);
    column->setSpacing(ds::spacingLarge);
    column->addWidget(buildMonthRow());

    m_loadingRow = new QWidget;
    m_loadingRow->setObjectName(QStringLiteral("budgetLoading"));
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(ds::margins(ds::spacingColumn));
    loading->setSpacing(ds::spacingSmall);
    loading->addStretch(1);
    loading->addWidget(new Spinner(14));
    loading->addWidget(new KitLabel(QStringLiteral("加载预算…"), Fonts::ui(ds::fontSmall), SystemColor::secondaryLabel));
    loading->addStretch(1);
    column->addWidget(m_loadingRow);

    m_error = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::expense);
    m_error->setObjectName(QStringLiteral("budgetError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(ds::spacingLarge, 0, ds::spacingLarge, 0);
    column->addWidget(m_error);

    m_empty = new EmptyStateCard(QStringLiteral("dial.medium"), QStringLiteral("还没有设置预算"),
                                 QStringLiteral("点右上角「设预算」按月分类设定额度"));
    m_empty->setObjectName(QStringLiteral("budgetEmpty"));
    column->addWidget(m_empty);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("budgetList"));
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(ds::spacingSmall);
    list->addWidget(buildListHeader());
    // The rows have a layout of their own between header and summary, so refresh can clear them
    // without touching either.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(ds::spacingSmall);
    list->addLayout(m_rows);
    list->addWidget(buildSummary());
    column->addWidget(m_list);
    // Takes up the spare height, which keeps the content at the top when the list is short.
    column->addStretch(1);
    scroll->setWidget(page);

    connect(m_model, &FinanceBudgetModel::changed, this, &FinanceBudgetView::refresh);
    // Must come last: refresh dereferences widgets that the build functions and the code above
    // create. It also hides the parts that do not apply yet.
    refresh();
}

QWidget* FinanceBudgetView::buildToolbar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ds::marginCompact);
    row->addStretch(1);
    m_editButton = DSButton::secondary(QStringLiteral("设预算"), ControlSize::Small);
    m_editButton->setObjectName(QStringLiteral("editBudgetButton"));
    m_editButton->setSymbol(QStringLiteral("pencil"));
    m_editButton->setAccessibleName(QStringLiteral("设预算"));
    connect(m_editButton, &QAbstractButton::clicked, this, &FinanceBudgetView::openEditSheet);
    row->addWidget(m_editButton);
    return bar;
}

QWidget* FinanceBudgetView::buildMonthRow()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    row->addWidget(new KitLabel(QStringLiteral("月份"), Fonts::ui(ds::fontCallout, QFont::Medium), SystemColor::secondaryLabel));
    row->addStretch(1);
    // The month list is never filled, so the month is always typed.
    m_month = new QLineEdit(m_model->month());
    m_month->setObjectName(QStringLiteral("monthField"));
    m_month->setPlaceholderText(QStringLiteral("YYYY-MM"));
    m_month->setAccessibleName(QStringLiteral("月份"));
    m_month->setFont(Fonts::ui(ds::fontCallout));
    m_month->setAlignment(Qt::AlignRight);
    m_month->setFixedWidth(100);
    // textChanged fires on every keystroke, so half-typed months reach the model as well: on the
    // way to "2026-05" the text "2026-0" brings up the format message and loads nothing.
    connect(m_month, &QLineEdit::textChanged, m_model, &FinanceBudgetModel::setMonth);
    row->addWidget(m_month);
    return box;
}

QWidget* FinanceBudgetView::buildListHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ds::spacingSmall, 0, ds::spacingSmall, 0);
    row->setSpacing(ds::spacingSmall);
    auto* category = budgetHeaderLabel(QStringLiteral("分类"));
    // Replaces the trailing alignment from budgetHeaderLabel, which suits only the two amount
    // columns.
    category->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(category, 1);
    for (const QString& text : {QStringLiteral("实际"), QStringLiteral("预算")}) {
        KitLabel* label = budgetHeaderLabel(text);
        label->setFixedWidth(kBudgetColumnWidth);
        row->addWidget(label);
    }
    return header;
}

// Builds the totals with empty texts; refresh fills them and hides the whole block while there are
// no rows.
QWidget* FinanceBudgetView::buildSummary()
{
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("budgetSummary"));
    auto* stack = new QVBoxLayout(m_summary);
    stack->setContentsMargins(0, ds::spacingTight, 0, 0);
    stack->setSpacing(ds::spacingSmall);
    stack->addWidget(new CategoryDivider);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(ds::margins(ds::spacingSmall, ds::spacingTight));
    row->addWidget(new KitLabel(QStringLiteral("合计"), Fonts::ui(ds::fontCallout, QFont::Medium), SystemColor::label));
    row->addStretch(1);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(ds::spacingHairline);
    m_totalActual = new KitLabel(QString(), Fonts::ui(ds::fontCallout, QFont::Medium), SystemColor::label);
    m_totalActual->setObjectName(QStringLiteral("totalActual"));
    m_totalActual->setAlignment(Qt::AlignRight);
    totals->addWidget(m_totalActual);
    m_totalBudget = new KitLabel(QString(), Fonts::ui(ds::fontSmall), SystemColor::secondaryLabel);
    m_totalBudget->setObjectName(QStringLiteral("totalBudget"));
    m_totalBudget->setAlignment(Qt::AlignRight);
    totals->addWidget(m_totalBudget);
    row->addLayout(totals);
    stack->addLayout(row);
    return m_summary;
}

void FinanceBudgetView::refresh()
{
    // Writes only a differing text. setText moves the cursor to the end, which would disturb
    // someone editing in the middle of the month.
    if (m_month->text() != m_model->month())
        m_month->setText(m_model->month());
    m_editButton->setEnabled(m_model->canEdit());
    m_loadingRow->setVisible(m_model->isLoading());
    const std::optional<QString> error = m_model->errorMessage();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    // Fetched once, because the model rebuilds the rows on each call, and used for the visibility,
    // the comparison and the totals.
    const std::vector<BudgetRow> rows = m_model->rows();
    // The card waits for the load to end, so it does not flash up first. As the rows fall back to
    // the categories, it appears only when there are no budgets, no spending in the month and no
    // categories.
    const bool empty = rows.empty() && !m_model->isLoading();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    m_summary->setVisible(!rows.empty());
    // Many signals change only the loading or error state. Comparing the rows by value spares the
    // row widgets from being rebuilt for those.
    if (rows != m_shown) {
        m_shown = rows;
        clearLayout(m_rows);
        for (const BudgetRow& row : m_shown)
            m_rows->addWidget(new BudgetRowView(row));
    }
    const BudgetTotals totals = budgetTotals(rows);
    m_totalActual->setText(budgetTotalMoney(totals.actual));
    // The total turns to the expense colour by the same rule as a row: a total budget above 0 and
    // more spent than that.
    m_totalActual->setColor(totals.over() ? DSColor::expense : SystemColor::label);
    const std::optional<QString> line = budgetSummaryLine(totals);
    m_totalBudget->setText(line.value_or(QString()));
    // Without a total budget the line is hidden, not shown as zero.
    m_totalBudget->setVisible(line.has_value());
}

void FinanceBudgetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show from within the application, such as switching to this page, starts a
    // load.
    if (!event->spontaneous())
        m_model->load();
}

void FinanceBudgetView::openEditSheet()
{
    // Allows one sheet at a time and repeats the canEdit check behind the button's enabled state.
    // The store pointers are tested because they are dereferenced below and become null once a
    // store is destroyed.
    if (m_sheet || !m_model->canEdit() || !m_model->budgetStore() || !m_model->financeStore())
        return;
    // The sheet works on the month, categories and budgets as they are now. canEdit has made sure
    // that the budgets belong to that month, which matters because a save replaces the whole
    // month.
    auto* sheet = new BudgetEditSheet(*m_model->budgetStore(), m_model->month(), m_model->financeStore()->categories(),
                                      m_model->budgetStore()->budgets(), this);
    // finished follows both a save and a cancel, so either way the sheet is freed. deleteLater
    // waits for the event loop, as the sheet is still running its own code when it emits the
    // signal.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    m_sheet = sheet;
    // open returns at once and does not wait for the sheet to close, so nothing after this call
    // may rely on a result.
    sheet->open();
}

} // namespace kovalt
