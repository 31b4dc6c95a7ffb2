// SPDX-License-Identifier: MIT
// A label that wraps to at most a given number of lines and ends the last with "…".
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Lays out each text at a width of ten Chinese characters and checks the lines against the limit,
// the ellipsis, the width and the reported height. The accessible name must stay the full text
// even when the visible text is cut.
TEST(LineLimitedLabel, WrapsToItsLinesAndCutsTheLastOneOnlyWhenTextIsLeft)
{
    const QString longSentence = QStringLiteral("和同事在公司楼下那家新开的云南米线店吃了午饭，点了过桥米线、凉拌折耳根和一杯柠檬茶，"
                                                "结账的时候发现会员卡还有余额");
    const struct {
        const char* name;
        QString text;
        int maxLines;
        int lines;
        bool cut;
    } cases[] = {
        {"short text", QStringLiteral("午饭"), 2, 1, false},
        {"a long sentence in two lines", longSentence, 2, 2, true},
        {"the same in four lines", longSentence, 4, 4, true},
        {"room for all of it", longSentence, 12, -1, false},
        {"breaks of its own, the rest joined on the last line", QStringLiteral("第一行\n第二行\n第三行"), 2, 2, false},
        {"empty", QString(), 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineLimitedLabel label(c.text, Fonts::ui(15), DSColor::gray700, c.maxLines);
        const int width = label.fontMetrics().horizontalAdvance(QStringLiteral("一")) * 10;
        const QStringList lines = label.linesAt(width);
        // A negative count leaves the number of lines open, since it depends on the font; the
        // checks below still hold.
        if (c.lines >= 0) {
            EXPECT_EQ(lines.size(), c.lines);
        }
        EXPECT_EQ(!lines.isEmpty() && lines.back().endsWith(u'…'), c.cut);
        if (!c.cut) {
            // Spaces are dropped from the lines and line breaks from the text, so both sides of
            // the three-line case become 第一行第二行第三行.
            EXPECT_EQ(lines.join(QString()).remove(u' '), QString(c.text).remove(u'\n')) << "nothing lost";
        }
        for (const QString& line : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), width) << line.toStdString();
        // Empty text has no lines but still takes the height of one.
        EXPECT_EQ(label.heightForWidth(width), std::max<int>(1, int(lines.size())) * label.fontMetrics().lineSpacing());
        EXPECT_EQ(label.accessibleName(), c.text);
    }
}

} // namespace
} // namespace kovalt::test
