// SPDX-License-Identifier: MIT
// The kit label's sizes come from a cache shared by all kit labels: they must be a plain label's,
// also after whatever the size depends on changes.
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

// Measures kit labels against QLabel objects set up the same way, so Qt's own layout on the
// running machine gives the expected values and no pixel sizes are written down. The first test
// applies one change at a time to both kinds of label and compares them before and after it. The
// second keeps several kit labels alive together and checks that text and font each tell their
// sizes apart.
const QString kSentence = QStringLiteral("鸡胸肉沙拉配糙米饭和一小碗紫菜蛋花汤，饭后一个苹果");

//! The sizes a label reports, at two widths for the wrapping ones.
struct Sizes {
    QSize hint;
    QSize minimum;
    // Heights at 90 and 240 pixels, or -1 for a label that does not wrap, so turning wrapping on
    // changes these two as well.
    int narrow;
    int wide;
    bool operator==(const Sizes&) const = default;
};

Sizes sizesOf(const QLabel& label)
{
    return {label.sizeHint(), label.minimumSizeHint(), label.wordWrap() ? label.heightForWidth(90) : -1,
            label.wordWrap() ? label.heightForWidth(240) : -1};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Sizes.
void PrintTo(const Sizes& s, std::ostream* out)
{
    *out << s.hint.width() << "x" << s.hint.height() << " min " << s.minimum.width() << "x" << s.minimum.height()
         << " at 90: " << s.narrow << " at 240: " << s.wide;
}

TEST(KitLabelSizes, AreAPlainLabelsBeforeAndAfterEachChangeTheyDependOn)
{
    const struct {
        const char* name;
        bool wrap;
        // The change goes through a QLabel reference, and the QLabel and QWidget setters used
        // below are not virtual, so the kit label must notice changes it cannot intercept by
        // overriding them.
        std::function<void(QLabel&)> change;
    } cases[] = {
        {"text", false, [](QLabel& l) { l.setText(QStringLiteral("1,234 kcal")); }},
        {"text of a wrapping label", true, [](QLabel& l) { l.setText(kSentence + kSentence); }},
        {"font", false, [](QLabel& l) { l.setFont(Fonts::ui(ds::fontTitle, QFont::DemiBold)); }},
        {"font of a wrapping label", true, [](QLabel& l) { l.setFont(Fonts::ui(ds::fontCaption)); }},
        {"wrapping", false, [](QLabel& l) { l.setWordWrap(true); }},
        {"contents margins", true, [](QLabel& l) { l.setContentsMargins(12, 6, 30, 6); }},
        {"margin", false, [](QLabel& l) { l.setMargin(7); }},
        {"indent", false, [](QLabel& l) { l.setIndent(20); }},
        {"minimum width of a wrapping label", true, [](QLabel& l) { l.setMinimumWidth(600); }},
        {"minimum height", false, [](QLabel& l) { l.setMinimumHeight(80); }},
        {"maximum width of a wrapping label", true, [](QLabel& l) { l.setMaximumWidth(120); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What a plain label measures when first asked with or without the change (a plain
        // label keeps its first measure through some changes, a minimum width among them).
        const auto plain = [&](bool changed) {
            QLabel label(kSentence);
            label.setTextFormat(Qt::PlainText);
            label.setFont(Fonts::ui(ds::fontSmall));
            label.setWordWrap(c.wrap);
            if (changed)
                c.change(label);
            return sizesOf(label);
        };
        KitLabel kit(kSentence, Fonts::ui(ds::fontSmall), DSColor::gray700);
        kit.setWordWrap(c.wrap);
        const Sizes before = plain(false);
        // This also makes the kit label measure itself before the change; without it, a stale size
        // could not show up in the last comparison.
        EXPECT_EQ(sizesOf(kit), before);
        c.change(kit);
        const Sizes after = plain(true);
        // If the plain sizes stayed equal, the last check would pass even with a stale size. A
        // failure here ends the whole test, so later cases do not run.
        ASSERT_NE(after, before) << "the change should matter to the size";
        EXPECT_EQ(sizesOf(kit), after);
    }
}

TEST(KitLabelSizes, LabelsOfTheSameTextInOtherFontsOrTheSameFontAndOtherTextsDiffer)
{
    KitLabel small(kSentence, Fonts::ui(ds::fontSmall), DSColor::gray700);
    const QString latin = QStringLiteral("Chicken salad with brown rice");
    KitLabel latinRegular(latin, Fonts::ui(ds::fontSmall), DSColor::gray700);
    KitLabel latinBold(latin, Fonts::ui(ds::fontSmall, QFont::Bold), DSColor::gray700);
    KitLabel large(kSentence, Fonts::ui(ds::fontTitle), DSColor::gray700);
    KitLabel shorter(kSentence.left(6), Fonts::ui(ds::fontSmall), DSColor::gray700);
    KitLabel same(kSentence, Fonts::ui(ds::fontSmall), DSColor::gray700);
    const QSize measured = small.sizeHint();
    EXPECT_LT(latinRegular.sizeHint().width(), latinBold.sizeHint().width());
    EXPECT_LT(measured.height(), large.sizeHint().height());
    EXPECT_LT(shorter.sizeHint().width(), measured.width());
    // Measured last, after labels with other fonts and texts, so an entry of theirs that replaced
    // the first label's would be caught.
    EXPECT_EQ(same.sizeHint(), measured);
}

} // namespace
} // namespace kovalt::test
