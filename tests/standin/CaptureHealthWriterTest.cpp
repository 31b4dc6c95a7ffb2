// SPDX-License-Identifier: MIT
#include "standin/CaptureHealthWriter.h"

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
    EXPECT_FALSE(captureHealthMode("Fresh"));
    EXPECT_FALSE(captureHealthMode(""));
}

TEST(CaptureHealthWriterTest, WritesAPrivateFileAtOnceInAFolderItMakes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/cache/chronel/health.json";
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T01:00:00Z"), Qt::ISODate);
    {
        CaptureHealthWriter writer(path.toStdString(), CaptureHealthMode::Stale, [now] { return now; });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const nlohmann::json health = nlohmann::json::parse(file.readAll().toStdString());
        EXPECT_EQ(health.at("updated_at"), "2025-03-12T00:50:00Z"); // ten minutes old
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        EXPECT_EQ(QFileInfo(dir.path() + "/cache/chronel").permissions() & QFileDevice::ReadOther, 0);
    }
    EXPECT_THROW(CaptureHealthWriter(dir.path().toStdString(), CaptureHealthMode::Fresh), std::runtime_error);
}

} // namespace
} // namespace kovalt::standin
