// SPDX-License-Identifier: MIT
// What the relay token sheet shows and does: the masked preview of the stored token, storing a
// pasted one and probing the relay with it, and clearing it.
#pragma once

#include "app/login/RelayProbe.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace kovalt {

class RelayBearerStore;

//! What the sheet is made with; the defaults are the shared store and the compiled-in relay.
struct BrellinTokenSetupOptions {
    RelayBearerStore* store = nullptr; //!< RelayBearerStore::shared() when null
    QUrl relayBase = QUrl(QStringLiteral(KOVALT_RELAY_BASE));
    std::chrono::milliseconds probeTimeout = RelayProbe::kTimeout;
    //! Called after every save whose store succeeded, whatever the probe said.
    std::function<void()> onSaved;
};

class BrellinTokenSetupModel final : public QObject {
    Q_OBJECT
public:
    using Options = BrellinTokenSetupOptions;

    static const QString kUnreachableNotice;

    explicit BrellinTokenSetupModel(Options options = {}, QObject* parent = nullptr);

    //! "•••••" for a token under 24 characters, else its first 4, "…" and its last 4 characters
    //! (user-perceived characters).
    static QString preview(const QString& token);

    //! The relay's host name, shown in the source hint.
    QString relayHost() const { return m_relayBase.host(); }

    const QString& pastedToken() const { return m_pastedToken; }
    void setPastedToken(const QString& value);
    const std::optional<QString>& existingTokenPreview() const { return m_existingTokenPreview; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    bool isSaving() const { return m_isSaving; }
    bool saveSucceeded() const { return m_saveSucceeded; }
    //! After clearing: where a token still comes from, so the sheet does not claim it is gone.
    const std::optional<QString>& clearNotice() const { return m_clearNotice; }
    //! The paste is not blank after removing spaces and tabs, and no save runs.
    bool canSave() const;

    //! Shows the stored token's preview; no token (or a store error) shows nothing.
    QCoro::Task<void> loadExistingPreview();
    //! Stores the trimmed paste, probes the relay and reports; the sheet stays open.
    QCoro::Task<void> save();
    //! Removes the stored token and the block that shows it.
    QCoro::Task<void> clearExisting();

signals:
    void changed();

private:
    RelayBearerStore& m_store;
    QUrl m_relayBase;
    std::chrono::milliseconds m_probeTimeout;
    std::function<void()> m_onSaved;

    QString m_pastedToken;
    std::optional<QString> m_existingTokenPreview;
    std::optional<QString> m_saveError;
    bool m_isSaving = false;
    bool m_saveSucceeded = false;
    std::optional<QString> m_clearNotice;
};

} // namespace kovalt
