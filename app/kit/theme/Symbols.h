// SPDX-License-Identifier: MIT
// The records carry symbol names of the other platform ("chevron.left", "doc.text", ...) as text.
// One table maps each to a Material Icons glyph; an unknown name gets a neutral dot, never an
// empty box.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

class QPainter;
class QRectF;
class QColor;

namespace kovalt {

struct Symbols {
    //! The glyph shown for a name the table does not know: a plain dot (Material "fiber_manual_record").
    static constexpr char32_t kNeutral = 0xE061;

    //! The Material Icons code point of a symbol name; kNeutral for an unknown or empty name.
    static char32_t codepoint(QStringView name);
    //! True when the table knows the name.
    static bool knows(QStringView name);
    //! The glyph as text, to put on a label in Fonts::icon().
    static QString glyph(QStringView name);
    //! Every name of the table, sorted.
    static QStringList names();
    //! Paints the symbol centred in `rect` at `pixelSize` in `color`.
    static void paint(QPainter& painter, const QRectF& rect, QStringView name, int pixelSize, const QColor& color);
};

} // namespace kovalt
