// SPDX-License-Identifier: MIT
// The physical asset sheet (with its photos) and the financial assets sheet: the amount texts,
// what saving is allowed, the requests they send, the photo upload run. QtCore only.
#pragma once

#include "app/finance/accounts/FinanceAccountSheetsModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/finance/FinanceStore.h"
#include "platform/CappedFile.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <optional>
#include <variant>
#include <vector>

namespace kovalt {

//! A stored amount as the form shows it: a whole number without fraction or grouping (1200),
//! else printf "%g" (12345.67 → "12345.7", 1234567.5 → "1.23457e+06").
QString trimmedAssetAmount(double value);
//! An amount field: blanks trimmed; empty reads as 0; a finite C-locale number reads as itself;
//! anything else ("1,200", "A$5", "inf") reads as none and keeps the sheet from saving.
std::optional<double> readAssetAmount(const QString& text);
//! The financial value field: blanks trimmed, a finite C-locale number; none for empty text.
std::optional<double> readFinancialValue(const QString& text);
//! The value field's first text: the shortest round-trip form, with ".0" for a whole number
//! (250000 → "250000.0"); empty without a record or for a value of 0 or less.
QString financialValueText(const std::optional<FinancialAssets>& current);

//! "AUD", "CNY".
const std::vector<QString>& assetCurrencyOptions();
//! "in_use" 在用, "idle" 闲置, "disposed" 已处置.
const std::vector<PickerOption>& assetStatusOptions();

struct NormalizedImage {
    QByteArray data;
    QString mimeType;
    QString fileName;
    bool operator==(const NormalizedImage&) const = default;
};
//! The bytes and type unchanged, with "upload.<jpg|png|webp|heic>" named after the type.
NormalizedImage normalizeImageData(QByteArray data, const QString& sourceMime);
//! One of the five accepted image types, else "image/jpeg".
QString acceptedImageMime(const QString& mime);

//! A picked file's bytes and the type its content shows.
struct PickedPhoto {
    QByteArray data;
    QString mimeType;
};
//! The most a picked photo may hold: what the backend takes, as the photo section's hint says.
inline constexpr qint64 kMaxPhotoBytes = 10 * 1024 * 1024;
//! The photo, or why the file was not taken (an empty file is unreadable).
using PickedFile = std::variant<PickedPhoto, FileRefusal>;
//! Reads `path` on a worker, never more than one byte over kMaxPhotoBytes.
QCoro::Task<PickedFile> readPickedPhoto(QString path);

class PhysicalAssetEditModel : public QObject {
    Q_OBJECT
public:
    //! None creates; an asset edits it.
    using Mode = std::optional<PhysicalAsset>;
    static constexpr int kMaxPicks = 6;

    //! `today` is where a date picker starts when the asset has no readable date.
    PhysicalAssetEditModel(FinanceStore& store, Mode mode, QDate today, QObject* parent = nullptr);

    bool isEdit() const { return m_mode.has_value(); }
    const Mode& mode() const { return m_mode; }
    FinanceStore& store() const { return *m_store; }
    QString title() const;        //!< "编辑物品" / "加物品"
    QString confirmLabel() const; //!< "保存" / "添加"

    QString name, category, purchaseText, valuationText, currency, location, status, note, purchaseURL,
        purchasePlatform;
    bool includeAcquired = false;
    QDate acquiredDate;
    bool includePurchaseDate = false;
    QDate purchaseDate;

    bool saving() const { return m_submit.busy(); }
    const std::optional<QString>& errorText() const { return m_submit.error(); }
    //! A name that is not blank, both amounts readable, no save or archive running.
    bool canSave() const;

    //! None while an amount is unreadable.
    std::optional<CreatePhysicalAssetRequest> createRequest() const;
    //! Every key but the dates, link and platform, which go only when switched on or filled.
    std::optional<UpdatePhysicalAssetRequest> updateRequest() const;
    //! Sends the create or the update; emits done() when the store took it, else shows its message.
    QCoro::Task<void> save();
    //! Edit mode only: archives the asset; done() on success, else the message.
    QCoro::Task<void> archive();

    //! A photo upload or deletion is running.
    bool uploading() const { return m_uploading; }
    //! The files of the running upload run; empty when none runs.
    const std::vector<QString>& photoSelection() const { return m_selection; }
    //! Uploads the first six of `paths` one after another; unreadable files are skipped, a file
    //! over kMaxPhotoBytes is skipped with a message, and a failed upload does not stop the run.
    //! Ignored in create mode and for an empty list.
    QCoro::Task<void> uploadPhotos(std::vector<QString> paths);
    QCoro::Task<void> deletePhoto(std::int64_t imageID);

signals:
    void changed();
    //! The store took the save or the archive: the sheet closes.
    void done();

private:
    QPointer<FinanceStore> m_store;
    Mode m_mode;
    Submit m_submit{[this] { emit changed(); }};
    bool m_uploading = false;
    std::vector<QString> m_selection;
};

class FinancialAssetsEditModel : public QObject {
    Q_OBJECT
public:
    FinancialAssetsEditModel(FinanceStore& store, std::optional<FinancialAssets> current, QObject* parent = nullptr);

    QString valueText;
    QString currency;

    std::optional<double> parsedValue() const { return readFinancialValue(valueText); }
    bool canSave() const { return parsedValue().has_value() && !m_submit.busy(); }
    bool saving() const { return m_submit.busy(); }
    const std::optional<QString>& errorText() const { return m_submit.error(); }
    //! `value` and `currency` only.
    FinancialAssetsRequest request(double value) const;
    QCoro::Task<void> save();

signals:
    void changed();
    void done();

private:
    QPointer<FinanceStore> m_store;
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
