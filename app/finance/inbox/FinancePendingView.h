// SPDX-License-Identifier: MIT
// The review inbox: the chat's finance proposals and the backend's review rows on one page, with
// the reconciliation gap card and the edit sheet of a review row.
#pragma once

#include "app/finance/inbox/FinancePendingModel.h"
#include "app/finance/inbox/FinanceReviewCards.h"
#include "app/finance/inbox/ReviewEditSheet.h"

#include "core/Clock.h"

#include <QPointer>
#include <QScrollArea>

#include <QMessageBox>
class QVBoxLayout;

namespace kovalt {

class AppState;
class KitLabel;
class PageHeader;
class SectionStatusBanner;

class FinancePendingView : public QScrollArea {
    Q_OBJECT
public:
    FinancePendingView(AppState& app, KovaltChatStore& chat, FinanceReviewCards cards, QWidget* parent = nullptr,
                       const Clock& clock = Clock::system());

    FinancePendingModel& model() const { return *m_model; }
    QDialog* editSheet() const;
    //! The open "已挂回该账户" alert, if any.
    QMessageBox* redirectAlert() const { return m_alert; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildContent();
    QWidget* sectionHeader(const QString& title, std::size_t count, QWidget* parent);
    QWidget* gapCard(const PendingImport& row, QWidget* parent);
    void syncAlert();

    FinancePendingModel* m_model;
    FinanceReviewCards m_cards;
    PageHeader* m_header = nullptr;
    SectionStatusBanner* m_banner = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QString m_contentKey;
    ReviewEditSheet* m_editSheet = nullptr;
    QPointer<QMessageBox> m_alert;
    std::optional<std::int64_t> m_alertRow;
};

} // namespace kovalt
