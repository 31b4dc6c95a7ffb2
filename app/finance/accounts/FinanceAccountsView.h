// SPDX-License-Identifier: MIT
// The accounts sub-screen: one owner's accounts at a time in their own order, each with this
// month's flow and how its balance is kept; drag to reorder, open an account's detail, create an
// account, move money between two.
#pragma once

#include "app/finance/accounts/FinanceAccountDetailView.h"
#include "app/finance/accounts/FinanceAccountsModel.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QWidget>

#include <set>

class QDialog;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace kovalt {

class AccountEditSheet;
class DSButton;
class EmptyStateCard;
class SectionStatusBanner;
class SegmentedPill;
class TransferSheet;

//! The rows of one owner tab, in the order the list shows them.
class AccountListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr const char* kMimeType = "application/x-kovalt-account-rows";
    enum Role { SubtitleRole = Qt::UserRole + 1, IdRole };

    explicit AccountListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(QString owner, std::vector<Account> accounts, std::vector<QString> subtitles);
    const std::vector<Account>& accounts() const { return m_accounts; }
    const QString& owner() const { return m_owner; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    //! The owner and the dragged row numbers.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    //! The rows of a drag from this list while it still shows the same owner's accounts.
    std::optional<std::set<int>> draggedRows(const QMimeData* data) const;

private:
    QString m_owner;
    std::vector<Account> m_accounts;
    std::vector<QString> m_subtitles;
};

//! The list: rows drawn as AccountRow, moved by dragging within it.
class AccountReorderList : public QListView {
    Q_OBJECT
public:
    explicit AccountReorderList(QWidget* parent = nullptr);
    //! The position a drop at `pos` (viewport coordinates) inserts before.
    int destinationAt(const QPoint& pos) const;
    //! A drop of `data` at `pos`: asks for the move when the rows come from this list's tab.
    bool handleDrop(const QMimeData* data, const QPoint& pos);

signals:
    //! Rows (positions before the move) dropped before `destination`.
    void moveRequested(const std::set<int>& rows, int destination);

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class FinanceAccountsView : public QWidget {
    Q_OBJECT
public:
    //! `reconcileFactory` builds the statement reconcile screen an account detail embeds.
    explicit FinanceAccountsView(FinanceStore& store, FinanceAccountDetailView::ReconcileFactory reconcileFactory = nullptr,
                                 QWidget* parent = nullptr);

    const QString& viewedMonth() const { return m_viewedMonth; }
    AccountOwnerTab selectedOwner() const { return m_owner; }
    void selectOwner(AccountOwnerTab tab);

    SegmentedPill* ownerTabs() const { return m_tabs; }
    SectionStatusBanner* banner() const { return m_banner; }
    AccountReorderList* list() const { return m_list; }
    AccountListModel* listModel() const { return m_model; }
    EmptyStateCard* emptyState() const { return m_empty; }
    DSButton* transferButton() const { return m_transfer; }
    DSButton* createButton() const { return m_create; }

    void openCreate();
    void openTransfer();
    //! Opens the transfer or account sheet an unsaved entry came from, holding what it held.
    bool openUnsaved(const UnsavedEntry& entry);
    void openDetail(std::int64_t accountID);
    //! Reloads the account model of the viewed month (the banner's "重试").
    void refresh();

    AccountEditSheet* createSheet() const;
    TransferSheet* transferSheet() const;
    QDialog* detailSheet() const;
    FinanceAccountDetailView* detailView() const { return m_detailView; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    FinanceStore& m_store;
    FinanceAccountDetailView::ReconcileFactory m_reconcileFactory;
    QString m_viewedMonth;
    AccountOwnerTab m_owner = AccountOwnerTab::Arvel;
    SegmentedPill* m_tabs;
    SectionStatusBanner* m_banner;
    AccountReorderList* m_list;
    AccountListModel* m_model;
    QVBoxLayout* m_emptySlot;
    EmptyStateCard* m_empty = nullptr;
    DSButton* m_transfer;
    DSButton* m_create;
    QPointer<AccountEditSheet> m_createSheet;
    QPointer<TransferSheet> m_transferSheet;
    QPointer<QDialog> m_detailSheet;
    QPointer<FinanceAccountDetailView> m_detailView;
};

} // namespace kovalt
