// SPDX-License-Identifier: MIT
#include "core/chat/ChatSyncEncoding.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace kovalt::chatsync {

namespace {

// Writes JSON text in one exact form, derives ids from it, and translates log lines to messages
// and messages to chat events. On the way out, messageFromJSONLLine parses a line, filters it by
// kind, writes it again through canonicalJSON and, when the row has no id, hashes that text with
// stableId. On the way in, eventFrom reads the content leniently and derives the event id from the
// message id. Both writers share appendString, so their escapes cannot drift apart. A change in a
// single byte of the output changes the hashed ids.
constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
// Products with this are taken modulo 2^64, which unsigned arithmetic guarantees and the hash
// relies on.
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

// Works byte by byte and does not check the encoding; appendValue rejects invalid UTF-8 before it
// calls this.
void appendString(QByteArray& out, const QByteArray& utf8)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        // The unsigned copy matters for the test below: where char is signed, bytes from 0x80 up
        // would be negative, count as less than 0x20 and be escaped instead of copied.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Thrown from any depth of appendValue to give up the whole text; canonicalJSON catches it.
struct Unwritable {};

// Appends one value and calls itself for members and elements. When it throws, out is left holding
// a partial text, so the caller must discard it.
void appendValue(QByteArray& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        // nlohmann keeps object keys in std::string order, which is byte order.
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            const QByteArray bytes = QByteArray::fromStdString(key);
            if (!QUtf8StringView(bytes).isValidUtf8())
                throw Unwritable{};
            appendString(out, bytes);
            out += ':';
            appendValue(out, member);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& member : value) {
            if (!first)
                out += ',';
            first = false;
            appendValue(out, member);
        }
        out += ']';
        return;
    }
    case Json::value_t::string: {
        const QByteArray bytes = QByteArray::fromStdString(value.get_ref<const std::string&>());
        if (!QUtf8StringView(bytes).isValidUtf8())
            throw Unwritable{};
        appendString(out, bytes);
        return;
    }
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    // Signed and unsigned integers are written separately, because a value above the signed 64-bit
    // maximum would turn negative in the other branch.
    case Json::value_t::number_integer:
        out += QByteArray::number(qlonglong(value.get<std::int64_t>()));
        return;
    case Json::value_t::number_unsigned:
        out += QByteArray::number(qulonglong(value.get<std::uint64_t>()));
        return;
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            throw Unwritable{};
        char buf[64];
        // Gives the shortest text that reads back as the same double, whatever the locale. A whole
        // value has no ".0", and the exponent form is used where it is shorter: 2.0 gives 2 and
        // 100000.0 gives 1e+05.
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr - buf);
        return;
    }
    default:
        out += "null";
        return;
    }
}

std::uint64_t fnvStep(std::uint64_t hash, unsigned char byte)
{
    // The byte is mixed in before the multiplication; that order is what makes this FNV-1a rather
    // than FNV-1, and swapping it would change the ids.
    return (hash ^ byte) * kPrime;
}

// A value that is not text counts as absent, so a numeric "ts" or "id" is treated like a missing
// one. An empty text is returned as it is.
std::optional<QString> textAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return json::utf8Text(it->get_ref<const std::string&>());
}

// Text that does not parse, or parses to something other than an object, becomes an empty object,
// so later lookups find nothing and use their fallbacks.
Json parseObject(const QString& text)
{
    try {
        Json parsed = json::parse(text.toUtf8());
        if (parsed.is_object())
            return parsed;
    } catch (const DecodeError&) {
    }
    return Json::object();
}

} // namespace

QByteArray encodeRow(const Row& row)
{
    // Keys are compared by their UTF-8 bytes, which is code point order.
    std::map<QByteArray, const QString*> sorted;
    // The row's own order compares UTF-16 units and can differ: U+1F600 starts with the unit D83D
    // and sorts before U+FF5E there, but its UTF-8 starts with F0 and sorts after EF. The map
    // points into row, which outlives it.
    for (const auto& [key, value] : row)
        sorted.emplace(key.toUtf8(), &value);
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : sorted) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        appendString(out, value->toUtf8());
    }
    out += '}';
    return out;
}

bool isSyncableMessageKind(const QString& kind)
{
    return kind == QLatin1String("user_message") || kind == QLatin1String("assistant_text") ||
           kind == QLatin1String("error") || kind == QLatin1String("pending_emitted") ||
           kind == QLatin1String("query_result");
}

QString role(const QString& kind)
{
    return kind == QLatin1String("user_message") ? QStringLiteral("user") : QStringLiteral("assistant");
}

QString canonicalJSON(const Json& object)
{
    QByteArray out;
    try {
        appendValue(out, object);
    } catch (const Unwritable&) {
        // Drops whatever was already written, so half an object never gets out.
        return QStringLiteral("{}");
    }
    return QString::fromUtf8(out);
}

QString stableId(const QString& sessionId, const QString& content, const QString& ts)
{
    const QChar separator(0x0001);
    // The order is session, time, content, unlike the parameters. The separators keep the field
    // borders in the hash: without them "ab" followed by "c" would hash like "a" followed by "bc".
    const QByteArray bytes = (sessionId + separator + ts + separator + content).toUtf8();
    std::uint64_t hash = kOffsetBasis;
    for (const char c : bytes)
        hash = fnvStep(hash, static_cast<unsigned char>(c));
    return QStringLiteral("mig-") + QString::number(qulonglong(hash), 16);
}

QUuid uuidForStableString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::uint64_t h1 = kOffsetBasis;
    for (const char c : bytes)
        h1 = fnvStep(h1, static_cast<unsigned char>(c));
    // This start value is kOffsetBasis with its two 32-bit halves swapped. With a different start
    // the two hashes do not simply repeat each other for a text that reads the same in both
    // directions.
    std::uint64_t h2 = 0x84222325cbf29ce4ULL;
    for (auto it = bytes.crbegin(); it != bytes.crend(); ++it)
        h2 = fnvStep(h2, static_cast<unsigned char>(*it));
    QByteArray raw(16, '\0');
    // The backward hash fills bytes 0 to 7 and the forward hash bytes 8 to 15. The shift grows
    // with i, so the lowest byte of h2 goes to raw[0] and its highest to raw[7]. No version or
    // variant bits are set.
    for (int i = 0; i < 8; ++i) {
        raw[i] = char((h2 >> (8 * i)) & 0xff);
        raw[8 + i] = char((h1 >> (8 * i)) & 0xff);
    }
    return QUuid::fromRfc4122(raw);
}

std::optional<QDateTime> parseTimestamp(const QString& text)
{
    // Qt::ISODate alone also accepts fractions and times without an offset, so the pattern does
    // the narrowing. The validity test after it rejects what has the right shape but is no real
    // time, such as month 13.
    static const QRegularExpression internetTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!internetTime.match(text).hasMatch())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

std::optional<ChatMessageCreate> messageFromJSONLLine(const QString& line, const QString& sessionId,
                                                      const QDateTime& now)
{
    Json row;
    try {
        row = json::parse(line.toUtf8());
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    if (!row.is_object())
        return std::nullopt;
    const std::optional<QString> kind = textAt(row, "type");
    if (!kind || !isSyncableMessageKind(*kind))
        return std::nullopt;
    // The time is settled before the id because stableId hashes it. It is not written into the
    // content, which holds only what the row had.
    const QString ts = textAt(row, "ts").value_or(now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    // Written anew from the parsed row, so spacing and key order in the line affect neither the
    // content nor a hashed id.
    const QString content = canonicalJSON(row);
    QString id = textAt(row, "id").value_or(QString());
    // An empty id is treated like a missing one; any other id is kept unchanged.
    if (id.isEmpty())
        id = stableId(sessionId, content, ts);
    return ChatMessageCreate{id, role(*kind), *kind, content, ts};
}

std::optional<ChatEvent> eventFrom(const ChatMessageDTO& message, const QDateTime& now)
{
    // Unreadable content does not drop the message: a known kind still gives an event, with empty
    // or fallback texts.
    const Json content = parseObject(message.content);
    const QDateTime at = parseTimestamp(message.ts).value_or(now);
    const QUuid id = eventIdForMessage(message.id);
    const auto text = [&content](const char* key, const QString& fallback = {}) {
        return textAt(content, key).value_or(fallback);
    };
    if (message.kind == QLatin1String("user_message"))
        return chatevent::UserMessage{id, at, text("text")};
    if (message.kind == QLatin1String("assistant_text"))
        return chatevent::AssistantText{id, at, text("text")};
    if (message.kind == QLatin1String("error"))
        return chatevent::ErrorMessage{id, at, text("message")};
    // Only domain, title and summary are read from the content; the two block fields between title
    // and summary stay empty.
    if (message.kind == QLatin1String("query_result"))
        return chatevent::QueryResult{id, at,
                                      QueryResultBlock{text("domain", QStringLiteral("finance")),
                                                       text("title", QStringLiteral("查询结果")), {}, QString(),
                                                       text("summary")}};
    return std::nullopt;
}

std::optional<QString> pendingId(const ChatMessageDTO& message)
{
    // The kind is tested first, so a "pending_id" in the content of another kind is ignored.
    if (message.kind != QLatin1String("pending_emitted"))
        return std::nullopt;
    return textAt(parseObject(message.content), "pending_id");
}

} // namespace kovalt::chatsync
