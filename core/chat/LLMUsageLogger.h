// SPDX-License-Identifier: MIT
// The model usage log: one JSON line per language-model call with the model name and its token
// counts, appended to Kovalt/llm-usage.jsonl through a handle kept open. Never fails: a row that
// cannot be written is dropped and the next one opens the file again.
#pragma once

#include "core/Clock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kovalt {

class LLMUsageLogger {
public:
    //! Creates `folder` (the product folder when none) and uses llm-usage.jsonl in it; the file
    //! itself is not touched yet.
    explicit LLMUsageLogger(std::optional<QString> folder = std::nullopt, const Clock* clock = nullptr);
    LLMUsageLogger(const LLMUsageLogger&) = delete;
    LLMUsageLogger& operator=(const LLMUsageLogger&) = delete;

    static LLMUsageLogger& shared();

    const QString& fileURL() const { return m_fileURL; }

    void record(const QString& model, std::int64_t inputTokens, std::int64_t outputTokens,
                std::int64_t cacheReadTokens, std::int64_t cacheCreationTokens);

    //! The line recorded for these values, line feed included; empty when it has no JSON form.
    static QByteArray line(const QString& model, std::int64_t inputTokens, std::int64_t outputTokens,
                           std::int64_t cacheReadTokens, std::int64_t cacheCreationTokens, const QDateTime& at);

private:
    void write(const QByteArray& bytes);

    QString m_fileURL;
    const Clock* m_clock;
    std::unique_ptr<QFile> m_handle;
};

} // namespace kovalt
