// SPDX-License-Identifier: MIT
// The physical asset sheet (create, edit with photos, archive) and the financial assets sheet.
// Both wait for the store and close only when it took the change.
#pragma once

#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/finance/assets/FinanceAssetSheetsModel.h"

#include <QMessageBox>
#include <QPointer>

// Declares two form dialogs that each own an edit model and show its state. Input flows from the
// widgets into the model, and the private refresh() of each sheet carries the model's state back
// to the widgets. The accessors hand out the inner widgets and the model without giving up
// ownership. Both sheets take the FinanceStore by reference and pass it on to their model.
class QCheckBox;

namespace kovalt {

class AssetPhotoSection;
class DSButton;
class KitLabel;
class RemoteImageLoader;

// An empty `mode` opens the sheet for a new asset, a filled one for editing that asset; the choice
// is fixed at construction.
class PhysicalAssetEditSheet : public FormSheet {
    Q_OBJECT
public:
    //! `loader` fetches the photo thumbnails; the sheet does not own it.
    PhysicalAssetEditSheet(FinanceStore& store, PhysicalAssetEditModel::Mode mode, RemoteImageLoader* loader,
                           QWidget* parent = nullptr);

    PhysicalAssetEditModel& model() const { return *m_model; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* currencyPicker() const { return m_currency; }
    QComboBox* statusPicker() const { return m_status; }
    QLineEdit* purchaseField() const { return m_purchase; }
    QLineEdit* valuationField() const { return m_valuation; }
    //! The currency symbols before the two amount fields.
    KitLabel* purchaseSymbol() const { return m_purchaseSymbol; }
    KitLabel* valuationSymbol() const { return m_valuationSymbol; }
    QLineEdit* urlField() const { return m_url; }
    QLineEdit* platformField() const { return m_platform; }
    QCheckBox* purchaseDateSwitch() const { return m_purchaseDateOn; }
    QDateEdit* purchaseDateField() const { return m_purchaseDate; }
    QCheckBox* acquiredSwitch() const { return m_acquiredOn; }
    QDateEdit* acquiredField() const { return m_acquired; }
    AssetPhotoSection* photoSection() const { return m_photos; }
    //! Edit mode only.
    DSButton* archiveButton() const { return m_archive; }
    //! The archive confirmation while it is open.
    QMessageBox* archiveAlert() const { return m_alert; }
    using FormSheet::errorLabel;

private:
    QLineEdit* textField(const QString& placeholder, const QString& text, const char* objectName, QString PhysicalAssetEditModel::*field);
    // Sets `field` and `symbol` to the widgets it creates, so they must be the members that
    // refresh() later reads.
    QWidget* amountRow(const QString& label, QLineEdit*& field, KitLabel*& symbol, QString PhysicalAssetEditModel::*text,
                       const char* objectName);
    void askArchive();
    void refresh();

    // A QObject child of the sheet, created before the form's fields because they take their
    // starting values from it.
    PhysicalAssetEditModel* m_model;
    QLineEdit* m_name = nullptr;
    QComboBox* m_currency = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_purchase = nullptr;
    QLineEdit* m_valuation = nullptr;
    KitLabel* m_purchaseSymbol = nullptr;
    KitLabel* m_valuationSymbol = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_platform = nullptr;
    QCheckBox* m_purchaseDateOn = nullptr;
    QDateEdit* m_purchaseDate = nullptr;
    QCheckBox* m_acquiredOn = nullptr;
    QDateEdit* m_acquired = nullptr;
    AssetPhotoSection* m_photos = nullptr;
    DSButton* m_archive = nullptr;
    // A QPointer, so it turns null by itself when the message box is destroyed.
    QPointer<QMessageBox> m_alert;
};

// Without `current` it opens with an empty value and AUD.
class FinancialAssetsSheet : public FormSheet {
    Q_OBJECT
public:
    FinancialAssetsSheet(FinanceStore& store, std::optional<FinancialAssets> current, QWidget* parent = nullptr);

    FinancialAssetsEditModel& model() const { return *m_model; }
    QComboBox* currencyPicker() const { return m_currency; }
    QLineEdit* valueField() const { return m_value; }
    KitLabel* valueSymbol() const { return m_symbol; }
    using FormSheet::errorLabel;

private:
    void refresh();

    FinancialAssetsEditModel* m_model;
    // These three have no default value: the constructor body assigns them, and refresh() must not
    // run earlier.
    QComboBox* m_currency;
    QLineEdit* m_value;
    KitLabel* m_symbol;
};

} // namespace kovalt
