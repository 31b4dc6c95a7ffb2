// SPDX-License-Identifier: MIT
// The composer over the owner's default chat session of the stand-in started in this process:
// the stand-in cannot read images, so a send with a pasted image ends in an error row.
#include "app/chat/ChatComposer.h"
#include "app/chat/ChatInputBar.h"
#include "app/chat/PasteAwareTextEditor.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/StandinChatFixture.h"
#include "tests/support/ChatEvents.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace kovalt::standin::test {
namespace {

using Strings = std::vector<std::string>;

Strings describeAll(const KovaltChatStore& store)
{
    return kovalt::test::describe(store.events());
}

class ChatComposerStandin : public StandinChatFixture {
protected:
    void SetUp() override
    {
        StandinChatFixture::SetUp();
        openStore(QStringLiteral("default"), true);
    }
};

} // namespace

TEST_F(ChatComposerStandin, AnImageTheStandinCannotReadEndsInAnErrorRowAndEarlierRowsStay)
{
    // The snapshot below must be settled: a history row that arrived after it would upset both the
    // prefix comparison and the count of new rows.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return store->historyDidLoad() >= 1 && !store->hasBackgroundWork(); }));
    const Strings earlier = describeAll(*store);
    // With an empty history the later check that the earlier rows stay would pass without proving
    // anything.
    ASSERT_FALSE(earlier.empty()) << "the demo session has a history";

    ChatComposer composer(*store);
    composer.show();
    PasteAwareTextEditor* editor = composer.inputBar()->editor();
    QImage receipt(300, 400, QImage::Format_RGB32);
    receipt.fill(Qt::white);
    auto* mime = new QMimeData;
    mime->setImageData(receipt);
    // The clipboard takes ownership of the mime object, so the test never deletes it.
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // The image must be in the bar before Return is pressed, or the message would go out with its
    // text alone.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return composer.inputBar()->pastedImages().size() == 1; }));
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("小票"));
    QApplication::sendEvent(editor, &typed);
    QTest::keyClick(editor, Qt::Key_Return);

    // The send adds two rows, the user's message and the error: a history of 5 rows is finished at
    // 7. Requiring an idle agent loop as well keeps a half-finished turn from being compared.
    ASSERT_TRUE(kovalt::test::waitUntil(
        [&] { return !store->agentLoopActive() && store->events().size() == earlier.size() + 2; }));
    const Strings now = describeAll(*store);
    EXPECT_EQ(Strings(now.begin(), now.begin() + std::ptrdiff_t(earlier.size())), earlier);
    // The old rows fill the indexes below earlier.size(), so this index is the first new row.
    EXPECT_EQ(now[earlier.size()], "user:小票 📎×1");
    // Searching backwards from position 0 can only match at position 0, which makes this a test
    // for the prefix.
    EXPECT_EQ(now.back().rfind("error:", 0), 0u) << now.back();
    EXPECT_NE(now.back().find("图片处理失败"), std::string::npos) << now.back();
    EXPECT_TRUE(composer.inputBar()->pastedImages().empty());
    EXPECT_FALSE(composer.cancelBanner()->isVisible());
}

} // namespace kovalt::standin::test
