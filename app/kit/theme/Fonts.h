// SPDX-License-Identifier: MIT
// The fonts of every screen: Noto Sans CJK SC for text, Noto Color Emoji, digits of equal width
// for figures, and the Material Icons font for symbols. Sizes are logical pixels.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kovalt {

struct Fonts {
    //! Where the Debian package fonts-material-design-icons-iconfont puts the icon font.
    static constexpr const char* kMaterialIconsPath =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    static constexpr const char* kTextFamily = "Noto Sans CJK SC";
    static constexpr const char* kEmojiFamily = "Noto Color Emoji";
    static constexpr const char* kIconFamily = "Material Icons";

    //! Registers the icon font's TrueType file (fontconfig leaves its WOFF copies out) and sets
    //! the application font. Call once after the QApplication exists.
    static void install();

    //! Text in the system face at `pixelSize`, with colour emoji as fallback.
    static QFont ui(int pixelSize, QFont::Weight weight = QFont::Normal);
    //! Like ui(), but every digit has the same advance, so columns of amounts line up and
    //! running figures do not jitter (Qt 6.4 cannot switch on the font's tabular figures).
    static QFont figures(int pixelSize, QFont::Weight weight = QFont::Normal);
    //! Monospaced text, for colour texts and codes.
    static QFont mono(int pixelSize, QFont::Weight weight = QFont::Normal);
    //! The Material Icons face at `pixelSize`.
    static QFont icon(int pixelSize);

    //! The family used for figures: the text family when its digits are already of equal width,
    //! else the first installed face whose digits are.
    static QString figureFamily();
    //! True when the ten digits of `font` have the same advance.
    static bool hasEqualWidthDigits(const QFont& font);
    //! QFontMetrics(font).horizontalAdvance(text), each text of a font measured once: list rows
    //! measure the same few labels, units and figures over and over. GUI thread only.
    static int keptAdvance(const QFont& font, const QString& text);
};

} // namespace kovalt
