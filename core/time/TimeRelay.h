// SPDX-License-Identifier: MIT
// How the time store reaches the relay that parses one line of text into a time action. The chat
// engine's relay client is plugged in here; tests pass their own.
#pragma once

#include "core/records/Models.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace kovalt {

//! A failure of the relay itself, carrying the Chinese text the user sees.
class TimeRelayError : public std::exception {
public:
    explicit TimeRelayError(QString userMessage) : m_userMessage(std::move(userMessage)) {}
    const QString& userMessage() const { return m_userMessage; }
    const char* what() const noexcept override { return "relay failure"; }

private:
    QString m_userMessage;
};

//! Sends `text` to the relay's intent operation for `section`. Relay failures are thrown as
//! TimeRelayError; anything else (a missing relay token, a cancellation) as it is.
using TimeRelayIntent =
    std::function<QCoro::Task<RelayIntentResponse>(QString text, QString section, std::optional<QString> model)>;

} // namespace kovalt
