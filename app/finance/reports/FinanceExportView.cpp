// SPDX-License-Identifier: MIT
#include "app/finance/reports/FinanceExportView.h"

#include "app/finance/BannerView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/FileDialogs.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the export page once and then keeps it in step with its model through refresh, which runs
// on each changed signal. Input goes one way: the pickers write to the model, the model emits
// changed, and refresh reads the state back into the widgets. Choosing another month also starts a
// budget load, as does the first showing of the page. The export button takes the file's text,
// opens a save dialog and starts the save once a path is chosen; the outcome comes back through
// the model's messages and the two banners.
KitLabel* label(const QString& text, int size, const DynamicColor& color, QWidget* parent,
                QFont::Weight weight = QFont::Normal)
{
    return new KitLabel(text, Fonts::ui(size, weight), color, parent);
}

QWidget* rule(QWidget* parent)
{
    return new Hairline(parent);
}

} // namespace

// The model is a child of the view and goes with it. It keeps references to the app's stores and
// to the clock, so these must outlive the view.
FinanceExportView::FinanceExportView(AppState& app, QWidget* parent, const Clock& clock)
    : QScrollArea(parent), m_model(new FinanceExportModel(app.finance(), app.budget(), clock, this))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::marginPanel);
    column->setSpacing(ds::spacingColumn);
    column->addWidget(new PageHeader(QStringLiteral("导出"), {}, content));

    auto* monthCard = new TitledCard(QStringLiteral("选择月份"), nullptr, content);
    m_month = new QComboBox(monthCard);
    m_month->setObjectName(QStringLiteral("monthPicker"));
    m_month->setAccessibleName(QStringLiteral("月份"));
    m_month->setMinimumWidth(160);
    monthCard->contentLayout()->addWidget(m_month, 0, Qt::AlignLeft);
    // activated is sent for the user's choices only, so the index that refresh sets doesn't lead
    // back here.
    connect(m_month, &QComboBox::activated, this, [this](int index) {
        const QString month = m_month->itemText(index);
        // activated also comes when the current entry is picked again, which needs no new load.
        if (month == m_model->selectedMonth())
            return;
        // The month must be set before the load starts, because loadBudgetsForMonth reads it from
        // the model.
        m_model->setSelectedMonth(month);
        detach(m_model->loadBudgetsForMonth(), "export budgets");
    });
    column->addWidget(monthCard);

    auto* formatCard = new TitledCard(QStringLiteral("导出格式"), nullptr, content);
    using F = FinanceExportModel::ExportFormat;
    // The formats travel as integers and are cast back in the handler. refresh never sets this
    // control, so the starting value here has to match the model's default format.
    m_format = new SegmentedPill({{FinanceExportModel::formatLabel(F::csv), int(F::csv)},
                                  {FinanceExportModel::formatLabel(F::markdown), int(F::markdown)}},
                                 int(F::csv), formatCard);
    m_format->setObjectName(QStringLiteral("formatPicker"));
    m_format->setAccessibleName(QStringLiteral("格式"));
    connect(m_format, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& v) { m_model->setSelectedFormat(F(v.toInt())); });
    formatCard->contentLayout()->addWidget(m_format, 0, Qt::AlignLeft);
    column->addWidget(formatCard);

    auto* previewCard = new TitledCard(QStringLiteral("内容预览"), nullptr, content);
    auto* preview = previewCard->contentLayout();
    preview->setSpacing(ds::spacing);
    // previewRow stores the new value label in the member passed to it, so these rows must exist
    // before refresh first runs.
    preview->addWidget(previewRow(QStringLiteral("calendar"), QStringLiteral("月份"), m_previewMonth, previewCard));
    preview->addWidget(rule(previewCard));
    preview->addWidget(previewRow(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("交易笔数"), m_previewCount, previewCard));
    preview->addWidget(previewRow(QStringLiteral("dollarsign.circle"), QStringLiteral("总支出 (AUD)"), m_previewTotal, previewCard, true));
    // The rule and the row share one widget, so both vanish together when there are no budgets to
    // show.
    m_budgetBlock = new QWidget(previewCard);
    auto* budgetColumn = new QVBoxLayout(m_budgetBlock);
    budgetColumn->setContentsMargins(0, 0, 0, 0);
    budgetColumn->setSpacing(ds::spacing);
    budgetColumn->addWidget(rule(m_budgetBlock));
    budgetColumn->addWidget(previewRow(QStringLiteral("chart.bar"), QStringLiteral("含预算汇总"), m_previewBudgets, m_budgetBlock));
    preview->addWidget(m_budgetBlock);
    m_loadingRow = new QWidget(previewCard);
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(ds::spacingSmall);
    loading->addWidget(new Spinner(14, m_loadingRow));
    loading->addWidget(label(QStringLiteral("加载预算中…"), ds::fontSmall, DSColor::gray400, m_loadingRow));
    loading->addStretch(1);
    preview->addWidget(m_loadingRow);
    column->addWidget(previewCard);

    // Created without text or parent: refresh writes the label with the month, and the column's
    // layout adopts the button.
    m_export = DSButton::primary(QString());
    m_export->setSymbol(QStringLiteral("square.and.arrow.up"));
    m_export->setObjectName(QStringLiteral("exportButton"));
    connect(m_export, &QAbstractButton::clicked, this, &FinanceExportView::triggerExport);
    column->addWidget(m_export, 0, Qt::AlignHCenter);

    m_error = new BannerView(QString(), BannerView::Style::Error, content);
    m_error->setObjectName(QStringLiteral("errorBanner"));
    // Dismissing doesn't hide the banner directly. The model clears its message and emits changed,
    // and refresh then hides it.
    connect(m_error, &BannerView::dismissed, m_model, &FinanceExportModel::dismissError);
    m_success = new BannerView(QString(), BannerView::Style::Success, content);
    m_success->setObjectName(QStringLiteral("successBanner"));
    connect(m_success, &BannerView::dismissed, m_model, &FinanceExportModel::dismissSuccess);
    column->addWidget(m_error);
    column->addWidget(m_success);
    // The stretch keeps the cards at the top of a tall window; the 48 pixels stay below the
    // banners even when the page scrolls.
    column->addStretch(1);
    column->addSpacing(48);
    // The scroll area takes ownership of the content, whose layout has to be in place by now.
    setWidget(content);

    connect(m_model, &FinanceExportModel::changed, this, &FinanceExportView::refresh);
    // A first call by hand fills the page, since no signal has come yet. It uses the widgets
    // without null checks, so it has to stay after all of them are built.
    refresh();
}

QWidget* FinanceExportView::previewRow(const QString& symbol, const QString& text, KitLabel*& value, QWidget* parent,
                                       bool expense)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new KitLabel(Symbols::glyph(symbol), Fonts::icon(15), DSColor::indigo, row));
    layout->addWidget(label(text, ds::fontSmall, DSColor::gray500, row));
    layout->addStretch(1);
    // Hands the label back through the reference; its text stays empty until refresh sets it.
    value = label(QString(), ds::fontCallout, expense ? DSColor::expense : DSColor::gray700, row, QFont::Medium);
    layout->addWidget(value);
    return row;
}

void FinanceExportView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // The event comes each time the page is shown again, so the flag limits this load to the first
    // time.
    if (m_appeared)
        return;
    m_appeared = true;
    detach(m_model->loadBudgetsForMonth(), "export budgets");
}

QFileDialog* FinanceExportView::saveDialog() const
{
    // Null once the dialog has been deleted, because the QPointer clears itself.
    return m_dialog;
}

void FinanceExportView::triggerExport()
{
    // The text is fixed before the dialog opens. Changes to the month, format or stores while it
    // is open don't reach this file.
    const QString content = m_model->exportContent();
    const bool csv = m_model->selectedFormat() == FinanceExportModel::ExportFormat::csv;
    // A dialog left from an earlier export is replaced; deleteLater puts its deletion off until
    // control is back in the event loop.
    if (m_dialog)
        m_dialog->deleteLater();
    // For March 2025 as CSV this is the save folder followed by finance-2025-03-transactions.csv.
    const QString suggested = QDir(filedialogs::saveFolder()).filePath(m_model->defaultFilename());
    m_dialog = new QFileDialog(this, QStringLiteral("导出"), suggested,
                               csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Markdown (*.md *.txt)"));
    // QFileDialog starts in open mode, so without this it would ask for an existing file to read.
    m_dialog->setAcceptMode(QFileDialog::AcceptSave);
    m_dialog->selectFile(suggested);
    // Sent only when the dialog is accepted, so cancelling writes nothing. The handler holds its
    // own copy of the text.
    connect(m_dialog, &QFileDialog::fileSelected, this,
            [this, content](const QString& path) { detach(m_model->save(path, content), "export save"); });
    filedialogs::open(m_dialog);
}

void FinanceExportView::refresh()
{
    const FinanceExportModel& m = *m_model;
    const auto months = m.availableMonths();
    QStringList items;
    for (const QString& month : months)
        items << month;
    QStringList current;
    for (int i = 0; i < m_month->count(); ++i)
        current << m_month->itemText(i);
    // The list is rebuilt only when the months differ. Otherwise each change in a store would
    // empty the combo box, even while the user has it open.
    if (current != items) {
        m_month->clear();
        m_month->addItems(items);
    }
    // A selected month that isn't in the list gives -1, which leaves the box blank while the model
    // keeps its month.
    m_month->setCurrentIndex(items.indexOf(m.selectedMonth()));

    const auto txs = m.monthTransactions();
    const auto budgets = m.exportBudgets();
    m_previewMonth->setText(m.selectedMonth());
    m_previewCount->setText(QString::number(txs.size()) + QStringLiteral(" 笔"));
    m_previewTotal->setText(m.totalText());
    // With 4 budgets and CSV chosen the row reads "4 类"; with Markdown the block is hidden, though
    // its text is still set.
    const bool showBudgets = m.selectedFormat() == FinanceExportModel::ExportFormat::csv && !budgets.empty();
    m_budgetBlock->setVisible(showBudgets);
    m_previewBudgets->setText(QString::number(budgets.size()) + QStringLiteral(" 类"));
    m_loadingRow->setVisible(m.budgetsLoading());
    // Off during a load, so that a file isn't built before the month's budgets have arrived.
    m_export->setEnabled(!m.budgetsLoading());
    m_export->setText(QStringLiteral("导出 ") + m.selectedMonth());
    m_export->setSymbol(m.budgetsLoading() ? QString() : QStringLiteral("square.and.arrow.up"));
    m_error->setVisible(m.errorMessage().has_value());
    // The text is replaced only when there is a message; a hidden banner keeps its old one.
    if (m.errorMessage())
        m_error->setMessage(*m.errorMessage());
    m_success->setVisible(m.successMessage().has_value());
    if (m.successMessage())
        m_success->setMessage(*m.successMessage());
}

} // namespace kovalt
