// SPDX-License-Identifier: MIT
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "tests/support/Wait.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kovalt {
namespace {

// Five control sizes share three sets of metrics: Mini equals Small and ExtraLarge equals Large.
// The second number is the padding above and below the text and the third the font size, as the
// height check on a Large button further down shows.
TEST(ButtonStyleModel, MetricsByControlSize)
{
    const std::pair<ControlSize, ButtonMetrics> cases[] = {
        {ControlSize::Mini, {12, 6, 13}},     {ControlSize::Small, {12, 6, 13}},
        {ControlSize::Regular, {16, 9, 14}},  {ControlSize::Large, {20, 12, 15}},
        {ControlSize::ExtraLarge, {20, 12, 15}},
    };
    for (const auto& [size, metrics] : cases)
        EXPECT_EQ(buttonMetrics(size), metrics) << int(size);
}

TEST(ElideWords, CutsAfterWholeWordsAndLeavesNoSeparatorAtTheEnd)
{
    const QFontMetrics metrics(Fonts::ui(ds::fontCaption));
    // Widths are measured in the same font the cut uses, so the cases do not depend on which fonts
    // are installed.
    const auto fits = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    // A null shown means that the exact text is not fixed, as the cut falls inside a word and
    // depends on glyph widths.
    struct Case {
        const char* name;
        const char* text;
        int width;
        const char* shown;
    };
    // The second case is one pixel too narrow for the whole text, which costs the entire last
    // word. In the third there is room for the separator and the ellipsis, yet the separator must
    // still go.
    const Case cases[] = {
        {"fits whole", "ANZ 信用卡", fits("ANZ 信用卡"), "ANZ 信用卡"},
        {"the first word", "ANZ 信用卡", fits("ANZ 信用卡") - 1, "ANZ…"},
        {"a separator is not left at the end", "生活 › 餐饮", fits("生活 ›…"), "生活…"},
        {"two words before the cut", "Commonwealth Bank Smart Access", fits("Commonwealth Bank…"),
         "Commonwealth Bank…"},
        {"not even the first word fits", "Commonwealth Bank", fits("Common…"),
         nullptr}, // cut inside the word, with its ellipsis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = elideWords(metrics, QString::fromUtf8(c.text), c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        } else {
            // An ellipsis alone is not enough: at least one character of the word has to stay in
            // front of it.
            EXPECT_TRUE(shown.endsWith(u'…') && shown.size() > 1) << shown.toStdString();
        }
    }
}

// ArmedAction holds at most one key. Pressing a key that is not armed arms it and replaces the one
// before; pressing the armed key fires and clears it. The key must therefore name everything the
// action covers, or a second click could fire on entries the user never confirmed.
TEST(ArmedActionModel, OneKeyArmedAtATime)
{
    ArmedAction armed;
    QSignalSpy changed(&armed, &ArmedAction::changed);
    EXPECT_EQ(armed.press("system-7-15"), ArmedAction::Press::Armed);
    EXPECT_TRUE(armed.isArmed("system-7-15"));
    // Another action (or the same action over other entries) re-arms instead of firing.
    EXPECT_EQ(armed.press("system-7-15-40"), ArmedAction::Press::Armed);
    EXPECT_FALSE(armed.isArmed("system-7-15"));
    EXPECT_EQ(armed.press("system-7-15-40"), ArmedAction::Press::Fire);
    EXPECT_EQ(armed.armedKey(), std::nullopt);
    EXPECT_EQ(armed.press("x"), ArmedAction::Press::Armed);
    armed.clear();
    armed.clear();
    EXPECT_EQ(armed.press("x"), ArmedAction::Press::Armed) << "cleared: the next click arms again";
    // Six changes: two keys armed in turn, the firing, "x" armed, the first clear, and "x" armed
    // again. The second clear finds nothing armed and emits nothing.
    EXPECT_EQ(changed.count(), 6);
}

class Components : public test::KitTest {};

//! A row of one height, as a list row sizes itself.
class FixedRow : public QWidget {
public:
    explicit FixedRow(int height) : m_height(height) {}
    QSize sizeHint() const override { return {10, m_height}; }

private:
    int m_height;
};

class LazyColumnDivider : public test::KitTest {
protected:
    // The theme is shared by the whole process and the test ends in the dark appearance, so light
    // is put back here. TearDown also runs after a failed ASSERT, which would skip a reset written
    // in the test body.
    void TearDown() override
    {
        Theme::shared().setOverride(Appearance::Light);
        test::KitTest::TearDown();
    }
};

// The lines stand where a Hairline of the same margin between the rows would draw its own: one
// between each two rows, none above the first or below the last, across the whole width.
TEST_F(LazyColumnDivider, DrawsALineBetweenEachTwoRowsInTheAppearancesColour)
{
    // The row builder captures this list by reference, so the list has to be declared before the
    // column and outlive it.
    const std::vector<int> heights{10, 12, 6};
    LazyColumn column(heights.size(), 0, 40, [&heights](std::size_t i) { return new FixedRow(heights[i]); });
    column.setDivider(DSColor::gray200, 2);
    column.resize(50, 200);
    column.show();
    ASSERT_EQ(column.builtCount(), heights.size()) << "with no scroll area around it, every row is near";
    // The first size is only tall enough to get the rows built. The column is then set to its
    // exact height, so the image has no spare rows below the last one.
    column.resize(50, column.heightForWidth(50));
    ASSERT_EQ(column.height(), 10 + 5 + 12 + 5 + 6);
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        Theme::shared().setOverride(appearance);
        QImage image(column.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground the image stays transparent wherever nothing paints. The
        // rows draw nothing themselves, so each pixel other than 0 must come from a divider.
        column.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb line = DSColor::gray200().rgba();
        for (int y = 0; y < image.height(); ++y) {
            // The first line is at 10 + 2 = 12. The second row starts at 15 and ends at 27, so the
            // next line is at 27 + 2 = 29.
            const bool expected = y == 12 || y == 29;
            // The first, middle and last column of the 50 show that the line runs the whole width,
            // with no inset at either side.
            for (const int x : {0, 25, 49})
                EXPECT_EQ(image.pixel(x, y), expected ? line : 0u) << "x " << x << ", y " << y;
        }
    }
}

// The buttons do not know each other. They share one ArmedAction, and its changed signal makes
// each of them look up its own key, so arming one disarms the other.
TEST_F(Components, TwoClickDeleteRunsOnlyOnTheSecondClick)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    ArmedAction arming;
    auto* del = DSButton::ghost(QStringLiteral("删除重复"), DSColor::gray500);
    auto* other = DSButton::ghost(QStringLiteral("删除离屏"), DSColor::gray500);
    layout->addWidget(del);
    layout->addWidget(other);
    int deletions = 0;
    // The key is captured by value because the lambdas outlive this call, while the counter and
    // the arming state are captured by reference and live as long as the test.
    const auto wire = [&](DSButton* button, const QString& key) {
        QObject::connect(button, &QAbstractButton::clicked, &page, [&, key] {
            if (arming.press(key) == ArmedAction::Press::Fire)
                ++deletions;
        });
        QObject::connect(&arming, &ArmedAction::changed, button, [&, button, key] { button->setArmed(arming.isArmed(key)); });
    };
    wire(del, QStringLiteral("dup"));
    wire(other, QStringLiteral("offscreen"));
    page.show();

    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletions, 0);
    EXPECT_TRUE(del->isArmed());
    QTest::mouseClick(other, Qt::LeftButton); // arming another action disarms the first
    EXPECT_FALSE(del->isArmed());
    EXPECT_TRUE(other->isArmed());
    // The first button lost its armed state to the other one, so this click only arms it again.
    // The deletion comes with the click after it.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletions, 0);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(del->isArmed());
    // Keyboard reaches it too.
    del->setFocus();
    // The first space arms and the second fires, so the keyboard takes the same two steps as the
    // mouse and the count goes from 1 to 2.
    QTest::keyClick(del, Qt::Key_Space);
    QTest::keyClick(del, Qt::Key_Space);
    EXPECT_EQ(deletions, 2);
}

TEST_F(Components, WholeFrameIsTheHitAreaAndPressFades)
{
    auto* primary = DSButton::primary(QStringLiteral("保存"), ControlSize::Large);
    primary->show();
    // A Large button is as high as its font at size 15 plus 12 of padding above and 12 below.
    EXPECT_EQ(primary->sizeHint().height(), QFontMetrics(Fonts::ui(15, QFont::DemiBold)).height() + 24);
    QSignalSpy clicked(primary, &QAbstractButton::clicked);
    QTest::mouseClick(primary, Qt::LeftButton, {}, QPoint(0, 0)); // in the rounded corner
    EXPECT_EQ(clicked.count(), 1);
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        QTest::mousePress(primary, Qt::LeftButton, {}, QPoint(5, 5));
        // With reduced motion the value must be there before any event is processed. It is checked
        // ahead of the wait, because the wait would also accept a value that arrived late.
        if (!animated) {
            EXPECT_DOUBLE_EQ(primary->pressProgress(), 1.0) << "the pressed fill at once";
        }
        WAIT_EQ(primary->pressProgress(), 1.0, 2000);
        QTest::mouseRelease(primary, Qt::LeftButton, {}, QPoint(5, 5));
        if (!animated) {
            EXPECT_DOUBLE_EQ(primary->pressProgress(), 0.0);
        }
        WAIT_EQ(primary->pressProgress(), 0.0, 2000);
    }
    // One click in the corner and one from each pass of the loop make three. The disabled button
    // below must leave that count as it is.
    EXPECT_EQ(clicked.count(), 3) << "each press and release clicks";
    primary->setEnabled(false);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 3);
    // The button has no parent and no layout, so nothing else would delete it.
    delete primary;

    auto* icon = DSButton::icon(QStringLiteral("chevron.left"), 30);
    EXPECT_EQ(icon->sizeHint(), QSize(30, 30));
    delete icon;
}

TEST_F(Components, ABusyButtonShowsAWhiteSpinnerInTheSymbolsPlace)
{
    auto* button = DSButton::primary(QStringLiteral("写入中"), ControlSize::Small);
    // The width is measured without and with a symbol before the button is ever busy. These two
    // numbers are what the busy and the idle width are compared with below.
    const int plain = button->sizeHint().width();
    button->setSymbol(QStringLiteral("checkmark"));
    const int withSymbol = button->sizeHint().width();
    button->setSymbol(QString());
    button->resize(button->sizeHint());
    button->show();
    // There is no spinner until the button is first busy. Afterwards it is kept and only hidden,
    // so code that asks whether it is showing has to check its visibility and not just the
    // pointer.
    EXPECT_FALSE(button->spinner());
    button->setBusy(true);
    ASSERT_TRUE(button->spinner());
    EXPECT_TRUE(button->spinner()->isVisible());
    ASSERT_TRUE(button->spinner()->tint());
    EXPECT_EQ(button->spinner()->tint()->light(), QColor(Qt::white));
    EXPECT_EQ(button->sizeHint().width(), withSymbol) << "the spinner takes the symbol's room";
    // The button is given its new, wider size and painted at once, so that the spinner's geometry
    // is up to date when it is compared with the button's rectangle.
    button->resize(button->sizeHint());
    button->repaint();
    EXPECT_TRUE(button->rect().contains(button->spinner()->geometry()));
    button->setBusy(false);
    EXPECT_FALSE(button->spinner()->isVisible());
    EXPECT_EQ(button->sizeHint().width(), plain);
    delete button;

    Spinner plainSpinner(16);
    EXPECT_FALSE(plainSpinner.tint()) << "the dimmed text colour unless tinted";
}

TEST_F(Components, FocusRingOnlyForKeyboardFocus)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* first = DSButton::secondary(QStringLiteral("取消"));
    auto* second = DSButton::primary(QStringLiteral("保存"));
    layout->addWidget(first);
    layout->addWidget(second);
    page.show();
    // Only a widget in the active window has keyboard focus, so the page is made active before
    // focus is moved about.
    QApplication::setActiveWindow(&page);
    // The reason passed along with the focus decides about the ring. A focus by mouse shows none,
    // the Tab key moves on to the next button and shows one, and going back by mouse removes it
    // again.
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(showsFocusRing(first));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(showsFocusRing(second));
    EXPECT_FALSE(showsFocusRing(first));
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(showsFocusRing(first));
    EXPECT_FALSE(showsFocusRing(second));
}

TEST_F(Components, PageHeaderSwitcherNeedsLabelAndBothActions)
{
    int prev = 0;
    int next = 0;
    // A label and a single action are not enough. With the next action null the header builds no
    // switcher at all, rather than one with a dead button.
    PageHeader partial(QStringLiteral("财务总览"), {std::nullopt, QStringLiteral("2026年3月"), [&] { ++prev; }, nullptr});
    EXPECT_FALSE(partial.hasMonthSwitcher());
    EXPECT_EQ(partial.findChildren<DSButton*>().size(), 0);

    PageHeader full(QStringLiteral("财务总览"),
                    {QStringLiteral("本月收支与预算"), QStringLiteral("2026年3月"), [&] { ++prev; }, [&] { ++next; }});
    ASSERT_TRUE(full.hasMonthSwitcher());
    full.show();
    // One click back and two forward give different counts, so swapped actions would be noticed.
    QTest::mouseClick(full.previousButton(), Qt::LeftButton);
    QTest::mouseClick(full.nextButton(), Qt::LeftButton);
    QTest::mouseClick(full.nextButton(), Qt::LeftButton);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 2);
    EXPECT_GE(full.monthLabel()->minimumWidth(), 76);
}

TEST_F(Components, PageHeaderStacksWhenNarrow)
{
    // The trailing button is handed to the header and placed by it. The test keeps the pointer to
    // read where it ends up.
    auto* trailing = DSButton::primary(QStringLiteral("新增"), ControlSize::Small);
    PageHeader header(QStringLiteral("时间分析"),
                      {QStringLiteral("按分类汇总"), QStringLiteral("2026年3月"), [] {}, [] {}, trailing});
    header.resize(900, 80);
    header.show();
    QApplication::processEvents();
    EXPECT_FALSE(header.isCompact());
    // The switcher's buttons sit in a container of their own, so the centre line of that container
    // is compared with the trailing button's, not that of a single button.
    EXPECT_EQ(trailing->geometry().center().y(), header.previousButton()->parentWidget()->geometry().center().y());
    header.resize(260, 120);
    QApplication::processEvents();
    EXPECT_TRUE(header.isCompact());
    // Activating the layout applies the pending arrangement now. Otherwise the geometries read
    // below could still be those of the wide header.
    header.layout()->activate();
    // Stacked: the switcher and the trailing view sit below the title, the trailing one at the right edge.
    EXPECT_GT(trailing->geometry().top(), header.findChild<QLabel*>("pageTitle")->geometry().bottom());
    // The header is 260 wide, so a right edge beyond 200 means the button is aligned to the right
    // and not to the start of its row.
    EXPECT_GT(trailing->geometry().right(), 200);
}

TEST_F(Components, StatCardKeepsItsHeightWithoutDetailAndShrinksLongValues)
{
    StatCard with(QStringLiteral("本月支出"), QStringLiteral("¥12,345"), QStringLiteral("较上月 +8%"), DSColor::expense);
    StatCard without(QStringLiteral("本月支出"), QStringLiteral("¥12,345"), std::nullopt, DSColor::expense);
    // A card without a detail has to reserve the room for one, so that cards side by side in a row
    // stay equally high.
    EXPECT_EQ(with.sizeHint().height(), without.sizeHint().height());
    with.resize(240, with.sizeHint().height());
    EXPECT_EQ(with.valuePixelSize(), 28);
    // At the same width of 240 the longer value has to be set in a smaller size, but not below 14.
    with.setValue(QStringLiteral("¥1,234,567,890.00"));
    EXPECT_LT(with.valuePixelSize(), 28);
    EXPECT_GE(with.valuePixelSize(), 14);
}

TEST_F(Components, SectionStatusRows)
{
    // The clock stands still at noon UTC, so an age in a case is exact to the second and does not
    // depend on how long the test takes.
    test::TestClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC));
    const QDateTime now = clock.now();
    struct Case {
        bool loading;
        std::optional<QString> error;
        std::optional<qint64> ageSeconds;
        SectionStatusRow row;
        const char16_t* age;
    };
    // An error comes before loading, and loading before stale. An empty error text is still an
    // error, as only a missing one counts as none. Data is stale from 301 seconds on, not at 300.
    // Ages are cut down to whole units: 3599 seconds is 59m, 86399 is 23h and 200000 is 2d.
    const Case cases[] = {
        {true, QStringLiteral("网络错误"), 10, SectionStatusRow::Error, u"0m"},
        {false, QString(), std::nullopt, SectionStatusRow::Error, u"—"},
        {true, std::nullopt, 4000, SectionStatusRow::Loading, u"1h"},
        {false, std::nullopt, std::nullopt, SectionStatusRow::None, u"—"},
        {false, std::nullopt, 300, SectionStatusRow::None, u"5m"},
        {false, std::nullopt, 301, SectionStatusRow::Stale, u"5m"},
        {false, std::nullopt, 3599, SectionStatusRow::Stale, u"59m"},
        {false, std::nullopt, 3600, SectionStatusRow::Stale, u"1h"},
        {false, std::nullopt, 86399, SectionStatusRow::Stale, u"23h"},
        {false, std::nullopt, 86400, SectionStatusRow::Stale, u"1d"},
        {false, std::nullopt, 200000, SectionStatusRow::Stale, u"2d"},
        {false, std::nullopt, -600, SectionStatusRow::None, u"-10m"}, // clock set back: not shown
    };
    for (const Case& c : cases) {
        LoadState state;
        state.isLoading = c.loading;
        state.errorMessage = c.error;
        // A case without an age leaves the refresh time unset, which stands for data that was
        // never loaded. Its age text is a dash and it does not count as stale.
        if (c.ageSeconds)
            state.lastRefreshedAt = now.addSecs(-*c.ageSeconds);
        EXPECT_EQ(sectionStatusRow(state, clock), c.row) << c.ageSeconds.value_or(-1);
        EXPECT_EQ(staleAgeText(state.lastRefreshedAt, clock), QString::fromUtf16(c.age)) << c.ageSeconds.value_or(-1);
    }
    // Fractions of a second are dropped toward zero.
    EXPECT_EQ(staleAgeText(now.addMSecs(-359'999), clock), "5m");
    // 720 seconds are 12 minutes, and the row text wraps the same short age that staleAgeText
    // gives.
    EXPECT_EQ(staleRowText(now.addSecs(-720), clock), "数据已 12m 未刷新");
}

TEST_F(Components, BannerButtonsCallRetry)
{
    test::TestClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC));
    SectionStatusBanner banner(nullptr, clock);
    // isHidden() tells whether the widget itself was hidden, so it can be checked before the
    // banner has been shown.
    EXPECT_TRUE(banner.isHidden()) << "nothing to show takes no space";
    QSignalSpy retry(&banner, &SectionStatusBanner::retry);
    LoadState failed;
    // The message contains markup on purpose. Error texts can come from a server, so the label
    // must show the tags as plain characters instead of rendering them.
    failed.errorMessage = QStringLiteral("<b>服务器</b>暂时不可用");
    banner.setRetryLabel(QStringLiteral("再试一次"));
    banner.setState(failed);
    EXPECT_FALSE(banner.isHidden());
    auto* message = banner.findChild<QLabel*>("errorMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    auto* retryButton = banner.findChild<QPushButton*>("retryButton");
    ASSERT_NE(retryButton, nullptr);
    EXPECT_EQ(retryButton->text(), "再试一次");
    banner.show();
    QTest::mouseClick(retryButton, Qt::LeftButton);
    // The retry button of the error row and the refresh button of the stale row send the same
    // signal, which is why one spy counts both, 1 here and 2 at the end.
    EXPECT_EQ(retry.count(), 1);

    LoadState stale;
    stale.lastRefreshedAt = clock.now().addSecs(-720);
    banner.setState(stale);
    EXPECT_EQ(banner.findChild<QLabel*>("staleText")->text(), "数据已 12m 未刷新");
    auto* refresh = banner.findChild<QPushButton*>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    // The label set with setRetryLabel() belongs to the error row; the stale row keeps its own
    // text.
    EXPECT_EQ(refresh->text(), "刷新");
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(retry.count(), 2);
}

// Parts that are not given are not created at all, so looking them up returns null instead of a
// hidden widget.
TEST_F(Components, EmptyStateCardShowsOnlyWhatItIsGiven)
{
    EmptyStateCard bare(QStringLiteral("tray"), QStringLiteral("暂无记录"));
    EXPECT_EQ(bare.findChild<QLabel*>("emptyMessage"), nullptr);
    EXPECT_EQ(bare.actionButton(), nullptr);
    int added = 0;
    EmptyStateCard full(QStringLiteral("tray"), QStringLiteral("暂无记录"), QStringLiteral("本月还没有任何交易"),
                        EmptyStateCard::Action{QStringLiteral("添加一笔"), [&] { ++added; }});
    full.show();
    ASSERT_NE(full.actionButton(), nullptr);
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    EXPECT_EQ(added, 1);
}

TEST_F(Components, CapsuleButtonAsksItsFaceAtEveryPaintAndMakesRoomForItsLead)
{
    // The face callback reads these variables by reference each time it is called. They are
    // declared before the button so that they outlive it.
    QColor fill(0x34c759);
    std::optional<QColor> outline;
    QString symbol;
    CapsuleButton button(QStringLiteral("按建议"), [&] { return CapsuleFace{fill, Qt::white, outline, symbol}; },
                         QSize(12, 6), 11);
    button.resize(button.sizeHint());
    const int plain = button.sizeHint().width();
    // Each call paints the button afresh on a white ground, so a changed face shows up without any
    // setter being called.
    const auto pixel = [&](QPoint at) {
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        button.render(&image);
        return image.pixelColor(at);
    };
    // The capsule's middle row, left of the text.
    const QPoint inside(6, button.height() / 2);
    EXPECT_EQ(pixel(inside), fill);
    fill = QColor(0x0a84ff);
    EXPECT_EQ(pixel(inside), fill) << "the face is asked for again";

    struct Case {
        const char* name;
        QString symbol;
        bool busy;
        int extra;
    };
    // The lead is the symbol at the font size of 11, or the spinner at 12, plus 2 and the gap to
    // the text. A busy button shows the spinner instead of the symbol, not next to it, so both
    // busy cases need the same extra width.
    const Case cases[] = {
        {"symbol", QStringLiteral("trash"), false, 11 + 2 + ds::spacingTight},
        {"busy, with a symbol", QStringLiteral("trash"), true, 12 + 2 + ds::spacingTight},
        {"busy, without", QString(), true, 12 + 2 + ds::spacingTight},
        {"neither", QString(), false, 0},
    };
    for (const Case& c : cases) {
        // The symbol is only a variable read by the face, so the size hint has to ask the face
        // again as well, not just the paint code.
        symbol = c.symbol;
        button.setBusy(c.busy);
        EXPECT_EQ(button.sizeHint().width(), plain + c.extra) << c.name;
    }

    button.setBusy(false);
    button.setFillOpacity(0.5);
    const QColor half = pixel(inside);
    // The fill's green is 0x84 = 132, and half of it over white comes to about 194. Its red of 10
    // comes to about 133, which shows that the fill has not vanished altogether.
    EXPECT_GT(half.green(), fill.green()) << "half the fill over white is lighter";
    EXPECT_LT(half.red(), 255);
}

TEST_F(Components, CapsuleLabelMakesRoomForItsSymbolAndDrawsItsOutlineOnItsEdge)
{
    // The four colours are chosen so that the pixel checks below can tell them apart: a pale blue
    // fill, near-black text, a red outline and a green symbol.
    const QColor fill(0xe0e7ff), ink(0x111111), line(0xff0000), mark(0x00b000);
    const QString text = QStringLiteral("招商银行");
    // The colour callback copies the fill and the ink, so the look stays valid after it is
    // returned and can be moved into a label.
    const auto lookOf = [&](QSizeF padding, const QString& symbol, bool outlined) {
        CapsuleLabel::Look look{Fonts::ui(ds::fontCallout), padding, [=] { return std::pair{fill, ink}; }};
        if (outlined)
            look.outline = DynamicColor(line);
        look.symbol = symbol;
        look.symbolSize = 10;
        look.symbolInk = DynamicColor(mark);
        return look;
    };
    const QSize bare = CapsuleLabel(text, lookOf(QSizeF(8, 3), QString(), false)).sizeHint();
    // The room for the symbol is its size of 10, plus 2 and the gap to the text. The expected
    // sizes and the search area for stray ink both use this number.
    const int lead = 10 + 2 + ds::spacingTight;

    struct Case {
        const char* name;
        QSizeF padding;
        QString symbol;
        bool outlined;
        QSize extra; //!< over the bare label's size
    };
    // The fractional case shows that the total is rounded and not each side. 8.25 twice is 16.5
    // and becomes 17, one more than the bare 16; rounding each side to 9 would add two. In height,
    // 3.5 twice is 7 against 6.
    const Case cases[] = {
        {"bare", QSizeF(8, 3), QString(), false, QSize(0, 0)},
        {"symbol", QSizeF(8, 3), QStringLiteral("arrow.right"), false, QSize(lead, 0)},
        {"outline takes no room", QSizeF(8, 3), QString(), true, QSize(0, 0)},
        {"symbol and outline", QSizeF(8, 3), QStringLiteral("arrow.right"), true, QSize(lead, 0)},
        {"fractional padding is rounded up", QSizeF(8.25, 3.5), QString(), false, QSize(1, 1)},
    };
    for (const Case& c : cases) {
        CapsuleLabel label(text, lookOf(c.padding, c.symbol, c.outlined));
        EXPECT_EQ(label.sizeHint(), bare + c.extra) << c.name;
        label.resize(label.sizeHint());
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image);

        // The left end of the capsule's middle row: the outline, or the fill reaching the edge.
        const QColor edge = image.pixelColor(0, label.height() / 2);
        // On the edge the outline shows as much more red than green. Without it the pixel must
        // have less red than blue, like the fill; the white ground has them equal, so a fill that
        // stops short of the edge fails.
        if (c.outlined)
            EXPECT_GT(edge.red() - edge.green(), 100) << c.name;
        else
            EXPECT_LT(edge.red(), edge.blue()) << c.name;

        // The symbol's ink only where a symbol is, and no text before the text's place.
        const int textStart = int(c.padding.width()) + (c.symbol.isEmpty() ? 0 : lead);
        bool symbolInk = false, textInk = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < int(c.padding.width()) + lead; ++x) {
                const QColor px = image.pixelColor(x, y);
                // The symbol's green exceeds its red by 176, the fill's by only 7, so 80 separates
                // them. Dark pixels are text ink, since the brightest channel of the text is 17
                // and that of the symbol 176. One column before the text is left out for soft
                // glyph edges.
                symbolInk |= px.green() - px.red() > 80;
                textInk |= x < textStart - 1 && std::max({px.red(), px.green(), px.blue()}) < 90;
            }
        EXPECT_EQ(symbolInk, !c.symbol.isEmpty()) << c.name;
        EXPECT_FALSE(textInk) << c.name << ": the text is drawn over the symbol";
    }
}

TEST_F(Components, CapsuleLabelSizeFollowsItsText)
{
    const CapsuleLabel::Look look{Fonts::ui(ds::fontCaption), QSizeF(8, 3),
                                  [] { return std::pair{QColor(Qt::white), QColor(Qt::black)}; }};
    const auto sizeOf = [&](const QString& text) { return CapsuleLabel(text, look).sizeHint(); };
    CapsuleLabel label(QStringLiteral("手动"), look);
    const QSize first = label.sizeHint();
    // The label first grows, then shrinks, then returns to its first text. A size that was kept
    // from an earlier text would differ from that of a newly built label in at least one step.
    for (const QString& text : {QStringLiteral("包装标签 100%"), QStringLiteral("A"), QStringLiteral("手动")}) {
        label.setText(text);
        EXPECT_EQ(label.sizeHint(), sizeOf(text)) << qPrintable(text);
    }
    EXPECT_EQ(label.sizeHint(), first);
    EXPECT_GT(sizeOf(QStringLiteral("包装标签 100%")).width(), first.width());
}

TEST_F(Components, ConfirmationCardFrameTapsOutsideItsControlsAndAsksItsColoursAtEveryPaint)
{
    QColor accent(0x4f46e5);
    QWidget host; // an effect shows when the frame is rendered as a child, as on a page
    // With no margins the frame fills the host from its top left corner, so a point in the frame
    // is the same point in a picture of the host.
    auto* hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto* card = new ConfirmationCardFrame([&] { return accentCardLook(accent, DSColor::warning()); },
                                           ConfirmationCardFrame::Bar::Square);
    hostLayout->addWidget(card);
    ConfirmationCardFrame& frame = *card;
    frame.setTitle(QStringLiteral("review"));
    frame.setBadge(QStringLiteral("📋 未确认"));
    auto* line = new KitLabel(QStringLiteral("09:00 – 10:30"), Fonts::ui(ds::fontSmall), DSColor::gray900);
    frame.contentLayout()->addWidget(line);
    auto* button = new CapsuleButton(QStringLiteral("checkmark"), QStringLiteral("确认"), DSColor::success,
                                     DynamicColor(Qt::white));
    frame.contentLayout()->addWidget(button, 0, Qt::AlignLeft);
    host.resize(360, host.sizeHint().height());
    host.show();
    QSignalSpy taps(&frame, &ConfirmationCardFrame::tapped);
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    // Four pixels above the lower edge is the frame's own margin, below the line and the button,
    // so the frame gets the click directly.
    QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(40, frame.height() - 4));
    EXPECT_EQ(taps.count(), 0) << "not tappable unless asked";

    frame.setTappable(true);
    struct Case {
        const char* name;
        QWidget* target;
        int taps;
        int clicks;
    };
    // Labels let a click through to the frame and it counts as a tap, whereas the button keeps its
    // click to itself. Without that split, confirming would also open the card.
    const Case cases[] = {
        {"the frame's own margin", &frame, 1, 0},
        {"the title", frame.titleLabel(), 1, 0},
        {"a line of the card", line, 1, 0},
        {"the badge", frame.badge(), 1, 0},
        {"a control of the card", button, 0, 1},
    };
    for (const Case& c : cases) {
        taps.clear();
        clicks.clear();
        const QPoint at = c.target == &frame ? QPoint(40, frame.height() - 4) : c.target->rect().center();
        QTest::mouseClick(c.target, Qt::LeftButton, {}, at);
        EXPECT_EQ(taps.count(), c.taps) << c.name;
        EXPECT_EQ(clicks.count(), c.clicks) << c.name;
    }
    taps.clear();
    // Pressing on the card and releasing outside it cancels the tap, as with a button.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(40, frame.height() - 4));
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(frame.width() + 20, frame.height() + 20));
    EXPECT_EQ(taps.count(), 0) << "released off the card";
    QTest::mouseClick(&frame, Qt::RightButton, {}, QPoint(40, frame.height() - 4));
    EXPECT_EQ(taps.count(), 0) << "the right button";

    const auto shot = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        widget.render(&image);
        return image;
    };
    // The comparison is exact, so it needs at least one pixel the colour covers fully. Softened
    // glyph edges blend with the ground and do not count.
    const auto holds = [](const QImage& image, const QColor& color) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    };
    // The bar's middle, inside the outline, and the title's stems.
    const QPoint bar(2, frame.height() / 2);
    EXPECT_EQ(shot(host).pixelColor(bar), accent);
    EXPECT_TRUE(holds(shot(*frame.titleLabel()), accent));
    const QColor before = accent;
    // Only the variable changes; no setter is called on the frame. The bar and the title must both
    // pick up the new colour at their next paint, and the old one must be gone from the title.
    accent = QColor(0x10b981);
    EXPECT_EQ(shot(host).pixelColor(bar), accent) << "the look is asked for again";
    EXPECT_TRUE(holds(shot(*frame.titleLabel()), accent));
    EXPECT_FALSE(holds(shot(*frame.titleLabel()), before));
    EXPECT_EQ(frame.titleLabel()->text(), QStringLiteral("review")) << "upper-cased only when shown";

    EXPECT_FALSE(frame.isDimmed());
    frame.setDimmed(true);
    EXPECT_TRUE(frame.isDimmed());
    // The accent's red is 16. At 0.6 over white it becomes about 0.6 * 16 + 0.4 * 255 = 112, well
    // between the full colour and white.
    const QColor dimmed = shot(host).pixelColor(bar);
    EXPECT_GT(dimmed.red(), accent.red()) << "the bar at 0.6 over white is lighter";
    EXPECT_LT(dimmed.red(), 255);
    taps.clear();
    QTest::mouseClick(frame.titleLabel(), Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1) << "a dimmed card still takes a tap";
    frame.setDimmed(false);
    EXPECT_EQ(shot(host).pixelColor(bar), accent);
}

// Each block builds its own panel and lets it go at the end of its scope, together with the
// widgets its layout handed to it. A few states are checked before the picture is taken, so a
// picture cannot show the wrong state unnoticed.
TEST_F(Components, Screenshots)
{
    test::TestClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC));
    {
        QWidget panel;
        auto* layout = new QHBoxLayout(&panel);
        layout->addWidget(DSButton::primary(QStringLiteral("保存"), ControlSize::Small));
        layout->addWidget(DSButton::primary(QStringLiteral("确认记账")));
        layout->addWidget(DSButton::secondary(QStringLiteral("取消")));
        auto* disabled = DSButton::primary(QStringLiteral("创建"), ControlSize::Large);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        layout->addWidget(DSButton::ghost(QStringLiteral("全部忽略"), DSColor::gray500));
        auto* armed = DSButton::ghost(QStringLiteral("再点一次删除"), DSColor::gray500);
        armed->setSymbol(QStringLiteral("trash"));
        // The armed look is set directly here, without an ArmedAction behind it.
        armed->setArmed(true);
        layout->addWidget(armed);
        layout->addWidget(DSButton::icon(QStringLiteral("chevron.left")));
        layout->addWidget(DSButton::icon(QStringLiteral("gearshape.fill")));
        layout->addWidget(DSButton::icon(QStringLiteral("未知符号")));
        EXPECT_FALSE(disabled->isEnabled());
        EXPECT_TRUE(armed->isArmed());
        test::kitScreenshots(&panel, QStringLiteral("Buttons"));
    }
    {
        QWidget panel;
        auto* layout = new QHBoxLayout(&panel);
        layout->addWidget(new CapsuleButton(QStringLiteral("checkmark"), QStringLiteral("确认"), DSColor::success,
                                            DynamicColor(Qt::white)));
        layout->addWidget(new CapsuleButton(QStringLiteral("xmark"), QStringLiteral("撤销"), DSColor::gray100,
                                            DSColor::gray700));
        auto* busy = new CapsuleButton(QStringLiteral("trash"), QStringLiteral("删除中"), DSColor::expense,
                                       DynamicColor(Qt::white));
        busy->setBusy(true);
        busy->setFillOpacity(0.6);
        layout->addWidget(busy);
        auto* outlined = new CapsuleButton(
            QStringLiteral("按建议：学习"),
            [] { return CapsuleFace{withAlpha(DSColor::indigo(), 0.12), DSColor::indigo(), withAlpha(DSColor::indigo(), 0.24),
                                    QStringLiteral("checkmark.circle")}; },
            QSize(ds::spacing, ds::spacingCompact), ds::fontCallout);
        layout->addWidget(outlined);
        auto* disabled = new CapsuleButton(QString(), QStringLiteral("保存修改"), DSColor::gray100, DSColor::gray900);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        EXPECT_TRUE(busy->isBusy());
        test::kitScreenshots(&panel, QStringLiteral("CapsuleButton"));
    }
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        // The helper adds the frame to the panel and returns it, so a caller can still change it,
        // as the dimmed card below does.
        const auto card = [&](ConfirmationCardFrame::Look look, ConfirmationCardFrame::Bar bar, const QString& title,
                              const QString& line) {
            auto* frame = new ConfirmationCardFrame(std::move(look), bar);
            frame->setTitle(title);
            frame->setBadge(QStringLiteral("📋 未确认"));
            frame->contentLayout()->addWidget(new KitLabel(line, Fonts::figures(ds::fontTitle, QFont::DemiBold),
                                                           DSColor::gray900));
            auto* actions = new QHBoxLayout;
            actions->addWidget(new CapsuleButton(QStringLiteral("checkmark"), QStringLiteral("确认"), DSColor::success,
                                                 DynamicColor(Qt::white)));
            actions->addWidget(new CapsuleButton(QStringLiteral("xmark"), QStringLiteral("撤销"), DSColor::gray100,
                                                 DSColor::gray700));
            actions->addStretch(1);
            frame->contentLayout()->addLayout(actions);
            layout->addWidget(frame);
            return frame;
        };
        card([] { return accentCardLook(DSColor::indigo(), DSColor::warning()); }, ConfirmationCardFrame::Bar::Square,
             QStringLiteral("待审核 · finance"), QStringLiteral("¥ 32.50 午餐"));
        card([] { return accentCardLook(DSColor::success(), DSColor::warning()); }, ConfirmationCardFrame::Bar::Clipped,
             QStringLiteral("待确认 · 自动捕获"), QStringLiteral("09:00 – 10:30"));
        auto* dimmed = card([] { return accentCardLook(DSColor::expense(), DSColor::expense()); },
                            ConfirmationCardFrame::Bar::Square, QStringLiteral("提议删除 · 财务 #42"),
                            QStringLiteral("请求进行中"));
        dimmed->setDimmed(true);
        card(
            [] {
                // This look is put together from greys field by field instead of being derived
                // from an accent colour.
                return CardFrameLook{DSColor::gray300(), withAlpha(DSColor::gray100(), 0.5), DSColor::gray200(),
                                     DSColor::gray500(), DSColor::gray200(), DSColor::gray500()};
            },
            ConfirmationCardFrame::Bar::Clipped, QStringLiteral("待确认 · 离屏"), QStringLiteral("离屏 · 1h 20m"));
        EXPECT_TRUE(dimmed->isDimmed());
        // The width is fixed and the height follows from what the cards ask for, so none of them
        // is squeezed.
        test::kitScreenshots(&panel, QStringLiteral("ConfirmationCardFrame"), QSize(520, panel.sizeHint().height()));
    }
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(new PageHeader(QStringLiteral("财务总览"),
                                         {QStringLiteral("本月收支、预算与净资产"), QStringLiteral("2026年3月"), [] {},
                                          [] {}, DSButton::primary(QStringLiteral("记一笔"), ControlSize::Small)}));
        auto* stats = new QHBoxLayout;
        stats->addWidget(new StatCard(QStringLiteral("本月支出"), QStringLiteral("¥12,345"), QStringLiteral("较上月 +8%"),
                                      DSColor::expense, StatCard::Emphasis::Primary));
        stats->addWidget(new StatCard(QStringLiteral("本月收入"), QStringLiteral("A$8,200"), std::nullopt, DSColor::income));
        stats->addWidget(new StatCard(QStringLiteral("净资产"), QStringLiteral("¥1,234,567,890.00"),
                                      QStringLiteral("含房产与车辆"), DSColor::indigo));
        layout->addLayout(stats);
        auto* titled = new TitledCard(QStringLiteral("最近交易"), DSButton::ghost(QStringLiteral("查看全部"), DSColor::indigo));
        titled->contentLayout()->addWidget(new KitLabel(QStringLiteral("午餐 · 沙县小吃 😋"), Fonts::ui(15), DSColor::gray900));
        layout->addWidget(titled);
        auto* card = new Card(16, 16);
        card->contentLayout()->addWidget(new KitLabel(QStringLiteral("普通卡片：内容靠左"), Fonts::ui(14), DSColor::gray700));
        layout->addWidget(card);
        test::kitScreenshots(&panel, QStringLiteral("Cards"), QSize(760, 420));

        // The header is its own panel here. At a width of 300 it is meant to show the stacked
        // arrangement.
        PageHeader narrow(QStringLiteral("时间分析"), {QStringLiteral("按分类汇总"), QStringLiteral("2026年3月"), [] {},
                                                    [] {}, DSButton::primary(QStringLiteral("导出"), ControlSize::Small)});
        test::kitScreenshots(&narrow, QStringLiteral("PageHeader-compact"), QSize(300, 120));
    }
    {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        LoadState failed;
        failed.errorMessage = QStringLiteral("网络连接失败，请检查服务器地址后重试。这是一条很长的错误信息，会自动换行显示。");
        LoadState loading;
        loading.isLoading = true;
        LoadState stale;
        stale.lastRefreshedAt = clock.now().addSecs(-720);
        // Each state is paired with the row it must lead to, and the banner is checked against it
        // before it goes into the picture.
        const std::pair<LoadState, SectionStatusRow> states[] = {
            {failed, SectionStatusRow::Error}, {loading, SectionStatusRow::Loading}, {stale, SectionStatusRow::Stale}};
        for (const auto& [state, row] : states) {
            auto* banner = new SectionStatusBanner(nullptr, clock);
            banner->setState(state);
            EXPECT_EQ(banner->row(), row);
            layout->addWidget(banner);
        }
        layout->addWidget(new EmptyStateCard(QStringLiteral("tray"), QStringLiteral("暂无记录"),
                                             QStringLiteral("本月还没有任何交易"),
                                             EmptyStateCard::Action{QStringLiteral("添加一笔"), [] {}}));
        layout->addWidget(new EmptyStateCard(QStringLiteral("chart.pie"), QStringLiteral("没有可分析的数据")));
        test::kitScreenshots(&panel, QStringLiteral("SectionStatus"), QSize(520, 520));
    }
}

TEST_F(Components, TimeStatusBannerShowsTheErrorBeforeLoading)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    struct Case {
        bool loading;
        std::optional<QString> error;
        TimeStatusForm form;
    };
    // The first case is loading and failed at once, and the error has to win. The last has nothing
    // to tell, so its banner is hidden. The banners are created in the same order, so an index
    // below fits both lists.
    const Case cases[] = {
        {true, QStringLiteral("网络连接失败，请检查网络后重试"), TimeStatusForm::Error},
        {true, std::nullopt, TimeStatusForm::Loading},
        {false, std::nullopt, TimeStatusForm::None},
    };
    std::vector<TimeStatusBanner*> banners;
    for (const Case& c : cases) {
        auto* banner = new TimeStatusBanner;
        banner->setState(c.loading, c.error);
        layout->addWidget(banner);
        banners.push_back(banner);
    }
    // isVisible() is true only when the parents are shown too, so the panel is shown before any
    // visibility is checked.
    panel.show();
    for (std::size_t i = 0; i < banners.size(); ++i) {
        EXPECT_EQ(banners[i]->form(), cases[i].form) << i;
        EXPECT_EQ(banners[i]->isVisible(), cases[i].form != TimeStatusForm::None) << i;
        auto* retry = banners[i]->findChild<QAbstractButton*>(QStringLiteral("timeStatusRetryButton"));
        // The retry button exists in each of the three forms, even in the hidden banner. What
        // changes is whether it is visible.
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->isVisible(), cases[i].form == TimeStatusForm::Error) << i;
    }
    QSignalSpy retried(banners[0], &TimeStatusBanner::retry);
    QTest::mouseClick(banners[0]->findChild<QAbstractButton*>(QStringLiteral("timeStatusRetryButton")), Qt::LeftButton);
    EXPECT_EQ(retried.count(), 1);
    // Clearing the error while a load runs shows the loading form.
    banners[0]->setState(true, std::nullopt);
    EXPECT_EQ(banners[0]->form(), TimeStatusForm::Loading);
    // The error is put back so that the picture shows the error and the loading form one above the
    // other.
    banners[0]->setState(false, QStringLiteral("网络连接失败，请检查网络后重试"));
    test::kitScreenshots(&panel, QStringLiteral("TimeStatusBanner"), QSize(520, 160));
}

} // namespace
} // namespace kovalt
