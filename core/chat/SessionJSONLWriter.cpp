// SPDX-License-Identifier: MIT
#include "core/chat/SessionJSONLWriter.h"

#include "core/store/UserFolder.h"
#include "platform/Paths.h"

#include <QRegularExpression>

namespace kovalt {

namespace {

constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QString chatTimestamp(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

bool SessionJSONLWriter::isValidSessionId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

std::optional<QString> SessionJSONLWriter::sessionsDir(const std::optional<QString>& account)
{
    if (!account)
        return std::nullopt;
    const auto folder = userFolder(*account);
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/sessions");
}

SessionJSONLWriter::SessionJSONLWriter(std::optional<QString> sessionsDir, QString sessionId)
    : m_sessionId(std::move(sessionId))
{
    if (!sessionsDir || !isValidSessionId(m_sessionId))
        return;
    paths::ensurePrivateDir(*sessionsDir);
    m_path = *sessionsDir + QLatin1Char('/') + m_sessionId + QStringLiteral(".jsonl");
}

void SessionJSONLWriter::append(chatsync::Row row, const QDateTime& now)
{
    row.try_emplace(QStringLiteral("ts"), chatTimestamp(now));
    appendRow(chatsync::encodeRow(row) + '\n');
}

void SessionJSONLWriter::appendRaw(const QString& line)
{
    appendRow(line.toUtf8() + '\n');
}

void SessionJSONLWriter::appendRow(const QByteArray& line)
{
    if (m_path.isEmpty())
        return;
    if (!m_handle) {
        ensureFileExists();
        auto file = std::make_unique<QFile>(m_path);
        // Append mode: every write lands at the end, never over earlier rows.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append, kPrivate))
            return;
        m_handle = std::move(file);
    }
    if (m_handle->write(line) != line.size() || !m_handle->flush()) {
        m_handle->close();
        m_handle.reset();
    }
}

void SessionJSONLWriter::ensureFileExists()
{
    if (m_path.isEmpty() || QFile::exists(m_path))
        return;
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, kPrivate))
        file.close();
}

void SessionJSONLWriter::close()
{
    if (m_handle)
        m_handle->close();
    m_handle.reset();
}

void SessionJSONLWriter::clearAndReset()
{
    close();
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    ensureFileExists();
}

QStringList SessionJSONLWriter::readLines() const
{
    if (m_path.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = paths::readFile(m_path);
    if (!bytes || !QUtf8StringView(*bytes).isValidUtf8())
        return {};
    QStringList out;
    for (const QByteArray& piece : bytes->split('\n'))
        if (!piece.isEmpty())
            out << QString::fromUtf8(piece);
    return out;
}

} // namespace kovalt
