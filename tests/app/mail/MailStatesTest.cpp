// SPDX-License-Identifier: MIT
// The mail workbench's stand-in views and small pieces as widgets: the skeleton's bars at any
// width, the error card and the banner whose "重试" runs on every click, the chips' colours in both
// appearances and the avatar; with their pictures.
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/MailStates.h"
#include "tests/app/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Takes the picture twice, first light with the suffix "-light", then dark with "-dark", so the
// name "MailChips" gives "MailChips-light" and "MailChips-dark" in the "mail" group.
void shoot(QWidget* widget, const QString& name)
{
    for (const bool dark : {false, true})
        screenshot(widget, QStringLiteral("mail"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   {dark, 1.0, QSize(1200, 760)});
    // The theme is shared by the whole process and outlives this call, so it is pinned to light
    // again; otherwise the dark pass could colour whatever runs next.
    Theme::shared().setOverride(Appearance::Light);
}

TEST(MailStatesSkeleton, BarsKeepTheirSharesOfAnyWidth)
{
    // A fresh skeleton is built for each width, so no bar keeps a size from the pass before.
    for (const int width : {160, 420, 900}) {
        MailDetailSkeleton skeleton;
        skeleton.resize(width, 400);
        skeleton.show();
        // The layout hands out widths while events are processed; the bars read below would
        // otherwise still have their sizes from before the layout.
        QApplication::processEvents();
        const QList<SkeletonLine*> bars = skeleton.findChildren<SkeletonLine*>();
        // An assertion that stops the test, because the code below indexes bars[0] to bars[2].
        ASSERT_EQ(bars.size(), 3);
        const double full = bars[0]->width();
        EXPECT_GT(full, 0);
        // Shares of the widget's width, in the order findChildren returns the bars. Bars 400 wide
        // must paint 320, 200 and 120; the widget keeps the full width and only barRect() shrinks.
        const double expected[] = {0.8, 0.5, 0.3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bars[i]->width(), full) << "every bar is given the card's width";
            EXPECT_DOUBLE_EQ(bars[i]->barRect().width(), expected[i] * full) << width;
            EXPECT_EQ(bars[i]->barRect().left(), 0) << "from the leading edge";
        }
        // The label is found by its text, not its position; |= keeps the flag true once one label
        // has matched.
        bool loading = false;
        for (const KitLabel* label : skeleton.findChildren<KitLabel*>())
            loading |= label->text() == QStringLiteral("正在加载邮件详情…");
        EXPECT_TRUE(loading);
    }
}

TEST(MailStatesRetry, TwoClicksRetryTwiceInTheCardAndTheBanner)
{
    int retried = 0;
    // The callback holds the counter by reference, so the counter is declared first and outlives
    // the card.
    MailDetailError card(QStringLiteral("网络连接失败"), [&] { ++retried; });
    card.resize(600, 300);
    card.show();
    QTest::mouseClick(card.retryButton(), Qt::LeftButton);
    QTest::mouseClick(card.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retried, 2);
    // The button must still be enabled after a retry: a disabled button would swallow the second
    // click, and the count above would stop at 1.
    EXPECT_TRUE(card.retryButton()->isEnabled());
    EXPECT_EQ(card.messageLabel()->text(), QStringLiteral("网络连接失败"));
    // Plain text keeps a message containing markup characters from being rendered as rich text.
    EXPECT_EQ(card.messageLabel()->textFormat(), Qt::PlainText);
    bool title = false;
    for (const KitLabel* label : card.findChildren<KitLabel*>())
        title |= label->text() == QStringLiteral("加载失败");
    EXPECT_TRUE(title);

    // Back to zero, so that the 2 expected below counts the banner's clicks alone.
    retried = 0;
    // Twelve characters repeated twelve times make 144, far more than one line of a column 320
    // wide can hold.
    const QString longMessage = QStringLiteral("服务器暂时无法处理请求，").repeated(12);
    // Placed in a column, as the list places it: it takes the height its wrapped lines need.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* banner = new MailErrorBanner(longMessage, [&] { ++retried; });
    layout->addWidget(banner);
    // The stretch takes the leftover height, so the banner's height comes from its text and not
    // from the 600 of the column.
    layout->addStretch(1);
    column.resize(320, 600);
    column.show();
    // The height of a wrapped label depends on the width the layout gives it, and a new layout
    // request posted during one pass may be handled only in a later one, hence several passes.
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retried, 2);
    // Taller than two font heights means the text has broken over several lines.
    EXPECT_GT(banner->messageLabel()->height(), 2 * banner->messageLabel()->fontMetrics().height()) << "it wraps";
    EXPECT_GE(banner->messageLabel()->height(), banner->messageLabel()->heightForWidth(banner->messageLabel()->width()))
        << "every wrapped line shows";
    // QRect::right() is left + width - 1, the last pixel inside the rectangle. With a spacing of 8
    // and a banner 300 wide, the button must end at 291.
    EXPECT_EQ(banner->retryButton()->geometry().right(), banner->width() - ds::spacing - 1) << "重试 stays at the end";
}

TEST(MailChipsLooks, ChipsTakeTheirTableColoursInBothAppearances)
{
    // The look holds colours already worked out, while content and tint are called at comparison
    // time and give the colour for the appearance then in force.
    struct Case {
        const char* name;
        mail::MailChipLook look;
        const DynamicColor& content;
        const DynamicColor& tint; //!< the fill at 10 %, or the fill itself for the AI and type chips
        bool faded;
    };
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // The override comes before the table, because the looks are computed while the table is
        // built and must see the same appearance as the colours they are compared with.
        Theme::shared().setOverride(appearance);
        // "Gmail" and "gmail" expect different tints, gray and red: the source is matched with its
        // case. An unlisted kind such as "memo" falls back to gray500 for both text and tint.
        const std::vector<Case> cases = {
            {"Gmail raw", mail::sourceChipLook(mail::sourceChip(QStringLiteral("Gmail"))), DSColor::gray600, DSColor::gray400, true},
            {"gmail", mail::sourceChipLook(mail::sourceChip(QStringLiteral("gmail"))), DSColor::gray600,
             MailboxPalette::gmailRed(), true},
            {"canvas", mail::sourceChipLook(mail::sourceChip(QStringLiteral("canvas"))), DSColor::gray600,
             MailboxPalette::schoolIndigo(), true},
            {"unknown kind", mail::tintedChipLook(mail::kindChip(QStringLiteral("memo"))), DSColor::gray500, DSColor::gray500, true},
            {"deadline", mail::tintedChipLook(mail::kindChip(QStringLiteral("deadline"))), DSColor::expense, DSColor::expense, true},
            {"high", mail::tintedChipLook(mail::priorityChip(QStringLiteral("high"))), DSColor::expense, DSColor::expense, true},
            {"AI", mail::aiChipLook(), DSColor::indigo, DSColor::indigoSoft, false},
            {"type", mail::typeChipLook(QStringLiteral("transaction")), DSColor::gray600, DSColor::gray100, false},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.look.content, c.content()) << c.name;
            // A faded case expects the tint at alpha 0.1; the AI and type chips expect their tint
            // unchanged.
            EXPECT_EQ(c.look.fill, c.faded ? withAlpha(c.tint(), 0.1) : c.tint()) << c.name;
        }
        // The dot of an unmatched source falls back to the same gray that tints its chip.
        EXPECT_EQ(mail::sourceChipLook(mail::sourceChip(QStringLiteral("Gmail"))).dot, DSColor::gray400());
        EXPECT_EQ(mail::toneColor(mail::statusDot(QStringLiteral("archived")).tone)(), DSColor::gray300());
    }
    // The loop ends in dark, so light is set before the fixed colour values below are compared.
    Theme::shared().setOverride(Appearance::Light);
    EXPECT_EQ(mail::typeChipLook(QStringLiteral("transaction")).text, QStringLiteral("账单"));
    EXPECT_EQ(MailboxPalette::gmailRed()(), QColor(0xEA, 0x43, 0x35));
    EXPECT_EQ(mail::avatarColor(4)(), QColor(0x04, 0x78, 0x57));

    // An empty sender must give no letter and colour index 0, not read a first character that does
    // not exist.
    MailAvatar empty{QString()};
    EXPECT_EQ(empty.letter(), QString());
    EXPECT_EQ(empty.colorIndex(), 0);
    // "e" followed by a combining acute accent is two code points but one visible character. The
    // avatar must take both and raise only the base letter; cutting after one code unit would lose
    // the accent.
    MailAvatar accented{QString::fromUtf8("e\u0301mile")};
    EXPECT_EQ(accented.letter(), QString::fromUtf8("E\u0301"));
}

TEST(MailStatesPictures, ChipsAndDetailStatesInBothAppearances)
{
    QWidget chips;
    chips.setObjectName(QStringLiteral("mailChipGallery"));
    fillWithWindowBackground(&chips);
    auto* column = new QVBoxLayout(&chips);
    column->setContentsMargins(ds::marginPage);
    // Adding the line to the column makes the chips children of the gallery, which then deletes
    // them. The closing stretch keeps them at their own width at the leading edge.
    auto row = [&](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        line->setSpacing(ds::spacingCompact);
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch(1);
        column->addLayout(line);
    };
    row({MailChip::kind(QStringLiteral("deadline")), MailChip::kind(QStringLiteral("grade")),
         MailChip::kind(QStringLiteral("announcement")), MailChip::kind(QStringLiteral("email")),
         MailChip::kind(QStringLiteral("newsletter"))});
    row({MailChip::source(QStringLiteral("gmail")), MailChip::source(QStringLiteral("Gmail")),
         MailChip::source(QStringLiteral("qq")), MailChip::source(QStringLiteral("zevazad")),
         MailChip::source(QStringLiteral("instructure")), MailChip::source(QStringLiteral("canvas")), MailChip::ai()});
    row({new MailStatusDot(QStringLiteral("new")), new MailStatusDot(QStringLiteral("read")),
         new MailStatusDot(QStringLiteral("done")), new MailStatusDot(QStringLiteral("archived")),
         new MailStatusDot(QStringLiteral("snoozed"))});
    row({MailChip::priority(QStringLiteral("high")), MailChip::priority(QStringLiteral("medium")),
         MailChip::priority(QStringLiteral("low")), MailChip::type(QStringLiteral("deadline")),
         MailChip::type(QStringLiteral("transaction")), MailChip::type(QStringLiteral("newsletter")),
         MailChip::type(QStringLiteral("other"))});
    // Names that test the first letter: both cases of one name, a Chinese name, an empty one, a
    // combining accent, and an emoji that takes two UTF-16 units.
    row({new MailAvatar(QStringLiteral("Alice")), new MailAvatar(QStringLiteral("alice")),
         new MailAvatar(QStringLiteral("张三")), new MailAvatar(QString()),
         new MailAvatar(QString::fromUtf8("e\u0301mile")), new MailAvatar(QString::fromUtf8("😀 Club"))});
    column->addStretch(1);
    shoot(&chips, QStringLiteral("MailChips"));

    QWidget states;
    states.setObjectName(QStringLiteral("mailDetailStates"));
    fillWithWindowBackground(&states);
    auto* columns = new QHBoxLayout(&states);
    columns->setContentsMargins(ds::marginPage);
    columns->setSpacing(ds::spacingSection);
    // The three columns have the same stretch factor, 1, so they share the spare width equally.
    columns->addWidget(new MailEmptyDetail, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new MailDetailSkeleton);
    // Nothing is clicked in the pictures, so the retry callbacks do nothing.
    middle->addWidget(new MailDetailError(QStringLiteral("网络连接失败，请稍后再试"), [] {}));
    middle->addStretch(1);
    columns->addLayout(middle, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new MailErrorBanner(QStringLiteral("无权限"), [] {}));
    // A long message below a short one puts a wrapping banner and a single short one into the same
    // picture.
    right->addWidget(new MailErrorBanner(QStringLiteral("服务器暂时无法处理请求，请稍后再试。").repeated(4), [] {}));
    right->addStretch(1);
    columns->addLayout(right, 1);
    shoot(&states, QStringLiteral("MailDetailStates"));
}

} // namespace
} // namespace kovalt::test
