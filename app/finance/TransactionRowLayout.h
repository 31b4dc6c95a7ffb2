// SPDX-License-Identifier: MIT
// Where each piece of a painted ledger row goes, in the one-line regular or the three-line compact
// layout: worked out once per row for its height, its painting and its tooltips.
#pragma once

#include "app/finance/TransactionListModel.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <optional>
#include <vector>

namespace kovalt::txrow {

//! What one row paints, placed: built once for its height, its painting and its tooltips.
struct Pieces {
    struct Text {
        QRectF rect;
        QString shown;
        QString full; //!< the tooltip when the text was cut; empty: none
        QFont font;
        QColor color;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        int flags = 0;
    };
    struct Dot {
        QRectF rect;
        QColor color;
    };
    struct Pill {
        QRectF rect;
        TagSpec spec;
    };
    std::vector<Text> texts;
    std::vector<Dot> dots;
    std::vector<Pill> pills;
    std::optional<QRectF> badge;
    QString badgeCount;
    int height = 0;
};

//! The pieces of `row` laid out `width` wide; `height` is the row's, without its divider.
Pieces piecesOf(const TransactionListModel::Row& row, double width, bool compact);

int textWidth(const QFont& font, const QString& text);
//! The items badge: its "≡" glyph and its count.
QFont badgeGlyphFont();
QFont badgeCountFont();

} // namespace kovalt::txrow
