// SPDX-License-Identifier: MIT
// Where each piece of a painted row goes, in the ledger's one-line regular or three-line compact
// layout, as a two-line search result or as a row of the analysis list: worked out once per row for its height, its painting and
// its tooltips.
#pragma once

#include "app/finance/ledger/TransactionListModel.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <optional>
#include <utility>
#include <vector>

namespace kovalt::txrow {

//! `analysis`: a result row with one title line, the day as "M月d日" and no spender tag.
enum class Layout { regular, compact, result, analysis };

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
    //! A result row's spender tag: its place and name.
    std::optional<std::pair<QRectF, QString>> spender;
    std::optional<QRectF> badge;
    QString badgeCount;
    int height = 0;
};

//! The regular layout's columns `width` wide, as the rows and the ledger's header place them.
//! The owner column is `ownerWidth` wide, so its tags show whole. The merchant column keeps a
//! readable minimum: the account column, the least needed, and then the category column and the
//! gaps give way first, each down to a minimum of its own.
struct Columns {
    struct Span {
        double x = 0;
        double width = 0;
    };
    Span date, description, category, account, owner, amount;
};
//! The owner column's width when no rows say otherwise.
constexpr int kOwnerWidth = 100;
Columns regularColumns(double width, double ownerWidth = kOwnerWidth);
//! Below this the merchant column is only as wide as the row leaves it.
constexpr int kDescriptionMinWidth = 150;
//! The owner column that shows the direction and owner tags of every one of `rows` whole.
double ownerColumnWidth(const std::vector<TransactionListModel::Row>& rows);

//! The pieces of `row` laid out `width` wide; `height` is the row's, without its divider. The
//! regular layout's owner column is `ownerWidth` wide.
Pieces piecesOf(const TransactionListModel::Row& row, double width, Layout layout, double ownerWidth = kOwnerWidth);
//! piecesOf(…).height, without placing what the height does not depend on where that costs.
int heightOf(const TransactionListModel::Row& row, double width, Layout layout);
//! What a row's height in `layout` depends on besides the width: rows of one key are as tall.
QString heightKey(const TransactionListModel::Row& row, Layout layout);

int textWidth(const QFont& font, const QString& text);
//! The items badge: its "≡" glyph and its count.
QFont badgeGlyphFont();
QFont badgeCountFont();

} // namespace kovalt::txrow
