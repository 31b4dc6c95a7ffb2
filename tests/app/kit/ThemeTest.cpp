// SPDX-License-Identifier: MIT
#include "app/kit/theme/ColorText.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/theme/ThemeModel.h"
#include "tests/support/Contrast.h"
#include "tests/support/Wait.h"
#include "tests/app/kit/KitFixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <functional>
#include <utility>

namespace kovalt {
namespace {

struct HexCase {
    const char16_t* text;
    std::optional<RgbColor> color;
};

TEST(ColorText, ParsesColourTextsTheWayStoredColoursAreDrawn)
{
    const RgbColor indigo{0x4F, 0x46, 0xE5};
    const HexCase cases[] = {
        {u"#4F46E5", indigo},
        {u"4F46E5", indigo},
        {u"#4f46e5", indigo},
        {u" #4F46E5", std::nullopt},      // no trimming
        {u"#FFF", std::nullopt},
        {u"#FFFFFFFF", std::nullopt},
        {u"#", std::nullopt},
        {u"", std::nullopt},
        {u"##4F46E5", std::nullopt},
        {u"+ABCDE", RgbColor{0x0A, 0xBC, 0xDE}}, // the unsigned parse takes a plus sign
        {u"-00000", RgbColor{0, 0, 0}},          // and a minus sign before zeros only
        {u"-00001", std::nullopt},
        {u"#４F46E5", std::nullopt},               // fullwidth digit
        {u"#4G46E5", std::nullopt},
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(parseHexColor(QStringView(c.text)), c.color) << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_EQ(colorFromHex(u"#zzzzzz"), SystemColor::standardGray());
    EXPECT_EQ(colorFromHex(u"#4F46E5"), QColor(79, 70, 229));
}

TEST(ColorText, ValidHexTrimsBlanksAndAcceptsOnlyAsciiDigits)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"#4F46E5", true},
        {u"#4f46e5", true},
        {u" #4F46E5\t", true},
        {u"\u3000#4F46E5", true},   // an ideographic space is a blank
        {u"#4F46E5\n", false},      // line breaks are not trimmed
        {u"4F46E5", false},
        {u"#4F46E", false},
        {u"#４Ｆ46E5", false},       // fullwidth digits are refused, since they never draw
        {u"#4F46G5", false},
        {u"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidHex(QStringView(text)), valid) << QString::fromUtf16(text).toStdString();
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t a b \t")), "a b");
    EXPECT_EQ(hexText({0x0A, 0xBC, 0xDE}), "#0ABCDE");
}

TEST(ThemeModel, ThePortalsAnswerDecidesElseThePalettesLightness)
{
    struct Case {
        std::optional<std::uint32_t> scheme;
        int lightness;
        Appearance expected;
    };
    // "No preference" is light even beside a dark palette: the portal's own platform theme makes
    // the palette dark from the scheme it read at start.
    const Case cases[] = {
        {1u, 250, Appearance::Dark},  {2u, 10, Appearance::Light}, {0u, 10, Appearance::Light},
        {0u, 236, Appearance::Light}, {std::nullopt, 30, Appearance::Dark}, {7u, 200, Appearance::Light},
        {7u, 10, Appearance::Light},  {std::nullopt, 128, Appearance::Light}, {std::nullopt, 127, Appearance::Dark},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveAppearance(c.scheme, c.lightness), c.expected) << c.lightness;
}

class ThemeTest : public test::KitTest {};

TEST_F(ThemeTest, TokensFollowTheAppearance)
{
    EXPECT_EQ(DSColor::gray900.resolve(Appearance::Dark), QColor("#F2F2F7"));
    EXPECT_EQ(DSColor::indigoDeep.resolve(Appearance::Dark), QColor("#4338CA"));
    EXPECT_EQ(DSColor::arvel.resolve(Appearance::Dark), QColor("#4F46E5"));
    EXPECT_EQ(DSColor::gray50.resolve(Appearance::Dark), QColor("#1C1C1E"));

    QSignalSpy changed(&Theme::shared(), &Theme::changed);
    EXPECT_EQ(DSColor::gray900(), QColor("#111827"));
    Theme::shared().setOverride(Appearance::Dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(DSColor::gray900(), QColor("#F2F2F7"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), SystemColor::windowBackground.dark());
    Theme::shared().setOverride(Appearance::Dark);
    EXPECT_EQ(changed.count(), 1) << "no change, no signal";
    Theme::shared().setOverride(Appearance::Light);
    EXPECT_EQ(DSColor::gray900(), QColor("#111827"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor("#111827"));
}

//! A background whose every pixel differs, so any blending that rounds differently shows.
QImage shadowBackground(QImage::Format format)
{
    QImage image(420, 980, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(40 + x % 200, 255 - y % 180, (x * 7 + y * 3) % 256));
    return image;
}

//! The largest difference between two images of one size in any channel of any pixel.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

//! The background of `format` painted, antialiased, by `reference` and by `fast`, each on its own copy.
std::pair<QImage, QImage> paintedBothWays(QImage::Format format, const std::function<void(QPainter&)>& reference,
                                          const std::function<void(QPainter&)>& fast)
{
    std::pair<QImage, QImage> painted{shadowBackground(format), shadowBackground(format)};
    for (const auto& [image, paint] : {std::pair{&painted.first, &reference}, std::pair{&painted.second, &fast}}) {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        (*paint)(p);
    }
    return painted;
}

// The tiles hold the rings blended together: one blend where the rings make six, each rounding.
TEST(CardShadow, KeptTilesPaintTheRingsPixelsToWithinTheirRounding)
{
    struct Case {
        double radius;
        QRectF rect;
        QPointF offset; //!< the painter's translation, as a child widget's painter has
    };
    const Case cases[] = {
        {16, QRectF(10, 12, 380, 900), {0, 0}},
        {16, QRectF(10, 12, 37, 37), {3, 5}}, // the smallest card the tiles serve at this radius
        {16, QRectF(10, 12, 36, 200), {0, 0}}, // too narrow for the tiles
        {8, QRectF(20, 30, 120, 64), {7, 1}},  // another radius after the first: its own tiles
        {12, QRectF(6, 6, 300, 500), {0, 0}},
        {10.5, QRectF(20, 20, 200, 21), {0, 0}}, // a capsule: its ends are all corner
        {16, QRectF(10.5, 12, 300, 300), {0, 0}}, // between pixels
        {16, QRectF(10.5, 12, 300, 300), {0.5, 0}}, // between pixels, on a whole one with the offset
        {16, QRectF(10, 12, 300, 300), {0, 0}},   // the first radius again, once another was kept
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        for (const Case& c : cases) {
            const auto [rings, tiled] = paintedBothWays(
                format,
                [&](QPainter& p) {
                    p.translate(c.offset);
                    paintCardShadowRings(p, c.rect, c.radius);
                },
                [&](QPainter& p) {
                    p.translate(c.offset);
                    paintCardShadow(p, c.rect, c.radius);
                });
            // A patch misplaced by a pixel shows as the shadow's full depth, far beyond the rounding.
            EXPECT_GE(largestChannelDifference(rings, shadowBackground(format)), 20) << "the shadow was painted";
            EXPECT_LE(largestChannelDifference(tiled, rings), 3) << "radius " << c.radius << " at " << c.rect.x() << "," << c.rect.y() << " "
                                    << c.rect.width() << "x" << c.rect.height() << " format " << int(format);
        }
    }
}

// A chart's grid lines: solid and dashed, from any fraction of a pixel, under a child widget's
// translation; a scaled painter draws the line itself.
TEST(DrawHorizontalLine, CopiesTheLineDrawLineDrawsToWithinOneBlendsRounding)
{
    struct Case {
        QPen pen;
        QPointF from;
        double length;
        QTransform transform;
    };
    const QPen dashed(QColor(0xD1, 0xD1, 0xD6), 1, Qt::DashLine);
    const Case cases[] = {
        {dashed, {40, 30}, 300, {}},
        {dashed, {40.25, 30.5}, 300.5, {}},
        {dashed, {12.7, 81.3}, 207.9, QTransform::fromTranslate(3, 5)},
        {dashed, {12.7, 81.3}, 207.9, QTransform::fromTranslate(0.5, 0.25)},
        {QPen(QColor(0x8E, 0x8E, 0x93), 1), {40.4, 100.5}, 250, {}},
        {QPen(QColor(0x8E, 0x8E, 0x93), 2), {40, 100.2}, 250, QTransform::fromTranslate(1, 1)},
        {dashed, {40.25, 30.5}, 300, QTransform::fromScale(1.5, 1.5)},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        // Twice each: the second is drawn from the kept line.
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                const auto setUp = [&](QPainter& p) {
                    p.setTransform(c.transform);
                    p.setPen(c.pen);
                };
                const auto [drawn, copied] = paintedBothWays(
                    format,
                    [&](QPainter& p) {
                        setUp(p);
                        p.drawLine(c.from, c.from + QPointF(c.length, 0));
                    },
                    [&](QPainter& p) {
                        setUp(p);
                        drawHorizontalLine(p, c.from, c.length);
                    });
                // Off by a pixel, or a dash out of phase, the line's own contrast shows.
                EXPECT_GE(largestChannelDifference(drawn, shadowBackground(format)), 40);
                EXPECT_LE(largestChannelDifference(copied, drawn), 1)
                    << "from " << c.from.x() << "," << c.from.y() << " length " << c.length << " round " << round
                    << " format " << int(format);
            }
        }
    }
}

using test::contrast;

TEST_F(ThemeTest, TextGreysStayReadableAndInOrderOnEitherBackground)
{
    // Darkest text first: each grey reads a little fainter than the one before, in both appearances,
    // on a card and on the grey fill of a chip.
    const std::pair<const char*, const DynamicColor*> ramp[] = {
        {"gray900", &DSColor::gray900}, {"gray800", &DSColor::gray800}, {"gray700", &DSColor::gray700},
        {"gray600", &DSColor::gray600}, {"gray500", &DSColor::gray500},
    };
    for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
        for (const DynamicColor* fill : {&SystemColor::controlBackground, &DSColor::gray100}) {
            const QColor behind = fill->resolve(a);
            double previous = 1e9;
            for (const auto& [name, grey] : ramp) {
                SCOPED_TRACE(testing::Message() << name << (a == Appearance::Dark ? " dark on " : " light on ")
                                                << behind.name().toStdString());
                const double ratio = contrast(grey->resolve(a), behind);
                EXPECT_GE(ratio, 3.0) << "readable, not faint as a disabled control";
                EXPECT_LT(ratio, previous);
                previous = ratio;
            }
        }
    }
}

TEST_F(ThemeTest, SpenderColours)
{
    const std::pair<std::optional<QString>, const DynamicColor*> cases[] = {
        {QStringLiteral("Arvel"), &DSColor::arvel}, {QStringLiteral("Selka"), &DSColor::selka},
        {QStringLiteral("split"), &DSColor::shared}, {QStringLiteral("公共"), &DSColor::shared},
        {QStringLiteral("arvel"), &DSColor::gray400}, {QStringLiteral("Split"), &DSColor::gray400},
        {std::nullopt, &DSColor::gray400},
    };
    for (const auto& [name, color] : cases)
        EXPECT_EQ(&DSColor::spender(name), color) << name.value_or("none").toStdString();
}

TEST_F(ThemeTest, FontsAreInstalledAndFiguresHaveEqualWidthDigits)
{
    EXPECT_EQ(QFontInfo(Fonts::ui(14)).family(), Fonts::kTextFamily);
    EXPECT_EQ(QFontInfo(Fonts::icon(14)).family(), Fonts::kIconFamily);
    EXPECT_TRUE(Fonts::hasEqualWidthDigits(Fonts::figures(28, QFont::Bold)));
    EXPECT_EQ(Fonts::figures(13).pixelSize(), 13);
}

// The icon font's WOFF files would be unpacked each time the face opens: fontconfig, which Qt
// asks, knows the face only by its TrueType file, and Qt still finds the family there.
TEST_F(ThemeTest, TheIconFontIsReadFromItsTrueTypeFileOnly)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Fonts::kIconFamily));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* listed = FcFontList(FcConfigGetCurrent(), pattern, objects);
    QStringList files;
    for (int i = 0; listed && i < listed->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(listed->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.push_back(QString::fromUtf8(reinterpret_cast<const char*>(file)));
    }
    if (listed)
        FcFontSetDestroy(listed);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    EXPECT_EQ(files, QStringList{QString::fromLatin1(Fonts::kMaterialIconsPath)});
    EXPECT_EQ(QFontInfo(Fonts::icon(18)).family(), Fonts::kIconFamily);
}

// Kept per font and text: the same text in another size, weight or face, asked in any order, is
// measured in its own font.
TEST_F(ThemeTest, KeptAdvancesAreEachFontsOwn)
{
    const QFont fonts[] = {Fonts::ui(12), Fonts::ui(20), Fonts::ui(20, QFont::Bold), Fonts::figures(20),
                           Fonts::mono(20)};
    const QString texts[] = {QStringLiteral("蛋白质"), QStringLiteral("1,234.5"), QStringLiteral("kcal"), QString()};
    for (int round = 0; round < 2; ++round)
        for (const QFont& font : fonts)
            for (const QString& text : texts)
                EXPECT_EQ(Fonts::keptAdvance(font, text), QFontMetrics(font).horizontalAdvance(text))
                    << font.toString().toStdString() << " " << text.toStdString() << " round " << round;
}

TEST_F(ThemeTest, EverySymbolIsAGlyphOfTheIconFont)
{
    const QRawFont raw = QRawFont::fromFont(Fonts::icon(24));
    ASSERT_TRUE(raw.isValid());
    const QStringList names = Symbols::names();
    ASSERT_FALSE(names.isEmpty());
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1], names[i]) << "the table must stay sorted for its search";
    for (const QString& name : names) {
        EXPECT_TRUE(Symbols::knows(name));
        EXPECT_NE(Symbols::codepoint(name), Symbols::kNeutral) << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(uint(Symbols::codepoint(name)))) << name.toStdString();
    }
    EXPECT_TRUE(raw.supportsCharacter(uint(Symbols::kNeutral)));
    // Names the screens use, and names nobody knows.
    EXPECT_EQ(Symbols::codepoint(u"chevron.left"), 0xE5CBu);
    EXPECT_EQ(Symbols::codepoint(u"exclamationmark.triangle.fill"), 0xE002u);
    for (const char16_t* unknown : {u"", u"no.such.symbol", u"Chevron.left", u"chevron.left "})
        EXPECT_EQ(Symbols::codepoint(QStringView(unknown)), Symbols::kNeutral);
}

} // namespace
} // namespace kovalt

#include "core/records/DDLDomainModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/MetricType.h"

namespace kovalt {
namespace {

TEST(SymbolNames, EveryNameTheRecordsCarryHasItsOwnGlyph)
{
    QStringList names;
    for (const MetricType& type : MetricType::registry())
        names << type.systemImage;
    for (DDLKind kind : kDDLKindAllCases)
        names << icon(kind);
    for (Meal meal : {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Snack})
        names << systemImage(meal);
    for (const char16_t* kind : {u"wallet", u"bank", u"credit", u"cash", u"other"}) {
        Account account;
        account.kind = QString::fromUtf16(kind);
        names << account.fallbackSymbol();
    }
    for (const QString& name : names)
        EXPECT_TRUE(Symbols::knows(name)) << name.toStdString();
}

} // namespace
} // namespace kovalt

namespace kovalt {
namespace {

class ThemeFollowing : public test::KitTest {};

TEST_F(ThemeFollowing, AnotherPaletteFromTheDesktopReThemes)
{
    Theme& theme = Theme::shared();
    theme.install(); // no session bus in the tests: the palette decides
    theme.setOverride(std::nullopt);
    QSignalSpy changed(&theme, &Theme::changed);
    // The desktop hands over a dark palette.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    WAIT_EQ(theme.appearance(), Appearance::Dark, 2000);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), SystemColor::windowBackground.dark())
        << "the application palette is rebuilt from the tokens";
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(light);
    WAIT_EQ(theme.appearance(), Appearance::Light, 2000);
    // Our own re-colouring is not taken for a desktop change: the appearance stays put.
    QApplication::processEvents();
    EXPECT_EQ(theme.appearance(), Appearance::Light);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace kovalt
