// SPDX-License-Identifier: MIT
// The bill import screen: upload card (file, spender, currency, manual rate, upload phases) and,
// while the review queue holds rows, the "待确认" card with its draft cards and batch actions.
#pragma once

#include "app/finance/import/FinanceImportModel.h"
#include "app/finance/inbox/FinanceReviewCards.h"
#include "app/finance/inbox/ReviewEditSheet.h"

#include <QPointer>
#include <QScrollArea>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class AppState;
class BannerView;
class DSButton;
class KitLabel;
class SegmentedPill;
class TintedPanel;
class TitledCard;

class FinanceImportView : public QScrollArea {
    Q_OBJECT
public:
    FinanceImportView(AppState& app, FinanceReviewCards cards, QWidget* parent = nullptr);

    FinanceImportModel& model() const { return *m_model; }
    //! Reads the file as the file dialog would hand it over.
    void pickFile(const QString& path);
    //! The edit sheet open for a review row, if any.
    QDialog* editSheet() const;

signals:
    //! After every upload that ended, with its phase.
    void uploadFinished(const UploadPhase& phase);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildUploadCard();
    QWidget* buildReviewCard();
    void openFileDialog();
    void refresh();
    void refreshReview();
    void startUpload();

    FinanceImportModel* m_model;
    FinanceReviewCards m_cards;
    QVBoxLayout* m_column = nullptr;
    // upload card
    DSButton* m_reselect = nullptr;
    QWidget* m_dropZone = nullptr;
    TintedPanel* m_fileRow = nullptr;
    KitLabel* m_fileIcon = nullptr;
    KitLabel* m_fileName = nullptr;
    KitLabel* m_fileSize = nullptr;
    KitLabel* m_choiceError = nullptr;
    QWidget* m_settings = nullptr;
    SegmentedPill* m_spender = nullptr;
    SegmentedPill* m_currency = nullptr;
    QWidget* m_rateBlock = nullptr;
    QCheckBox* m_rateSwitch = nullptr;
    KitLabel* m_autoRate = nullptr;
    QLineEdit* m_rateField = nullptr;
    DSButton* m_upload = nullptr;
    QWidget* m_uploading = nullptr;
    TintedPanel* m_successPanel = nullptr;
    KitLabel* m_counts = nullptr;
    TintedPanel* m_failurePanel = nullptr;
    KitLabel* m_failureText = nullptr;
    // review card
    TitledCard* m_reviewCard = nullptr;
    KitLabel* m_reviewCount = nullptr;
    DSButton* m_confirmAll = nullptr;
    DSButton* m_skipAll = nullptr;
    QWidget* m_batchRow = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    KitLabel* m_reviewError = nullptr;
    QString m_rowsKey;
    ReviewEditSheet* m_editSheet = nullptr;
    UploadPhase m_lastPhase;
};

} // namespace kovalt
