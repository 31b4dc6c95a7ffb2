// SPDX-License-Identifier: MIT
// The bill import screen's state and logic: the chosen file, the import settings, the upload
// road with its phases, the latest exchange rate and the review card of the queued rows
// (single confirm and skip, batch confirm and skip, the edit sheet's outcomes).
#pragma once

#include "app/finance/inbox/PendingRowActions.h"
#include "app/kit/page/StoreAwait.h"
#include "core/finance/FinanceStore.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <variant>

namespace kovalt {


struct UploadPhase {
    struct Success {
        std::int64_t inserted = 0;
        std::int64_t skipped = 0;
        std::int64_t pendingReview = 0;
        bool operator==(const Success&) const = default;
    };
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Uploading {
        bool operator==(const Uploading&) const = default;
    };
    std::variant<Success, Failed, Idle, Uploading> value = Idle{};
    bool operator==(const UploadPhase&) const = default;

    bool isIdle() const { return std::holds_alternative<Idle>(value); }
    bool isUploading() const { return std::holds_alternative<Uploading>(value); }
    const Success* success() const { return std::get_if<Success>(&value); }
    const Failed* failed() const { return std::get_if<Failed>(&value); }
};

class FinanceImportModel final : public QObject {
    Q_OBJECT
public:
    //! The largest bill read; a bigger file is refused, and no more than one byte past it is read.
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static const QString kManualRateMessage;
    static const QString kTooLargeMessage;

    explicit FinanceImportModel(FinanceStore& store, QObject* parent = nullptr);

    // ---- pure rules --------------------------------------------------------------------------
    //! "512 B", "1 KB" (whole KiB, truncated), "1.5 MB".
    static QString fileSizeLabel(qint64 bytes);
    //! The manual rate as typed: blanks and tabs trimmed, a whole decimal number above 0.
    static std::optional<double> parseRate(const QString& text);
    //! "自动 ≈ 0.2100", or "自动" without a known rate.
    static QString autoRateText(std::optional<double> latest);
    //! The rate field's placeholder.
    static QString ratePlaceholder(std::optional<double> latest);
    //! "已入 12 笔 · 跳过重复 3 笔 · 待确认 5 笔".
    static QString countsLine(const UploadPhase::Success& success);
    //! The symbol of the chosen file: a table for ".xlsx" in any case, else a text document.
    static QString fileSymbol(const QString& fileName);
    //! What the review card shows of one row.
    static QString rowDescription(const PendingImport& row);
    //! "3 笔".
    static QString countText(std::size_t count);

    // ---- state -------------------------------------------------------------------------------
    FinanceStore& store() const { return m_store; }
    PendingRowActions& rows() const { return *m_rows; }
    const std::optional<QString>& selectedFileName() const { return m_fileName; }
    const std::optional<QByteArray>& selectedFileData() const { return m_fileData; }
    const QString& spender() const { return m_spender; }
    void setSpender(const QString& value);
    const QString& currency() const { return m_currency; }
    void setCurrency(const QString& value);
    bool useFxRate() const { return m_useFxRate; }
    void setUseFxRate(bool value);
    const QString& fxRateText() const { return m_fxRateText; }
    void setFxRateText(const QString& value);
    const UploadPhase& uploadPhase() const { return m_phase; }
    const std::optional<double>& latestFxRate() const { return m_latestFxRate; }
    //! The message of a failed file choice, shown under the drop zone while no file is held.
    const std::optional<QString>& fileChoiceError() const { return m_fileChoiceError; }
    bool showsRateRow() const { return m_currency == QStringLiteral("CNY"); }
    bool confirmingBatch() const { return m_confirmingBatch; }
    //! The message of the last failed batch or single confirm.
    std::optional<QString> reviewError() const;

    // ---- file choice and upload --------------------------------------------------------------
    //! The file dialog failed.
    void fileChoiceFailed(const QString& description);
    //! Reads the chosen file on a worker; a file that is not a regular file, is unreadable or too
    //! large is refused with a message and the file held before stays. A later choice wins over
    //! one still being read.
    QCoro::Task<void> chooseFile(QString path);
    //! "重新选择" and "再上传一个": no file, phase idle.
    void reset();
    //! "取消" after a failure: idle, the file kept.
    void cancelFailure();
    //! "上传并解析" and "重试".
    QCoro::Task<void> performUpload();
    //! The appearance task: the latest rate once, then the review queue.
    QCoro::Task<void> appear();

    // ---- review card -------------------------------------------------------------------------
    void confirmRow(const PendingImport& row);
    void skipRow(const PendingImport& row);
    //! "全部确认" (true) or "全部跳过" over every listed row, in list order.
    QCoro::Task<void> batchAction(bool confirm);

signals:
    void changed();

private:
    void setPhase(UploadPhase phase);

    FinanceStore& m_store;
    PendingRowActions* m_rows;
    std::optional<QString> m_fileName;
    std::optional<QByteArray> m_fileData;
    QString m_spender = QStringLiteral("Arvel");
    QString m_currency = QStringLiteral("AUD");
    bool m_useFxRate = false;
    QString m_fxRateText;
    UploadPhase m_phase;
    bool m_confirmingBatch = false;
    std::optional<QString> m_batchError;
    std::optional<double> m_latestFxRate;
    std::optional<QString> m_fileChoiceError;
    //! The file chosen last wins: an earlier choice still being read is dropped.
    LatestLoad m_fileChoices;
};

} // namespace kovalt
