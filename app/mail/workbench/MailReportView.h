// SPDX-License-Identifier: MIT
// The reports organ's "mail" screen: the mail workbench, a split view whose list column (280 to
// 420 px wide, 340 at first) cannot be folded away, beside the selected mail's detail pane or
// the placeholder. It refreshes the mail store each time it is shown.
#pragma once

#include <QSplitter>
#include <QWidget>

class QStackedWidget;

namespace kovalt {

class MailDetailPane;
class MailEmptyDetail;
class MailListPane;
class MailStore;

namespace mail {
class MailWorkbenchModel;
}

//! The split view with its one selection; the ads section's switch and the mailbox start afresh
//! with each workbench.
class MailWorkbenchMac : public QSplitter {
    Q_OBJECT
public:
    explicit MailWorkbenchMac(MailStore& store, QWidget* parent = nullptr);

    mail::MailWorkbenchModel& model() const { return *m_model; }
    MailListPane* listPane() const { return m_list; }
    QStackedWidget* detailColumn() const { return m_detail; }
    MailEmptyDetail* emptyDetail() const { return m_emptyDetail; }
    MailDetailPane* detailPane() const { return m_detailPane; }

private:
    void showSelection();

    mail::MailWorkbenchModel* m_model;
    MailListPane* m_list;
    QStackedWidget* m_detail;
    MailEmptyDetail* m_emptyDetail;
    MailDetailPane* m_detailPane;
};

class MailReportView : public QWidget {
    Q_OBJECT
public:
    explicit MailReportView(MailStore& store, QWidget* parent = nullptr);

    MailWorkbenchMac* workbench() const { return m_workbench; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MailWorkbenchMac* m_workbench;
};

} // namespace kovalt
