// SPDX-License-Identifier: MIT
#include "core/client/KeychainStore.h"
#include "platform/Paths.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace kovalt::test {
namespace {

using KeychainError = KeychainStore::KeychainError;
using ErrorKind = KeychainError::Kind;
using Key = MemorySecretStore::Key;

// Drives a KeychainStore against files in the test's home folder and an in-memory secret store,
// and checks what lands in both. Tests run the store's coroutines through await, then look at the
// mirror files under kc, at secrets.items and at what the store reads back. Some prepare one side
// by hand, a file or an item, to show where a look-up takes its value from. For bearerV1 the order
// is the environment, the current account, then the legacy token.
int modeOf(const QString& path)
{
    struct stat st {};
    // A path that cannot be examined gives -1, which equals no mode, so a missing file fails the
    // comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type and the special bits: a regular file with st_mode 0100600 gives
    // 0600.
    return int(st.st_mode & 0777);
}

// The helpers spell out the expected paths instead of asking the store for them, so a file that
// moves shows up as a failure.
class KeychainStoreTest : public TempHomeTest {
protected:
    QString folder() const { return home.dataHome() + QStringLiteral("/K-Agent"); }
    QString mirror(const QString& account) const { return folder() + QStringLiteral("/kc/") + account + QStringLiteral(".txt"); }
    // An unreadable file gives a marker text, which keeps it apart from a file that is there but
    // empty.
    QByteArray contentOf(const QString& path) const { return paths::readFile(path).value_or("<missing>"); }

    //! Every file under K-Agent with its content, and every secret-store item.
    std::pair<std::map<QString, QByteArray>, std::map<Key, QByteArray>> everything() const
    {
        std::map<QString, QByteArray> files;
        // Hidden files need their own flag, and Subdirectories takes the walk down into kc;
        // without them a stray file there would go unnoticed.
        QDirIterator it(folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = contentOf(path);
        }
        // The items are copied, so an earlier snapshot keeps its values while the store goes on
        // working.
        return {files, secrets.items};
    }

    // Runs the task to its end and gives the kind of the KeychainError it threw. Exceptions of
    // other types pass through and fail the test.
    template <class T>
    ErrorKind failure(QCoro::Task<T>&& task)
    {
        try {
            await(std::move(task));
        } catch (const KeychainError& e) {
            return e.kind();
        }
        // This marks the test as failed without leaving the function, so a kind must still be
        // returned; the test stays failed even if the caller expected that kind.
        ADD_FAILURE() << "expected a KeychainError";
        return ErrorKind::UnexpectedStatus;
    }

    // Only amy becomes current, so a test can tell the current account from the one stored last.
    void storeAmyAndBen()
    {
        await(store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
        await(store.storeUser(QStringLiteral("ben"), QStringLiteral("tok-ben"), QStringLiteral("Ben"), false));
    }

    // Must stay declared before store: members are built in order and destroyed in reverse, and
    // store uses this object from its construction on.
    MemorySecretStore secrets;
    KeychainStore store{secrets, QStringLiteral("svc")};
};

TEST_F(KeychainStoreTest, StoresAccountsPrivatelyAndSwitchesBetweenThem)
{
    storeAmyAndBen();

    EXPECT_EQ(store.listKnownUsernames(), (QStringList{QStringLiteral("amy"), QStringLiteral("ben")}));
    // One name per line, with no line break after the last.
    EXPECT_EQ(contentOf(mirror(QStringLiteral("known-users"))), "amy\nben");
    EXPECT_EQ(store.currentUsername(), QStringLiteral("amy")); // ben was stored without setCurrent
    EXPECT_EQ(store.readUserDisplayName(QStringLiteral("ben")), QStringLiteral("Ben"));
    // The item's account name is the mirror file's name without .txt.
    EXPECT_EQ(secrets.items.at({QStringLiteral("svc"), QStringLiteral("user-token-ben")}), "tok-ben");
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-amy"));

    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(modeOf(folder() + QStringLiteral("/kc")), 0700);
    for (const char* account : {"known-users", "current-username", "user-token-amy", "user-display-ben"})
        EXPECT_EQ(modeOf(mirror(QString::fromLatin1(account))), 0600) << account;

    await(store.setCurrentUsername(QStringLiteral("ben")));
    // The token and the account come as a pair, so both must follow the switch.
    const auto credential = await(store.requestCredential());
    EXPECT_EQ(credential.token, QStringLiteral("tok-ben"));
    EXPECT_EQ(credential.account, QStringLiteral("ben"));

    // Storing again replaces the values and leaves the list alone.
    await(store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy-2"), QStringLiteral("Amy W"), false));
    EXPECT_EQ(store.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy-2"));
    EXPECT_EQ(contentOf(mirror(QStringLiteral("known-users"))), "amy\nben");
    // Passing false leaves the current account as it was, even though amy was stored last.
    EXPECT_EQ(store.currentUsername(), QStringLiteral("ben"));
}

TEST_F(KeychainStoreTest, RemovingAccountsFallsBackToTheLegacyChain)
{
    storeAmyAndBen();
    await(store.setCurrentUsername(QStringLiteral("ben")));
    await(store.removeUser(QStringLiteral("ben")));
    // No other account takes over when the current one is removed, although amy is still listed
    // and has a token.
    EXPECT_EQ(store.currentUsername(), std::nullopt);
    EXPECT_EQ(store.listKnownUsernames(), QStringList{QStringLiteral("amy")});
    EXPECT_FALSE(secrets.items.count({QStringLiteral("svc"), QStringLiteral("user-token-ben")}));
    EXPECT_FALSE(store.hasToken());
    EXPECT_EQ(failure(store.bearerV1()), ErrorKind::NotFound);

    // Put in place directly, so the look-up has to find the secret store's item without a
    // bearer.txt.
    secrets.items[{QStringLiteral("svc"), QStringLiteral("orvane-api-bearer")}] = "tok-legacy";
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-legacy"));

    await(store.removeUser(QStringLiteral("amy"))); // the last one
    // Removing the last account deletes the list in both places instead of leaving an empty one.
    EXPECT_FALSE(QFile::exists(mirror(QStringLiteral("known-users"))));
    EXPECT_FALSE(secrets.items.count({QStringLiteral("svc"), QStringLiteral("known-users")}));
    EXPECT_TRUE(store.listKnownUsernames().isEmpty());
}

TEST_F(KeychainStoreTest, ReadsMirrorFilesTrimmedAndSkipsEmptyLines)
{
    // Nothing is put in secrets.items here, so the mirror files alone must be enough for every
    // look-up below.
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral("known-users")), "amy\n\nben\n"));
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral("current-username")), "amy\n"));
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral("user-token-amy")), "  tok-amy \n"));
    EXPECT_EQ(store.listKnownUsernames(), (QStringList{QStringLiteral("amy"), QStringLiteral("ben")}));
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-amy"));
    EXPECT_TRUE(store.hasToken());

    // A blank token file is no token.
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral("user-token-amy")), " \n\t"));
    // amy is still current, but the blank file gives no token and the secret store has none to
    // fall back on.
    EXPECT_FALSE(store.hasToken());
    EXPECT_EQ(failure(store.bearerV1()), ErrorKind::NotFound);
}

// ---- input that must change nothing --------------------------------------------------------------

TEST_F(KeychainStoreTest, RejectedNamesAndTokensChangeNothing)
{
    storeAmyAndBen();
    // A neighbour of the bad name a/b: if the slash were replaced by an underscore instead of
    // refused, this account's data would change.
    await(store.storeUser(QStringLiteral("a_b"), QStringLiteral("tok-ab"), QStringLiteral("AB"), false));
    const auto before = everything();

    // With user-display- and .txt, 17 characters together, 240 letters make a file name of 257,
    // past the usual limit of 255.
    const QString tooLong(240, QLatin1Char('n'));
    const QStringList badNames = {QString(),
                                  QStringLiteral("a/b"),
                                  QStringLiteral("../../outside"),
                                  QStringLiteral("a\nb"),
                                  QStringLiteral("a\rb"),
                                  QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                  QStringLiteral("a\tb"),
                                  QStringLiteral(" amy"),
                                  QStringLiteral("amy "),
                                  tooLong};
    for (const QString& name : badNames) {
        const std::string shown = name.toStdString();
        // Caught here and not through failure(), because the reason is checked as well as the
        // kind.
        try {
            await(store.storeUser(name, QStringLiteral("tok"), QStringLiteral("X"), true));
            ADD_FAILURE() << "stored the name " << shown;
        } catch (const KeychainError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::FileWriteFailed) << shown;
            EXPECT_EQ(e.reason(), QStringLiteral("invalid username")) << shown;
        }
        // The form of the name is checked before the list of accounts; otherwise an unlisted name
        // would give NotFound, as stranger does below.
        EXPECT_EQ(failure(store.setCurrentUsername(name)), ErrorKind::FileWriteFailed) << shown;
        EXPECT_EQ(failure(store.removeUser(name)), ErrorKind::FileWriteFailed) << shown;
        EXPECT_THROW(store.readUserToken(name), KeychainError) << shown;
    }

    // Blank tokens, and tokens with control characters. A token is sent in the Authorization
    // header, where a line break would end that header and begin another.
    const QStringList badTokens = {QString(), QStringLiteral("  \n"), QStringLiteral("tok\r\nX-Injected: 1"),
                                   QStringLiteral("tok") + QChar(0), QStringLiteral("tok\x7f")};
    for (const QString& token : badTokens) {
        EXPECT_EQ(failure(store.storeUser(QStringLiteral("cat"), token, QStringLiteral("Cat"), true)),
                  ErrorKind::FileWriteFailed);
        EXPECT_EQ(failure(store.store(token)), ErrorKind::FileWriteFailed);
    }

    // A well-formed name that was never stored is a different error from a malformed one.
    EXPECT_EQ(failure(store.setCurrentUsername(QStringLiteral("stranger"))), ErrorKind::NotFound);
    // Compares all files and items with the snapshot, so a partial write by any rejected call
    // above would show.
    EXPECT_EQ(everything(), before);
}

TEST_F(KeychainStoreTest, ANameNearTheFileNameLimitStillFits)
{
    // sizeof counts the closing zero byte, hence the minus one: 255 - 17 = 238 letters fit, and
    // the 239 tried below do not.
    const QString longest(255 - int(sizeof("user-display-.txt") - 1), QLatin1Char('n'));
    await(store.storeUser(longest, QStringLiteral("tok"), QStringLiteral("N"), true));
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok"));
    EXPECT_EQ(failure(store.storeUser(longest + QLatin1Char('n'), QStringLiteral("tok"), QStringLiteral("N"), true)),
              ErrorKind::FileWriteFailed);
}

// ---- the environment override --------------------------------------------------------------------

TEST_F(KeychainStoreTest, EnvironmentTokenWinsWhenItHoldsOne)
{
    // The spaces and the line break around the value must be gone from the token that is read
    // back.
    home.setEnv("K_AGENT_BEARER", "  tok-env \n");
    EXPECT_TRUE(store.hasToken());
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-env"));
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-env"));
    // A token from the environment belongs to no stored account, so none is named.
    EXPECT_EQ(await(store.requestCredential()).account, std::nullopt);

    await(store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
    // The override holds even against an account that has just been made current.
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-env"));

    // A blank, empty or control-character value counts as not set, and the look-up goes on to
    // amy's token. The last literal is split because the e of env is a hex digit and would
    // otherwise join the \x01 escape.
    for (const QByteArray& unusable : {QByteArray(" \t\n"), QByteArray(), QByteArray("tok\x01" "env")}) {
        home.setEnv("K_AGENT_BEARER", unusable);
        EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-amy")) << unusable.toStdString();
    }
}

// ---- the legacy token ----------------------------------------------------------------------------

TEST_F(KeychainStoreTest, LegacyTokenComesFromItsFileElseTheSecretStoreWhichFillsTheFile)
{
    const QString legacy = folder() + QStringLiteral("/bearer.txt");
    EXPECT_FALSE(store.hasToken());
    EXPECT_EQ(failure(store.bearer()), ErrorKind::NotFound);

    secrets.items[{QStringLiteral("svc"), QStringLiteral("orvane-api-bearer")}] = "tok-kept";
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-kept"));
    EXPECT_EQ(contentOf(legacy), "tok-kept");
    // A file made by a look-up must be as private as one made by a login.
    EXPECT_EQ(modeOf(legacy), 0600);

    // A blank file sends the look-up to the secret store; hasToken only asks whether it exists.
    ASSERT_TRUE(paths::writePrivateFile(legacy, "  \n"));
    EXPECT_TRUE(store.hasToken());
    // The changed value proves that the look-up went back to the secret store and did not reuse
    // tok-kept.
    secrets.items[{QStringLiteral("svc"), QStringLiteral("orvane-api-bearer")}] = "tok-newer";
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-newer"));

    await(store.store(QStringLiteral("tok-saved")));
    EXPECT_EQ(contentOf(legacy), "tok-saved");
    // With no current account, bearerV1 ends at the legacy token too.
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-saved"));
}

// ---- clearing ------------------------------------------------------------------------------------

TEST_F(KeychainStoreTest, ClearRemovesEveryCredentialButNothingOutside)
{
    await(store.clear()); // an empty store is fine

    storeAmyAndBen();
    await(store.store(QStringLiteral("tok-legacy")));
    // This file belongs to no listed account, and .hidden below to no account at all, so clearing
    // by the list of known users would leave both behind.
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral("user-token-forgotten")), "tok-old"));
    ASSERT_TRUE(paths::writePrivateFile(mirror(QStringLiteral(".hidden")), "x"));
    const QString outside = home.path() + QStringLiteral("/keep");
    ASSERT_TRUE(paths::writePrivateFile(outside + QStringLiteral("/file.txt"), "mine"));
    // A link to a folder outside: the link has to go, but a recursive delete that followed it
    // would take keep/file.txt along.
    ASSERT_TRUE(QFile::link(outside, folder() + QStringLiteral("/kc/link")));

    await(store.clear());

    EXPECT_TRUE(secrets.items.empty());
    // The Hidden and System filters make hidden files and broken links count; without them such
    // leftovers would pass as an empty folder.
    EXPECT_TRUE(QDir(folder() + QStringLiteral("/kc")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/bearer.txt")));
    EXPECT_FALSE(store.hasToken());
    EXPECT_EQ(contentOf(outside + QStringLiteral("/file.txt")), "mine");
}

// ---- the secret service and the mirror files -----------------------------------------------------

TEST_F(KeychainStoreTest, WithoutASecretServiceTheMirrorFilesCarryEverything)
{
    // Unlike the failure code in the next test, Unavailable is no error to the store: every call
    // below must finish without throwing.
    secrets.unavailable = true;
    storeAmyAndBen();
    await(store.store(QStringLiteral("tok-legacy")));
    EXPECT_EQ(await(store.bearerV1()), QStringLiteral("tok-amy"));
    EXPECT_EQ(await(store.bearer()), QStringLiteral("tok-legacy"));
    await(store.removeUser(QStringLiteral("amy")));
    EXPECT_EQ(store.listKnownUsernames(), QStringList{QStringLiteral("ben")});
    await(store.clear());
    EXPECT_FALSE(store.hasToken());
}

TEST_F(KeychainStoreTest, ASecretStoreFailureIsReportedAfterTheMirrorFileIsWritten)
{
    // The secret store answers Failed with code 7, and the same number must come out of status().
    secrets.failure = 7;
    try {
        await(store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
        FAIL() << "the failure went unreported";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::UnexpectedStatus);
        EXPECT_EQ(e.status(), 7);
    }
    // The login threw, yet the token is readable: the mirror file written before the failure is
    // not rolled back.
    EXPECT_EQ(store.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy"));

    // The legacy token goes to the secret store first, so nothing is written.
    EXPECT_EQ(failure(store.store(QStringLiteral("tok-legacy"))), ErrorKind::UnexpectedStatus);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/bearer.txt")));
}

TEST_F(KeychainStoreTest, AMirrorFileThatCannotBeWrittenFailsTheLogin)
{
    // A folder where the token file belongs makes the atomic replace fail, even for root.
    ASSERT_TRUE(QDir().mkpath(mirror(QStringLiteral("user-token-amy"))));
    EXPECT_EQ(failure(store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true)),
              ErrorKind::FileWriteFailed);
    // The mirror file comes before the secret store and before the switch of account, so a failure
    // there leaves no item and no current user.
    EXPECT_TRUE(secrets.items.empty());
    EXPECT_EQ(store.currentUsername(), std::nullopt);
}

TEST_F(KeychainStoreTest, OperationsRunOneAtATimeLikeAnActor)
{
    // Answers now come from the event loop, so the login is still suspended when the look-up is
    // started.
    secrets.answerLater = true;
    // The token look-up starts while the login is still writing; it must see the finished login.
    auto login = store.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true);
    auto lookup = store.bearerV1();
    // If the look-up ran ahead of the login, it would find no current account and fail with
    // NotFound.
    EXPECT_EQ(await(std::move(lookup)), QStringLiteral("tok-amy"));
    // Awaited as well, so that an error in the login surfaces and the task ends before the fixture
    // goes away.
    await(std::move(login));
}

} // namespace
} // namespace kovalt::test
