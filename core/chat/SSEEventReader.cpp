// SPDX-License-Identifier: MIT
#include "core/chat/SSEEventReader.h"

#include "core/records/AnyCodableValue.h"
#include "core/records/Json.h"
#include "core/records/JsonScanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace kovalt {

namespace {

constexpr char kEventPrefix[] = "event: ";
constexpr char kDataPrefix[] = "data: ";
constexpr char kDone[] = "[DONE]";
// Array and object cells are rendered only this deep; the rest becomes "…".
constexpr int kCellDepth = 16;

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
        return json::utf8Text(v->get_ref<const std::string&>());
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
        return json::utf8Text(v.get_ref<const std::string&>());
    default: {
        std::string out;
        renderCell(v, 0, out);
        return json::utf8Text(out);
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
        QString name = json::utf8Text(key);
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

// Comparisons with a literal of known length: the compiler compares them in place, where a
// string_view comparison calls memcmp for every line and key of the stream.
template <std::size_t N>
[[gnu::always_inline]] inline bool startsWith(std::string_view s, const char (&prefix)[N])
{
    return s.size() >= N - 1 && std::memcmp(s.data(), prefix, N - 1) == 0;
}
template <std::size_t N>
[[gnu::always_inline]] inline bool isWord(std::string_view s, const char (&word)[N])
{
    return s.size() == N - 1 && std::memcmp(s.data(), word, N - 1) == 0;
}

//! Reads an object enclosed by `depth` containers, handing each member's key to `member`, which
//! reads the value (the scanner stands before it) and says whether it could.
template <typename Member>
bool readObject(json::Scanner& s, int depth, Member&& member)
{
    if (!s.enter('{', depth))
        return false;
    if (s.consume('}'))
        return true;
    do {
        json::Scanner::Text key;
        if (s.peek() != '"' || !s.text(key) || !s.consume(':') || !member(key))
            return false;
    } while (s.consume(','));
    return s.consume('}');
}

//! The object that is the whole line.
template <typename Member>
bool readObjectLine(json::Scanner& s, Member&& member)
{
    return readObject(s, 0, std::forward<Member>(member)) && s.atEnd();
}

//! A member read as text when it is a string, and as missing otherwise.
bool readText(json::Scanner& s, std::optional<QString>& field)
{
    if (s.peek() != '"') {
        field.reset();
        return s.skipValue(1);
    }
    json::Scanner::Text value;
    if (!s.text(value))
        return false;
    field = s.string(value);
    return true;
}

//! What a text delta's data says, read straight from the line.
struct QuickDelta {
    bool isDelta = false;       //!< named by the event line, or by a "type" of "text_delta"
    std::optional<QString> text; //!< the last "text" member, when it is a string
};

// The usual data line, a text delta's object (`{"text":"…"}`), read without building a JSON tree.
// False for anything the strict parser would not read as the same object — malformed or trailing
// text, invalid UTF-8, nesting past its limit — and for an object that turns out to be no text
// delta: the line is then left to the strict parse. Repeated keys count with their last value, as
// in a tree.
bool readTextDelta(std::string_view data, bool named, QuickDelta& out)
{
    json::Scanner s(data);
    out.isDelta = named;
    const bool read = readObjectLine(s, [&](const json::Scanner::Text& key) {
        if (isWord(key.bytes, "text"))
            return readText(s, out.text);
        if (named || !isWord(key.bytes, "type"))
            return s.skipValue(1);
        if (s.peek() != '"') {
            out.isDelta = false;
            return s.skipValue(1);
        }
        json::Scanner::Text type;
        if (!s.text(type))
            return false;
        out.isDelta = isWord(type.bytes, "text_delta");
        return true;
    });
    return read && out.isDelta;
}

// The common events' lines read straight into their events, without a JSON tree: query results'
// rows are most of a turn's bytes after the text deltas, tool calls and results most of its
// events. Each reader says false for anything the strict parser might read differently, which then
// has the last word. Repeated keys count with their last value, as in a tree.
bool readQueryResult(std::string_view data, agent::QueryResult& out)
{
    json::Scanner s(data);
    std::optional<QString> domain, title, summary, idHint;
    std::vector<std::map<QString, QString>> rows;
    std::vector<std::pair<std::string, QString>> names; // column names, decoded once
    const auto columnName = [&names, &s](const json::Scanner::Text& key) {
        for (const auto& [raw, name] : names)
            if (raw == key.bytes)
                return name;
        QString name = s.string(key);
        if (names.size() < 32)
            names.emplace_back(std::string(key.bytes), name);
        return name;
    };
    const auto readRow = [&](std::map<QString, QString>& cells) {
        return readObject(s, 2, [&](const json::Scanner::Text& key) {
            QString name = columnName(key);
            if (s.peek() == '"') {
                json::Scanner::Text value;
                if (!s.text(value))
                    return false;
                cells.insert_or_assign(std::move(name), s.string(value));
                return true;
            }
            Json value;
            if (!s.tree(value, 3))
                return false;
            cells.insert_or_assign(std::move(name), cellText(value));
            return true;
        });
    };
    const auto readRows = [&] {
        rows.clear();
        if (s.peek() != '[')
            return s.skipValue(1);
        s.enter('[', 1);
        if (s.consume(']'))
            return true;
        bool allObjects = true;
        do {
            if (s.peek() == '{') {
                std::map<QString, QString> cells;
                if (!readRow(cells))
                    return false;
                if (allObjects)
                    rows.push_back(std::move(cells));
            } else {
                if (!s.skipValue(2))
                    return false;
                allObjects = false; // a row that is no object leaves the table empty
                rows.clear();
            }
        } while (s.consume(','));
        return s.consume(']');
    };
    const bool read = readObjectLine(s, [&](const json::Scanner::Text& key) {
        if (isWord(key.bytes, "rows"))
            return readRows();
        if (isWord(key.bytes, "domain"))
            return readText(s, domain);
        if (isWord(key.bytes, "title"))
            return readText(s, title);
        if (isWord(key.bytes, "summary"))
            return readText(s, summary);
        if (isWord(key.bytes, "id_hint"))
            return readText(s, idHint);
        return s.skipValue(1);
    });
    if (!read)
        return false;
    out = agent::QueryResult{domain.value_or(QStringLiteral("finance")), title.value_or(QStringLiteral("查询结果")),
                             summary.value_or(QString()), std::move(rows), idHint.value_or(QString())};
    return true;
}

bool readToolCallStart(std::string_view data, agent::ToolCallStart& out)
{
    json::Scanner s(data);
    std::optional<QString> id, tool;
    std::map<QString, JSONScalar> input;
    const auto readInput = [&] {
        input.clear();
        if (s.peek() != '{')
            return s.skipValue(1);
        return readObject(s, 1, [&](const json::Scanner::Text& key) {
            QString name = s.string(key);
            Json value;
            if (!s.tree(value, 2))
                return false;
            input.insert_or_assign(std::move(name), JSONScalar::fromAny(value));
            return true;
        });
    };
    const bool read = readObjectLine(s, [&](const json::Scanner::Text& key) {
        if (isWord(key.bytes, "input"))
            return readInput();
        if (isWord(key.bytes, "tool_use_id"))
            return readText(s, id);
        if (isWord(key.bytes, "tool"))
            return readText(s, tool);
        return s.skipValue(1);
    });
    if (!read)
        return false;
    out = agent::ToolCallStart{id.value_or(QString()), tool.value_or(QString()), std::move(input)};
    return true;
}

bool readToolResult(std::string_view data, agent::ToolResult& out)
{
    json::Scanner s(data);
    std::optional<QString> id, preview;
    // Absent or not a boolean: true.
    bool ok = true;
    const bool read = readObjectLine(s, [&](const json::Scanner::Text& key) {
        if (isWord(key.bytes, "ok")) {
            const char first = s.peek();
            if (first != 't' && first != 'f') {
                ok = true;
                return s.skipValue(1);
            }
            ok = first == 't';
            return s.literal(ok ? "true" : "false");
        }
        if (isWord(key.bytes, "tool_use_id"))
            return readText(s, id);
        if (isWord(key.bytes, "preview"))
            return readText(s, preview);
        return s.skipValue(1);
    });
    if (!read)
        return false;
    out = agent::ToolResult{id.value_or(QString()), ok, preview.value_or(QString())};
    return true;
}

//! The event of a line whose event line named it, read by one of the readers above.
bool readWithoutTree(std::string_view name, std::string_view data, std::vector<AgentEvent>& out)
{
    const auto take = [&out](auto&& read, std::string_view line, auto event) {
        if (!read(line, event))
            return false;
        out.push_back(std::move(event));
        return true;
    };
    if (isWord(name, "query_result"))
        return take(readQueryResult, data, agent::QueryResult{});
    if (isWord(name, "tool_call_start"))
        return take(readToolCallStart, data, agent::ToolCallStart{});
    if (isWord(name, "tool_result"))
        return take(readToolResult, data, agent::ToolResult{});
    return false;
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
                input.emplace_hint(input.end(), json::utf8Text(it.key()), JSONScalar::fromAny(it.value()));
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
        m_pendingName.assign(text.substr(std::size(kEventPrefix) - 1));
        m_hasPendingName = true;
        return;
    }
    if (!startsWith(text, kDataPrefix))
        return;
    const std::string_view data = text.substr(std::size(kDataPrefix) - 1);
    if (isWord(data, kDone)) {
        m_done = true;
        return;
    }
    // Text deltas are most of a turn: they take the short road when their data allows it.
    if (!m_hasPendingName || isWord(m_pendingName, "text_delta")) {
        QuickDelta delta;
        if (readTextDelta(data, m_hasPendingName, delta)) {
            if (delta.text)
                out.push_back(agent::TextDelta{std::move(*delta.text)});
            m_hasPendingName = false;
            m_pendingName.clear();
            return;
        }
    }
    if (m_hasPendingName && readWithoutTree(m_pendingName, data, out)) {
        m_hasPendingName = false;
        m_pendingName.clear();
        return;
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
