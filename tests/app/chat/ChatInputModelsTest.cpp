// SPDX-License-Identifier: MIT
// The chat input's rules without widgets: keys, heights, image sizes, media types, which copied
// files may be read, sending, the relay dot, the model picker and the composer's texts.
#include "app/chat/ChatComposerModel.h"
#include "app/chat/ChatInputBarModel.h"
#include "app/chat/PasteAwareModel.h"

#include <gtest/gtest.h>

using namespace kovalt;
using pasteaware::ReturnKey;

namespace {

// Runs the pure functions behind the chat input against tables of cases, with no widget, file or
// server involved. Most tests loop over rows that pair an input with its expected result, and the
// non-fatal checks let the remaining rows run after a failure. The functions under test share no
// state here, so the order of tests and rows does not matter. KeyCase is the row type for the
// Return key table; the other tables declare their row type inside the test.
struct KeyCase {
    const char* name;
    pasteaware::KeyPress key;
    ReturnKey expected;
};

} // namespace

TEST(PasteAwareModel, WhatReturnDoes)
{
    using K = pasteaware::KeyPress;
    // The five flags of a KeyPress stand, in order, for Return, Shift, Alt, composing and a
    // present submit handler. The rows fix the precedence: a key other than Return is standard,
    // composing beats Shift, a modifier beats the handler check, and a missing handler matters for
    // plain Return alone.
    const KeyCase cases[] = {
        {"another key", K{false, false, false, false, true}, ReturnKey::standard},
        {"another key while composing", K{false, false, false, true, true}, ReturnKey::standard},
        {"plain Return sends", K{true, false, false, false, true}, ReturnKey::submit},
        {"Shift+Return breaks the line", K{true, true, false, false, true}, ReturnKey::lineBreak},
        {"Alt+Return breaks the line", K{true, false, true, false, true}, ReturnKey::lineBreak},
        {"Return while composing only confirms", K{true, false, false, true, true}, ReturnKey::confirmComposition},
        {"Shift+Return while composing confirms too", K{true, true, false, true, true}, ReturnKey::confirmComposition},
        {"Return without a handler does nothing", K{true, false, false, false, false}, ReturnKey::ignore},
        {"Shift+Return without a handler still breaks", K{true, true, false, false, false}, ReturnKey::lineBreak},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pasteaware::decideReturn(c.key), c.expected) << c.name;
}

TEST(PasteAwareModel, MeasuredHeightAndWhenItIsWrittenBack)
{
    // The rows agree with taking the larger of used height and line height, adding 8 and rounding
    // up. An empty editor gives 19.6 + 8 = 27.6, so 28; three lines give 58.2 + 8 = 66.2, so 67;
    // 40 + 8 is whole and stays 48.
    struct Case {
        const char* name;
        double used;
        double line;
        int expected;
    };
    const Case cases[] = {
        {"empty editor measures one line", 0, 19.6, 28},
        {"one line", 19.6, 19.6, 28},
        {"three lines round up", 58.2, 19.4, 67},
        {"whole heights stay", 40, 20, 48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pasteaware::measuredHeight(c.used, c.line), c.expected) << c.name;

    // The threshold is strict and works in both directions: a difference of exactly 0.5 is
    // ignored, while 0.6 upwards or 1 downwards counts. Without such a tolerance, fractional
    // differences would count as new heights.
    EXPECT_FALSE(pasteaware::heightChanged(28, 28.5)) << "half a point is not a change";
    EXPECT_FALSE(pasteaware::heightChanged(28, 27.5));
    EXPECT_TRUE(pasteaware::heightChanged(28, 28.6));
    EXPECT_TRUE(pasteaware::heightChanged(28, 27));
}

TEST(PasteAwareModel, SizesOfTheSentImageAndItsThumbnail)
{
    struct Case {
        const char* name;
        QSize source;
        // No value means the image needs no new rendering, which differs from a value equal to the
        // source size.
        std::optional<QSize> sent; //!< none: sent as it is
        QSizeF thumbnail;
    };
    // The sent image has its longer side limited to 1568 and the other side rounded to whole
    // pixels: 2001 × 1568 / 3000 = 1045.86 becomes 1046, and 1000 × 1568 / 1569 = 999.4 becomes
    // 999. The thumbnail is limited to 1024 and keeps its fraction. The two limits are
    // independent, so 1568 × 100 is sent as it is but still gets a smaller thumbnail. The empty
    // image guards the division by a zero side.
    const Case cases[] = {
        {"4000 × 3000", {4000, 3000}, QSize(1568, 1176), {1024, 768}},
        {"3000 × 2001", {3000, 2001}, QSize(1568, 1046), {1024, 2001 * 1024.0 / 3000}},
        {"1569 × 1000", {1569, 1000}, QSize(1568, 999), {1024, 1000 * 1024.0 / 1569}},
        {"1568 × 100 is not re-rendered", {1568, 100}, std::nullopt, {1024, 100 * 1024.0 / 1568}},
        {"100 × 50 is never enlarged", {100, 50}, std::nullopt, {100, 50}},
        {"portrait 3000 × 4000", {3000, 4000}, QSize(1176, 1568), {768, 1024}},
        {"empty image", {0, 0}, std::nullopt, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasteaware::downscaledSize(c.source), c.sent) << c.name;
        const QSizeF thumb = pasteaware::thumbnailSize(QSizeF(c.source));
        // Widths and heights are compared with a tolerance because the scaled sides are
        // floating-point results. A NaN from an empty image would fail here too.
        EXPECT_NEAR(thumb.width(), c.thumbnail.width(), 1e-9) << c.name;
        EXPECT_NEAR(thumb.height(), c.thumbnail.height(), 1e-9) << c.name;
    }
}

TEST(PasteAwareModel, MediaTypeOfACopiedFile)
{
    struct Case {
        const char* path;
        bool image;
        const char* mediaType;
    };
    // Matching ignores case and looks at the last extension alone, so archive.jpg.zip is no image.
    // The type image/png is also the fallback: TIFF and HEIC count as images yet get it, and so
    // does a text file. The media type therefore cannot tell whether a path is an image;
    // hasImageExtension has to answer that.
    const Case cases[] = {
        {"/tmp/Photo.JPG", true, "image/jpeg"},
        {"/tmp/shot.jpeg", true, "image/jpeg"},
        {"/tmp/shot.png", true, "image/png"},
        {"/tmp/anim.GIF", true, "image/gif"},
        {"/tmp/pic.webp", true, "image/webp"},
        {"/tmp/scan.tiff", true, "image/png"},
        {"/tmp/phone.heic", true, "image/png"},
        {"/tmp/notes.txt", false, "image/png"},
        {"/tmp/archive.jpg.zip", false, "image/png"},
        {"/tmp/no-extension", false, "image/png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasteaware::hasImageExtension(QString::fromUtf8(c.path)), c.image) << c.path;
        EXPECT_EQ(pasteaware::mediaTypeForPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.mediaType)) << c.path;
    }
}

TEST(PasteAwareModel, OnlyLocalImageFilesOfAtMostTwentyMegabytesAreRead)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
        std::optional<QUrl> expected;
    };
    const QUrl text = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
    const QUrl png = QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"));
    const QUrl jpg = QUrl::fromLocalFile(QStringLiteral("/tmp/c.JPG"));
    const QUrl remote(QStringLiteral("https://example.com/d.png"));
    const QUrl ftp(QStringLiteral("ftp://example.com/e.jpg"));
    // The list is searched in order and the first local URL with an image extension wins;
    // unsuitable entries are skipped and do not end the search. The test creates none of these
    // files, so the choice rests on the URL and not on the file's content.
    const Case cases[] = {
        {"no URLs", {}, std::nullopt},
        {"a text file alone", {text}, std::nullopt},
        {"text file first, image second", {text, png}, png},
        {"the first image wins", {jpg, png}, jpg},
        {"a remote image is never fetched", {remote}, std::nullopt},
        {"another scheme neither", {ftp}, std::nullopt},
        {"a remote image before a local one", {remote, png}, png},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pasteaware::imageFileUrl(c.urls), c.expected) << c.name;

    EXPECT_TRUE(pasteaware::mayReadFile(0));
    // The limit is inclusive: 20 × 1024 × 1024 = 20971520 bytes pass and one byte more does not.
    // An empty file passes as well, so zero must not be treated like the negative size of a failed
    // lookup.
    EXPECT_TRUE(pasteaware::mayReadFile(20LL * 1024 * 1024));
    EXPECT_FALSE(pasteaware::mayReadFile(20LL * 1024 * 1024 + 1));
    EXPECT_FALSE(pasteaware::mayReadFile(-1)) << "a size that could not be read";
}

TEST(ChatInputBarModel, WhenASendIsPossible)
{
    struct Case {
        const char* name;
        const char* text;
        bool images;
        bool submitting;
        bool expected;
    };
    // A running submission blocks everything. Otherwise one image is enough, and without images
    // the text must hold something other than white space, where the full-width blank U+3000
    // counts as white space too.
    const Case cases[] = {
        {"empty", "", false, false, false},
        {"blanks and line breaks", " \n\t \n", false, false, false},
        {"full-width blank", "\u3000", false, false, false},
        {"text", "午餐 50", false, false, true},
        {"images without text", "", true, false, true},
        {"blank text with an image", "  \n", true, false, true},
        {"text while the creator submits", "午餐 50", false, true, false},
        {"image while the creator submits", "", true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chatinput::canSubmit(QString::fromUtf8(c.text), c.images, c.submitting), c.expected) << c.name;

    // Trimming touches the two ends of the whole text, so the line break between the two entries
    // survives while the blank after the last one goes.
    EXPECT_EQ(chatinput::trimmedForSend(QStringLiteral("\n  午餐 50\n咖啡 5 \n\n")), QStringLiteral("午餐 50\n咖啡 5"));
}

TEST(ChatInputBarModel, EditorHeightStaysBetweenItsBounds)
{
    struct Case {
        double reported;
        int expected;
    };
    // The reported height is clamped to 64 through 140: 25 is raised to 64, 141 is lowered to 140,
    // and both bounds map to themselves.
    const Case cases[] = {{24, 64}, {25, 64}, {64, 64}, {100, 100}, {140, 140}, {141, 140}, {300, 140}};
    for (const auto& c : cases)
        EXPECT_EQ(chatinput::editorHeight(c.reported), c.expected) << c.reported;
}

TEST(ChatInputBarModel, RelayDotAndModelPicker)
{
    using Tone = chatinput::RelayDot::Tone;
    // The relay state has three values. An absent one means not known yet and must not be shown as
    // offline, so it has its own tone and text.
    EXPECT_EQ(chatinput::relayDot(std::nullopt).tone, Tone::unknown);
    EXPECT_EQ(chatinput::relayDot(std::nullopt).text, QStringLiteral("CC 状态未知"));
    EXPECT_EQ(chatinput::relayDot(true).tone, Tone::online);
    EXPECT_EQ(chatinput::relayDot(true).text, QStringLiteral("CC 在线"));
    EXPECT_EQ(chatinput::relayDot(false).tone, Tone::offline);
    EXPECT_EQ(chatinput::relayDot(false).text, QStringLiteral("CC 离线"));

    struct Case {
        ChatModel model;
        const char* entry;
        const char* symbol;
    };
    const Case cases[] = {
        {ChatModel::haiku, "Haiku · 极速 · 单事记一笔", "pencil.line"},
        {ChatModel::sonnet, "Sonnet · 标准 · 多事拆分 · 跨日链", "bubble.left"},
        {ChatModel::opus, "Opus · 深聊 · 最强", "bubble.left"},
    };
    // Both texts are derived from the model value, and Haiku alone has a symbol of its own; Sonnet
    // and Opus share one.
    for (const auto& c : cases) {
        EXPECT_EQ(chatinput::pickerEntry(c.model), QString::fromUtf8(c.entry));
        EXPECT_EQ(chatinput::intentSymbol(c.model), QString::fromUtf8(c.symbol));
    }
}

TEST(ChatComposerModel, PlaceholderAndBannerFollowTheTurn)
{
    struct Case {
        const char* name;
        bool active;
        std::optional<QString> tool;
        std::int64_t iteration;
        const char* placeholder;
        const char* banner;
    };
    // The placeholder looks at the tool only while a turn is active, so a tool left over from an
    // earlier turn does not show when idle. The banner depends on the iteration alone and shows at
    // least 1, whereas the placeholder shows the raw number: iteration 0 reads "iter 0" in one and
    // "iter 1" in the other.
    const Case cases[] = {
        {"idle", false, std::nullopt, 0, "记一笔 — 例：今天午餐 50 · Ctrl+V 可粘贴截图", "Agent 正在跑 (iter 1)"},
        {"idle with a stale tool", false, QStringLiteral("ledger"), 3, "记一笔 — 例：今天午餐 50 · Ctrl+V 可粘贴截图",
         "Agent 正在跑 (iter 3)"},
        {"start of a turn shows iteration 0, the banner 1", true, std::nullopt, 0, "iter 0 · 思考中 · 继续录下一条也行",
         "Agent 正在跑 (iter 1)"},
        {"thinking", true, std::nullopt, 2, "iter 2 · 思考中 · 继续录下一条也行", "Agent 正在跑 (iter 2)"},
        {"a tool runs", true, QStringLiteral("finance_ledger_query"), 4,
         "iter 4 · 调 finance_ledger_query · 继续录下一条也行", "Agent 正在跑 (iter 4)"},
        {"a tool named with markup stays verbatim", true, QStringLiteral("<b>x</b>"), 12,
         "iter 12 · 调 <b>x</b> · 继续录下一条也行", "Agent 正在跑 (iter 12)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composer::placeholder(c.active, c.tool, c.iteration), QString::fromUtf8(c.placeholder)) << c.name;
        EXPECT_EQ(composer::bannerText(c.iteration), QString::fromUtf8(c.banner)) << c.name;
    }
}
