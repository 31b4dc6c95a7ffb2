// SPDX-License-Identifier: MIT
// A picked file is read only when it is a regular file under the ceiling, never past it, and
// never from a pipe or a device that could block or give without end.
#include "platform/CappedFile.h"
#include "tests/support/Async.h"
#include "tests/support/FifoFeeder.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

// Checks that a capped read gives the bytes of a regular file up to this size and otherwise a
// refusal with its reason. Each Case makes a path in a temporary home, and outcome() turns the
// result into a short string, so one parameterized test can compare reads and refusals alike. A
// separate test awaits the asynchronous reader. The ceiling is inclusive: 16 bytes are read, 17
// are refused.
constexpr qint64 kCap = 16;

//! "bytes:<n>" for a read, else the refusal's name.
std::string outcome(const CappedFile& read)
{
    // get_if gives null instead of throwing when no bytes are held, which leaves the refusal for
    // std::get below.
    if (const auto* bytes = std::get_if<QByteArray>(&read))
        return "bytes:" + std::to_string(bytes->size());
    switch (std::get<FileRefusal>(read).reason) {
    case FileRefusal::Reason::NotRegularFile: return "not regular";
    case FileRefusal::Reason::TooLarge: return "too large";
    case FileRefusal::Reason::Unreadable: return "unreadable";
    }
    // Reached only by a reason the switch does not list; it matches no expected string, so such a
    // case fails.
    return "?";
}

struct Case {
    const char* name;
    //! Makes the file in `dir` and gives its path; a pipe's feeder lives in `feeder`.
    std::function<QString(const QString& dir, std::unique_ptr<FifoFeeder>& feeder)> make;
    // Compared with outcome() word for word, so the byte count is checked along with the kind of
    // result.
    std::string expected;
};

// The QFile closes on return, which flushes the bytes before the path is read. A size of 0 still
// creates the file.
QString fileOf(const QString& dir, qint64 size)
{
    const QString path = dir + QStringLiteral("/statement.csv");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'a'));
    return path;
}

// The link has a name of its own, so it can sit beside the statement.csv it points to.
QString linkTo(const QString& dir, const QString& target)
{
    const QString link = dir + QStringLiteral("/link.csv");
    EXPECT_TRUE(QFile::link(target, link));
    return link;
}

class CappedFileTest : public TempHomeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CappedFileTest, ReadsOnlyARegularFileUnderTheCeiling)
{
    const QString dir = home.path();
    // Held here, not inside make, so that a pipe's feeder is still alive during the read. It stays
    // null in the cases without a pipe.
    std::unique_ptr<FifoFeeder> feeder;
    const QString path = GetParam().make(dir, feeder);
    EXPECT_EQ(outcome(readFileCappedNow(path, kCap)), GetParam().expected);
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, CappedFileTest,
    ::testing::Values(
        Case{"Empty", [](const QString& d, auto&) { return fileOf(d, 0); }, "bytes:0"},
        Case{"UnderTheCeiling", [](const QString& d, auto&) { return fileOf(d, 10); }, "bytes:10"},
        Case{"AtTheCeiling", [](const QString& d, auto&) { return fileOf(d, kCap); }, "bytes:16"},
        Case{"OneByteOver", [](const QString& d, auto&) { return fileOf(d, kCap + 1); }, "too large"},
        Case{"LinkToARegularFile", [](const QString& d, auto&) { return linkTo(d, fileOf(d, 3)); }, "bytes:3"},
        Case{"Missing", [](const QString& d, auto&) { return d + QStringLiteral("/nothing.csv"); }, "unreadable"},
        Case{"Folder", [](const QString& d, auto&) { return d; }, "not regular"},
        Case{"EndlessDevice", [](const QString&, auto&) { return QStringLiteral("/dev/zero"); }, "not regular"},
        Case{"LinkToAnEndlessDevice", [](const QString& d, auto&) { return linkTo(d, QStringLiteral("/dev/zero")); },
             "not regular"},
        Case{"PipeThatWouldGiveMore",
             [](const QString& d, std::unique_ptr<FifoFeeder>& feeder) {
                 // The size asked for is far over the ceiling, yet the refusal must be "not
                 // regular", not "too large": the kind of file decides before any size does.
                 feeder = std::make_unique<FifoFeeder>(d + QStringLiteral("/pipe.csv"), 1024 * 1024);
                 return feeder->path();
             },
             "not regular"},
        Case{"PipeThatNobodyWrites",
             [](const QString& d, std::unique_ptr<FifoFeeder>& feeder) {
                 // Opening a pipe for reading normally blocks until a writer comes, so a reader
                 // that opened it that way would hang here instead of failing an expectation.
                 feeder = std::make_unique<FifoFeeder>(d + QStringLiteral("/pipe.csv"), 0);
                 return feeder->path();
             },
             "not regular"}),
    [](const auto& info) { return std::string(info.param.name); });

using CappedFileReadTest = TempHomeTest;

TEST_F(CappedFileReadTest, RunsOffTheCallersThreadAndSaysWhyItRefused)
{
    const QString path = fileOf(home.path(), 5);
    EXPECT_EQ(outcome(await(readFileCapped(path, kCap))), "bytes:5");
    const CappedFile missing = await(readFileCapped(home.path() + QStringLiteral("/gone.csv"), kCap));
    // Has to be an ASSERT: std::get on the next line throws if the result holds bytes.
    ASSERT_EQ(outcome(missing), "unreadable");
    EXPECT_FALSE(std::get<FileRefusal>(missing).detail.isEmpty());
}

} // namespace
} // namespace kovalt::test
