// SPDX-License-Identifier: MIT
// The month export screen: month and format, a preview of what the file holds, and the save
// through the save dialog, with an error and a success banner.
#pragma once

#include "app/finance/reports/FinanceExportModel.h"

#include <QPointer>
#include <QScrollArea>

class QComboBox;
class QFileDialog;
class QVBoxLayout;

namespace kovalt {

class AppState;
class BannerView;
class DSButton;
class KitLabel;
class SegmentedPill;
class Spinner;

class FinanceExportView : public QScrollArea {
    Q_OBJECT
public:
    explicit FinanceExportView(AppState& app, QWidget* parent = nullptr, const Clock& clock = Clock::system());

    FinanceExportModel& model() const { return *m_model; }
    //! "导出": builds the file's text now and opens the save dialog with the default name.
    void triggerExport();
    //! The save dialog until it has closed, if any.
    QFileDialog* saveDialog() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* previewRow(const QString& symbol, const QString& label, KitLabel*& value, QWidget* parent, bool expense = false);
    void refresh();

    FinanceExportModel* m_model;
    QComboBox* m_month = nullptr;
    SegmentedPill* m_format = nullptr;
    KitLabel* m_previewMonth = nullptr;
    KitLabel* m_previewCount = nullptr;
    KitLabel* m_previewTotal = nullptr;
    QWidget* m_budgetBlock = nullptr;
    KitLabel* m_previewBudgets = nullptr;
    QWidget* m_loadingRow = nullptr;
    DSButton* m_export = nullptr;
    BannerView* m_error = nullptr;
    BannerView* m_success = nullptr;
    QPointer<QFileDialog> m_dialog;
    bool m_appeared = false;
};

} // namespace kovalt
