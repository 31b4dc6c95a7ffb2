// SPDX-License-Identifier: MIT
#include "core/chat/SessionJSONLWriter.h"

#include "core/chat/SessionLogWorker.h"
#include "core/store/UserFolder.h"
#include "platform/Paths.h"

#include <QCoroFuture>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace kovalt {

namespace {

// Runs on the log's worker.
QStringList linesOfLog(const QString& path)
{
    const std::optional<QByteArray> bytes = paths::readFile(path);
    // One byte sequence that is not UTF-8 gives up the whole log, not just its own line; callers
    // then get the same empty list as for a file that could not be read.
    if (!bytes || !QUtf8StringView(*bytes).isValidUtf8())
        return {};
    QStringList out;
    // Rows end in a line feed, so the split leaves an empty last piece: "a\nb\n" gives "a", "b"
    // and "". The check drops it along with blank lines.
    for (const QByteArray& piece : bytes->split('\n'))
        if (!piece.isEmpty())
            out << QString::fromUtf8(piece);
    return out;
}

// Runs on the log's worker.
void writeWhole(SessionLogWorker::File& file, const QByteArray& line)
{
    if (!file.openForAppend())
        return;
    qsizetype written = 0;
    // write() may take fewer bytes than asked, so the loop goes on from the first byte not yet
    // written until the row is complete.
    while (written < line.size()) {
        const ssize_t n = ::write(file.fd, line.constData() + written, size_t(line.size() - written));
        if (n <= 0) {
            // The next row opens the file again.
            file.close();
            return;
        }
        written += n;
    }
}

} // namespace

QString chatTimestamp(const QDateTime& t)
{
    // The Z is quoted text that is printed for any time zone, so the value has to be turned into
    // UTC first.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

bool SessionJSONLWriter::isValidSessionId(const QString& id)
{
    // Neither '/' nor '.' is in the set, so an id stays a single name inside the sessions folder.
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

std::vector<ChatMessageCreate> SessionJSONLWriter::messagesOf(const QStringList& lines, const QString& sessionId,
                                                              const QDateTime& now)
{
    std::vector<ChatMessageCreate> out;
    for (const QString& line : lines)
        if (std::optional<ChatMessageCreate> message = chatsync::messageFromJSONLLine(line, sessionId, now))
            out.push_back(std::move(*message));
    return out;
}

SessionJSONLWriter::SessionJSONLWriter(std::optional<QString> sessionsDir, QString sessionId)
    : m_sessionId(std::move(sessionId))
{
    // Returning here leaves m_worker null, which is what the other methods test before they post
    // anything.
    if (!sessionsDir || !isValidSessionId(m_sessionId))
        return;
    // The folder has to exist before the first row: opening the log creates the file but not its
    // parent.
    paths::ensurePrivateDir(*sessionsDir);
    m_path = *sessionsDir + QLatin1Char('/') + m_sessionId + QStringLiteral(".jsonl");
    m_worker = SessionLogWorker::forPath(m_path);
}

void SessionJSONLWriter::append(chatsync::Row row, const QDateTime& now)
{
    row.try_emplace(QStringLiteral("ts"), chatTimestamp(now));
    appendRow(chatsync::encodeRow(row) + '\n');
}

void SessionJSONLWriter::appendRaw(const QString& line)
{
    // The text is not checked: a line feed inside it would be read back as two lines.
    appendRow(line.toUtf8() + '\n');
}

void SessionJSONLWriter::appendRow(QByteArray line)
{
    // The job owns the bytes and does not capture the writer, so a row already posted is still
    // written after the writer is gone.
    if (m_worker)
        m_worker->post([line = std::move(line)](SessionLogWorker::File& file) { writeWhole(file, line); });
}

void SessionJSONLWriter::close()
{
    // Queued like a row, so rows appended earlier are written first. A later append opens the file
    // again.
    if (m_worker)
        m_worker->post([](SessionLogWorker::File& file) { file.close(); });
}

void SessionJSONLWriter::clearAndReset()
{
    if (!m_worker)
        return;
    m_worker->post([](SessionLogWorker::File& file) {
        // Closed before the removal: a descriptor left open would send later rows to the deleted
        // file.
        file.close();
        QFile::remove(file.path);
        if (file.openForAppend())
            file.close();
    });
}

void SessionJSONLWriter::moveToTrash(QString trashFolder, QString stamp)
{
    if (!m_worker)
        return;
    m_worker->post([id = m_sessionId, trashFolder = std::move(trashFolder), stamp = std::move(stamp)](
                       SessionLogWorker::File& file) {
        // An open descriptor would follow the renamed file, and later rows would land in the
        // trash.
        file.close();
        if (!QFile::exists(file.path))
            return;
        paths::ensurePrivateDir(trashFolder);
        const QString base = trashFolder + QLatin1Char('/') + id + QLatin1Char('-') + stamp;
        QString target = base + QStringLiteral(".jsonl");
        for (int n = 2; QFile::exists(target); ++n)
            target = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".jsonl");
        if (!QFile::rename(file.path, target))
            QFile::remove(file.path);
    });
}

QCoro::Task<QStringList> SessionJSONLWriter::readLines() const
{
    if (!m_worker)
        co_return QStringList();
    // The read is posted before the wait, and nothing after it touches the writer, which may be
    // gone by then.
    QFuture<QStringList> read =
        m_worker->ask<QStringList>([](SessionLogWorker::File& file) { return linesOfLog(file.path); });
    QStringList lines = co_await read;
    co_return lines;
}

QCoro::Task<std::vector<ChatMessageCreate>> SessionJSONLWriter::readMessages(QDateTime now) const
{
    if (!m_worker)
        co_return std::vector<ChatMessageCreate>();
    // The id and the time are copied into the job because it runs on another thread and may
    // outlast this writer.
    QFuture<std::vector<ChatMessageCreate>> read = m_worker->ask<std::vector<ChatMessageCreate>>(
        [sessionId = m_sessionId, now](SessionLogWorker::File& file) {
            return messagesOf(linesOfLog(file.path), sessionId, now);
        });
    std::vector<ChatMessageCreate> messages = co_await read;
    co_return messages;
}

} // namespace kovalt
