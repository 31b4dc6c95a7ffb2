// SPDX-License-Identifier: MIT
#include "core/chat/LLMUsageLogger.h"
#include "platform/Paths.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kovalt::test {

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which reads as an empty
// array.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(LLMUsageLoggerLineTest, RecordsBecomeSortedCompactLines)
{
    const QDateTime at(QDate(2026, 3, 10), QTime(22, 5, 9), Qt::UTC);
    struct Case {
        QString model;
        std::int64_t input, output, cacheRead, cacheCreate;
        QByteArray line;
    };
    // The expected lines fix the format byte for byte: keys in alphabetical order, no blanks, a
    // UTC time ending in Z and one line feed. A slash in the model is written as \/ and quotes are
    // escaped, while Chinese text stays as it is.
    const Case cases[] = {
        {QStringLiteral("claude-haiku"), 120, 45, 0, 0,
         R"({"cache_create":0,"cache_read":0,"input":120,"model":"claude-haiku","output":45,"ts":"2026-03-10T22:05:09Z"})"
         "\n"},
        {QStringLiteral("anthropic/claude-sonnet"), 3, 4, 1024, 2048,
         R"({"cache_create":2048,"cache_read":1024,"input":3,"model":"anthropic\/claude-sonnet","output":4,"ts":"2026-03-10T22:05:09Z"})"
         "\n"},
        {QStringLiteral("模型\"x\""), 0, 0, 0, 0,
         R"({"cache_create":0,"cache_read":0,"input":0,"model":"模型\"x\"","output":0,"ts":"2026-03-10T22:05:09Z"})"
         "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LLMUsageLogger::line(c.model, c.input, c.output, c.cacheRead, c.cacheCreate, at), c.line)
            << c.model.toStdString();
}

TEST(LLMUsageLoggerTest, FirstRowCreatesTheFileAndRowsOnlyEverAppend)
{
    TempHome home;
    TestClock clock(QDateTime(QDate(2026, 3, 10), QTime(22, 5, 9), Qt::UTC));
    const QString folder = home.dataHome() + QStringLiteral("/Kovalt");
    {
        // Without a folder given, the logger picks Kovalt under the data home and creates it at
        // once. The inner scope ends this logger, so that the later one meets a file that already
        // has rows.
        LLMUsageLogger logger(std::nullopt, &clock);
        EXPECT_EQ(logger.fileURL(), folder + QStringLiteral("/llm-usage.jsonl"));
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_FALSE(QFile::exists(logger.fileURL())) << "the file waits for the first row";
        // Four different numbers, so that swapped counters would show: the third argument is
        // cache_read, the fourth cache_create.
        logger.record(QStringLiteral("haiku"), 1, 2, 3, 4);
        EXPECT_EQ(contents(logger.fileURL()),
                  R"({"cache_create":4,"cache_read":3,"input":1,"model":"haiku","output":2,"ts":"2026-03-10T22:05:09Z"})"
                  "\n");
        // One second on, from 22:05:09 to 22:05:10, which the second line is checked for.
        clock.advance(1);
        logger.record(QStringLiteral("opus"), 5, 6, 7, 8);
    }
    // A later launch adds after the earlier lines.
    LLMUsageLogger again(std::nullopt, &clock);
    again.record(QStringLiteral("sonnet"), 0, 0, 0, 0);
    const QList<QByteArray> lines = contents(again.fileURL()).split('\n');
    // Splitting at line feeds yields a last, empty part after the final one, hence four parts for
    // three rows.
    ASSERT_EQ(lines.size(), 4) << "three lines, each ended by a line feed";
    EXPECT_TRUE(lines[0].contains("\"model\":\"haiku\""));
    EXPECT_TRUE(lines[1].contains("\"model\":\"opus\"") && lines[1].contains("22:05:10Z"));
    EXPECT_TRUE(lines[2].contains("\"model\":\"sonnet\""));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(LLMUsageLoggerTest, AnUnwritableFileDropsTheRowAndTheNextOneTriesAgain)
{
    TempHome home;
    TestClock clock;
    const QString folder = home.path() + QStringLiteral("/usage");
    LLMUsageLogger logger(folder, &clock);
    // A folder where the file should be: nothing can be opened.
    ASSERT_TRUE(QDir().mkpath(logger.fileURL()));
    // The open fails on the folder. The row is lost without an exception and is not kept for
    // later, as the check for haiku shows.
    logger.record(QStringLiteral("haiku"), 1, 1, 1, 1);
    // Removes just the folder standing in for the file; its parent stays, so the next record can
    // create the file.
    ASSERT_TRUE(QDir(logger.fileURL()).removeRecursively());
    logger.record(QStringLiteral("opus"), 2, 2, 2, 2);
    const QByteArray written = contents(logger.fileURL());
    EXPECT_FALSE(written.contains("haiku"));
    EXPECT_TRUE(written.contains("\"model\":\"opus\"")) << written.toStdString();
}

} // namespace kovalt::test
