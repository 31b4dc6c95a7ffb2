// SPDX-License-Identifier: MIT
#include "app/finance/assets/FinanceAssetSheetsModel.h"

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/records/TrimBlanks.h"

#include <QCoroFuture>
#include <QMimeDatabase>
#include <QtConcurrent>

#include <charconv>
#include <cmath>

namespace kovalt {
namespace {

// Holds the state and rules behind the two asset sheets: stored values become field text, and
// typed text becomes request values. Each save checks its input, sends a request to the
// FinanceStore through m_submit and emits done() when the reply holds a value. Photo uploads and
// deletes do not go through m_submit.run; they set the uploading flag and emit changed() before
// and after the work. These are coroutines, and the model may be destroyed while one waits, so the
// photo methods check for it before they touch members again.
const QString kSaveFailed = QStringLiteral("保存失败，请重试");
const QString kPhotoTooLarge = QStringLiteral("图片超过 10 MB，请重新选择");
const QString kArchiveFailed = QStringLiteral("归档失败，请重试");

std::optional<QString> assetDayText(bool on, const QDate& day)
{
    if (!on)
        return std::nullopt;
    return DSDate::iso(day);
}

// Turns empty text into an unset optional, so an optional request field is left out and not set to
// an empty string.
std::optional<QString> assetNonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString trimmedAssetAmount(double value)
{
    // Whole numbers inside the 64-bit range print as integers; larger ones fall through to %g.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18)
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::optional<double> readAssetAmount(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    // Blank counts as 0, the counterpart of the constructor, which shows a price of 0 as an empty
    // field. Text that cannot be read gives no value, which blocks saving.
    if (trimmed.isEmpty())
        return 0.0;
    return readCNumber(trimmed);
}

// Blank text gets no special treatment here, unlike in readAssetAmount().
std::optional<double> readFinancialValue(const QString& text)
{
    return readCNumber(trimBlanks(text));
}

QString financialValueText(const std::optional<FinancialAssets>& current)
{
    // A missing, zero, negative or non-finite value gives an empty field.
    if (!current || !(current->value > 0) || !std::isfinite(current->value))
        return QString();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, current->value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // to_chars writes the shortest text that reads back as the same number. 12000 comes out as
    // "12000" and becomes "12000.0"; one million comes out as "1e+06" and must stay so, since
    // "1e+06.0" is not a number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

const std::vector<QString>& assetCurrencyOptions()
{
    static const std::vector<QString> options{QStringLiteral("AUD"), QStringLiteral("CNY")};
    return options;
}

const std::vector<PickerOption>& assetStatusOptions()
{
    // The model's default status "in_use" has to remain in this list, or the picker for a new
    // asset would start with nothing selected.
    static const std::vector<PickerOption> options{{QStringLiteral("in_use"), QStringLiteral("在用")},
                                                   {QStringLiteral("idle"), QStringLiteral("闲置")},
                                                   {QStringLiteral("disposed"), QStringLiteral("已处置")}};
    return options;
}

// Passes the bytes and the MIME type through unchanged and derives just the upload name:
// image/heif gives "upload.heic", and a type without a branch of its own gives "upload.jpg".
NormalizedImage normalizeImageData(QByteArray data, const QString& sourceMime)
{
    QString extension = QStringLiteral("jpg");
    if (sourceMime == u"image/heic" || sourceMime == u"image/heif")
        extension = QStringLiteral("heic");
    else if (sourceMime == u"image/png")
        extension = QStringLiteral("png");
    else if (sourceMime == u"image/webp")
        extension = QStringLiteral("webp");
    return {std::move(data), sourceMime, QStringLiteral("upload.") + extension};
}

QString acceptedImageMime(const QString& mime)
{
    static const QStringList accepted{QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp"),
                                      QStringLiteral("image/heic"), QStringLiteral("image/heif")};
    return accepted.contains(mime) ? mime : QStringLiteral("image/jpeg");
}

// Reads and inspects the file on a thread pool thread, so a large photo does not stall the UI. The
// path is taken and captured by value because both the coroutine and the worker outlive the
// caller's string.
QCoro::Task<PickedFile> readPickedPhoto(QString path)
{
    QFuture<PickedFile> reading = QtConcurrent::run([path]() -> PickedFile {
        CappedFile read = readFileCappedNow(path, kMaxPhotoBytes);
        if (auto* refused = std::get_if<FileRefusal>(&read))
            return std::move(*refused);
        QByteArray bytes = std::get<QByteArray>(std::move(read));
        if (bytes.isEmpty())
            return FileRefusal{FileRefusal::Reason::Unreadable, QString()};
        // The type comes from the content, not the file name.
        const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
        return PickedPhoto{std::move(bytes), mime};
    });
    co_return co_await reading;
}

// ---- PhysicalAssetEditModel ---------------------------------------------------------------------

PhysicalAssetEditModel::PhysicalAssetEditModel(FinanceStore& store, Mode mode, QDate today, QObject* parent)
    : QObject(parent), m_store(&store), m_mode(std::move(mode))
{
    currency = QStringLiteral("AUD");
    status = QStringLiteral("in_use");
    acquiredDate = today;
    purchaseDate = today;
    // A new asset keeps the defaults above. For an existing one the code below replaces them,
    // except for a date that is absent or does not parse: its switch stays off and its picker
    // offers today.
    if (!m_mode)
        return;
    const PhysicalAsset& a = *m_mode;
    name = a.name;
    category = a.category;
    purchaseText = a.purchase_price > 0 ? trimmedAssetAmount(a.purchase_price) : QString();
    valuationText = a.valuation > 0 ? trimmedAssetAmount(a.valuation) : QString();
    currency = a.currency;
    location = a.location;
    status = a.status;
    note = a.note;
    purchaseURL = a.purchase_url.value_or(QString());
    purchasePlatform = a.purchase_platform.value_or(QString());
    if (const auto day = a.acquired_date ? DSDate::parseISO(*a.acquired_date) : std::nullopt) {
        includeAcquired = true;
        acquiredDate = *day;
    }
    if (const auto day = a.purchase_date ? DSDate::parseISO(*a.purchase_date) : std::nullopt) {
        includePurchaseDate = true;
        purchaseDate = *day;
    }
}

QString PhysicalAssetEditModel::title() const
{
    return isEdit() ? QStringLiteral("编辑物品") : QStringLiteral("加物品");
}

QString PhysicalAssetEditModel::confirmLabel() const
{
    return isEdit() ? QStringLiteral("保存") : QStringLiteral("添加");
}

bool PhysicalAssetEditModel::canSave() const
{
    // The amounts are tested for having been read, not for being non-zero, so two blank amounts
    // pass as 0. The busy test keeps a second save from starting while one is running.
    return !trimBlanks(name).isEmpty() && !m_submit.busy() && readAssetAmount(purchaseText) && readAssetAmount(valuationText);
}

std::optional<CreatePhysicalAssetRequest> PhysicalAssetEditModel::createRequest() const
{
    const std::optional<double> price = readAssetAmount(purchaseText);
    const std::optional<double> value = readAssetAmount(valuationText);
    // Checks the amounts only; a blank name is caught by canSave(). Name, link and platform are
    // trimmed below, while category, location and note go out as typed.
    if (!price || !value)
        return std::nullopt;
    CreatePhysicalAssetRequest r;
    r.name = trimBlanks(name);
    r.category = category;
    r.purchase_price = *price;
    r.valuation = *value;
    r.currency = currency;
    r.location = location;
    r.status = status;
    r.acquired_date = assetDayText(includeAcquired, acquiredDate);
    r.purchase_url = assetNonEmpty(trimBlanks(purchaseURL));
    r.purchase_platform = assetNonEmpty(trimBlanks(purchasePlatform));
    r.purchase_date = assetDayText(includePurchaseDate, purchaseDate);
    r.note = note;
    return r;
}

std::optional<UpdatePhysicalAssetRequest> PhysicalAssetEditModel::updateRequest() const
{
    const std::optional<CreatePhysicalAssetRequest> c = createRequest();
    if (!c)
        return std::nullopt;
    // The values are matched to the struct by position. Neighbours often share a type, so two
    // swapped entries, such as price and valuation, would still compile.
    return UpdatePhysicalAssetRequest{c->name,   c->category,      c->purchase_price, c->valuation,
                                      c->currency, c->location,    c->status,         c->acquired_date,
                                      c->purchase_url, c->purchase_platform, c->purchase_date, c->note};
}

QCoro::Task<void> PhysicalAssetEditModel::save()
{
    if (!canSave() || !m_store)
        co_return;
    // Both requests are dereferenced without a test of their own; canSave() above has established
    // that the amounts can be read.
    auto saving = m_submit.run(this, [this] {
        return m_mode ? m_store->updatePhysicalAsset(m_mode->id, *updateRequest())
                      : m_store->createPhysicalAsset(*createRequest());
    });
    const std::optional<StoreReply<CreatedResponse>> reply = co_await std::move(saving);
    if (!reply)
        co_return;
    if (reply->value)
        emit done();
    else if (!reply->error)
        m_submit.setError(kSaveFailed); // not taken: another user signed in meanwhile
}

// Does not consult canSave(), so an emptied name or a half-typed amount in the form does not stop
// the asset from being archived.
QCoro::Task<void> PhysicalAssetEditModel::archive()
{
    if (!m_mode || !m_store)
        co_return;
    auto archiving = m_submit.run(this, [this] { return m_store->archivePhysicalAsset(m_mode->id); });
    const std::optional<StoreReply<CreatedResponse>> reply = co_await std::move(archiving);
    if (!reply)
        co_return;
    if (reply->value)
        emit done();
    else if (!reply->error)
        m_submit.setError(kArchiveFailed);
}

QCoro::Task<void> PhysicalAssetEditModel::uploadPhotos(std::vector<QString> paths)
{
    if (!m_mode || paths.empty() || !m_store)
        co_return;
    if (paths.size() > std::size_t(kMaxPicks))
        paths.resize(kMaxPicks);
    // Each co_await below may outlast the model or the store. Both are therefore watched through
    // QPointers, and the asset id and the paths are kept as locals that do not depend on the
    // model.
    QPointer<PhysicalAssetEditModel> self(this);
    QPointer<FinanceStore> store = m_store;
    const std::int64_t assetID = m_mode->id;
    // Photos picked for one user's asset never go out under another user's token.
    const FinanceStore::Guard sameUser = store->guard();
    m_selection = paths;
    m_uploading = true;
    // Clears the size message only, so an error left by a failed save stays visible.
    if (m_submit.error() == kPhotoTooLarge)
        m_submit.setError(std::nullopt); // said of the previous run's picks
    emit changed();
    // Photos go one at a time: each is read and uploaded before the next is opened, so the run
    // does not hold all the files in memory at once.
    for (const QString& path : paths) {
        auto reading = readPickedPhoto(path);
        PickedFile read = co_await reading;
        // Checked after the read and before the upload. When the model is still there, leaving the
        // loop by break lets the code below reset the uploading flag.
        if (!sameUser || !self)
            break;
        if (const auto* refused = std::get_if<FileRefusal>(&read)) {
            // The backend takes nothing larger; other files that cannot be read are skipped.
            if (refused->reason == FileRefusal::Reason::TooLarge)
                m_submit.setError(kPhotoTooLarge);
            continue;
        }
        const PickedPhoto* picked = &std::get<PickedPhoto>(read);
        NormalizedImage image = normalizeImageData(picked->data, acceptedImageMime(picked->mimeType));
        // The outcome is the store's: a failure lands in its account state, the run goes on.
        auto uploading = store->addAssetImage(assetID, std::move(image.data), image.fileName, image.mimeType,
                                              QStringLiteral("photo"));
        co_await uploading;
    }
    if (!self)
        co_return;
    m_uploading = false;
    m_selection.clear();
    emit changed();
}

// Uses the same flag as an upload, so the picker button is disabled until the delete has finished.
// The flag is cleared whatever the outcome, which is not examined here.
QCoro::Task<void> PhysicalAssetEditModel::deletePhoto(std::int64_t imageID)
{
    if (!m_mode || !m_store)
        co_return;
    QPointer<PhysicalAssetEditModel> self(this);
    QPointer<FinanceStore> store = m_store;
    m_uploading = true;
    emit changed();
    auto deleting = store->deleteAssetImage(m_mode->id, imageID);
    co_await deleting;
    if (!self)
        co_return;
    m_uploading = false;
    emit changed();
}

// ---- FinancialAssetsEditModel -------------------------------------------------------------------

FinancialAssetsEditModel::FinancialAssetsEditModel(FinanceStore& store, std::optional<FinancialAssets> current,
                                                   QObject* parent)
    : QObject(parent), valueText(financialValueText(current)), currency(current ? current->currency : QStringLiteral("AUD")),
      m_store(&store)
{
}

FinancialAssetsRequest FinancialAssetsEditModel::request(double value) const
{
    return FinancialAssetsRequest{value, currency, std::nullopt};
}

QCoro::Task<void> FinancialAssetsEditModel::save()
{
    const std::optional<double> value = parsedValue();
    // The value is parsed once and captured by copy, so the request carries the very number that
    // passed this check.
    if (!value || !m_store)
        co_return;
    auto saving = m_submit.run(this, [this, value] { return m_store->setFinancialAssets(request(*value)); });
    const std::optional<StoreReply<CreatedResponse>> reply = co_await std::move(saving);
    if (!reply)
        co_return;
    // done() is emitted only for a reply with a value. A reply that brings its own error is left
    // alone, and the general message covers a reply with neither.
    if (reply->value)
        emit done();
    else if (!reply->error)
        m_submit.setError(kSaveFailed);
}

} // namespace kovalt
