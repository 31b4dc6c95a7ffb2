// SPDX-License-Identifier: MIT
// The reports section's content: the screen its sub-screen key selects, built afresh: the report
// viewer (daily, weekly or monthly at first), the history, or the mail and deadline screens the
// shell makes.
#pragma once

#include "app/reports/ReportsViewModel.h"

#include <QWidget>

namespace kovalt {

class ReportsStore;

class ReportsView : public QWidget {
    Q_OBJECT
public:
    ReportsView(ReportsStore& store, const QString& sub, ReportsScreenContext context = {}, QWidget* parent = nullptr);

    const QString& sub() const { return m_sub; }
    ReportsPage shownPage() const { return m_shown; }
    QWidget* page() const { return m_page; }

private:
    QString m_sub;
    ReportsPage m_shown;
    QWidget* m_page;
};

} // namespace kovalt
