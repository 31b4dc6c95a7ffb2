// SPDX-License-Identifier: MIT
// The composer, its input bar and the paste-aware editor driven with keys, clicks and the
// clipboard, over a chat store whose agent is a scripted server; and their screenshots.
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "app/chat/ChatComposer.h"
#include "app/chat/ChatComposerModel.h"
#include "app/chat/ChatInputBarModel.h"
#include "app/chat/ChatInputBar.h"
#include "app/chat/PasteAwareTextEditor.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace kovalt::test {

namespace {

using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// The upper left quarter gets a fixed second colour, so the picture is not one flat area.
// Format_RGB32 has no transparency, so the same picture can be saved as PNG or as JPEG.
QImage picture(int w, int h, QColor color = QColor("#4F46E5"))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor("#F59E0B"));
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The format is read from the bytes themselves, not from a declared media type, so a test can
// compare the two. Bytes that do not decode give a null image of size 0 × 0, which then fails the
// caller's size check.
QImage decodeBase64(const QString& base64, QByteArray* format = nullptr)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    if (format) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        *format = QImageReader::imageFormat(&buffer);
    }
    return QImage::fromData(bytes);
}

//! Types `text` as a user does: ASCII through key presses, everything else (Chinese) as an
//! input method commits it.
void type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // QTest::keyClick with a char handles only plain key characters. The loop goes by QChar,
        // that is by UTF-16 unit, so a character outside the basic plane would be committed as two
        // halves; keep such characters out of the texts typed here.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, char(ch.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

//! Waits until the editor has prepared every pasted image. A large picture is decoded and scaled
//! on a worker, which under the sanitizers beside other shards on two busy cores takes many seconds.
void settle(PasteAwareTextEditor* editor)
{
    // This relies on the paste being counted before the key press or paste() call returns; a count
    // raised later would let the wait end at once. EXPECT only records a timeout, so the caller
    // runs on and its own checks on the images decide whether it stops.
    EXPECT_TRUE(waitUntil([editor] { return editor->pastesInProgress() == 0; }, std::chrono::seconds(90)))
        << "a paste never finished";
}

//! Puts `mime` on the clipboard, presses Ctrl+V (with Shift when asked) in the editor and waits
//! for the paste to finish.
void paste(PasteAwareTextEditor* editor, QMimeData* mime, bool shift = false)
{
    // The clipboard owns `mime` from here on, which is why callers allocate it with new, pass a
    // fresh object for each paste and do not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(editor, Qt::Key_V, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    settle(editor);
}

// Only the address list is set, with no image data beside it, so the editor has to decide by what
// the addresses point to. The caller owns the result until it hands it to the clipboard.
QMimeData* urlsMime(const QList<QUrl>& urls)
{
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

//! Renders `widget` at `width` in light and dark under "chat".
void shoot(ChatComposer* widget, const QString& name, int width)
{
    for (const bool dark : {false, true}) {
        // The small height is only a start: the width is what matters, and once the pending layout
        // events have run, the size hint gives the height that the picture is taken at.
        widget->resize(width, 10);
        QApplication::processEvents();
        // A picture taken in the middle of a border transition would differ from run to run.
        WAIT_TRUE(!widget->inputBar()->isAnimating(), 30000);
        const int height = widget->sizeHint().height();
        screenshot(widget, QStringLiteral("chat"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   {dark, 1.0, QSize(width, height)});
    }
    // The theme object is shared and outlives this call, so the appearance is put back to light
    // for whatever runs after the dark pass.
    Theme::shared().setOverride(Appearance::Light);
}

// Each test gets its own scripted server, agent client and store. An ordinary turn leaves two rows
// in the store, the user's message and the reply, and the tests count on this when they wait for 2
// or 4 events. A turn whose message equals `held` stays open until the gate is released, which
// gives a test a running turn for as long as it needs one.
class ChatComposerTest : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        // The held turn waits until the test lets it go. The route keeps copies of what it needs:
        // a turn the client gave up on may still be answered on the server's thread while the
        // fixture goes.
        server.on("POST", "/agent/chat", [held = held, wait = release.waiter()](const ReceivedRequest& r) {
            // This is the text after the composer has trimmed it, and only an exact match with
            // `held` blocks; other messages are answered at once.
            const std::string message = Json::parse(r.body.toStdString())["message"];
            if (message == held)
                wait();
            // The reply has one text piece and then an empty result that ends the turn, so it adds
            // a single row to the store.
            return sseReply({{"text_delta", {{"text", "好的"}}}, {"result", Json::object()}});
        });
        // The client needs the server's address and the store is built on the client, so the order
        // is route, client, store.
        agent = agentFor(server.baseUrl());
        store = makeStore(*agent);
    }
    void TearDown() override
    {
        // The gate opens before the wait: a handler still blocked on it would keep its request in
        // flight until the wait ran out. This also covers tests that end with a held turn, such as
        // the screenshots.
        release.open();
        // The base class is torn down only after the last request has ended, so no reply arrives
        // while its parts are going away.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        ChatStoreTest::TearDown();
    }

    // Keeps only the rows with the "user:" prefix, in store order. Tests can therefore check what
    // was sent without caring whether the reply has already arrived.
    Strings userMessages() const
    {
        Strings out;
        for (const auto& e : describe(store->events()))
            if (e.rfind("user:", 0) == 0)
                out.push_back(e);
        return out;
    }

    const std::string held = "一";
    Gate release;
    std::unique_ptr<AgentClient> agent;
    // Built over *agent, so `agent` has to stay in place for as long as the store is used.
    KovaltChatStore* store = nullptr;
    // GoogleTest creates a new fixture object for each test, so each test has an empty directory
    // of its own, deleted with the object.
    QTemporaryDir files;
};

} // namespace

TEST_F(ChatComposerTest, BlankTextCannotBeSentAndReturnAddsNothing)
{
    ChatComposer composer(*store);
    composer.show();
    ChatInputBar* bar = composer.inputBar();
    PasteAwareTextEditor* editor = bar->editor();
    type(editor, QStringLiteral("   "));
    // Shift+Return breaks the line, so the text holds spaces, a line break and a tab: one of each
    // kind of blank that trimming has to remove.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    type(editor, QStringLiteral("\t"));
    const QString blank = editor->text();
    EXPECT_EQ(blank, QStringLiteral("   \n\t"));
    EXPECT_FALSE(bar->sendButton()->isEnabled());
    EXPECT_FALSE(bar->placeholderLabel()->isVisible()) << "blanks are text: the placeholder hides";

    // All three ways to send are tried on the same blank text: Return, the button and Ctrl+Return.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // Runs whatever the keys and the click may have queued, so the checks below would also see a
    // send that started late.
    QApplication::processEvents();
    EXPECT_EQ(editor->text(), blank) << "Return inserted nothing";
    EXPECT_TRUE(store->events().empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ChatComposerTest, ReturnSendsTheTrimmedTextWithTheChosenModelAndShiftReturnBreaksTheLine)
{
    ChatComposer composer(*store);
    composer.show();
    ChatInputBar* bar = composer.inputBar();
    PasteAwareTextEditor* editor = bar->editor();
    EXPECT_EQ(composer.chatModel(), ChatModel::sonnet);
    EXPECT_TRUE(bar->placeholderLabel()->isVisible());
    EXPECT_EQ(bar->placeholder(), composer::kIdlePlaceholder);
    EXPECT_FALSE(composer.cancelBanner()->isVisible());

    // The two leading spaces and the line break typed last are there to be trimmed, while the
    // break between the two lines must survive: "  午餐 50\n咖啡 5\n" goes out as "午餐 50\n咖啡 5".
    type(editor, QStringLiteral("  午餐 50"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    type(editor, QStringLiteral("咖啡 5"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("  午餐 50\n咖啡 5\n"));
    EXPECT_TRUE(bar->sendButton()->isEnabled());
    EXPECT_TRUE(store->events().empty());

    QTest::keyClick(editor, Qt::Key_Return);
    // Deliberately checked without a wait: the row has to exist when the key press returns, while
    // the bar may empty a little later.
    EXPECT_EQ(userMessages(), (Strings{"user:午餐 50\n咖啡 5"})) << "in the store before the bar empties";
    WAIT_TRUE(editor->text().isEmpty(), 30000);
    EXPECT_FALSE(bar->sendButton()->isEnabled());
    // The user's row and the reply make 2. The store must also be idle, or the next send would
    // join a queue instead of starting a turn.
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 2; }));
    ASSERT_EQ(agentRequests().size(), 1u);
    EXPECT_EQ(agentRequests()[0]["message"], "午餐 50\n咖啡 5");
    EXPECT_FALSE(agentRequests()[0].contains("model")) << "sonnet goes as the backend's default";

    // Opus from the picker; the entry shows the check mark, only it.
    QSignalSpy changed(&composer, &ChatComposer::chatModelChanged);
    ASSERT_EQ(bar->modelMenu()->actions().size(), 3);
    // The entry at index 1 is the model the composer starts with, so the move to index 2 below is
    // a real change.
    EXPECT_TRUE(bar->modelMenu()->actions()[1]->isChecked());
    EXPECT_EQ(bar->modelMenu()->actions()[2]->text(), QStringLiteral("Opus · 深聊 · 最强"));
    bar->modelMenu()->actions()[2]->trigger();
    WAIT_EQ(composer.chatModel(), ChatModel::opus, 30000);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<ChatModel>(), ChatModel::opus);
    // Reads the marks from the menu on each call, so the same helper serves before and after the
    // second trigger.
    const auto checks = [&] {
        std::vector<bool> out;
        for (QAction* a : bar->modelMenu()->actions())
            out.push_back(a->isChecked());
        return out;
    };
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    // Triggering a plain checkable action a second time would clear its mark. The checks after it
    // show that the mark stays and that no second signal is sent.
    bar->modelMenu()->actions()[2]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 1) << "choosing the chosen model changes nothing";
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));

    type(editor, QStringLiteral("这个月花了多少"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // Two finished turns of two rows each make 4.
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 4; }));
    ASSERT_EQ(agentRequests().size(), 2u) << "Ctrl+Return sent once";
    EXPECT_EQ(agentRequests()[1]["message"], "这个月花了多少");
    // The model is named only when it differs from the default: the first request had no such
    // field, this one does.
    EXPECT_EQ(agentRequests()[1]["model"], "claude-opus-4-8");
}

TEST_F(ChatComposerTest, SendsDuringARunningTurnAreQueuedAndCancelDropsThem)
{
    ChatComposer composer(*store);
    composer.show();
    PasteAwareTextEditor* editor = composer.inputBar()->editor();
    // This text equals `held`, so the server keeps the turn open and everything up to
    // release.open() happens while it runs.
    type(editor, QStringLiteral("一"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Once the request has reached the server the turn is really under way, so the cancel below
    // acts on a call in flight.
    ASSERT_TRUE(waitUntil([&] { return agentRequests().size() == 1; }));
    ASSERT_TRUE(store->agentLoopActive());
    EXPECT_TRUE(composer.cancelBanner()->isVisible());
    // Before the first iteration is reported the banner already counts from 1, while the
    // placeholder shows the store's plain 0. The two texts differ on purpose in this check.
    EXPECT_EQ(composer.bannerLabel()->text(), QStringLiteral("Agent 正在跑 (iter 1)")) << "the store still says 0";
    EXPECT_EQ(composer.inputBar()->placeholder(), QStringLiteral("iter 0 · 思考中 · 继续录下一条也行"));
    EXPECT_EQ(composer.cancelButton()->toolTip(), QStringLiteral("取消当前 LLM 调用并清掉解析中状态"));

    for (const QString& next : {QStringLiteral("二"), QStringLiteral("三")}) {
        EXPECT_TRUE(editor->isEnabled());
        type(editor, next);
        QTest::keyClick(editor, Qt::Key_Return);
        // The next text may only be typed into an empty editor; otherwise "三" would be appended to
        // "二" and sent with it.
        WAIT_TRUE(editor->text().isEmpty(), 30000);
    }
    EXPECT_EQ(userMessages(), (Strings{"user:一", "user:二", "user:三"}));
    // The running turn is not part of the queue: three messages sent, two of them waiting.
    EXPECT_EQ(store->queuedSubmissions(), 2u);
    EXPECT_TRUE(composer.isEnabled());
    EXPECT_TRUE(composer.inputBar()->isEnabled());

    QTest::mouseClick(composer.cancelButton(), Qt::LeftButton);
    // The state is checked straight after the click, with no wait: cancelling takes effect in the
    // store at once, although the server is still holding the request.
    EXPECT_FALSE(store->agentLoopActive());
    EXPECT_EQ(store->queuedSubmissions(), 0u);
    EXPECT_FALSE(composer.cancelBanner()->isVisible());
    EXPECT_EQ(composer.inputBar()->placeholder(), composer::kIdlePlaceholder);
    EXPECT_EQ(userMessages(), (Strings{"user:一", "user:二", "user:三"})) << "sent messages stay";
    // Lets the held handler finish. Only when no request and no background work remain does a
    // count of 1 prove that the queued turns were dropped and not merely late.
    release.open();
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0 && !store->hasBackgroundWork(); }));
    EXPECT_EQ(agentRequests().size(), 1u) << "the dropped turns never ran";
}

TEST_F(ChatComposerTest, AnInputMethodCompositionIsConfirmedByReturnNotSent)
{
    ChatComposer composer(*store);
    composer.show();
    PasteAwareTextEditor* editor = composer.inputBar()->editor();
    // The event carries preedit text and no commit string, so the letters are shown as being
    // composed and are not yet part of the text.
    QInputMethodEvent composing(QStringLiteral("wucan"), {});
    QApplication::sendEvent(editor, &composing);
    EXPECT_EQ(editor->composingText(), QStringLiteral("wucan"));
    // The first Return only commits the composition; it takes a second key press, below, to send
    // the message.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("wucan"));
    EXPECT_TRUE(editor->composingText().isEmpty());
    EXPECT_TRUE(store->events().empty()) << "nothing was sent";

    // The keypad key has its own code, Key_Enter, so handling Key_Return alone would miss it.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(userMessages(), (Strings{"user:wucan"})) << "keypad Enter sends like Return";
}

TEST_F(ChatComposerTest, ImagesAreSentWithJpegThumbnailsAndAnImageAloneIsAccepted)
{
    ChatComposer composer(*store);
    composer.show();
    ChatInputBar* bar = composer.inputBar();
    auto* mime = new QMimeData;
    // The clipboard gets encoded PNG bytes here, not a decoded image as in the other paste tests.
    mime->setData(QStringLiteral("image/png"), pngBytes(picture(4000, 3000)));
    paste(bar->editor(), mime);
    ASSERT_EQ(bar->pastedImages().size(), 1u);
    EXPECT_TRUE(bar->editor()->text().isEmpty()) << "an image paste inserts no text";
    EXPECT_TRUE(bar->sendButton()->isEnabled()) << "an image alone can be sent";
    // A copy, because the bar's list is emptied by the send and the base64 text is still needed
    // for the comparison with the request.
    const PastedImage image = bar->pastedImages()[0];

    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    EXPECT_EQ(userMessages(), (Strings{"user:📎 [1 张图]"}));
    WAIT_TRUE(bar->pastedImages().empty(), 30000);
    // An event is a variant, so the id is read through a generic visitor that works for whichever
    // kind is held.
    const QUuid messageId = std::visit([](const auto& e) { return e.id; }, store->events()[0]);
    ASSERT_EQ(store->messageThumbnails().count(messageId), 1u);
    const auto& thumbs = store->messageThumbnails().at(messageId);
    ASSERT_EQ(thumbs.size(), 1u);
    QBuffer thumbBuffer;
    thumbBuffer.setData(thumbs[0]);
    thumbBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader::imageFormat(&thumbBuffer), "jpeg");
    // The longer side is brought down to 1024 and the shape is kept: 4000 × 3000 times 0.256 gives
    // 1024 × 768.
    EXPECT_EQ(QImage::fromData(thumbs[0]).size(), QSize(1024, 768));

    ASSERT_TRUE(waitUntil([&] { return idle(*store) && agentRequests().size() == 1; }, std::chrono::seconds(60)));
    const Json sent = agentRequests()[0];
    ASSERT_EQ(sent["images"].size(), 1u);
    EXPECT_EQ(sent["images"][0]["media_type"], "image/png");
    // The request carries the very text prepared at paste time, so the image is not encoded again
    // on sending.
    EXPECT_EQ(sent["images"][0]["base64"], image.base64.toStdString());
    // The user typed nothing, so the words at the start of the message are supplied for the image.
    // The search from position 0 tests the prefix.
    EXPECT_EQ(std::string(sent["message"]).rfind("这是我发的图片。", 0), 0u);
}

// Both conversions are static, so the test needs neither a store nor a widget and uses no fixture.
TEST(ChatComposerImages, ThumbnailsThatCannotBeEncodedAreLeftOutInOrder)
{
    PastedImage a{QUuid::createUuid(), QStringLiteral("image/png"), QStringLiteral("QUFB"), picture(30, 20)};
    // A null image cannot be encoded as JPEG, while its base64 text is as usable as the others.
    PastedImage broken{QUuid::createUuid(), QStringLiteral("image/jpeg"), QStringLiteral("QkJC"), QImage()};
    PastedImage c{QUuid::createUuid(), QStringLiteral("image/png"), QStringLiteral("Q0ND"), picture(10, 40)};
    // The images for the model are built from the media type and base64 text alone, so all three
    // remain, the one without a thumbnail included.
    const auto vision = ChatComposer::visionImagesOf({a, broken, c});
    EXPECT_EQ(vision, (std::vector<VisionImage>{{QStringLiteral("image/png"), QStringLiteral("QUFB")},
                                                {QStringLiteral("image/jpeg"), QStringLiteral("QkJC")},
                                                {QStringLiteral("image/png"), QStringLiteral("Q0ND")}}));
    // A failed thumbnail is skipped and leaves no empty entry, so the two lists do not share
    // indexes: thumbs[1] belongs to `c`, which is vision[2].
    const auto thumbs = ChatComposer::thumbnailJpegsOf({a, broken, c});
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(QImage::fromData(thumbs[0], "JPEG").size(), QSize(30, 20));
    EXPECT_EQ(QImage::fromData(thumbs[1], "JPEG").size(), QSize(10, 40));
    EXPECT_TRUE(ChatComposer::thumbnailJpegsOf({broken}).empty());
}

TEST_F(ChatComposerTest, PastingImagesFilesAndAddresses)
{
    ASSERT_TRUE(files.isValid());
    // The bar is tested alone, without a composer, so nothing here can reach the store or the
    // server.
    ChatInputBar bar;
    bar.show();
    PasteAwareTextEditor* editor = bar.editor();

    // A large screenshot: sent at 1568 × 1176 as PNG, thumbnail 1024 × 768.
    auto* shot = new QMimeData;
    shot->setImageData(picture(4000, 3000));
    paste(editor, shot);
    ASSERT_EQ(bar.pastedImages().size(), 1u);
    {
        const PastedImage& p = bar.pastedImages()[0];
        QByteArray format;
        EXPECT_EQ(p.mediaType, QStringLiteral("image/png"));
        // The sent image is limited to 1568 on its longer side: 4000 × 3000 times 0.392 gives 1568
        // × 1176. It is prepared apart from the thumbnail, which has the smaller limit of 1024.
        EXPECT_EQ(decodeBase64(p.base64, &format).size(), QSize(1568, 1176));
        EXPECT_EQ(format, "png");
        EXPECT_FALSE(p.base64.contains(u'\n'));
        EXPECT_EQ(p.thumbnail.size(), QSize(1024, 768));
    }

    // PNG data wins over TIFF data and over a file.
    const QString photo = files.filePath(QStringLiteral("Photo.JPG"));
    ASSERT_TRUE(picture(200, 100).save(photo, "JPEG"));
    auto* both = new QMimeData;
    // The PNG data is 30 × 60 and the JPEG file 200 × 100, so the type and size found in the bar
    // tell which of the two was taken.
    both->setData(QStringLiteral("image/png"), pngBytes(picture(30, 60)));
    both->setUrls({QUrl::fromLocalFile(photo)});
    paste(editor, both, true);
    ASSERT_EQ(bar.pastedImages().size(), 2u) << "Ctrl+Shift+V pastes like Ctrl+V";
    EXPECT_EQ(bar.pastedImages()[1].mediaType, QStringLiteral("image/png"));
    EXPECT_EQ(bar.pastedImages()[1].thumbnail.size(), QSize(30, 60));

    // A copied JPEG file, upper-case extension, behind a text file.
    const QString notes = files.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image");
    }
    // The text file comes first, so a paste that looked only at the first address would find no
    // image.
    paste(editor, urlsMime({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(photo)}));
    ASSERT_EQ(bar.pastedImages().size(), 3u);
    {
        const PastedImage& p = bar.pastedImages()[2];
        QByteArray format;
        EXPECT_EQ(p.mediaType, QStringLiteral("image/jpeg"));
        EXPECT_EQ(decodeBase64(p.base64, &format).size(), QSize(200, 100));
        // A JPEG within the size limit is still a JPEG when sent; it is not turned into PNG like
        // the screenshot above.
        EXPECT_EQ(format, "jpeg");
    }
    EXPECT_TRUE(editor->text().isEmpty());
    EXPECT_EQ(bar.thumbnailRemoveButtons().size(), 3u);
    EXPECT_TRUE(bar.thumbnailStrip()->isVisible());

    // Removing the second keeps the first and the third in order; removing all hides the strip.
    const QUuid first = bar.pastedImages()[0].id;
    const QUuid third = bar.pastedImages()[2].id;
    QTest::mouseClick(bar.thumbnailRemoveButtons()[1], Qt::LeftButton);
    WAIT_EQ(bar.pastedImages().size(), 2u, 30000);
    EXPECT_EQ(bar.pastedImages()[0].id, first);
    EXPECT_EQ(bar.pastedImages()[1].id, third);
    // The buttons are waited for separately from the images: the next click needs a strip that
    // already matches the shorter list.
    WAIT_EQ(bar.thumbnailRemoveButtons().size(), 2u, 30000);
    for (int i = 0; i < 2; ++i) {
        // The first button is fetched afresh in each round, as the remaining image moves up to
        // index 0. The counts to wait for are 1 and then 0.
        QTest::mouseClick(bar.thumbnailRemoveButtons()[0], Qt::LeftButton);
        WAIT_EQ(bar.pastedImages().size(), std::size_t(1 - i), 30000);
        WAIT_EQ(bar.thumbnailRemoveButtons().size(), std::size_t(1 - i), 30000);
    }
    EXPECT_FALSE(bar.thumbnailStrip()->isVisible());

    // What is not a readable local image pastes as text.
    struct TextCase {
        const char* name;
        QUrl url;
    };
    const QString big = files.filePath(QStringLiteral("huge.png"));
    {
        // A valid PNG padded past 20 MB: it would decode if it were read.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngBytes(picture(64, 64)));
        // The size is one byte past the limit: 20 × 1024 × 1024 is 20,971,520, and the file gets
        // 20,971,521. The image data at its start stays intact, so size is the only reason to
        // refuse it.
        ASSERT_TRUE(f.resize(20LL * 1024 * 1024 + 1));
    }
    const QString fake = files.filePath(QStringLiteral("fake.png"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("only text inside");
    }
    const TextCase cases[] = {
        {"a text file", QUrl::fromLocalFile(notes)},
        {"an image name that does not decode", QUrl::fromLocalFile(fake)},
        {"a remote image address", QUrl(QStringLiteral("https://example.com/receipt.png"))},
        {"a local image over 20 MB", QUrl::fromLocalFile(big)},
    };
    for (const auto& c : cases) {
        // The address pasted by the case before is still in the editor and would be in front of
        // the new one.
        editor->setText(QString());
        paste(editor, urlsMime({c.url}));
        EXPECT_TRUE(bar.pastedImages().empty()) << c.name;
        // The complete address is inserted, scheme included, for local files too.
        EXPECT_EQ(editor->text(), c.url.toString()) << c.name;
    }

    // The same file at exactly 20 MB is read.
    {
        QFile f(big);
        // Cut by a single byte, the file is now exactly at the limit, which shows that the limit
        // itself is still allowed. The padding after the image data does not disturb decoding.
        ASSERT_TRUE(f.resize(20LL * 1024 * 1024));
    }
    editor->setText(QString());
    paste(editor, urlsMime({QUrl::fromLocalFile(big)}));
    ASSERT_EQ(bar.pastedImages().size(), 1u);
    EXPECT_EQ(bar.pastedImages()[0].thumbnail.size(), QSize(64, 64));

    // The paste command of the context menu takes the same way.
    auto* again = new QMimeData;
    again->setImageData(picture(100, 50));
    QGuiApplication::clipboard()->setMimeData(again);
    // Calls the editor's paste directly, with no key event, so a paste handled only in the key
    // handler would fail here.
    editor->paste();
    settle(editor);
    // The image from the 20 MB file is still in the bar, so this one is the second.
    ASSERT_EQ(bar.pastedImages().size(), 2u);
    EXPECT_EQ(bar.pastedImages()[1].thumbnail.size(), QSize(100, 50)) << "small images are never enlarged";
    EXPECT_EQ(decodeBase64(bar.pastedImages()[1].base64).size(), QSize(100, 50));
}

TEST_F(ChatComposerTest, TheBarEmptiesOnlyWhenItsHandlerTakesTheMessage)
{
    ChatInputBar bar;
    bar.show();
    // The box's border follows the editor's focus.
    QApplication::setActiveWindow(&bar);
    // A widget only receives focus in an active window, so the window is activated first.
    bar.editor()->setFocus();
    WAIT_TRUE(bar.isFocused(), 30000);
    bar.modelPicker()->setFocus();
    WAIT_TRUE(!bar.isFocused(), 30000);

    std::vector<std::pair<QString, std::size_t>> calls;
    // The handler reads this through a reference, so changing it later turns a refusal into an
    // acceptance without a new handler.
    bool answer = false;
    // The arguments are taken by value, as a coroutine that suspends could outlive whatever
    // references pointed to. The returned bool decides whether the bar keeps or clears its
    // content.
    bar.setOnSubmit([&](QString text, std::vector<PastedImage> images) -> QCoro::Task<bool> {
        calls.emplace_back(text, images.size());
        co_return answer;
    });
    auto* mime = new QMimeData;
    mime->setImageData(picture(80, 60));
    paste(bar.editor(), mime);
    type(bar.editor(), QStringLiteral(" 小票 "));
    QTest::keyClick(bar.editor(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    // The handler receives the trimmed text, while the editor keeps the blanks the user typed, as
    // the next check shows.
    EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("小票"), std::size_t(1)));
    EXPECT_EQ(bar.text(), QStringLiteral(" 小票 ")) << "refused: the text stays";
    EXPECT_EQ(bar.pastedImages().size(), 1u) << "refused: the image stays";

    // While the creator submits, nothing is sent.
    bar.setSubmitting(true);
    EXPECT_FALSE(bar.sendButton()->isEnabled());
    QTest::keyClick(bar.editor(), Qt::Key_Return);
    QTest::keyClick(bar.editor(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    // The count is still 1 from the refused send, so neither key reached the handler while the bar
    // was submitting.
    EXPECT_EQ(calls.size(), 1u);
    bar.setSubmitting(false);

    answer = true;
    // Nothing is typed or pasted again: the content kept after the refusal is sent as it stands.
    QTest::mouseClick(bar.sendButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(bar.text().isEmpty());
    EXPECT_TRUE(bar.pastedImages().empty());
    EXPECT_FALSE(bar.thumbnailStrip()->isVisible());
    // This test gives the bar no relay state, so the dot has its text for an unknown one, both as
    // a tooltip and for screen readers.
    EXPECT_EQ(bar.relayDotWidget()->toolTip(), QStringLiteral("CC 状态未知"));
    EXPECT_EQ(bar.relayDotWidget()->accessibleName(), QStringLiteral("CC 状态未知"));
}

TEST_F(ChatComposerTest, TheEditorGrowsWithItsContentBetweenItsBounds)
{
    ChatInputBar bar;
    bar.resize(480, 200);
    bar.show();
    PasteAwareTextEditor* editor = bar.editor();
    // The reported height starts at kInitialEditorHeight and is real only after the first
    // measurement, so the baseline must not be read before that.
    WAIT_TRUE(bar.reportedEditorHeight() > chatinput::kInitialEditorHeight, 30000);
    const int oneLine = bar.reportedEditorHeight();
    // One line is the font's line spacing plus 8, rounded up: a spacing of 16.5 gives 24.5 and so
    // 25.
    EXPECT_EQ(oneLine, int(std::ceil(QFontMetricsF(editor->font()).lineSpacing() + 8))) << "an empty editor is one line";
    // The reported height is what the content needs; the widget's own height is that value held
    // between 64 and 140. A single line therefore still gets 64.
    EXPECT_EQ(editor->height(), 64);

    type(editor, QStringLiteral("第一行"));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        type(editor, QStringLiteral("下一行"));
    }
    WAIT_TRUE(bar.reportedEditorHeight() > 64, 30000);
    // With four lines the content lies between the two bounds, and the widget follows the
    // measurement exactly.
    EXPECT_EQ(editor->height(), bar.reportedEditorHeight());
    // Ten more breaks make fourteen lines. The reported height goes on growing past 140, and only
    // the widget's height stops there.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    WAIT_TRUE(bar.reportedEditorHeight() > 140, 30000);
    EXPECT_EQ(editor->height(), 140) << "taller content scrolls inside";

    // Emptied by its owner, the editor measures one line again.
    editor->setText(QString());
    WAIT_EQ(bar.reportedEditorHeight(), oneLine, 30000);
    EXPECT_EQ(editor->height(), 64);
}

TEST_F(ChatComposerTest, TheFocusBorderEasesInAndOutOrChangesAtOnceUnderReducedMotion)
{
    // The layout makes the bar and the line edit children of the page, which deletes them, so
    // neither needs a delete of its own.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* bar = new ChatInputBar;
    auto* elsewhere = new QLineEdit;
    column->addWidget(bar);
    column->addWidget(elsewhere);
    page.resize(480, 320);
    page.show();
    QApplication::setActiveWindow(&page);
    // Focus starts outside the bar, so the first step of the loop is a real change. Each round
    // goes in and then out, which leaves the same starting point for the next round.
    elsewhere->setFocus(Qt::MouseFocusReason);
    ASSERT_FALSE(bar->isFocused());
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        for (const bool focused : {true, false}) {
            SCOPED_TRACE(focused ? "focus in" : "focus out");
            if (focused)
                bar->editor()->setFocus(Qt::MouseFocusReason);
            else
                elsewhere->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(bar->isFocused(), focused);
            // Read immediately after the focus change: with motion on, the transition must already
            // be running; with reduced motion it must not start at all.
            EXPECT_EQ(bar->isAnimating(), animated);
            WAIT_TRUE(!bar->isAnimating(), 5000);
            // Both modes must end at the same value; they differ only in how they get there.
            EXPECT_DOUBLE_EQ(bar->focusRing(), focused ? 1.0 : 0.0);
        }
    }
}

TEST_F(ChatComposerTest, Screenshots)
{
    ChatComposer composer(*store);
    composer.show();
    shoot(&composer, QStringLiteral("ChatComposer-idle"), 560);

    // One wide, one tall and one square picture, each in its own colour, show how the strip treats
    // different shapes.
    for (const auto& [w, h, color] : {std::tuple{1200, 900, QColor("#10B981")}, std::tuple{600, 1200, QColor("#EF4444")},
                                      std::tuple{800, 800, QColor("#4F46E5")}}) {
        auto* mime = new QMimeData;
        mime->setImageData(picture(w, h, color));
        paste(composer.inputBar()->editor(), mime);
    }
    type(composer.inputBar()->editor(), QStringLiteral("这三张小票帮我记一下"));
    ASSERT_EQ(composer.inputBar()->pastedImages().size(), 3u);
    shoot(&composer, QStringLiteral("ChatComposer-thumbnails"), 560);
    // The editor must be empty, as the text typed next has to match `held` exactly for the turn to
    // stay open.
    composer.inputBar()->editor()->setText(QString());
    // The list closes up after each removal, so index 0 is a different image in each of the three
    // calls.
    composer.inputBar()->removePastedImage(composer.inputBar()->pastedImages()[0].id);
    composer.inputBar()->removePastedImage(composer.inputBar()->pastedImages()[0].id);
    composer.inputBar()->removePastedImage(composer.inputBar()->pastedImages()[0].id);

    type(composer.inputBar()->editor(), QStringLiteral("一"));
    QTest::keyClick(composer.inputBar()->editor(), Qt::Key_Return);
    // The pictures need a turn that is still running; the held message keeps the banner up through
    // both the light and the dark pass.
    ASSERT_TRUE(waitUntil([&] { return agentRequests().size() == 1 && store->agentLoopActive(); }));
    shoot(&composer, QStringLiteral("ChatComposer-turn"), 560);
    // Ends the turn in the store while the composer still exists. The server's handler goes on
    // waiting until TearDown opens the gate.
    store->cancelCurrentTurn();
}

} // namespace kovalt::test
