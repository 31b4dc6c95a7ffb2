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
#include "tests/app/kit/FocusRingCheck.h"
#include "tests/app/kit/KitFixture.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace kovalt {
namespace {

// Runs the shared focus ring check over the kit's buttons and Qt's own push and tool buttons. A
// case pairs a name with a function that builds the control; the check calls it, puts the result
// on a page after a text field, and compares the ring's pixels after Tab with those after focus
// given with a mouse reason. The cases name no inner control, so the built widget itself is what
// must take the focus. The title bar's buttons come only as part of a whole bar, so the helper
// here keeps one and deletes the rest.
QPushButton* titleBarButton(bool confirm)
{
    const SheetTitleBar bar = sheetTitleBar(QStringLiteral("添加截止日"), QStringLiteral("添加"));
    QPushButton* button = confirm ? bar.confirm : bar.cancel;
    // Without a parent the button belongs to the caller, and the page that it is added to takes it
    // over. Deleting the layout next does not delete the widgets it arranged, so the title and the
    // other button are deleted one by one.
    button->setParent(nullptr);
    delete bar.layout;
    delete bar.title;
    delete (confirm ? bar.cancel : bar.confirm);
    return button;
}

// The kit's fixture is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FocusRing : public test::KitTest, public ::testing::WithParamInterface<test::RingCase> {};

TEST_P(FocusRing, ShowsForTabAndNotForAClick)
{
    test::expectFocusRingForTabOnly(GetParam());
}

// The cases hold functions and not widgets because parameters are created before any test runs,
// while a widget needs a running QApplication. The names become part of the test names and the
// screenshot names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    KitButtons, FocusRing,
    ::testing::Values(
        test::RingCase{"SheetTitleBarCancel", [] { return titleBarButton(false); }},
        test::RingCase{"SheetTitleBarConfirm", [] { return titleBarButton(true); }},
        test::RingCase{"PushButton", [] { return new QPushButton(QStringLiteral("完成")); }},
        test::RingCase{"ToolButton",
                 [] {
                     auto* button = new QToolButton;
                     button->setText(QStringLiteral("A$ AUD"));
                     return button;
                 }},
        test::RingCase{"DSButtonPrimary", [] { return DSButton::primary(QStringLiteral("保存")); }},
        test::RingCase{"DSButtonSecondary", [] { return DSButton::secondary(QStringLiteral("取消")); }},
        test::RingCase{"DSButtonGhost", [] { return DSButton::ghost(QStringLiteral("取消"), DSColor::indigo); }},
        test::RingCase{"DSButtonIcon", [] { return DSButton::icon(QStringLiteral("xmark")); }},
        test::RingCase{"CapsuleButton",
                 [] { return new CapsuleButton(QString(), QStringLiteral("保存修改"), DSColor::gray100, DSColor::gray900); }},
        test::RingCase{"CapsuleStep", [] { return new CapsuleButton(QStringLiteral("上周"), CapsuleButton::Look::step(false)); }},
        test::RingCase{"RangePill", [] { return new RangePill(QStringLiteral("本月"), false); }},
        test::RingCase{"SegmentedPill",
                 [] {
                     return new SegmentedPill({{QStringLiteral("周"), 0}, {QStringLiteral("月"), 1}}, 0);
                 }},
        test::RingCase{"PlainRowButton",
                 [] {
                     auto* button = new PlainRowButton;
                     auto* layout = new QHBoxLayout(button);
                     layout->addWidget(new KitLabel(QStringLiteral("财务"), Fonts::ui(15), DSColor::gray700, button));
                     return button;
                 }},
        test::RingCase{"FilledButton", [] { return new login::FilledButton(QStringLiteral("登录并切换"), 6); }},
        test::RingCase{"RowButton",
                 [] {
                     auto* button = new login::RowButton;
                     button->rowLayout()->addWidget(new KitLabel(QStringLiteral("添加账号"), Fonts::ui(14), DSColor::gray900));
                     return button;
                 }},
        test::RingCase{"NameChip", [] { return new login::NameChip(QStringLiteral("selka")); }},
        test::RingCase{"SymbolButton",
                 [] { return new login::SymbolButton(QStringLiteral("xmark.circle.fill"), 18, DSColor::gray400); }},
        test::RingCase{"SwatchCircle", [] { return new SwatchCircle(QStringLiteral("#4F46E5")); }},
        test::RingCase{"AnalysisBackBar", [] { return new AnalysisBackBar; }}),
    [](const ::testing::TestParamInfo<test::RingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt
