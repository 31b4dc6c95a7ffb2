// SPDX-License-Identifier: MIT
// Replays the fuzzer's committed seed corpus: every input reads the same whole, chunked and byte
// by byte.
#include "fuzz/SSEFuzzCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// The corpus lives in the source tree; the tests run from somewhere below the build folder.
QString corpusDir()
{
    for (QString start : {QCoreApplication::applicationDirPath(), QDir::currentPath()}) {
        QDir dir(start);
        do {
            if (dir.exists(QStringLiteral("fuzz/corpus/sse")))
                return dir.filePath(QStringLiteral("fuzz/corpus/sse"));
        } while (dir.cdUp());
    }
    return {};
}

TEST(SSEFuzzCorpus, EverySeedReadsTheSameHoweverItIsChunked)
{
    const QString dir = corpusDir();
    ASSERT_FALSE(dir.isEmpty()) << "fuzz/corpus/sse not found above " << QCoreApplication::applicationDirPath().toStdString();
    const QStringList seeds = QDir(dir).entryList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty());
    std::size_t eventsSeen = 0;
    for (const QString& name : seeds) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto reads = fuzz::readsOf(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        for (const auto& read : reads)
            EXPECT_EQ(read, reads.front());
        eventsSeen += reads.front().events.size();
    }
    EXPECT_GE(eventsSeen, seeds.size()) << "the seeds hold events, not only noise";
}

} // namespace
} // namespace kovalt
