// SPDX-License-Identifier: MIT
#include "tests/support/Wait.h"
#include "app/kit/theme/Motion.h"
#include "app/shell/MacUpdateBanner.h"
#include "app/shell/MacUpdateChecker.h"
#include "app/shell/UpdaterBootstrap.h"
#include "platform/ServiceManager.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QGraphicsEffect>
#include <QTest>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <mutex>

namespace kovalt::test {
namespace {

//! An Ed25519 key made for the test, signing as the release process would.
class SigningKey {
public:
    SigningKey()
    {
        // The context is needed for generating the key alone and is freed before the constructor
        // ends. EVP_PKEY_keygen allocates the key itself because m_key is still null at that
        // point, and the destructor releases it.
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }

    QByteArray publicKey() const
    {
        // Ed25519 public keys are 32 raw bytes. The length goes in as the room in the buffer and
        // comes back as the bytes written.
        QByteArray raw(32, '\0');
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }
    //! The detached signature as the feed serves it: base64.
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so no digest is named here, and OpenSSL takes the message
        // in the single EVP_DigestSign call below instead of through updates.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(context);
        return signature.toBase64();
    }

private:
    EVP_PKEY* m_key = nullptr;
};

// Stands in for running programs: it notes each command line and answers with a chosen exit
// status. The state sits behind shared pointers, so the function handed to the ServiceManager and
// the copy kept by the test see the same calls and statuses.
struct RecordingUpdateRunner {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<QStringList>> calls = std::make_shared<std::vector<QStringList>>();
    std::shared_ptr<std::map<QString, int>> statusOf = std::make_shared<std::map<QString, int>>();

    ServiceManager::Runner runner() const
    {
        // Captures the shared pointers by value, not the recorder, so the function stays usable
        // wherever it is copied. The mutex covers the list and the status lookup together.
        return [m = mutex, c = calls, s = statusOf](const QString& program, const QStringList& args) {
            std::lock_guard lock(*m);
            c->push_back(QStringList{program} + args);
            // The status is looked up by the second argument, the verb after "--user": for
            // "systemctl --user daemon-reload" the key is "daemon-reload". Commands with fewer
            // than two arguments use an empty key, and a key without an entry counts as success,
            // 0.
            const QString key = args.size() > 1 ? args[1] : QString();
            return s->count(key) ? s->at(key) : 0;
        };
    }
    std::vector<QStringList> taken() const
    {
        // Returns a copy made under the lock, so the caller can walk it while further commands are
        // being recorded.
        std::lock_guard lock(*mutex);
        return *calls;
    }
    bool ran(const QString& program) const
    {
        for (const QStringList& call : taken()) {
            if (call.front() == program)
                return true;
        }
        return false;
    }
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The payload has to be set before the manifest is made, since manifestFor hashes it. The
        // handler below reads the member when a request arrives, not when it is registered.
        build = QByteArray("#!/bin/false\nkovalt build 42\n");
        serveManifest(manifestFor(42, build));
        server.on("GET", "/builds/kovalt-42", [this](const ReceivedRequest&) {
            FakeReply r;
            r.body = build;
            r.contentType = "application/octet-stream";
            return r;
        });
    }

    // Builds a manifest whose hash is that of `payload`, which need not be what the server hands
    // out; a different payload gives a hash mismatch on download. Number 43 gives version "2.43",
    // while the default address stays the one build the server has.
    QByteArray manifestFor(std::int64_t number, const QByteArray& payload, const QByteArray& url = {}) const
    {
        const QByteArray address = url.isEmpty() ? server.baseUrl().toString().toUtf8() + "/builds/kovalt-42" : url;
        return R"({"build":)" + QByteArray::number(number) + R"(,"version":"2.)" + QByteArray::number(number) +
            R"(","notes":"fixes","url":")" + address + R"(","sha256":")" +
            QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex() + R"("})";
    }

    void serveManifest(const QByteArray& manifest, std::optional<QByteArray> signature = std::nullopt)
    {
        server.on("GET", "/mac/version.json", FakeReply::json(manifest));
        FakeReply sig;
        // By default the signature covers exactly the bytes served, so a malformed manifest still
        // carries a good signature and a refusal comes from its content. Passing a signature
        // replaces it for the signature tests.
        sig.body = signature.value_or(key.sign(manifest));
        sig.contentType = "text/plain";
        server.on("GET", "/mac/version.json.sig", sig);
    }

    update::UpdateConfig config() const
    {
        update::UpdateConfig c;
        c.feedBase = server.baseUrl();
        c.publicKey = key.publicKey();
        // One below the build 42 that SetUp serves, so the default feed has something newer to
        // offer.
        c.localBuild = 41;
        c.installPrefix = home.path() + "/prefix";
        return c;
    }

    std::unique_ptr<MacUpdateChecker> checker(std::optional<update::UpdateConfig> c = std::nullopt)
    {
        // The checker gets plain pointers to the fixture's members, so it must not outlive the
        // test body.
        MacUpdateChecker::Options o;
        o.config = c ? *c : config();
        o.services = &services;
        o.network = &network;
        return std::make_unique<MacUpdateChecker>(o, nullptr);
    }

    QString installed() const { return home.path() + "/prefix/bin/kovalt"; }

    TempHome home;
    FakeServer server;
    SigningKey key;
    QByteArray build;
    QNetworkAccessManager network;
    RecordingUpdateRunner recorder;
    // Has to stay below `home` and `recorder`: members are initialised in the order they are
    // declared, and this one uses both.
    ServiceManager services{recorder.runner(), home.path() + "/units"};
};

TEST_F(UpdateTest, AValidSignedBuildIsOfferedInstalledAndStartedThroughTheServiceManager)
{
    auto c = checker();
    await(c->check());
    ASSERT_TRUE(c->available());
    EXPECT_EQ(*c->available(), (MacUpdateChecker::Available{"2.42", 42, "fixes"}));
    // The message is an optional, empty when there is nothing to report.
    EXPECT_FALSE(c->message());

    QSignalSpy relaunch(c.get(), &MacUpdateChecker::relaunchScheduled);
    await(c->applyUpdate());
    // The text after << is evaluated on failure alone, which is when the optional holds a value to
    // dereference.
    EXPECT_FALSE(c->message()) << c->message()->toStdString();
    EXPECT_EQ(relaunch.count(), 1);
    QFile file(installed());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), build);
    // The feed delivers bare bytes without a file mode, so the installer has to set the execute
    // bit itself.
    EXPECT_TRUE(file.permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(c->installedPath(), installed());
    const auto calls = recorder.taken();
    ASSERT_EQ(calls.size(), 2u);
    // systemd-run hands the start to the user's service manager, which launches the new binary two
    // seconds later as a unit of its own, not as a child of the process being replaced.
    EXPECT_EQ(calls[1], (QStringList{"systemd-run", "--user", "--collect", "--on-active=2", "--unit=kovalt-relaunch",
                                     installed()}));
}

TEST_F(UpdateTest, RefusalsShowTheirMessageAndNothingIsInstalledOrRun)
{
    const QByteArray otherBuild = "tampered";
    const QByteArray good = manifestFor(42, build);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        bool atCheck; //!< refused by the check already, so nothing is offered
    };
    // Each case breaks one thing and leaves the rest valid. The wrong hash is properly signed, so
    // the check offers it and the download exposes it. The bad signature covers the manifest plus
    // one blank. The oversized one swaps the closing brace for a pad of 71,680 bytes and closes
    // again, so it is still well-formed, signed JSON and its size is what gets it refused.
    const std::vector<Case> cases{
        {"wrong hash", [&] { serveManifest(manifestFor(42, otherBuild)); }, update::messageBadHash(), false},
        {"bad signature", [&] { serveManifest(good, key.sign(good + " ")); }, update::messageBadSignature(), true},
        {"signature of another key",
         [&] {
             // A sound signature over the right bytes, but from a key other than the one in
             // config().
             SigningKey stranger;
             serveManifest(good, stranger.sign(good));
         },
         update::messageBadSignature(), true},
        {"oversized manifest",
         [&] { serveManifest(good.left(good.size() - 1) + R"(,"pad":")" + QByteArray(70 * 1024, 'x') + "\"}"); },
         update::messageTooLarge(), true},
        {"remote build over http",
         [&] { serveManifest(manifestFor(42, build, "http://updates.example.com/kovalt-42")); }, update::messageNotHttps(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto updater = checker();
        await(updater->check());
        if (c.atCheck) {
            EXPECT_FALSE(updater->available());
            EXPECT_EQ(updater->message(), c.message);
        } else {
            ASSERT_TRUE(updater->available());
        }
        // Applied even where the check offered nothing: that must do no work and keep the
        // refusal's message in place.
        await(updater->applyUpdate());
        EXPECT_EQ(updater->message(), c.message);
        EXPECT_FALSE(QFile::exists(installed()));
        EXPECT_FALSE(recorder.ran("systemd-run"));
        // A refusal must also end the updating state, or the updater would look busy for good.
        EXPECT_FALSE(updater->updating());
    }
}

TEST_F(UpdateTest, ARemoteFeedWithoutHttpsIsNeverAsked)
{
    update::UpdateConfig c = config();
    c.feedBase = QUrl("http://updates.example.com");
    auto updater = checker(c);
    await(updater->check());
    EXPECT_EQ(updater->message(), update::messageNotHttps());
    EXPECT_EQ(server.requestCount(), 0u);
    // HTTPS is accepted for a remote host, plain HTTP for a loopback address, and another scheme
    // is refused even on loopback. The last address merely begins like a loopback one, so the
    // whole host has to be compared, not its start.
    EXPECT_TRUE(update::isAllowedUrl(QUrl("https://updates.example.com/x")));
    EXPECT_TRUE(update::isAllowedUrl(QUrl("http://[::1]:8080/x")));
    EXPECT_FALSE(update::isAllowedUrl(QUrl("ftp://127.0.0.1/x")));
    EXPECT_FALSE(update::isAllowedUrl(QUrl("http://127.0.0.1.example.com/x")));
}

TEST_F(UpdateTest, WithoutAUserServiceManagerTheUpdateReportsItselfUnavailable)
{
    (*recorder.statusOf)["show-environment"] = 1;
    // With the status set above, the recorder fails the command whose second argument is
    // "show-environment". The check still makes its offer; it is applying that needs the service
    // manager, and it must leave no file behind.
    auto updater = checker();
    await(updater->check());
    ASSERT_TRUE(updater->available());
    await(updater->applyUpdate());
    EXPECT_EQ(updater->message(), update::messageUnavailable());
    EXPECT_FALSE(QFile::exists(installed()));
    EXPECT_FALSE(recorder.ran("systemd-run"));
}

TEST_F(UpdateTest, OffersFollowTheBuildNumberAndDismissal)
{
    auto updater = checker();
    await(updater->check());
    ASSERT_TRUE(updater->available());
    updater->dismiss();
    EXPECT_EQ(updater->dismissedBuild(), 42);
    await(updater->check());
    EXPECT_FALSE(updater->available()); // still 42
    serveManifest(manifestFor(43, build));
    await(updater->check());
    // Dismissal holds for the dismissed number: 43 is above 42, so it is offered again.
    ASSERT_TRUE(updater->available());
    EXPECT_EQ(updater->available()->build, 43);

    // An unreachable feed leaves the offer.
    server.on("GET", "/mac/version.json", FakeReply::json("", 503));
    await(updater->check());
    EXPECT_TRUE(updater->available());

    // Not newer than this build: the offer goes.
    serveManifest(manifestFor(41, build));
    // 41 equals localBuild, and an equal number is not an update.
    await(updater->check());
    EXPECT_FALSE(updater->available());

    // A build number given as text is no manifest at all.
    const QByteArray textual = R"({"build":"44","url":"https://x.example/b","sha256":")" + QByteArray(64, 'a') + "\"}";
    // The manifest is signed correctly here, so the message comes from reading it, not from the
    // signature.
    serveManifest(textual);
    await(updater->check());
    EXPECT_EQ(updater->message(), update::messageBadManifest());
    const QByteArray noVersion = R"({"build":44,"url":"https://x.example/b","sha256":")" + QByteArray(64, 'a') + "\"}";
    // A missing version does not spoil a manifest; it reads as "?". The build number is a real
    // number this time.
    EXPECT_EQ(update::parseManifest(noVersion)->version, "?");
}

// Signed or not, the manifest is read by the strict JSON core: the JSON library alone stops at a
// NUL and takes the object before it.
TEST_F(UpdateTest, SignedManifestsWithBytesAfterTheObjectAreRefused)
{
    const QByteArray manifest = manifestFor(43, build);
    const struct {
        const char* name;
        QByteArray bytes;
        bool offered;
    } cases[] = {
        {"the manifest alone", manifest, true},
        {"blanks after it", manifest + " \n", true},
        {"a NUL after it", manifest + QByteArray(1, '\0'), false},
        {"a NUL and more after it", manifest + QByteArray(1, '\0') + R"({"build":1})", false},
        {"text after it", manifest + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tried on the parser alone and then through the checker. serveManifest signs the trailing
        // bytes too, so the signature holds in each case and the parser decides.
        EXPECT_EQ(update::parseManifest(c.bytes).has_value(), c.offered);
        serveManifest(c.bytes);
        auto updater = checker();
        await(updater->check());
        EXPECT_EQ(updater->available().has_value(), c.offered);
        EXPECT_EQ(updater->message(), c.offered ? std::nullopt : std::optional(update::messageBadManifest()));
    }
}

TEST_F(UpdateTest, ABuildWithoutKeyOrFeedNeverChecks)
{
    update::UpdateConfig c = config();
    // The feed still points at the fake server, so a request made without a key would show up in
    // the count below.
    c.publicKey.clear();
    auto updater = checker(c);
    updater->start();
    EXPECT_FALSE(updater->started());
    await(updater->check());
    await(updater->applyUpdate());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(updater->available());
}

TEST_F(UpdateTest, StartChecksOnceAndThenOnTheTimer)
{
    auto updater = checker();
    updater->start();
    updater->start();
    WAIT_TRUE(updater->available().has_value(), 5000);
    // A second check would have brought the count to four.
    EXPECT_EQ(server.requestCount(), 2u); // manifest and signature, once
}

class UpdaterBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path() + "/opt/kovalt/bin");
        QDir().mkpath(home.path() + "/elsewhere");
        // The files may be empty but have to exist: canonicalFilePath gives an empty string for a
        // path that does not.
        for (const QString& p : {binary(), home.path() + "/elsewhere/kovalt"}) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QString prefix() const { return home.path() + "/opt/kovalt"; }
    QString binary() const { return prefix() + "/bin/kovalt"; }

    TempHome home;
    RecordingUpdateRunner recorder;
    ServiceManager services{recorder.runner(), home.path() + "/units"};
};

TEST_F(UpdaterBootstrapTest, OnlyABinaryInsideThePrefixQualifiesAfterCanonicalisation)
{
    EXPECT_EQ(updater::qualifyingPath(binary(), prefix()), QFileInfo(binary()).canonicalFilePath());
    // Begins with the prefix as text, yet the three steps up lead from opt/kovalt/bin back to the
    // home folder and on to elsewhere/kovalt, a file that exists.
    EXPECT_FALSE(updater::qualifyingPath(prefix() + "/bin/../../../elsewhere/kovalt", prefix()));
    EXPECT_FALSE(updater::qualifyingPath(home.path() + "/elsewhere/kovalt", prefix()));
    QDir().mkpath(home.path() + "/opt/kovalt-evil");
    QFile(binary()).copy(home.path() + "/opt/kovalt-evil/kovalt");
    // "kovalt-evil" starts with the same characters as the prefix folder, so the comparison has to
    // respect the folder boundary.
    EXPECT_FALSE(updater::qualifyingPath(home.path() + "/opt/kovalt-evil/kovalt", prefix()));
    EXPECT_EQ(updater::ensureInstalled(home.path() + "/elsewhere/kovalt", prefix(), services),
              updater::Outcome::NotInstalled);
    // A binary that does not qualify is turned away before a single command is run.
    EXPECT_TRUE(recorder.taken().empty());
}

TEST_F(UpdaterBootstrapTest, WritesTheUnitsOnceAndStartsTheTimerOnlyWhenNeeded)
{
    ASSERT_EQ(updater::ensureInstalled(binary(), prefix(), services), updater::Outcome::Armed);
    const QByteArray unit = *services.readUnit("kovalt-updater.service");
    EXPECT_TRUE(unit.contains("ExecStart=\"" + QFileInfo(binary()).canonicalFilePath().toUtf8() + "\" --update\n"));
    // 14400 seconds, so four hours between runs.
    EXPECT_TRUE(services.readUnit("kovalt-updater.timer")->contains("OnUnitActiveSec=14400"));
    auto calls = recorder.taken();
    ASSERT_EQ(calls.size(), 3u);
    // The reload comes before enabling, so that systemd has read the new unit files by then.
    EXPECT_EQ(calls[1], (QStringList{"systemctl", "--user", "daemon-reload"}));
    EXPECT_EQ(calls[2], (QStringList{"systemctl", "--user", "enable", "--now", "kovalt-updater.timer"}));

    // Unchanged and running: only asked whether it runs.
    ASSERT_EQ(updater::ensureInstalled(binary(), prefix(), services), updater::Outcome::Armed);
    calls = recorder.taken();
    // The list keeps growing, so one more than before means a single new command. The recorder
    // answers it with 0, which systemctl uses for an active timer, and nothing is written or
    // enabled again.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3], (QStringList{"systemctl", "--user", "is-active", "--quiet", "kovalt-updater.timer"}));
}

TEST_F(UpdateTest, TheBannerComesInFromTheLeadingEdgeAndLeavesTheSameWayOrAtOnceUnderReducedMotion)
{
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        auto c = checker();
        QWidget window;
        window.resize(900, 600);
        // The window owns the banner and is declared after the checker, so both are destroyed
        // before the checker the banner refers to.
        auto* banner = new MacUpdateBanner(*c, &window);
        window.show();
        EXPECT_FALSE(banner->isVisible()) << "nothing offered yet";
        // What the banner does the moment the offer comes or goes.
        bool movingAtTheChange = false;
        QRect placeAtTheChange;
        // Connected after the banner is built: Qt calls slots in the order they were connected, so
        // what the banner connected in its constructor has already run when this looks at it.
        QObject::connect(c.get(), &MacUpdateChecker::changed, banner, [&] {
            movingAtTheChange = banner->slide()->running();
            placeAtTheChange = banner->geometry();
        });
        // At rest means more than the animation having stopped: no graphics effect is left on the
        // widget and it sits exactly at its computed place, whether shown or hidden.
        const auto atRest = [&](bool shown) {
            return !banner->slide()->running() && banner->isVisible() == shown && banner->graphicsEffect() == nullptr
                && banner->geometry() == banner->placement(window.rect());
        };

        await(c->check());
        ASSERT_TRUE(c->available());
        EXPECT_EQ(movingAtTheChange, animated);
        if (animated) {
            EXPECT_LT(placeAtTheChange.right(), 0) << "it starts beyond the window's left edge";
        } else {
            // Without motion the banner must be in its final place already, with no waiting.
            EXPECT_TRUE(atRest(true));
        }
        WAIT_TRUE(atRest(true), 5000);

        c->dismiss();
        // Read straight after dismiss() with no await, so the change has to be signalled within
        // that call.
        EXPECT_EQ(movingAtTheChange, animated);
        if (animated) {
            // It has to stay visible while it slides out; atRest(false) below then waits for it to
            // be hidden.
            EXPECT_TRUE(banner->isVisible()) << "leaving";
        }
        WAIT_TRUE(atRest(false), 5000);
    }
}

TEST_F(UpdaterBootstrapTest, ValuesAreEscapedForTheUnitFile)
{
    // Unit files give % and $ a meaning of their own, so both are doubled, while quotes and
    // backslashes get a backslash. The blank needs nothing more than the surrounding quotes.
    EXPECT_EQ(ServiceManager::quoteExecArgument("/opt/a b/50%\"x\"\\$HOME"),
              QString(R"("/opt/a b/50%%\"x\"\\$$HOME")"));
    // A line break cannot be quoted away: it would end the line and start a second ExecStart. The
    // result is empty instead, and a tab in the path gives no unit either.
    EXPECT_FALSE(ServiceManager::quoteExecArgument("/opt/a\nExecStart=/bin/sh"));
    EXPECT_FALSE(updater::serviceUnit("/opt/a\tb/kovalt"));
    // A unit name becomes a file name in the units folder, so one with a path in it is refused.
    EXPECT_FALSE(ServiceManager::isValidUnitName("../x.service"));
    EXPECT_FALSE(ServiceManager::isValidUnitName("a b.service"));
    EXPECT_TRUE(ServiceManager::isValidUnitName("chronel.service"));
}

} // namespace
} // namespace kovalt::test
