// SPDX-License-Identifier: MIT
// One account: its balance summary, and three tabs: the month's flow with the expense categories
// and the transactions, the bank-statement reconcile, and the balance reconcile with its gap
// options. A menu edits or deletes the account.
#pragma once

#include "app/finance/accounts/FinanceAccountsModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMessageBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kovalt {

class AccountEditSheet;
class ReportBalanceSheet;

class FinanceAccountDetailView : public QWidget {
    Q_OBJECT
public:
    //! Builds the statement reconcile screen that the CSV tab embeds; the host supplies it.
    using ReconcileFactory = std::function<QWidget*()>;

    //! `embedded` leaves closing and sizing to the host; otherwise the view has its own "关闭".
    FinanceAccountDetailView(FinanceStore& store, std::int64_t accountID, bool embedded,
                             ReconcileFactory reconcileFactory = nullptr, QWidget* parent = nullptr);
    ~FinanceAccountDetailView() override;

    AccountDetailModel& model() const { return *m_model; }
    //! The account's name, or "账户" while it is missing.
    QString title() const;
    bool showsMissingAccount() const;

    QAbstractButton* closeButton() const { return m_close; }
    QToolButton* menuButton() const { return m_menu; }
    QAction* editAction() const { return m_edit; }
    QAction* deleteAction() const { return m_delete; }
    QAbstractButton* tabButton(AccountDetailTab tab) const;
    QLabel* actionMessageLabel() const { return m_message; }
    //! The page of the selected tab.
    QWidget* tabPage() const;
    //! The reconcile screen while the CSV tab shows it.
    QWidget* reconcileScreen() const { return m_reconcile; }
    //! The height the CSV tab gives the reconcile screen at least.
    static constexpr int kReconcileMinimumHeight = 320;
    QAbstractButton* parkButton() const { return m_park; }
    QAbstractButton* ignoreButton() const { return m_ignore; }
    QAbstractButton* reportButton() const { return m_report; }
    QAbstractButton* goToBalanceButton() const { return m_goToBalance; }
    QMessageBox* deleteConfirmation() const;
    AccountEditSheet* editSheet() const;
    ReportBalanceSheet* reportSheet() const;

    void openEdit();
    void openReportBalance();
    void askDelete();

signals:
    //! "关闭", or the account was deleted: the host closes the view.
    void closeRequested();

private:
    void rebuild();
    QWidget* buildHeader(const Account& account);
    QWidget* buildTabRow();
    QWidget* buildOverview(const Account& account);
    QWidget* buildCsv(const Account& account);
    QWidget* buildBalance(const Account& account);

    FinanceStore& m_store;
    AccountDetailModel* m_model;
    bool m_embedded;
    ReconcileFactory m_reconcileFactory;
    QLabel* m_title;
    QAbstractButton* m_close = nullptr;
    QToolButton* m_menu;
    QAction* m_edit;
    QAction* m_delete;
    QStackedWidget* m_stack;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_message = nullptr;
    std::vector<std::pair<AccountDetailTab, QAbstractButton*>> m_tabs;
    QPointer<QWidget> m_reconcile;
    QAbstractButton* m_park = nullptr;
    QAbstractButton* m_ignore = nullptr;
    QAbstractButton* m_report = nullptr;
    QAbstractButton* m_goToBalance = nullptr;
    QPointer<QMessageBox> m_confirm;
    QPointer<AccountEditSheet> m_editSheet;
    QPointer<ReportBalanceSheet> m_reportSheet;
};

} // namespace kovalt
