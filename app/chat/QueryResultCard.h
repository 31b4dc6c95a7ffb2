// SPDX-License-Identifier: MIT
// The card of one query result: the domain's symbol, the headline and, under a summary, the
// title; a click on the header opens the rows, one monospaced line each, in a scroll area of at
// most 280 px. It starts collapsed.
#pragma once

#include "app/chat/QueryResultModel.h"
#include "app/kit/theme/Paint.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace kovalt {


class QueryResultCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsMaxHeight = 280;
    static const DynamicColor& accentColor(QueryResultModel::Accent accent);

    explicit QueryResultCard(QueryResultBlock block, QWidget* parent = nullptr);

    const QueryResultModel& model() const { return m_model; }
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* header() const { return m_header; }
    QLabel* headlineLabel() const { return m_headline; }
    //! None without a summary.
    QLabel* secondLabel() const { return m_second; }
    //! None without rows.
    QLabel* chevronLabel() const { return m_chevron; }
    //! Built when the card first opens.
    QScrollArea* rowsArea() const { return m_rows; }
    std::vector<QLabel*> rowLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void buildRows();

    QueryResultModel m_model;
    bool m_expanded = false;
    QAbstractButton* m_header;
    QLabel* m_headline = nullptr;
    QLabel* m_second = nullptr;
    KitLabel* m_chevron = nullptr;
    QWidget* m_divider = nullptr;
    QScrollArea* m_rows = nullptr;
};

} // namespace kovalt
