// SPDX-License-Identifier: MIT
// The finance settings screen's database-credentials card: the ledger database's URL and token,
// checked and handed to the backend, shown only to the household's owner. Neither text is kept
// anywhere but in this model while the screen shows. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/client/AuthModels.h"
#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace kovalt {

//! User-perceived characters (grapheme clusters) of `text`.
int graphemeCount(const QString& text);
//! Why the two texts (trimmed of spaces of every width and tabs) cannot be sent: the URL's
//! prefix first, then the token's length; none when they may be sent.
std::optional<QString> tursoRefusal(const QString& url, const QString& token);
//! The owner of the household: signed in and bound to nobody (every relation is one they made).
//! A member must not replace the ledger database.
bool mayChangeLedgerDatabase(const std::optional<UserProfile>& user);

class TursoConfigModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kDefaultSuccess = QStringLiteral("配置已更新，服务端重启后生效");

    explicit TursoConfigModel(FinanceStore& store, QObject* parent = nullptr);

    const QString& url() const { return m_url; }
    const QString& token() const { return m_token; }
    bool isSaving() const { return m_submit.busy(); }
    //! A refusal before sending, or why the backend did not take the texts.
    const std::optional<QString>& error() const { return m_submit.error(); }
    const std::optional<QString>& success() const { return m_success; }
    bool showsToken() const { return m_showToken; }
    //! Not while saving, nor while either field is empty (blanks count as text).
    bool canSave() const { return !m_submit.busy() && !m_url.isEmpty() && !m_token.isEmpty(); }
    //! "显示 token" while masked, "隐藏 token" while shown.
    QString eyeAccessibleName() const;

    void setUrl(const QString& url);
    void setToken(const QString& token);
    void toggleShowToken();
    //! Masks the token again (the field lost focus).
    void maskToken();
    //! The screen went away: both fields empty and the token masked.
    void forget();
    //! "保存配置".
    void save();
    QCoro::Task<void> saveTursoConfig();

    void dismissError();
    void dismissSuccess();

signals:
    void changed();

private:
    QPointer<FinanceStore> m_store;
    QString m_url;
    QString m_token;
    std::optional<QString> m_success;
    bool m_showToken = false;
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
