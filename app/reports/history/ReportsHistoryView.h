// SPDX-License-Identifier: MIT
// The archived reports: "历史报告" with their count, the store's last failure above the content,
// then the rows, a spinner while a report loads into an empty list, or the empty card. It asks
// for the history each time it comes on screen and on F5; the rows have no action.
#pragma once

#include "app/reports/history/ReportsHistoryModel.h"

#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class EmptyStateCard;
class KitLabel;
class PageHeader;

class ReportsHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit ReportsHistoryView(ReportsStore& store, QWidget* parent = nullptr);

    ReportsHistoryModel& model() { return m_model; }
    PageHeader* header() const { return m_header; }
    KitLabel* errorLabel() const { return m_error; }
    QWidget* spinner() const { return m_spinner; }
    QWidget* rowsBox() const { return m_rows; }
    EmptyStateCard* emptyCard() const { return m_empty; }
    //! The rows on screen, in order.
    QList<QWidget*> rowWidgets() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync();

    ReportsHistoryModel m_model;
    PageHeader* m_header;
    KitLabel* m_error;
    QWidget* m_spinner;
    QWidget* m_rows;
    QVBoxLayout* m_rowList;
    EmptyStateCard* m_empty;
    std::vector<ReportsHistoryRow> m_shownRows;
};

} // namespace kovalt
