// SPDX-License-Identifier: MIT
// Small values the agent chat passes between its pieces and to the chat screens.
#pragma once

#include "core/records/AnyCodableValue.h"
#include "core/time/TimeActivityEffect.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kovalt {

//! The model the user picks for a chat turn.
enum class ChatModel { haiku, sonnet, opus };

namespace chatmodel {
enum class Intent { record, ask };

inline constexpr ChatModel kDefault = ChatModel::sonnet;
inline constexpr ChatModel kAllCases[] = {ChatModel::haiku, ChatModel::sonnet, ChatModel::opus};

//! "haiku", "sonnet", "opus"; also the model's id.
QString rawValue(ChatModel model);
//! Exactly one of the three raw values, case-sensitive.
std::optional<ChatModel> fromRawValue(const QString& raw);
QString displayName(ChatModel model);
QString roleHint(ChatModel model);
Intent intent(ChatModel model);
//! What the agent endpoint is told; none for sonnet (the backend's default applies).
std::optional<QString> backendIdentifier(ChatModel model);
} // namespace chatmodel

//! One bubble of the relay conversation.
struct ChatMessage {
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::user;
    QString text;
    std::optional<ChatModel> model;
    QDateTime createdAt;
    bool isError = false;
    std::optional<QString> obsidianPath;

    static ChatMessage user(QString text, ChatModel model, QDateTime now = QDateTime::currentDateTimeUtc());
    static ChatMessage assistant(QString text, std::optional<ChatModel> model, bool isError,
                                 QDateTime now = QDateTime::currentDateTimeUtc());

    bool operator==(const ChatMessage&) const = default;
};

//! An image attached to a chat turn.
struct VisionImage {
    QString mediaType;
    QString base64; //!< standard Base64 of the image bytes

    bool operator==(const VisionImage&) const = default;
};

//! A query result shown in the conversation.
struct QueryResultBlock {
    QString domain;
    QString title;
    std::vector<std::map<QString, QString>> rows;
    QString idHint;
    QString summary;

    bool operator==(const QueryResultBlock&) const = default;
};

//! A dynamic JSON value: the input of an agent tool call.
class JSONScalar {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Array = std::vector<JSONScalar>;
    using Object = std::map<QString, JSONScalar>;

    JSONScalar() : m_value(Null{}) {}
    JSONScalar(QString v) : m_value(std::move(v)) {}
    JSONScalar(std::int64_t v) : m_value(v) {}
    JSONScalar(int v) : m_value(std::int64_t(v)) {}
    JSONScalar(double v) : m_value(v) {}
    JSONScalar(bool v) : m_value(v) {}
    JSONScalar(Array v) : m_value(std::move(v)) {}
    JSONScalar(Object v) : m_value(std::move(v)) {}

    //! A parsed JSON value: text, a number that is exactly a 64-bit integer (3.0 too), any other
    //! number, bool, null, array, object. Deeper than 64 levels becomes null.
    static JSONScalar fromAny(const nlohmann::json& value);
    //! The plain JSON value again.
    nlohmann::json rawAny() const;

    std::optional<QString> stringValue() const;
    //! An int, or a double truncated toward zero (none when not finite or outside the int64 range).
    std::optional<std::int64_t> intValue() const;
    std::optional<double> doubleValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Object> objectValue() const;
    bool isNull() const { return std::holds_alternative<Null>(m_value); }
    const auto& value() const { return m_value; }

    bool operator==(const JSONScalar&) const = default;

private:
    std::variant<QString, std::int64_t, double, bool, Array, Object, Null> m_value;
};

//! The error of the agent and model layer.
class LLMError : public std::exception {
public:
    enum class Kind { badResponse, decodeFailed, transport, rateLimited, missingKey, unauthorized };

    static LLMError badResponse(int status, QString body);
    static LLMError decodeFailed(QString text);
    static LLMError transport(QString text);
    static LLMError rateLimited(std::optional<std::int64_t> retryAfterSec);
    static LLMError missingKey();
    static LLMError unauthorized();

    Kind kind() const { return m_kind; }
    QString userMessage() const;
    const char* what() const noexcept override { return "llm error"; }

private:
    LLMError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_status = 0;
    QString m_text;
    std::optional<std::int64_t> m_retryAfter;
};

//! The first `count` user-perceived characters (grapheme clusters) of `text`.
QString leadingGraphemes(const QString& text, qsizetype count);

//! A parsed JSON object as payload values: null, bool, integer, a float that is whole and below
//! 2^63 in magnitude as an integer (else a double), text, array, object.
AnyDict anyToAnyCodableDict(const nlohmann::json& object);
AnyCodableValue anyToAnyCodable(const nlohmann::json& value);

} // namespace kovalt
