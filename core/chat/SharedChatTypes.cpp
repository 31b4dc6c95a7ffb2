// SPDX-License-Identifier: MIT
#include "core/chat/SharedChatTypes.h"

#include "core/records/Json.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

#include <cmath>

namespace kovalt {

namespace {

// Converts parsed JSON into the chat's value types, and holds the texts, ids and errors that go
// with the chat models. JSON enters through fromAny, anyToAnyCodable or anyToAnyCodableDict, which
// start a recursive walk at depth 0; rawAny leads from a JSONScalar back to JSON. The walks stop
// at the depth limit here, which bounds the recursion on deeply nested input. The rest are small
// mappings without shared state: model to text and back, and error kind to the message a user
// sees.
constexpr int kMaxDepth = 64;

JSONScalar scalarFrom(const nlohmann::json& v, int depth)
{
    using T = nlohmann::json::value_t;
    switch (v.type()) {
    case T::string:
        return json::utf8Text(v.get_ref<const std::string&>());
    case T::number_integer:
    case T::number_unsigned:
    case T::number_float:
        // The constructor is chosen by the type numberOf returned, so an integer stays an integer
        // and a fraction a double.
        return std::visit([](auto n) { return JSONScalar(n); }, json::numberOf(v));
    case T::boolean:
        return v.get<bool>();
    case T::array: {
        // Only containers are checked: the root has depth 0, an array at depth 63 is kept, and one
        // at depth 64 becomes null. Plain values at depth 64 are still converted.
        if (depth >= kMaxDepth)
            return {};
        JSONScalar::Array out;
        out.reserve(v.size());
        for (const auto& e : v)
            out.push_back(scalarFrom(e, depth + 1));
        return out;
    }
    case T::object: {
        if (depth >= kMaxDepth)
            return {};
        JSONScalar::Object out;
        // If two keys convert to the same text, emplace keeps the first.
        for (auto it = v.begin(); it != v.end(); ++it)
            out.emplace(json::utf8Text(it.key()), scalarFrom(it.value(), depth + 1));
        return out;
    }
    // Takes null, and also the binary and discarded kinds, which have no counterpart here.
    default:
        return {};
    }
}

// Declared ahead because dictFrom and codableFrom call each other.
AnyCodableValue codableFrom(const nlohmann::json& v, int depth);

AnyDict dictFrom(const nlohmann::json& object, int depth)
{
    AnyDict out;
    // The hint only speeds up insertion when keys arrive in order; a wrong hint does no harm.
    for (auto it = object.begin(); it != object.end(); ++it)
        out.emplace_hint(out.end(), json::utf8Text(it.key()), codableFrom(it.value(), depth + 1));
    return out;
}

// Follows the same depth rule as scalarFrom. An object passes its own depth to dictFrom, which
// adds one for the children, so arrays and objects count alike.
AnyCodableValue codableFrom(const nlohmann::json& v, int depth)
{
    using T = nlohmann::json::value_t;
    switch (v.type()) {
    case T::boolean:
        return v.get<bool>();
    case T::number_integer:
    case T::number_unsigned:
    case T::number_float:
        return std::visit([](auto n) { return AnyCodableValue(n); }, json::numberOf(v));
    case T::string:
        return json::utf8Text(v.get_ref<const std::string&>());
    case T::array: {
        if (depth >= kMaxDepth)
            return {};
        AnyCodableValue::Array out;
        out.reserve(v.size());
        for (const auto& e : v)
            out.push_back(codableFrom(e, depth + 1));
        return out;
    }
    case T::object:
        if (depth >= kMaxDepth)
            return {};
        return dictFrom(v, depth);
    default:
        return {};
    }
}

} // namespace

namespace chatmodel {

// The session sync sends this text to the server and reads it back with fromRawValue. If a text
// changes, records with the old one are no longer recognised, and new local sessions made from
// them fall back to sonnet.
QString rawValue(ChatModel model)
{
    switch (model) {
    case ChatModel::haiku:
        return QStringLiteral("haiku");
    case ChatModel::sonnet:
        return QStringLiteral("sonnet");
    case ChatModel::opus:
        return QStringLiteral("opus");
    }
    return {};
}

// Searches kAllCases, so a model missing from that list could not be read back. "Haiku" gives none
// because of its capital.
std::optional<ChatModel> fromRawValue(const QString& raw)
{
    for (ChatModel m : kAllCases)
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

QString displayName(ChatModel model)
{
    switch (model) {
    case ChatModel::haiku:
        return QStringLiteral("Haiku");
    case ChatModel::sonnet:
        return QStringLiteral("Sonnet");
    case ChatModel::opus:
        return QStringLiteral("Opus");
    }
    return {};
}

QString roleHint(ChatModel model)
{
    switch (model) {
    case ChatModel::haiku:
        return QStringLiteral("极速 · 单事记一笔");
    case ChatModel::sonnet:
        return QStringLiteral("标准 · 多事拆分 · 跨日链");
    case ChatModel::opus:
        return QStringLiteral("深聊 · 最强");
    }
    return {};
}

Intent intent(ChatModel model)
{
    return model == ChatModel::haiku ? Intent::record : Intent::ask;
}

// Not interchangeable with rawValue: fromRawValue doesn't accept these identifiers.
std::optional<QString> backendIdentifier(ChatModel model)
{
    switch (model) {
    case ChatModel::haiku:
        return QStringLiteral("claude-haiku-4-5");
    case ChatModel::sonnet:
        return std::nullopt;
    case ChatModel::opus:
        return QStringLiteral("claude-opus-4-8");
    }
    return std::nullopt;
}

} // namespace chatmodel

// The values are matched to the fields by position, here and in assistant, so reordering
// ChatMessage means changing both.
ChatMessage ChatMessage::user(QString text, ChatModel model, QDateTime now)
{
    return {QUuid::createUuid(), Role::user, std::move(text), model, std::move(now), false, std::nullopt};
}

ChatMessage ChatMessage::assistant(QString text, std::optional<ChatModel> model, bool isError, QDateTime now)
{
    return {QUuid::createUuid(), Role::assistant, std::move(text), model, std::move(now), isError, std::nullopt};
}

JSONScalar JSONScalar::fromAny(const nlohmann::json& value)
{
    return scalarFrom(value, 0);
}

nlohmann::json JSONScalar::rawAny() const
{
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return v.toStdString();
            } else if constexpr (std::is_same_v<V, Array>) {
                // Created explicitly as an array, since a default json value is null and an empty
                // array would come back as null. The same goes for the object below.
                nlohmann::json out = nlohmann::json::array();
                for (const auto& e : v)
                    out.push_back(e.rawAny());
                return out;
            } else if constexpr (std::is_same_v<V, Object>) {
                nlohmann::json out = nlohmann::json::object();
                for (const auto& [k, e] : v)
                    out[k.toStdString()] = e.rawAny();
                return out;
            } else if constexpr (std::is_same_v<V, Null>) {
                return nullptr;
            } else {
                return v;
            }
        },
        m_value);
}

std::optional<QString> JSONScalar::stringValue() const
{
    if (const auto* s = std::get_if<QString>(&m_value))
        return *s;
    return std::nullopt;
}

std::optional<std::int64_t> JSONScalar::intValue() const
{
    if (const auto* i = std::get_if<std::int64_t>(&m_value))
        return *i;
    if (const auto* d = std::get_if<double>(&m_value)) {
        const double t = std::trunc(*d);
        // Checked before the cast, which is undefined for values out of range. The lower bound is
        // included and the upper one is not, as int64 ends one below it. Examples: 2.9 gives 2,
        // -2.9 gives -2, NaN gives none.
        if (std::isfinite(t) && t >= -kTwo63 && t < kTwo63)
            return std::int64_t(t);
    }
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
std::optional<double> JSONScalar::doubleValue() const
{
    if (const auto* d = std::get_if<double>(&m_value))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&m_value))
        return double(*i);
    return std::nullopt;
}

// Returns a copy of the whole array; value() gives access without copying.
std::optional<JSONScalar::Array> JSONScalar::arrayValue() const
{
    if (const auto* a = std::get_if<Array>(&m_value))
        return *a;
    return std::nullopt;
}

std::optional<JSONScalar::Object> JSONScalar::objectValue() const
{
    if (const auto* o = std::get_if<Object>(&m_value))
        return *o;
    return std::nullopt;
}

// The constructor is private, so errors come from these factories, each of which sets only the
// fields its kind uses. userMessage reads them by kind.
LLMError LLMError::badResponse(int status, QString body)
{
    LLMError e(Kind::badResponse);
    e.m_status = status;
    e.m_text = std::move(body);
    return e;
}

LLMError LLMError::decodeFailed(QString text)
{
    LLMError e(Kind::decodeFailed);
    e.m_text = std::move(text);
    return e;
}

LLMError LLMError::transport(QString text)
{
    LLMError e(Kind::transport);
    e.m_text = std::move(text);
    return e;
}

LLMError LLMError::rateLimited(std::optional<std::int64_t> retryAfterSec)
{
    LLMError e(Kind::rateLimited);
    e.m_retryAfter = retryAfterSec;
    return e;
}

LLMError LLMError::missingKey()
{
    return LLMError(Kind::missingKey);
}

LLMError LLMError::unauthorized()
{
    return LLMError(Kind::unauthorized);
}

// Only the response body is shortened; the other texts appear in full. Status 500 with body "oops"
// ends in "(500) oops", whereas 403 gets a fixed text and drops the body.
QString LLMError::userMessage() const
{
    switch (m_kind) {
    case Kind::badResponse:
        if (m_status == 403)
            return QStringLiteral("API 权限不足");
        return QStringLiteral("LLM 错误 (") + QString::number(m_status) + QStringLiteral(") ") +
               leadingGraphemes(m_text, 80);
    case Kind::decodeFailed:
        return QStringLiteral("LLM 响应解析失败：") + m_text;
    case Kind::transport:
        return QStringLiteral("网络错误：") + m_text;
    case Kind::rateLimited:
        if (!m_retryAfter)
            return QStringLiteral("速率限制，稍等再试");
        return QStringLiteral("速率限制，") + QString::number(*m_retryAfter) + QStringLiteral("s 后重试");
    case Kind::missingKey:
        return QStringLiteral("未配置 Anthropic API key");
    case Kind::unauthorized:
        return QStringLiteral("登录已过期，请重新登录");
    }
    return {};
}

QString leadingGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    // Cuts at grapheme boundaries, because a cut by QChar count could split a surrogate pair or
    // separate a combining mark from its letter. For "abc" and a count of 2 the boundaries 1 and 2
    // are passed and "ab" is returned; with a count of 5 the finder runs out and the whole text
    // comes back.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++taken == count)
            return text.left(finder.position());
    }
    return text;
}

AnyDict anyToAnyCodableDict(const nlohmann::json& object)
{
    // Any other kind of value gives an empty dictionary, which the caller can't tell from an empty
    // object.
    if (!object.is_object())
        return {};
    return dictFrom(object, 0);
}

AnyCodableValue anyToAnyCodable(const nlohmann::json& value)
{
    return codableFrom(value, 0);
}

} // namespace kovalt
