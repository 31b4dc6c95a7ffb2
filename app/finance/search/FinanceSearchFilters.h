// SPDX-License-Identifier: MIT
// The search sheet's filter panel: category, spender and currency pickers, the amount range, the
// date range switch with its two pickers, and the order. Each control writes into the search
// model at once; refresh() shows the model's state again (after "清空" or a store change). The
// switch unfolds and folds the pickers over 0.18 s (ease-in-out); "清空" folds them at once.
#pragma once

#include "app/finance/search/FinanceSearchModel.h"

#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace kovalt {

class Reveal;
class SegmentedPill;

class FinanceSearchFilters : public QWidget {
    Q_OBJECT
public:
    explicit FinanceSearchFilters(FinanceSearchModel& model, QWidget* parent = nullptr);

    void refresh();
    QWidget* dates() const { return m_dates; }

private:
    QComboBox* addPicker(QBoxLayout* row, const QString& label, const char* name);
    void fillPicker(QComboBox* picker, const std::vector<search::Choice>& choices, const std::optional<QString>& picked);
    QWidget* buildDates();
    QWidget* buildSort();

    FinanceSearchModel& m_model;
    QBoxLayout* m_pickers = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_spender = nullptr;
    QComboBox* m_currency = nullptr;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    QCheckBox* m_rangeToggle = nullptr;
    QWidget* m_dates = nullptr;
    Reveal* m_datesReveal = nullptr;
    QBoxLayout* m_dateRow = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    SegmentedPill* m_sortSegments = nullptr;
    QComboBox* m_sortMenu = nullptr;
};

} // namespace kovalt
