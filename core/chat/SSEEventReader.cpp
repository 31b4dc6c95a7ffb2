// SPDX-License-Identifier: MIT
#include "core/chat/SSEEventReader.h"

#include "core/records/AnyCodableValue.h"
#include "core/records/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kovalt {

namespace {

constexpr std::string_view kEventPrefix = "event: ";
constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kDone = "[DONE]";
// Array and object cells are rendered only this deep; the rest becomes "…".
constexpr int kCellDepth = 16;

QString qtext(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

const Json* member(const Json& obj, const char* key, Json::value_t type)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        return nullptr;
    if (type == Json::value_t::number_float ? !it->is_number() : it->type() != type)
        return nullptr;
    return &*it;
}

std::optional<QString> textMember(const Json& obj, const char* key)
{
    if (const Json* v = member(obj, key, Json::value_t::string))
        return qtext(v->get_ref<const std::string&>());
    return std::nullopt;
}

QString textOr(const Json& obj, const char* key, const char* fallback)
{
    if (auto v = textMember(obj, key))
        return *v;
    return QString::fromUtf8(fallback);
}

std::optional<double> numberMember(const Json& obj, const char* key)
{
    if (const Json* v = member(obj, key, Json::value_t::number_float))
        return v->get<double>();
    return std::nullopt;
}

//! An integral number unchanged, a fractional one truncated toward zero; none outside int64.
std::optional<std::int64_t> integerMember(const Json& obj, const char* key)
{
    const Json* v = member(obj, key, Json::value_t::number_float);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u <= std::uint64_t(INT64_MAX) ? std::optional<std::int64_t>(std::int64_t(u)) : std::nullopt;
    }
    const double t = std::trunc(v->get<double>());
    if (!std::isfinite(t) || t < -kTwo63 || t >= kTwo63)
        return std::nullopt;
    return std::int64_t(t);
}

QString shortestG(double d)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

void renderCell(const Json& v, int depth, std::string& out)
{
    if (depth > kCellDepth) {
        out += "…";
        return;
    }
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += ',';
            first = false;
            renderCell(e, depth + 1, out);
        }
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += Json(it.key()).dump();
            out += ':';
            renderCell(it.value(), depth + 1, out);
        }
        out += '}';
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

QString cellText(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
    case Json::value_t::number_integer:
        return QString::number(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(INT64_MAX))
            return QString::number(qint64(u));
        return shortestG(double(u));
    }
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kTwo63)
            return QString::number(qint64(d));
        return shortestG(d);
    }
    case Json::value_t::null:
        return QStringLiteral("—");
    case Json::value_t::string:
        return qtext(v.get_ref<const std::string&>());
    default: {
        std::string out;
        renderCell(v, 0, out);
        return qtext(out);
    }
    }
}

std::vector<std::map<QString, QString>> queryRows(const Json& obj)
{
    const Json* rows = member(obj, "rows", Json::value_t::array);
    if (!rows)
        return {};
    for (const auto& row : *rows)
        if (!row.is_object())
            return {};
    // Rows share their column names: each name is decoded once and its text shared.
    constexpr std::size_t kNameCache = 32;
    std::vector<std::pair<const std::string*, QString>> names;
    const auto columnName = [&names](const std::string& key) {
        for (const auto& [raw, name] : names)
            if (*raw == key)
                return name;
        QString name = QString::fromStdString(key);
        if (names.size() < kNameCache)
            names.emplace_back(&key, name);
        return name;
    };
    std::vector<std::map<QString, QString>> out;
    out.reserve(rows->size());
    for (const auto& row : *rows) {
        std::map<QString, QString> cells;
        for (auto it = row.begin(); it != row.end(); ++it)
            cells.emplace_hint(cells.end(), columnName(it.key()), cellText(it.value()));
        out.push_back(std::move(cells));
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isContinuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Length of the well-formed UTF-8 sequence at `s[i]` (the strict table the JSON parser applies:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    const unsigned char c = at(0);
    if (c >= 0xC2 && c <= 0xDF)
        return isContinuation(at(1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char c1 = at(1);
        const bool ok1 = c == 0xE0 ? (c1 >= 0xA0 && c1 <= 0xBF) : c == 0xED ? (c1 >= 0x80 && c1 <= 0x9F) : isContinuation(c1);
        return ok1 && isContinuation(at(2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char c1 = at(1);
        const bool ok1 = c == 0xF0 ? (c1 >= 0x90 && c1 <= 0xBF) : c == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F) : isContinuation(c1);
        return ok1 && isContinuation(at(2)) && isContinuation(at(3)) ? 4 : 0;
    }
    return 0;
}

// A JSON string without escapes or control characters, starting after its opening quote; on
// success `i` is past the closing quote.
bool plainString(std::string_view s, std::size_t& i, std::string_view& out)
{
    const std::size_t begin = i;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"') {
            out = s.substr(begin, i - begin);
            ++i;
            return true;
        }
        if (c == '\\' || c < 0x20)
            return false;
        if (c < 0x80) {
            ++i;
        } else {
            const std::size_t n = utf8Length(s, i);
            if (n == 0)
                return false;
            i += n;
        }
    }
    return false;
}

struct FlatMember {
    std::string_view key;
    std::string_view value;
};
constexpr std::size_t kMaxFlatMembers = 8;

// The usual data line, a small object whose members are all plain strings (`{"text":"…"}`), read
// without building a JSON tree. False for anything else — escapes, other value types, nesting,
// repeated keys, invalid UTF-8, trailing text —, which is left to the full parser; for what is
// accepted here, the full parser gives the same members.
bool readFlatStrings(std::string_view s, FlatMember (&members)[kMaxFlatMembers], std::size_t& count)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && isBlank(s[i]))
            ++i;
    };
    count = 0;
    skipBlanks();
    if (i == s.size() || s[i] != '{')
        return false;
    ++i;
    skipBlanks();
    if (i < s.size() && s[i] == '}') {
        ++i;
    } else {
        for (;;) {
            if (count == kMaxFlatMembers || i == s.size() || s[i] != '"')
                return false;
            FlatMember& m = members[count];
            ++i;
            if (!plainString(s, i, m.key))
                return false;
            skipBlanks();
            if (i == s.size() || s[i] != ':')
                return false;
            ++i;
            skipBlanks();
            if (i == s.size() || s[i] != '"')
                return false;
            ++i;
            if (!plainString(s, i, m.value))
                return false;
            for (std::size_t k = 0; k < count; ++k)
                if (members[k].key == m.key)
                    return false;
            ++count;
            skipBlanks();
            if (i == s.size())
                return false;
            if (s[i] == '}') {
                ++i;
                break;
            }
            if (s[i] != ',')
                return false;
            ++i;
            skipBlanks();
        }
    }
    skipBlanks();
    return i == s.size();
}

const std::string_view* flatValue(const FlatMember (&members)[kMaxFlatMembers], std::size_t count, std::string_view key)
{
    for (std::size_t k = 0; k < count; ++k)
        if (members[k].key == key)
            return &members[k].value;
    return nullptr;
}

} // namespace

std::optional<AgentEvent> SSEEventReader::parseSSEEvent(std::string_view type, const nlohmann::json& obj)
{
    if (type == "session")
        return agent::Session{textMember(obj, "session_id"), textMember(obj, "model")};
    if (type == "text_delta") {
        auto text = textMember(obj, "text");
        if (!text)
            return std::nullopt;
        return agent::TextDelta{std::move(*text)};
    }
    if (type == "tool_call_start") {
        std::map<QString, JSONScalar> input;
        if (const Json* in = member(obj, "input", Json::value_t::object))
            for (auto it = in->begin(); it != in->end(); ++it)
                input.emplace_hint(input.end(), QString::fromStdString(it.key()), JSONScalar::fromAny(it.value()));
        return agent::ToolCallStart{textOr(obj, "tool_use_id", ""), textOr(obj, "tool", ""), std::move(input)};
    }
    if (type == "tool_result") {
        const Json* ok = member(obj, "ok", Json::value_t::boolean);
        return agent::ToolResult{textOr(obj, "tool_use_id", ""), ok ? ok->get<bool>() : true, textOr(obj, "preview", "")};
    }
    if (type == "pending_card") {
        AnyDict payload;
        if (const Json* p = member(obj, "payload", Json::value_t::object))
            payload = anyToAnyCodableDict(*p);
        QString kind = QStringLiteral("create");
        const auto k = payload.find(QStringLiteral("_kind"));
        if (k == payload.end())
            payload.emplace(QStringLiteral("_kind"), kind);
        else if (const QString* s = k->second.string())
            kind = *s;
        return agent::PendingCard{textOr(obj, "pending_id", ""), textOr(obj, "domain", "finance"), std::move(kind),
                                  std::move(payload), textOr(obj, "source_text", "")};
    }
    if (type == "proposed_delete")
        return agent::ProposedDelete{textOr(obj, "domain", "finance"), integerMember(obj, "target_id").value_or(0),
                                     textOr(obj, "preview", ""), textOr(obj, "delete_endpoint", "")};
    if (type == "query_result")
        return agent::QueryResult{textOr(obj, "domain", "finance"), textOr(obj, "title", "查询结果"),
                                  textOr(obj, "summary", ""), queryRows(obj), textOr(obj, "id_hint", "")};
    if (type == "time_effect")
        return agent::TimeEffect{textOr(obj, "kind", "started"), textMember(obj, "activity"), textMember(obj, "timestamp")};
    if (type == "rate_limit")
        return agent::RateLimited{integerMember(obj, "retry_after_sec")};
    if (type == "error")
        return agent::Error{textOr(obj, "code", "unknown"), textOr(obj, "message", "未知错误")};
    if (type == "result")
        return agent::Result{textMember(obj, "reason"), integerMember(obj, "iterations"), numberMember(obj, "cost_usd")};
    return std::nullopt;
}

void SSEEventReader::feed(std::string_view chunk, std::vector<AgentEvent>& out)
{
    if (m_done || chunk.empty())
        return;
    const char* data = chunk.data();
    const std::size_t n = chunk.size();
    std::size_t i = 0;
    if (m_skipLF) {
        m_skipLF = false;
        if (data[0] == '\n')
            i = 1;
    }
    // Line ends are looked up with memchr, one pass per kind of terminator over the chunk.
    std::size_t nextLF = 0;
    std::size_t nextCR = 0;
    const auto find = [&](char c, std::size_t from) {
        const void* at = std::memchr(data + from, c, n - from);
        return at ? std::size_t(static_cast<const char*>(at) - data) : n;
    };
    bool haveLF = false;
    bool haveCR = false;
    while (i < n) {
        if (!haveLF || nextLF < i) {
            nextLF = find('\n', i);
            haveLF = true;
        }
        if (!haveCR || nextCR < i) {
            nextCR = find('\r', i);
            haveCR = true;
        }
        std::size_t j = std::min(nextLF, nextCR);
        if (j == n) {
            m_partial.append(data + i, n - i);
            return;
        }
        if (m_partial.empty()) {
            line(std::string_view(data + i, j - i), out);
        } else {
            m_partial.append(data + i, j - i);
            line(m_partial, out);
            m_partial.clear();
        }
        if (data[j] == '\r') {
            if (j + 1 < n) {
                if (data[j + 1] == '\n')
                    ++j;
            } else {
                m_skipLF = true;
            }
        }
        i = j + 1;
        if (m_done)
            return;
    }
}

void SSEEventReader::finish(std::vector<AgentEvent>& out)
{
    if (!m_done && !m_partial.empty())
        line(m_partial, out);
    m_partial.clear();
}

void SSEEventReader::line(std::string_view text, std::vector<AgentEvent>& out)
{
    if (startsWith(text, kEventPrefix)) {
        m_pendingName.assign(text.substr(kEventPrefix.size()));
        m_hasPendingName = true;
        return;
    }
    if (!startsWith(text, kDataPrefix))
        return;
    const std::string_view data = text.substr(kDataPrefix.size());
    if (data == kDone) {
        m_done = true;
        return;
    }
    // Text deltas are most of a turn: they take the short road when their data allows it.
    if (!m_hasPendingName || m_pendingName == "text_delta") {
        FlatMember members[kMaxFlatMembers];
        std::size_t count = 0;
        if (readFlatStrings(data, members, count)) {
            const std::string_view* type = m_hasPendingName ? nullptr : flatValue(members, count, "type");
            if (m_hasPendingName || (type && *type == "text_delta")) {
                if (const std::string_view* text = flatValue(members, count, "text"))
                    out.push_back(agent::TextDelta{QString::fromUtf8(text->data(), qsizetype(text->size()))});
                m_hasPendingName = false;
                m_pendingName.clear();
                return;
            }
        }
    }
    // The strict parse: the library alone would stop at a NUL and take what precedes it.
    Json obj;
    try {
        obj = json::parse(QByteArray::fromRawData(data.data(), qsizetype(data.size())));
    } catch (const DecodeError&) {
        // Not JSON, or JSON the core refuses: the line yields nothing.
    }
    if (obj.is_object()) {
        std::string_view name;
        if (m_hasPendingName) {
            name = m_pendingName;
        } else if (const auto it = obj.find("type"); it != obj.end() && it->is_string()) {
            name = it->get_ref<const std::string&>();
        }
        if (auto event = parseSSEEvent(name, obj))
            out.push_back(std::move(*event));
    }
    m_hasPendingName = false;
    m_pendingName.clear();
}

} // namespace kovalt
