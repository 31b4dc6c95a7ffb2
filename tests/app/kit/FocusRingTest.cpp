// SPDX-License-Identifier: MIT
// Every kind of button the kit paints, and the toolkit's own buttons as the kit's style draws them,
// shows the focus ring when Tab brings the focus to it, and none when a click does; light and dark
// grabs of each with the ring.
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/CapsuleButton.h"
#include "app/kit/buttons/RangePill.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace kovalt {
namespace {

struct RingCase {
    const char* name;
    std::function<QWidget*()> make;
};

void PrintTo(const RingCase& c, std::ostream* out)
{
    *out << c.name;
}

//! How many pixels of `image` are the focus ring's colour.
int ringPixels(const QImage& image)
{
    const QColor ring = DSColor::indigoRing();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) <= 24)
                ++count;
        }
    return count;
}

QPushButton* titleBarButton(bool confirm)
{
    const SheetTitleBar bar = sheetTitleBar(QStringLiteral("添加截止日"), QStringLiteral("添加"));
    QPushButton* button = confirm ? bar.confirm : bar.cancel;
    button->setParent(nullptr);
    delete bar.layout;
    delete bar.title;
    delete (confirm ? bar.cancel : bar.confirm);
    return button;
}

class FocusRing : public test::KitTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(FocusRing, ShowsForTabAndNotForAClick)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* before = new QLineEdit;
    row->addWidget(before);
    QWidget* control = GetParam().make();
    row->addWidget(control);
    page.show();
    QApplication::setActiveWindow(&page);
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus()) << "Tab does not reach it";
    for (const bool dark : {false, true}) {
        Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
        const int tabbed = ringPixels(control->grab().toImage());
        // As a click gives it (a tool button takes no focus from a click at all).
        control->clearFocus();
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const int clicked = ringPixels(control->grab().toImage());
        EXPECT_GE(tabbed - clicked, control->height()) << (dark ? "dark" : "light") << ": no ring for Tab";
        before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        test::screenshot(&page, QStringLiteral("kit"),
                         QStringLiteral("FocusRing-%1-%2").arg(QString::fromLatin1(GetParam().name), dark ? u"dark" : u"light"),
                         {dark, 2.0, {}});
        ASSERT_TRUE(control->hasFocus());
    }
    Theme::shared().setOverride(Appearance::Light);
}

INSTANTIATE_TEST_SUITE_P(
    KitButtons, FocusRing,
    ::testing::Values(
        RingCase{"SheetTitleBarCancel", [] { return titleBarButton(false); }},
        RingCase{"SheetTitleBarConfirm", [] { return titleBarButton(true); }},
        RingCase{"PushButton", [] { return new QPushButton(QStringLiteral("完成")); }},
        RingCase{"ToolButton",
                 [] {
                     auto* button = new QToolButton;
                     button->setText(QStringLiteral("A$ AUD"));
                     return button;
                 }},
        RingCase{"DSButtonPrimary", [] { return DSButton::primary(QStringLiteral("保存")); }},
        RingCase{"DSButtonSecondary", [] { return DSButton::secondary(QStringLiteral("取消")); }},
        RingCase{"DSButtonGhost", [] { return DSButton::ghost(QStringLiteral("取消"), DSColor::indigo); }},
        RingCase{"DSButtonIcon", [] { return DSButton::icon(QStringLiteral("xmark")); }},
        RingCase{"CapsuleButton",
                 [] { return new CapsuleButton(QString(), QStringLiteral("保存修改"), DSColor::gray100, DSColor::gray900); }},
        RingCase{"CapsuleStep", [] { return new CapsuleButton(QStringLiteral("上周"), CapsuleButton::Look::step(false)); }},
        RingCase{"RangePill", [] { return new RangePill(QStringLiteral("本月"), false); }},
        RingCase{"SegmentedPill",
                 [] {
                     return new SegmentedPill({{QStringLiteral("周"), 0}, {QStringLiteral("月"), 1}}, 0);
                 }},
        RingCase{"PlainRowButton",
                 [] {
                     auto* button = new PlainRowButton;
                     auto* layout = new QHBoxLayout(button);
                     layout->addWidget(new KitLabel(QStringLiteral("财务"), Fonts::ui(15), DSColor::gray700, button));
                     return button;
                 }},
        RingCase{"FilledButton", [] { return new login::FilledButton(QStringLiteral("登录并切换"), 6); }},
        RingCase{"RowButton",
                 [] {
                     auto* button = new login::RowButton;
                     button->rowLayout()->addWidget(new KitLabel(QStringLiteral("添加账号"), Fonts::ui(14), DSColor::gray900));
                     return button;
                 }},
        RingCase{"NameChip", [] { return new login::NameChip(QStringLiteral("selka")); }},
        RingCase{"SymbolButton",
                 [] { return new login::SymbolButton(QStringLiteral("xmark.circle.fill"), 18, DSColor::gray400); }},
        RingCase{"SwatchCircle", [] { return new SwatchCircle(QStringLiteral("#4F46E5")); }},
        RingCase{"AnalysisBackBar", [] { return new AnalysisBackBar; }}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt
