// SPDX-License-Identifier: MIT
// What the finance store needs of the relay: its health and the parsing of a one-line entry.
// The relay client implements it; tests pass a fake.
#pragma once

#include "core/records/Models.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace kovalt {

//! A failure the relay reports with a message meant for the user (rate limit, kill switch, a
//! rejected relay token, …). The relay client throws it, or an error derived from it.
class RelayError : public std::exception {
public:
    explicit RelayError(QString userMessage) : m_userMessage(std::move(userMessage)), m_what(m_userMessage.toStdString())
    {
    }
    const QString& userMessage() const { return m_userMessage; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_userMessage;
    std::string m_what;
};

class FinanceRelay {
public:
    virtual ~FinanceRelay() = default;

    //! True only when the relay answers 200 with "ok": true. Never throws.
    virtual QCoro::Task<bool> health() = 0;
    //! Sends `text` for parsing. Throws RelayError, RelayBearerStore::StoreError (no relay
    //! token) or any other error.
    virtual QCoro::Task<RelayIntentResponse> intent(QString text, QString section, std::optional<QString> model) = 0;
};

//! The draft in a relay answer: absent without `parsed`. Numbers come from integer or double
//! values, texts from text values only; `items` from objects carrying a non-empty text `name` and
//! a number `amount`, each with its position in the relay's list as `sort_order` (none: absent).
std::optional<FinanceDraft> financeDraftOf(const RelayIntentResponse& response);

} // namespace kovalt
