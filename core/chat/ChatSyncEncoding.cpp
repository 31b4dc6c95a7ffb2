// SPDX-License-Identifier: MIT
#include "core/chat/ChatSyncEncoding.h"

namespace kovalt::chatsync {

namespace {

void appendString(QByteArray& out, const QString& text)
{
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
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

} // namespace

QByteArray encodeRow(const Row& row)
{
    // Keys are compared by their UTF-8 bytes, which is code point order.
    std::map<QByteArray, const QString*> sorted;
    for (const auto& [key, value] : row)
        sorted.emplace(key.toUtf8(), &value);
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : sorted) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, QString::fromUtf8(key));
        out += ':';
        appendString(out, *value);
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

} // namespace kovalt::chatsync
