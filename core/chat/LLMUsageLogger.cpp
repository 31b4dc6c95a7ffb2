// SPDX-License-Identifier: MIT
#include "core/chat/LLMUsageLogger.h"

#include "core/chat/ChatSyncEncoding.h"
#include "core/chat/SessionJSONLWriter.h"
#include "platform/Paths.h"

namespace kovalt {

// Turns the token counts of a model call into one line of bytes and appends it to a file. record
// takes the time from the clock, line builds the bytes, and write opens the file on first use and
// keeps m_handle for later rows. The clock is not owned, so one passed in must outlive the logger.
LLMUsageLogger::LLMUsageLogger(std::optional<QString> folder, const Clock* clock)
    : m_clock(clock ? clock : &Clock::system())
{
    const QString dir = folder.value_or(paths::dataRoot());
    paths::ensurePrivateDir(dir);
    m_fileURL = dir + QStringLiteral("/llm-usage.jsonl");
}

LLMUsageLogger& LLMUsageLogger::shared()
{
    static LLMUsageLogger logger;
    return logger;
}

QByteArray LLMUsageLogger::line(const QString& model, std::int64_t inputTokens, std::int64_t outputTokens,
                                std::int64_t cacheReadTokens, std::int64_t cacheCreationTokens, const QDateTime& at)
{
    const Json row{{"cache_create", cacheCreationTokens}, {"cache_read", cacheReadTokens},
                   {"input", inputTokens},                {"model", model.toStdString()},
                   {"output", outputTokens},              {"ts", chatTimestamp(at).toStdString()}};
    const QString text = chatsync::canonicalJSON(row);
    // The row above has six members, so "{}" can never be a genuine row.
    if (text == QLatin1String("{}"))
        return {}; // not writable as JSON: nothing is recorded
    return text.toUtf8() + '\n';
}

void LLMUsageLogger::record(const QString& model, std::int64_t inputTokens, std::int64_t outputTokens,
                            std::int64_t cacheReadTokens, std::int64_t cacheCreationTokens)
{
    const QByteArray bytes = line(model, inputTokens, outputTokens, cacheReadTokens, cacheCreationTokens, m_clock->now());
    if (!bytes.isEmpty())
        write(bytes);
}

void LLMUsageLogger::write(const QByteArray& bytes)
{
    if (!m_handle) {
        auto file = std::make_unique<QFile>(m_fileURL);
        // Append mode: rows only ever go after the lines already there.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        // Stored only once open has succeeded, so a non-null m_handle means an open file.
        m_handle = std::move(file);
    }
    // A short write counts as failure too; flush hands QFile's buffer to the system before
    // returning, so rows don't wait in memory.
    if (m_handle->write(bytes) != bytes.size() || !m_handle->flush()) {
        m_handle->close();
        m_handle.reset();
    }
}

} // namespace kovalt
