// SPDX-License-Identifier: MIT
#include "core/client/RelayBearerStore.h"
#include "platform/Paths.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <sys/stat.h>

namespace kovalt::test {
namespace {

using StoreError = RelayBearerStore::StoreError;

// Checks where the relay token is looked up, saved and cleared. It can come from an environment
// variable, a mirror file, a fallback file or the secret store, and bearer() copies what it finds
// in the last two into the mirror file. store() and clear() work on the secret store and the
// mirror file but leave the fallback file alone. Each test has its own temporary home and
// in-memory secret store, which the tests also change directly to set up a source or a failure.
class RelayBearerStoreTest : public TempHomeTest {
protected:
    QString mirror() const { return home.dataHome() + QStringLiteral("/K-Agent/brellin-bearer.txt"); }
    QString fallback() const { return home.path() + QStringLiteral("/.config/brellin/bearer"); }
    // Indexing creates an empty entry when there is none, so use this to set an item or to read
    // one known to exist; hasItem() looks without creating.
    QByteArray& item() { return secrets.items[{QStringLiteral("relay"), QStringLiteral("brellin-bearer")}]; }
    bool hasItem() const { return secrets.items.count({QStringLiteral("relay"), QStringLiteral("brellin-bearer")}); }

    // Awaits the look-up and returns the kind of its StoreError. If no error comes, the test is
    // marked failed and the returned kind is only a filler, so that a test expecting
    // UnexpectedStatus cannot pass by accident.
    StoreError::Kind failure(QCoro::Task<QString>&& task)
    {
        try {
            await(std::move(task));
        } catch (const StoreError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "expected a StoreError";
        return StoreError::Kind::UnexpectedStatus;
    }

    // Must stay declared before store, which is constructed from it; later changes to it, such as
    // a failure set by a test, show up in the store's results.
    MemorySecretStore secrets;
    RelayBearerStore store{secrets, QStringLiteral("relay")};
};

TEST_F(RelayBearerStoreTest, NothingAnywhereIsNotFound)
{
    EXPECT_EQ(failure(store.bearer()), StoreError::Kind::NotFound);
    EXPECT_FALSE(await(store.hasToken()));
    // Clearing when nothing is stored must not throw.
    await(store.clear());
    EXPECT_EQ(store.remainingSource(), RelayBearerStore::Remaining::None);
}

TEST_F(RelayBearerStoreTest, EnvironmentTokenIsTrimmedAndBlankCountsAsUnset)
{
    // Trimming leaves nothing of this value, so it counts as no token at all.
    home.setEnv("BRELLIN_BEARER", " \t\n");
    EXPECT_FALSE(await(store.hasToken()));
    home.setEnv("BRELLIN_BEARER", "  tok-env \n");
    EXPECT_TRUE(await(store.hasToken()));
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-env"));
    EXPECT_EQ(store.remainingSource(), RelayBearerStore::Remaining::Environment);
}

TEST_F(RelayBearerStoreTest, AFallbackTokenIsCopiedIntoAPrivateMirrorFile)
{
    ASSERT_TRUE(paths::writePrivateFile(fallback(), "  tok-fallback\n"));
    EXPECT_FALSE(await(store.hasToken())); // the fallback file is not a source of its own
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-fallback"));
    EXPECT_EQ(paths::readFile(mirror()), QByteArray("tok-fallback"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mirror()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // True now only because bearer() has written the mirror file; the same question was answered
    // with false before it.
    EXPECT_TRUE(await(store.hasToken()));

    // A blank or unusable mirror file sends the look-up to the fallback file again.
    for (const QByteArray& unusable : {QByteArray(" \n"), QByteArray("tok\r\nX: 1")}) {
        // Rewritten in each round, because the previous bearer() call has put a good token back.
        // The second value has a line break inside, which trimming cannot remove and a header
        // value cannot hold.
        ASSERT_TRUE(paths::writePrivateFile(mirror(), unusable));
        EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-fallback"));
    }
}

TEST_F(RelayBearerStoreTest, TheSecretStoreIsTheLastSourceAndFillsTheMirrorFile)
{
    item() = "tok-kept";
    EXPECT_TRUE(await(store.hasToken()));
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-kept"));
    EXPECT_EQ(paths::readFile(mirror()), QByteArray("tok-kept"));
}

TEST_F(RelayBearerStoreTest, AnUnreadableMirrorFileSkipsTheFallbackFile)
{
    // These bytes are not valid UTF-8. Unlike a blank mirror file, one that cannot be decoded
    // sends the look-up straight to the secret store, although the fallback file has a token.
    ASSERT_TRUE(paths::writePrivateFile(mirror(), "\xff\xfe"));
    ASSERT_TRUE(paths::writePrivateFile(fallback(), "tok-fallback"));
    item() = "tok-kept";
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-kept"));
}

TEST_F(RelayBearerStoreTest, StoresReadsBackAndClears)
{
    await(store.store(QStringLiteral(" tok-saved ")));
    // The secret store keeps the text as given, blanks included; trimming happens when the token
    // is read.
    EXPECT_EQ(item(), " tok-saved ");
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-saved"));

    await(store.clear());
    EXPECT_FALSE(hasItem());
    EXPECT_FALSE(QFile::exists(mirror()));
    EXPECT_FALSE(await(store.hasToken()));

    // The relay's own file stays and still gives a token; the store says so.
    ASSERT_TRUE(paths::writePrivateFile(fallback(), "tok-fallback"));
    await(store.clear());
    EXPECT_TRUE(QFile::exists(fallback()));
    EXPECT_EQ(store.remainingSource(), RelayBearerStore::Remaining::FallbackFile);
}

TEST_F(RelayBearerStoreTest, RejectedTokensAndSecretStoreFailuresStoreNothing)
{
    // Null, blank, and two with control characters inside, a line feed and an escape. All are
    // refused before anything is kept.
    for (const QString& token : {QString(), QStringLiteral("  "), QStringLiteral("a\nb"), QStringLiteral("a\x1b[31m")}) {
        try {
            await(store.store(token));
            ADD_FAILURE() << "stored " << token.toStdString();
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::FileWriteFailed);
        }
    }
    // Makes the secret store fail with status 9, which must reach the caller unchanged in
    // status().
    secrets.failure = 9;
    try {
        await(store.store(QStringLiteral("tok")));
        ADD_FAILURE() << "the failure went unreported";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::UnexpectedStatus);
        EXPECT_EQ(e.status(), 9);
    }
    // A failing secret store is reported as such and not as NotFound, which would wrongly say that
    // no token exists.
    EXPECT_EQ(failure(store.bearer()), StoreError::Kind::UnexpectedStatus);
    // A failed store() must not leave the token behind in the mirror file.
    EXPECT_FALSE(QFile::exists(mirror()));
    secrets.failure.reset();
    EXPECT_FALSE(hasItem());
}

TEST_F(RelayBearerStoreTest, WithoutASecretServiceTheMirrorFileCarriesTheToken)
{
    // Unlike a failure status, a missing service is no error: store() succeeds through the mirror
    // file, and after clear() the look-up ends in NotFound.
    secrets.unavailable = true;
    await(store.store(QStringLiteral("tok")));
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok"));
    await(store.clear());
    EXPECT_EQ(failure(store.bearer()), StoreError::Kind::NotFound);
}

} // namespace
} // namespace kovalt::test
