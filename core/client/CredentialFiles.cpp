// SPDX-License-Identifier: MIT
#include "core/client/CredentialFiles.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace kovalt::credentials {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/K-Agent");
}

bool hasControlCharacter(const QString& text)
{
    // Goes through UTF-16 units: a tab (0x09) or line feed (0x0A) matches, a space (0x20) or 0xA0
    // does not. Halves of a surrogate pair start at 0xD800, so they cannot match.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

std::optional<QString> usableToken(const QString& raw)
{
    // Trimming comes before the check, so "abc\n" passes as "abc", while "ab\ncd" keeps its inner
    // line break and is refused.
    const QString token = raw.trimmed();
    if (token.isEmpty() || hasControlCharacter(token))
        return std::nullopt;
    return token;
}

std::optional<QString> environmentToken(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return usableToken(qEnvironmentVariable(name));
}

TextFile readTextFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const std::optional<QByteArray> bytes = paths::readFile(path);
    if (!bytes || !bytes->isValidUtf8())
        return {TextFile::State::Unreadable, {}};
    return {TextFile::State::Read, QString::fromUtf8(*bytes).trimmed()};
}

std::optional<QString> readValue(const QString& path)
{
    // Missing and Unreadable both end as none here; a caller that must tell them apart uses
    // readTextFile().
    TextFile file = readTextFile(path);
    if (file.state != TextFile::State::Read || file.text.isEmpty())
        return std::nullopt;
    return std::move(file.text);
}

} // namespace kovalt::credentials
