// SPDX-License-Identifier: MIT
#include "standin/CaptureHealthWriter.h"
#include "standin/StandinServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kovalt::standin {
namespace {

TEST(CaptureHealthWriterTest, ModesByName)
{
    EXPECT_EQ(captureHealthMode("fresh"), CaptureHealthMode::Fresh);
    EXPECT_EQ(captureHealthMode("away"), CaptureHealthMode::Away);
    EXPECT_EQ(captureHealthMode("stale"), CaptureHealthMode::Stale);
    EXPECT_EQ(captureHealthMode("untrusted"), CaptureHealthMode::Untrusted);
    // Names must match exactly; a capital letter or an empty name gives no mode.
    EXPECT_FALSE(captureHealthMode("Fresh"));
    EXPECT_FALSE(captureHealthMode(""));
}

TEST(CaptureHealthWriterTest, WritesAPrivateFileAtOnceInAFolderItMakes)
{
    QTemporaryDir dir;
    // Neither cache nor chronel exists yet, so the writer has to make both.
    const QString path = dir.path() + "/cache/chronel/health.json";
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    {
        // The file is read while the writer is alive and without waiting, so it must have been
        // written inside the constructor.
        CaptureHealthWriter writer(path.toStdString(), CaptureHealthMode::Stale, [now] { return now; });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const nlohmann::json health = nlohmann::json::parse(file.readAll().toStdString());
        EXPECT_EQ(health.at("updated_at"), "2025-03-12T00:50:00Z"); // ten minutes old
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        // For the folder only reading by others is ruled out; the file above is closed to the
        // group as well.
        EXPECT_EQ(QFileInfo(dir.path() + "/cache/chronel").permissions() & QFileDevice::ReadOther, 0);
    }
    // The path is an existing folder, which cannot be opened as a file, and the constructor
    // reports that by throwing.
    EXPECT_THROW(CaptureHealthWriter(dir.path().toStdString(), CaptureHealthMode::Fresh), std::runtime_error);
}

} // namespace
} // namespace kovalt::standin

namespace kovalt::standin {
namespace {

// A client starts as soon as the stand-in answers: the capture agent's file must be there by then.
TEST(StandinServerCaptureHealth, TheFileIsWrittenBeforeTheServersListen)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    StandinOptions options;
    // Not created here, so its absence after the failed start shows that the server had not
    // reached its data yet.
    options.dataDir = (dir.path() + "/data").toStdString();
    options.clock = [now] { return now; };

    // A file where the health file's folder belongs: the first write fails, and nothing was
    // opened or listened to before it.
    QFile blocking(dir.path() + "/blocked");
    // Creates an empty regular file; a folder of the same name cannot be made over it.
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    options.captureHealth = StandinOptions::CaptureHealth{(dir.path() + "/blocked/health.json").toStdString(),
                                                          CaptureHealthMode::Fresh};
    StandinServer server;
    EXPECT_THROW(server.start(options), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/data"));
    // Port 0 means that the server is not listening.
    EXPECT_EQ(server.port(), 0);

    const QString path = dir.path() + "/cache/chronel/health.json";
    // Only the path changes. The same server object must start after its failed attempt.
    options.captureHealth->file = path.toStdString();
    server.start(options);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Fresh stamps the clock's own time, where Stale in the test above was ten minutes behind it.
    EXPECT_EQ(nlohmann::json::parse(file.readAll().toStdString()).at("updated_at"), "2025-03-12T01:00:00Z");
    server.stop();
}

} // namespace
} // namespace kovalt::standin
