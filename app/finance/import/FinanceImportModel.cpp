// SPDX-License-Identifier: MIT
#include "app/finance/import/FinanceImportModel.h"

#include "platform/CappedFile.h"
#include "core/finance/CSVExport.h"
#include "core/finance/Discard.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QFileInfo>
#include <QPointer>

#include <charconv>
#include <cmath>

namespace kovalt {

// Takes a bill from file choice to reviewed rows. chooseFile() fills m_fileData and m_fileName,
// performUpload() sends them with the spender, currency and optional manual rate, and a success
// reloads the store's pending queue, on which confirmRow(), skipRow() and batchAction() then work.
// Progress is kept in m_phase, and changed() tells views to read the state again. The upload,
// appearance and batch coroutines check guarded pointers after each wait before they touch the
// model or the store.
const QString FinanceImportModel::kManualRateMessage = QStringLiteral(
    "已开启「手动汇率」，但汇率值无效——请输入一个大于 0 的数字，或关闭手动汇率改用自动汇率。");
const QString FinanceImportModel::kTooLargeMessage = QStringLiteral("文件超过 20 MB，请重新选择");

FinanceImportModel::FinanceImportModel(FinanceStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_rows(new PendingRowActions(store, this))
{
    // Row changes are passed on, so a view needs to watch only this model.
    connect(m_rows, &PendingRowActions::changed, this, &FinanceImportModel::changed);
    // A single confirm starting takes the place of a failed batch's message.
    connect(m_rows, &PendingRowActions::confirmStarted, this, [this] { m_batchError.reset(); });
}

// Kilobytes use whole division and megabytes one decimal: 1536 bytes read "1 KB" and 1572864 bytes
// "1.5 MB".
QString FinanceImportModel::fileSizeLabel(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    char buffer[64];
    const double mb = double(bytes) / (1024.0 * 1024.0);
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, mb, std::chars_format::fixed, 1).ptr;
    return QString::fromLatin1(buffer, end - buffer) + QStringLiteral(" MB");
}

// The whole text must be used up: "0.21x" and "0,21" stop early and are refused, as are zero,
// negative numbers and overflows such as "1e999". The text " +0.21 " gives 0.21.
std::optional<double> FinanceImportModel::parseRate(const QString& text)
{
    QByteArray bytes = trimBlanks(text).toUtf8();
    // from_chars takes no plus sign; the locale-independent reading of a number does.
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes[1] != '-' && bytes[1] != '+')
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    // An infinite rate cannot be sent as a number.
    if (!std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

QString FinanceImportModel::autoRateText(std::optional<double> latest)
{
    if (!latest)
        return QStringLiteral("自动");
    return QStringLiteral("自动 ≈ ") + ratePlaceholder(latest);
}

// A rate of 0.21337 reads "0.2134". The text is only a hint: performUpload() parses m_fxRateText,
// so an empty field with the manual rate on is refused.
QString FinanceImportModel::ratePlaceholder(std::optional<double> latest)
{
    if (!latest)
        return QStringLiteral("0.2100");
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, *latest, std::chars_format::fixed, 4).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

QString FinanceImportModel::countsLine(const UploadPhase::Success& s)
{
    return QStringLiteral("已入 %1 笔 · 跳过重复 %2 笔 · 待确认 %3 笔").arg(s.inserted).arg(s.skipped).arg(s.pendingReview);
}

QString FinanceImportModel::fileSymbol(const QString& fileName)
{
    return fileName.toLower().endsWith(QStringLiteral(".xlsx")) ? QStringLiteral("tablecells")
                                                                 : QStringLiteral("doc.plaintext");
}

// An empty description_cn falls back just like an absent one.
QString FinanceImportModel::rowDescription(const PendingImport& row)
{
    if (row.description_cn && !row.description_cn->isEmpty())
        return *row.description_cn;
    return row.description.value_or(QString());
}

QString FinanceImportModel::countText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 笔");
}

// Like the setters after it, this stays silent when nothing changes, so a view that writes back
// the value it just read cannot loop.
void FinanceImportModel::setSpender(const QString& value)
{
    if (m_spender == value)
        return;
    m_spender = value;
    emit changed();
}

void FinanceImportModel::setCurrency(const QString& value)
{
    if (m_currency == value)
        return;
    m_currency = value;
    emit changed();
}

void FinanceImportModel::setUseFxRate(bool value)
{
    if (m_useFxRate == value)
        return;
    m_useFxRate = value;
    emit changed();
}

void FinanceImportModel::setFxRateText(const QString& value)
{
    if (m_fxRateText == value)
        return;
    m_fxRateText = value;
    emit changed();
}

// The batch message comes first. batchAction() clears the row message and a starting confirm
// clears the batch one, so an old failure does not hide a new one.
std::optional<QString> FinanceImportModel::reviewError() const
{
    if (m_batchError)
        return m_batchError;
    return m_rows->confirmError();
}

// Emits even for an equal phase. Callers update their other fields first, so that one signal
// covers both.
void FinanceImportModel::setPhase(UploadPhase phase)
{
    m_phase = std::move(phase);
    emit changed();
}

// The file held before is left in place, so cancelFailure() returns to it.
void FinanceImportModel::fileChoiceFailed(const QString& description)
{
    const QString message = QStringLiteral("文件选择失败：") + description;
    m_fileChoiceError = message;
    setPhase({UploadPhase::Failed{message}});
}

// The path is taken by value because the coroutine can outlive the caller's argument.
QCoro::Task<void> FinanceImportModel::chooseFile(QString path)
{
    const LatestLoad::Ticket mine = m_fileChoices.begin(this);
    const CappedFile read = co_await readFileCapped(path, kMaxFileBytes);
    // Tested before any member changes, so an overtaken read leaves both file and phase alone.
    if (!mine)
        co_return;
    if (const auto* refusal = std::get_if<FileRefusal>(&read)) {
        QString failure;
        switch (refusal->reason) {
        case FileRefusal::Reason::TooLarge: failure = kTooLargeMessage; break;
        case FileRefusal::Reason::NotRegularFile: failure = QStringLiteral("无法读取文件：不是普通文件"); break;
        case FileRefusal::Reason::Unreadable: failure = QStringLiteral("无法读取文件：") + refusal->detail; break;
        }
        m_fileChoiceError = failure;
        setPhase({UploadPhase::Failed{failure}});
        co_return;
    }
    // Data and name are replaced together, since performUpload() sends them as a pair.
    m_fileData = std::get<QByteArray>(read);
    m_fileName = QFileInfo(path).fileName();
    m_fileChoiceError.reset();
    setPhase({UploadPhase::Idle{}});
}

// Spender, currency and rate settings are kept for the next file.
void FinanceImportModel::reset()
{
    m_fileName.reset();
    m_fileData.reset();
    m_fileChoiceError.reset();
    setPhase({UploadPhase::Idle{}});
}

void FinanceImportModel::cancelFailure()
{
    setPhase({UploadPhase::Idle{}});
}

QCoro::Task<void> FinanceImportModel::performUpload()
{
    // A second press during an upload ends here, because the phase is set to Uploading before the
    // wait.
    if (!m_fileData || !m_fileName || m_phase.isUploading())
        co_return;
    // Stays empty for the automatic rate. A bad manual rate stops the upload before anything is
    // sent.
    std::optional<double> rate;
    if (m_useFxRate) {
        rate = parseRate(m_fxRateText);
        if (!rate) {
            setPhase({UploadPhase::Failed{kManualRateMessage}});
            co_return;
        }
    }
    // Model and store may be destroyed during the wait; these pointers then turn null, where this
    // and m_store would dangle.
    QPointer<FinanceImportModel> self(this);
    QPointer<FinanceStore> store(&m_store);
    const QByteArray data = *m_fileData;
    const QString name = *m_fileName;
    const QString spender = m_spender;
    const QString currency = m_currency;
    setPhase({UploadPhase::Uploading{}});
    auto uploading = m_store.importStatement(data, name, spender, currency, rate);
    const StoreReply<ImportResponse> reply = co_await std::move(uploading);
    if (!self)
        co_return;
    if (!reply.value) {
        // No answer and no error: the request was called off or the user changed meanwhile.
        setPhase(reply.error ? UploadPhase{UploadPhase::Failed{*reply.error}} : UploadPhase{UploadPhase::Idle{}});
        co_return;
    }
    const ImportResponse& answer = *reply.value;
    setPhase({UploadPhase::Success{answer.inserted, answer.skipped, answer.pending_review}});
    // The success shows before the queue is reloaded, and the reload goes through the local
    // pointer, without needing the model.
    if (store)
        co_await store->refreshPending(false);
}

QCoro::Task<void> FinanceImportModel::appear()
{
    QPointer<FinanceImportModel> self(this);
    QPointer<FinanceStore> store(&m_store);
    // Once a rate is known it is kept, and later appearances go straight to the queue.
    if (!m_latestFxRate) {
        // Without a rate the row reads "自动"; the next appearance asks again.
        auto asking = m_store.latestFxRate();
        const StoreReply<FxRateLatest> latest = co_await std::move(asking);
        // A failed answer is passed over silently, and the queue below is still refreshed.
        if (self && latest.value && latest.value->rate) {
            m_latestFxRate = latest.value->rate;
            emit changed();
        }
    }
    if (self && store)
        co_await store->refreshPending(false);
}

// The row is confirmed with a default request and the result is dropped; a failure is read through
// reviewError().
void FinanceImportModel::confirmRow(const PendingImport& row)
{
    detach(discardValue(m_rows->confirm(row, ConfirmPendingRequest{})), "review confirm");
}

void FinanceImportModel::skipRow(const PendingImport& row)
{
    detach(m_rows->skip(row), "review skip");
}

QCoro::Task<void> FinanceImportModel::batchAction(bool confirm)
{
    if (m_confirmingBatch)
        co_return;
    // The ids are collected before the wait, so the batch covers the rows listed at the press even
    // if the queue changes meanwhile.
    std::vector<std::int64_t> ids;
    for (const PendingImport& row : m_store.pendingImports())
        ids.push_back(row.id);
    if (ids.empty())
        co_return;
    QPointer<FinanceImportModel> self(this);
    QPointer<FinanceStore> store(&m_store);
    m_confirmingBatch = true;
    m_batchError.reset();
    m_rows->clearConfirmError();
    emit changed();
    auto sending = confirm ? m_store.confirmPendingBatch(std::move(ids)) : m_store.skipPendingBatch(std::move(ids));
    const StoreReply<GenericOK> sent = co_await std::move(sending);
    const bool ok = sent.value.has_value();
    const std::optional<QString> failure = sent.error;
    if (store) {
        if (confirm && ok) {
            // QCoro tasks start when called, so the two reloads overlap and the waits below only
            // collect them.
            QCoro::Task<void> pending = store->refreshPending(false);
            QCoro::Task<void> transactions = store->refreshTransactions();
            co_await std::move(pending);
            co_await std::move(transactions);
        } else {
            // A skip or a failed batch reloads only the queue, not the transactions.
            co_await store->refreshPending(false);
        }
    }
    if (!self)
        co_return;
    // Released only after the reload, so that a second batch is not built from the list as it was
    // before this one.
    m_confirmingBatch = false;
    m_batchError = failure;
    emit changed();
}

} // namespace kovalt
