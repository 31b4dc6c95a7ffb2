// SPDX-License-Identifier: MIT
#include "core/records/DateCoding.h"
#include "core/records/Models.h"
#include "core/store/UserFolder.h"
#include "core/store/WidgetCache.h"
#include "platform/Paths.h"
#include "platform/PrivateFileStream.h"
#include "tests/support/FifoFeeder.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <numeric>

namespace kovalt::test {
namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

//! Every file below the data folder.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

const std::optional<QString> kAmy = QStringLiteral("amy");

class WidgetCacheTest : public TempHomeTest {
protected:
    QString cacheFolder(const QString& account = QStringLiteral("amy")) const
    {
        return home.dataHome() + QStringLiteral("/Kovalt/users/") + account + QStringLiteral("/widget-cache");
    }

    TimeCategory category{7, QStringLiteral("深度工作"), QStringLiteral("#3366FF"), 1, std::nullopt};
};

TEST_F(WidgetCacheTest, ASavedRecordLoadsBackFromTheAccountsPrivateFolder)
{
    WidgetCache::saveSync(kAmy, QStringLiteral("time-cat"), category);

    const QString file = cacheFolder() + QStringLiteral("/time-cat.json");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("time-cat")), category);
    EXPECT_EQ(json::parse(*paths::readFile(file)), json::write(category)); // plain JSON of the record
    // Another user's data must not be readable by other local users.
    EXPECT_EQ(modeOf(file), 0600);
    for (const QString& folder : {home.dataHome() + QStringLiteral("/Kovalt/users"),
                                  home.dataHome() + QStringLiteral("/Kovalt/users/amy"), cacheFolder()})
        EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
    // Written through a temporary file that is gone afterwards.
    EXPECT_EQ(filesUnder(home.dataHome()), QStringList{file});
}

TEST_F(WidgetCacheTest, FoldersLeftOpenByAnEarlierRunAreClosedOnTheNextSave)
{
    const QString users = home.dataHome() + QStringLiteral("/Kovalt/users");
    const QString account = users + QStringLiteral("/amy");
    const QByteArray bytes = json::dump(json::write(category));
    struct Writer {
        const char* name;
        std::function<void()> save;
    };
    const std::vector<Writer> writers = {
        {"whole", [&] { WidgetCache::saveSync(kAmy, QStringLiteral("time-cat"), category); }},
        {"piece by piece",
         [&] {
             EXPECT_TRUE(WidgetCache::saveBy(kAmy, QStringLiteral("time-cat"),
                                             [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }));
         }},
    };
    for (const Writer& writer : writers) {
        for (const int open : {0755, 0777}) {
            SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(open));
            ASSERT_TRUE(QDir().mkpath(cacheFolder()));
            for (const QString& folder : {users, account, cacheFolder()})
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(open)), 0);
            writer.save();
            for (const QString& folder : {users, account, cacheFolder()})
                EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
            EXPECT_EQ(modeOf(cacheFolder() + QStringLiteral("/time-cat.json")), 0600);
            EXPECT_EQ(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("time-cat")), category);
        }
    }
    // A name with no folder of its own writes nothing.
    EXPECT_FALSE(WidgetCache::saveBy(std::nullopt, QStringLiteral("k"), [](QIODevice&) { return true; }));
    EXPECT_FALSE(WidgetCache::saveBy(QStringLiteral(".."), QStringLiteral("k"), [](QIODevice&) { return true; }));
}

TEST_F(WidgetCacheTest, AFileWrittenPieceByPieceReplacesTheOldOneOnlyWhole)
{
    const QString file = cacheFolder() + QStringLiteral("/mail-store.json");
    ASSERT_TRUE(paths::writePrivateFile(file, "old"));
    const auto pieces = [](bool finish) {
        return [finish](QIODevice& out) { return out.write("new ") == 4 && out.write("text") == 4 && finish; };
    };
    // A writer that gives up after some pieces leaves the old file, and no temporary one.
    EXPECT_FALSE(paths::writePrivateFileBy(file, pieces(false)));
    EXPECT_EQ(paths::readFile(file), QByteArray("old"));
    EXPECT_EQ(filesUnder(home.dataHome()), QStringList{file});

    ASSERT_TRUE(paths::writePrivateFileBy(file, pieces(true)));
    EXPECT_EQ(paths::readFile(file), QByteArray("new text"));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(filesUnder(home.dataHome()), QStringList{file});
}

TEST_F(WidgetCacheTest, APipeInASnapshotsPlaceReadsAsAbsentWithoutBlocking)
{
    ASSERT_TRUE(QDir().mkpath(cacheFolder()));
    // The pipe would give a good snapshot to whoever reads it; a reader that opens pipes can also
    // block the GUI thread for good when nothing writes.
    const FifoFeeder pipe(cacheFolder() + QStringLiteral("/time-cat.json"), json::dump(json::write(category)));
    ASSERT_TRUE(pipe.made());
    EXPECT_FALSE(paths::readFile(pipe.path()));
    EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("time-cat")));
}

TEST_F(WidgetCacheTest, ASnapshotBelongsToItsAccountOnly)
{
    WidgetCache::saveSync(kAmy, QStringLiteral("time-cat"), category);

    EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(QStringLiteral("bob"), QStringLiteral("time-cat")));
    // Without an account nothing is cached at all.
    EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(std::nullopt, QStringLiteral("time-cat")));
    WidgetCache::saveSync(std::nullopt, QStringLiteral("other"), category);
    EXPECT_EQ(filesUnder(home.dataHome()).size(), 1);
}

TEST_F(WidgetCacheTest, AccountNamesAreMadeFileSafeLikeTheCredentialStoreDoes)
{
    WidgetCache::saveSync(QStringLiteral("a/b"), QStringLiteral("k"), category);
    EXPECT_TRUE(QFileInfo::exists(cacheFolder(QStringLiteral("a_b")) + QStringLiteral("/k.json")));

    // Names that are no folder of their own would write beside or above the users' folders.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_FALSE(userFolder(name)) << name.toStdString();
        WidgetCache::saveSync(name, QStringLiteral("k"), category);
    }
    EXPECT_EQ(filesUnder(home.dataHome()).size(), 1);
}

TEST_F(WidgetCacheTest, ANeverSavedKeyIsAbsentAndLoadingCreatesNoFolder)
{
    EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("time-store")));
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Kovalt")));
}

TEST_F(WidgetCacheTest, KeysThatWouldLeaveTheFolderAreRefused)
{
    // A file a refused key would otherwise reach: it must be neither read nor replaced.
    const QString outside = home.dataHome() + QStringLiteral("/Kovalt/users/amy/secret.json");
    ASSERT_TRUE(paths::writePrivateFile(outside, json::dump(json::write(category))));

    struct Case {
        const char* name;
        QString key;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"dot", QStringLiteral(".")},
        {"dotDot", QStringLiteral("..")},
        {"parent", QStringLiteral("../secret")},
        {"slash", QStringLiteral("report-weekly/2026")},
        {"hidden", QStringLiteral(".hidden")},
        {"backslash", QStringLiteral("a\\b")},
        {"blank", QStringLiteral("a b")},
        {"colon", QStringLiteral("report:2026")},
        {"nonAscii", QStringLiteral("时间")},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WidgetCache::isValidKey(c.key));
        WidgetCache::saveSync(kAmy, c.key, TimeCategory{});
        EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(kAmy, c.key));
    }
    EXPECT_EQ(filesUnder(home.dataHome()), QStringList{outside});
    EXPECT_EQ(decode<TimeCategory>(*paths::readFile(outside)), category);

    for (const QString& key : {QStringLiteral("time-store"), QStringLiteral("report-weekly-2026-W10-v2"),
                              QStringLiteral("a.b_c-D9")})
        EXPECT_TRUE(WidgetCache::isValidKey(key)) << key.toStdString();
}

TEST_F(WidgetCacheTest, ADamagedOrForeignSnapshotReadsAsAbsentUntilTheNextSave)
{
    const QString file = cacheFolder() + QStringLiteral("/k.json");
    const QByteArray whole = json::dump(json::write(category));
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"empty", QByteArray()},
        {"notJson", "<html>"},
        {"missingRequiredKey", R"({"id":7})"},
        {"wrongType", R"({"id":"7","name":"x"})"},
        {"array", "[]"},
        {"invalidUtf8", "{\"id\":7,\"name\":\"\xff\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(paths::writePrivateFile(file, c.content));
        EXPECT_FALSE(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("k")));
        WidgetCache::saveSync(kAmy, QStringLiteral("k"), category);
        EXPECT_EQ(WidgetCache::loadSync<TimeCategory>(kAmy, QStringLiteral("k")), category);
    }
}

TEST_F(WidgetCacheTest, AValueWithoutJsonFormLeavesTheEarlierSnapshotWhole)
{
    WidgetCache::saveSync(kAmy, QStringLiteral("k"), std::vector<double>{1.5});
    WidgetCache::saveSync(kAmy, QStringLiteral("k"), std::vector<double>{2.5, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(WidgetCache::loadSync<std::vector<double>>(kAmy, QStringLiteral("k")), std::vector<double>{1.5});
}

TEST_F(WidgetCacheTest, RemovingAnAccountsFolderLeavesTheOthers)
{
    WidgetCache::saveSync(kAmy, QStringLiteral("k"), category);
    WidgetCache::saveSync(QStringLiteral("bob"), QStringLiteral("k"), category);

    removeUserFolder(QStringLiteral("amy"));

    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Kovalt/users/amy")));
    EXPECT_EQ(WidgetCache::loadSync<TimeCategory>(QStringLiteral("bob"), QStringLiteral("k")), category);
    removeUserFolder(QStringLiteral("..")); // refused: the users' folder itself stays
    EXPECT_TRUE(QFileInfo::exists(cacheFolder(QStringLiteral("bob"))));
}

TEST_F(WidgetCacheTest, JobsRunOneAfterAnotherInTheOrderGiven)
{
    std::vector<int> order;
    std::mutex guard;
    for (int i = 0; i < 20; ++i)
        WidgetCache::runInOrder(QStringLiteral("file-%1").arg(i % 3), [&, i] {
            const std::lock_guard lock(guard);
            order.push_back(i);
        });
    WidgetCache::finishJobs();
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST_F(WidgetCacheTest, AForgottenAccountsFolderIsRemovedOnlyAfterItsQueuedWrites)
{
    // The cache's thread is held while a write for amy waits behind the hold.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    const QString file = cacheFolder() + QStringLiteral("/late.json");
    WidgetCache::runInOrder(file, [held] { held.wait(); });
    WidgetCache::runInOrder(file, [file] { paths::writePrivateFile(file, "{}"); });

    std::future<void> forget = std::async(std::launch::async, [] { removeUserFolder(QStringLiteral("amy")); });
    // The removal waits for the write; were it done at once, the write would bring the folder back.
    forget.wait_for(std::chrono::milliseconds(50));
    hold.set_value();
    forget.get();
    WidgetCache::finishJobs();
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Kovalt/users/amy")));
}

TEST_F(WidgetCacheTest, FinishingOneFilesJobsWaitsForThemAloneAndInTheirOrder)
{
    const QString ledger = cacheFolder() + QStringLiteral("/ledger.json");
    const QString mail = cacheFolder() + QStringLiteral("/mail.json");
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    std::atomic<bool> ledgerEnded = false;
    // The ledger's job holds the thread (for at most a while, so that a wait for it fails the
    // test rather than hanging it).
    WidgetCache::runInOrder(ledger, [held, &ledgerEnded] {
        held.wait_for(std::chrono::seconds(20));
        ledgerEnded = true;
    });
    WidgetCache::finishJobsOn(mail);
    EXPECT_FALSE(ledgerEnded) << "nothing was asked for the mail's file: no wait";

    // A job on the mail's file queued behind the ledger's is waited for, and with it the ledger's.
    WidgetCache::runInOrder(mail, [mail] { paths::writePrivateFile(mail, "{}"); });
    std::future<void> finishing = std::async(std::launch::async, [mail] { WidgetCache::finishJobsOn(mail); });
    EXPECT_EQ(finishing.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    hold.set_value();
    finishing.get();
    EXPECT_TRUE(ledgerEnded);
    EXPECT_TRUE(QFileInfo::exists(mail));
    WidgetCache::finishJobs();
}

// A snapshot with dates, as the session index, the exchange-rate card and the prompt debug
// records keep them.
struct DatedSnapshot {
    QDateTime updatedAt;
    std::optional<QDateTime> checkedAt;
    AnyDict extra;

    static auto jsonFields()
    {
        return json::fields(json::field("updatedAt", &DatedSnapshot::updatedAt),
                          json::field("checkedAt", &DatedSnapshot::checkedAt),
                          json::field("extra", &DatedSnapshot::extra));
    }
    bool operator==(const DatedSnapshot&) const = default;
};

TEST_F(WidgetCacheTest, DatesAreSecondsSince2001AsAJsonNumber)
{
    struct Case {
        const char* iso;
        double seconds;
    };
    const Case cases[] = {{"2001-01-01T00:00:00.000Z", 0},
                          {"2024-03-01T12:30:15.250Z", 730989015.25},
                          {"1999-12-31T23:59:59.000Z", -31622401},
                          {"2026-03-10T08:00:00.001+11:00", 794782800.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(c.iso), Qt::ISODateWithMs);
        ASSERT_TRUE(when.isValid());
        WidgetCache::saveSync(kAmy, QStringLiteral("dated"), DatedSnapshot{when, when, {}});

        const Json stored = json::parse(*paths::readFile(cacheFolder() + QStringLiteral("/dated.json")));
        ASSERT_TRUE(stored.at("updatedAt").is_number());
        EXPECT_NEAR(stored.at("updatedAt").get<double>(), c.seconds, 1e-6);
        const auto loaded = WidgetCache::loadSync<DatedSnapshot>(kAmy, QStringLiteral("dated"));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->updatedAt, when); // the same instant, to the millisecond
        EXPECT_EQ(loaded->updatedAt.toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
        EXPECT_EQ(loaded->checkedAt, when);
    }

    // A date written as text, or a number no calendar holds, makes the snapshot absent.
    const QString file = cacheFolder() + QStringLiteral("/dated.json");
    for (const QByteArray& bad : {QByteArray(R"({"updatedAt":"2024-03-01T12:30:15Z","extra":{}})"),
                                 QByteArray(R"({"updatedAt":1e300,"extra":{}})"),
                                 QByteArray(R"({"updatedAt":true,"extra":{}})")}) {
        ASSERT_TRUE(paths::writePrivateFile(file, bad));
        EXPECT_FALSE(WidgetCache::loadSync<DatedSnapshot>(kAmy, QStringLiteral("dated"))) << bad.toStdString();
    }
    // An invalid date has no JSON form: nothing is written, the earlier file stays.
    WidgetCache::saveSync(kAmy, QStringLiteral("dated"), DatedSnapshot{QDateTime(), std::nullopt, {}});
    EXPECT_EQ(*paths::readFile(file), QByteArray(R"({"updatedAt":true,"extra":{}})"));
}

TEST_F(WidgetCacheTest, ASnapshotNestedTooDeeplyReadsAsAbsent)
{
    const QString file = cacheFolder() + QStringLiteral("/dated.json");
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    ASSERT_TRUE(paths::writePrivateFile(file, R"({"updatedAt":0,"extra":{"x":)" + deep + "}}"));
    EXPECT_FALSE(WidgetCache::loadSync<DatedSnapshot>(kAmy, QStringLiteral("dated")));
    ASSERT_TRUE(paths::writePrivateFile(file, R"({"updatedAt":0,"extra":{"x":[[1]]}})"));
    EXPECT_TRUE(WidgetCache::loadSync<DatedSnapshot>(kAmy, QStringLiteral("dated")));
}

} // namespace
} // namespace kovalt::test
