// SPDX-License-Identifier: MIT
#include "app/kit/theme/Fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kovalt {
namespace {

QFont make(const QStringList& families, int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QStringList textFamilies()
{
    return {QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kEmojiFamily)};
}

} // namespace

void Fonts::install()
{
    const QString iconFile = QString::fromLatin1(kMaterialIconsPath);
    if (QFileInfo::exists(iconFile)) {
        // The icon package also ships the face as WOFF and WOFF2, which fontconfig lists as well,
        // and Qt keeps whichever file it lists last: FreeType unpacks a WOFF2 face each time it
        // opens it (about 27 million instructions, against 0.1 million for the TrueType file), at
        // the first icon of the process and again after the font cache let it go.
        const QByteArray rule = "<?xml version=\"1.0\"?><fontconfig><selectfont><rejectfont><glob>*/" +
                                QFileInfo(iconFile).completeBaseName().toUtf8() +
                                ".woff*</glob></rejectfont></selectfont></fontconfig>";
        FcConfig* config = FcConfigGetCurrent();
        if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.constData()), FcFalse))
            FcConfigBuildFonts(config);
    }
    // Adding a font also has Qt read the font list again, now without the rejected files.
    QFontDatabase::addApplicationFont(iconFile);
    QGuiApplication::setFont(ui(13));
}

QFont Fonts::ui(int pixelSize, QFont::Weight weight)
{
    return make(textFamilies(), pixelSize, weight);
}

bool Fonts::hasEqualWidthDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char c = '1'; c <= '9'; ++c) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(c)) - zero) > 0.01)
            return false;
    }
    return true;
}

QString Fonts::figureFamily()
{
    static const QString family = [] {
        const QStringList candidates{QString::fromLatin1(kTextFamily), QStringLiteral("Noto Sans"),
                                     QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Mono CJK SC")};
        for (const QString& candidate : candidates) {
            QFont probe(candidate);
            probe.setPixelSize(40);
            if (QFontInfo(probe).family() == candidate && hasEqualWidthDigits(probe))
                return candidate;
        }
        return QString::fromLatin1(kTextFamily);
    }();
    return family;
}

QFont Fonts::figures(int pixelSize, QFont::Weight weight)
{
    QStringList families = textFamilies();
    const QString figure = figureFamily();
    if (figure != families.front())
        families.prepend(figure);
    return make(families, pixelSize, weight);
}

QFont Fonts::mono(int pixelSize, QFont::Weight weight)
{
    return make({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono"),
                 QString::fromLatin1(kEmojiFamily)},
                pixelSize, weight);
}

QFont Fonts::icon(int pixelSize)
{
    QFont font = make({QString::fromLatin1(kIconFamily)}, pixelSize, QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int Fonts::keptAdvance(const QFont& font, const QString& text)
{
    struct Kept {
        QFont font;
        QHash<QString, int> widths;
    };
    // A page measures in a handful of fonts; past these limits the measuring starts over.
    static std::vector<Kept> kept;
    auto at = std::find_if(kept.begin(), kept.end(), [&font](const Kept& k) { return k.font == font; });
    if (at == kept.end()) {
        if (kept.size() >= 16)
            kept.clear();
        kept.push_back({font, {}});
        at = kept.end() - 1;
    }
    QHash<QString, int>& widths = at->widths;
    if (const auto found = widths.constFind(text); found != widths.cend())
        return *found;
    if (widths.size() >= 4096)
        widths.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

} // namespace kovalt
