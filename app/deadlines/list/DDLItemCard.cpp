// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLItemCard.h"

#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "core/deadlines/DDLStore.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

constexpr int kTickSide = 22;
// 22 + 6 = 28, which leaves 3 pixels around the symbol on each side for clicks.
constexpr int kTickButton = kTickSide + 6; // the tick box's button around its symbol
constexpr int kCardRadius = 12;
constexpr int kMenuSide = 24;
constexpr int kColumnSpacing = 5;
constexpr int kTrailingSpacing = ds::spacingTight;
constexpr int kCardSpacing = ds::spacingSmall;
constexpr double kDimmedOpacity = 0.55;
constexpr double kPillPadX = 7;
constexpr double kPillPadY = 2.5;
constexpr double kChipPadX = 8;
constexpr double kChipPadY = 3;
// Texts measured before a cache starts again (a few thousand cards).
constexpr qsizetype kMeasuresKept = 20000;
// Widths whose row heights a list keeps at once.
constexpr std::size_t kWidthsKept = 8;

QFont ddlPillFont()
{
    return Fonts::ui(ds::fontCaption2, QFont::DemiBold);
}
QFont ddlChipFont()
{
    return Fonts::figures(ds::fontCaption, QFont::Bold);
}
QFont ddlSmallFont()
{
    return Fonts::ui(ds::fontCaption);
}
QFont ddlDueFont()
{
    return Fonts::figures(ds::fontCaption);
}

// The height comes from the font and not from the text, so an empty string yields the height of
// any capsule in that font; the line heights and the cached capsule sizes below rely on that.
QSizeF ddlCapsuleSize(const QString& text, const QFont& font, double padX, double padY)
{
    const QFontMetricsF m(font);
    return {m.horizontalAdvance(text) + 2 * padX, m.height() + 2 * padY};
}

void ddlPaintCapsule(QPainter& p, const QRectF& r, const ddl::DDLPillFace& face, const QFont& font)
{
    p.fillPath(capsulePath(r), ddlColour(face.background));
    p.setFont(font);
    p.setPen(ddlColour(face.foreground));
    p.drawText(r, Qt::AlignCenter, face.text);
}

//! The line heights a card adds up, the same for every card.
struct DDLLineHeights {
    int title = 0;
    int pill = 0;
    int chip = 0;
    int small = 0;
    int due = 0;
};

const DDLLineHeights& ddlLineHeights()
{
    // Worked out at the first call and kept from then on. The open title's font stands for the
    // done one too, since they differ only by the strike-out. Capsule heights are fractional and
    // rounded up, so that the room kept is never less than what is painted.
    static const DDLLineHeights heights{
        QFontMetrics(DDLItemCard::titleFont(false)).lineSpacing(),
        int(std::ceil(ddlCapsuleSize(QString(), ddlPillFont(), kPillPadX, kPillPadY).height())),
        int(std::ceil(ddlCapsuleSize(QString(), ddlChipFont(), kChipPadX, kChipPadY).height())),
        QFontMetrics(ddlSmallFont()).height(),
        QFontMetrics(ddlDueFont()).height(),
    };
    return heights;
}

//! The advance of `text` in `font()`, measured once. A card's height at any width is arithmetic
//! on these, so the heights of a long list at each width a layout tries cost no text shaping.
double ddlAdvance(const QString& text, QFont (*font)(), QHash<QString, double>& measured)
{
    // The key is the text alone, so each font needs a map of its own: the same text looked up in
    // another font's map would return the wrong width.
    auto found = measured.constFind(text);
    if (found == measured.constEnd()) {
        // Emptying the whole map bounds its size without tracking which texts are still in use;
        // those that are get measured once more. It happens before the insert, so the iterator
        // read below stays valid.
        if (measured.size() >= kMeasuresKept)
            measured.clear();
        found = measured.insert(text, QFontMetricsF(font()).horizontalAdvance(text));
    }
    return *found;
}

//! The capsule of a pill and of the countdown chip, its text's advance measured once.
QSizeF ddlPillSize(const QString& text)
{
    static QHash<QString, double> advances;
    // Left fractional for painting, while ddlLineHeights() rounds the same value up for the
    // layout.
    static const double height = ddlCapsuleSize(QString(), ddlPillFont(), kPillPadX, kPillPadY).height();
    return {ddlAdvance(text, ddlPillFont, advances) + 2 * kPillPadX, height};
}
// Apart from ddlChipSize() because geometry() needs the width of the chip's text and takes its
// height from ddlLineHeights().
double ddlChipAdvance(const QString& text)
{
    static QHash<QString, double> advances;
    return ddlAdvance(text, ddlChipFont, advances);
}
QSizeF ddlChipSize(const QString& text)
{
    static const double height = ddlCapsuleSize(QString(), ddlChipFont(), kChipPadX, kChipPadY).height();
    return {ddlChipAdvance(text) + 2 * kChipPadX, height};
}

// ddlAdvance() takes a font function without parameters, so titleFont() is wrapped once for each
// state.
QFont ddlOpenTitleFont()
{
    return DDLItemCard::titleFont(false);
}
QFont ddlDoneTitleFont()
{
    return DDLItemCard::titleFont(true);
}

// With one of these characters in it, a title's single advance no longer tells whether it fits on
// one line, so callers send such titles to the full line breaking.
bool ddlHasBreaks(const QString& title)
{
    return std::any_of(title.begin(), title.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

//! The whole title's advance in its card's font, measured once.
double ddlTitleAdvance(const DDLItem& item)
{
    // Two maps, open and done, because the entries are keyed by text while the two fonts are
    // distinct.
    static QHash<QString, double> advances[2];
    const bool done = item.isDone();
    return ddlAdvance(item.title, done ? ddlDoneTitleFont : ddlOpenTitleFont, advances[done ? 1 : 0]);
}

//! The title's lines at `width`, at most two: one when it fits, else the kit's line limiting.
QStringList ddlTitleLines(const DDLItem& item, int width)
{
    static QHash<QString, QStringList> broken;
    const QString& title = item.title;
    if (title.isEmpty())
        return {};
    const bool done = item.isDone();
    // The advance is that of the untrimmed title, so spaces at its ends count when deciding
    // whether it fits, though they are not drawn.
    if (!ddlHasBreaks(title) && ddlTitleAdvance(item) <= std::max(width, 1))
        return {title.trimmed()};
    // The letter after the width keeps keys apart when a title starts with digits: width 12 with
    // "3x" gives "12o3x", width 123 with "x" gives "123ox". It also separates open from done,
    // whose fonts differ.
    const QString key = QString::number(width) + QChar(done ? u'd' : u'o') + title;
    auto found = broken.constFind(key);
    if (found == broken.constEnd()) {
        if (broken.size() >= kMeasuresKept)
            broken.clear();
        found = broken.insert(key, limitedLines(title, DDLItemCard::titleFont(done), width, 2));
    }
    return *found;
}

//! How many lines ddlTitleLines() gives at `width`, without breaking them where the count is plain.
//! A list's height asks it of every row, also at the narrow widths of the page's size hint, where
//! breaking a thousand titles was most of the screen's first opening; only rows on screen are drawn.
int ddlTitleLineCount(const DDLItem& item, int width)
{
    const QString& title = item.title;
    if (title.isEmpty())
        return 0;
    if (!ddlHasBreaks(title)) {
        // The same test as in ddlTitleLines(); if the two differed, a card's height would not
        // match the lines painted in it.
        if (ddlTitleAdvance(item) <= std::max(width, 1))
            return 1;
        // Wider than the line, with no trailing space to hang past its end and more than one
        // character to break between: the first line cannot hold it all, the second takes the rest.
        if (!title.back().isSpace()) {
            // The first boundary after the start is the end of the first grapheme. If that is also
            // the end of the title, as with a single emoji of several code units, there is nothing
            // to break between and the count is left to the real line breaking.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
            if (graphemes.toNextBoundary() < title.size())
                return 2;
        }
    }
    // Not wasted on a row that is painted later: ddlTitleLines() keeps the lines for this width
    // and the painting finds them there.
    return int(ddlTitleLines(item, width).size());
}

// Null for an invalid index, a model of another type or a row past the model's end, so callers
// test the result before they use it. The pointer leads into the model and should not outlive a
// change to it.
const DDLSectionModel::Row* rowAt(const QModelIndex& index)
{
    const auto* model = qobject_cast<const DDLSectionModel*>(index.model());
    return model && index.isValid() && index.row() < model->rowCount() ? &model->row(index.row()) : nullptr;
}

// Rows span the whole viewport, so its width is the one to measure at; the option's rectangle
// serves when no item view stands behind the option.
int viewWidth(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? view->viewport()->width() : option.rect.width();
}

} // namespace

QColor ddlColour(const ddl::Colour& colour)
{
    // The table holds the addresses of the tokens and not their colours: being static it is filled
    // once, while the colour is asked for at each call.
    static const std::pair<const char*, const DynamicColor*> tokens[] = {
        {"gray100", &DSColor::gray100}, {"gray200", &DSColor::gray200}, {"gray400", &DSColor::gray400},
        {"gray500", &DSColor::gray500}, {"gray600", &DSColor::gray600}, {"indigo", &DSColor::indigo},
        {"indigoSoft", &DSColor::indigoSoft},
    };
    if (!colour.token.isEmpty()) {
        for (const auto& [name, token] : tokens)
            if (colour.token == QLatin1String(name))
                return withAlpha((*token)(), colour.opacity);
        // A token name the table lacks becomes plain grey, without the opacity, so a new name in
        // the model needs an entry above.
        return SystemColor::standardGray();
    }
    // The appearance is read at each call and nothing is kept, so the repaint the list makes on
    // Theme::changed is enough to switch colours.
    const QString& hex = Theme::shared().isDark() ? colour.dark : colour.light;
    return withAlpha(colorFromHex(hex), colour.opacity);
}

// ---- the card ---------------------------------------------------------------------------------

QFont DDLItemCard::titleFont(bool done)
{
    QFont font = Fonts::ui(ds::fontCallout, QFont::Medium);
    font.setStrikeOut(done);
    return font;
}

QStringList DDLItemCard::titleLines(const DDLSectionModel::Row& row, int width)
{
    // `width` is the card's and not the title's; geometry() first takes off the tick box and the
    // trailing column.
    return ddlTitleLines(row.item, geometry(row, width).middleWidth);
}

// The one layout that painting, hit tests, tooltips and row heights share, in coordinates from the
// card's top left corner. The trailing column is measured first, the middle column gets the width
// that is left, and the tallest part sets the height. paintCard() steps down the chip and the due
// day by itself, so a change to the trailing column has to be made in both places.
DDLCardGeometry DDLItemCard::geometry(const DDLSectionModel::Row& row, int width)
{
    static QHash<QString, double> dueAdvances;
    const DDLLineHeights& heights = ddlLineHeights();
    DDLCardGeometry g;
    const int pad = ds::spacing;
    // The button's margin of 3 is taken off the top, so that a 22 pixel square centred in the 28
    // pixel button starts at pad + 1, level with the title's first line rather than below it.
    g.tick = QRect(pad, pad + 1 - (kTickButton - kTickSide) / 2, kTickButton, kTickButton);
    g.middleX = pad + kTickButton + ds::spacing;
    double trailing = ddlAdvance(row.item.due_at, ddlDueFont, dueAdvances);
    if (row.chip)
        trailing = std::max(trailing, ddlChipAdvance(row.chip->text) + 2 * kChipPadX);
    if (row.menu)
        trailing = std::max<double>(trailing, kMenuSide);
    // The widest of due day, chip and menu button decides the column. Rounding up keeps a fraction
    // from cutting the text: 40.2 becomes 41.
    g.trailingWidth = int(std::ceil(trailing));
    g.trailingX = width - pad - g.trailingWidth;
    // On a card too narrow for its trailing column the difference is zero or negative; 1 keeps the
    // rectangles and the line breaking on a positive width.
    g.middleWidth = std::max(1, g.trailingX - ds::spacing - g.middleX);

    // An empty title has no lines but still takes the room of one, so the tags stay clear of the
    // card's top.
    const int lines = std::max(1, ddlTitleLineCount(row.item, g.middleWidth));
    g.title = QRect(g.middleX, pad, g.middleWidth, lines * heights.title);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1: a title at y
    // 12 and 20 high has its bottom at 31, the next free row is 32, and with the spacing of 5 the
    // tags start at 37.
    g.tagsY = g.title.bottom() + 1 + kColumnSpacing;
    // The tags' line counts in the height whether or not the row has tags.
    int middleBottom = g.tagsY + heights.pill;
    if (!row.details.empty()) {
        // Set just for a row with details; paintCard() reads it under the same condition.
        g.detailsY = middleBottom + kColumnSpacing + ds::spacingHairline;
        middleBottom = g.detailsY + heights.small;
    }

    // The trailing column: chip, due day, menu button.
    int trailingHeight = heights.due;
    if (row.chip)
        trailingHeight += heights.chip + kTrailingSpacing;
    if (row.menu) {
        // trailingHeight holds the chip, its gap and the due day by now, so the button lands one
        // gap below the day.
        const int menuY = pad + trailingHeight + kTrailingSpacing;
        // Placed from the card's right edge and not from trailingX, because the column may be
        // wider than the button.
        g.menu = QRect(width - pad - kMenuSide, menuY, kMenuSide, kMenuSide);
        trailingHeight += kTrailingSpacing + kMenuSide;
    }
    // The last term keeps the tick button inside the card when both columns are shorter than it.
    g.height = std::max({middleBottom + pad, pad + trailingHeight + pad, pad + 1 + kTickButton + pad});
    return g;
}

// The gap between cards belongs to the lower row, above its card, so the first row has none.
// cardRect() takes the same gap off again and rowHeightAt() adds it for the list; the three have
// to agree, or cards are painted at another height than was measured.
int DDLItemCard::rowHeight(const DDLSectionModel::Row& row, int width, bool first) const
{
    return geometry(row, width).height + (first ? 0 : kCardSpacing);
}

QRect DDLItemCard::cardRect(const QRect& rowRect, bool first)
{
    return first ? rowRect : rowRect.adjusted(0, kCardSpacing, 0, 0);
}

// This just notes what is held down; the list repaints the row itself. An invalid index clears the
// state.
void DDLItemCard::setPressed(const QModelIndex& index, bool menu)
{
    m_pressed = index;
    m_pressedMenu = menu;
}

QSize DDLItemCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DDLSectionModel::Row* row = rowAt(index);
    const int width = viewWidth(option);
    if (!row)
        return {};
    // The list's kept heights are used only if the index belongs to the list's own model, since a
    // row number says nothing about another model's rows. Other views get the height measured
    // directly.
    if (const auto* list = qobject_cast<const DDLCardList*>(option.widget); list && list->rows() == index.model())
        return QSize(width, list->rowHeightAt(index.row(), width));
    return QSize(width, rowHeight(*row, width, index.row() == 0));
}

void DDLItemCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DDLSectionModel::Row* row = rowAt(index);
    if (!row)
        return;
    const QRect card = cardRect(option.rect, index.row() == 0);
    const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && showsFocusRing(option.widget);
    const bool pressed = m_pressed.isValid() && m_pressed == index;
    painter->save();
    // geometry() counts from the card's corner, so the painter is moved there, past the gap. The
    // save and restore around it also undo the font, pen and opacity that paintCard() leaves
    // changed.
    painter->translate(card.topLeft());
    paintCard(*painter, *row, card.width(), focused, pressed && !m_pressedMenu, pressed && m_pressedMenu);
    painter->restore();
}

void DDLItemCard::paintCard(QPainter& p, const DDLSectionModel::Row& row, int width, bool focused, bool tickDown,
                            bool menuDown) const
{
    const DDLItem& item = row.item;
    const bool done = item.isDone();
    const DDLCardGeometry g = geometry(row, width);
    p.setRenderHint(QPainter::Antialiasing);
    // Set once for the whole card, so background, border, text and symbols of a dimmed list fade
    // alike.
    p.setOpacity(m_dimmed ? kDimmedOpacity : 1.0);
    const QRectF r(0, 0, width, g.height);
    p.fillPath(roundedPath(r, kCardRadius), SystemColor::controlBackground());
    strokeInside(p, r, kCardRadius, ddlColour(row.border.colour), row.border.width);

    // The tick box, with the focus of the list on it.
    if (focused)
        p.fillPath(roundedPath(QRectF(g.tick), 4), withAlpha(DSColor::gray200(), 0.8));
    QColor tick = done ? DSColor::success() : DSColor::gray300();
    if (tickDown)
        tick = tick.darker(130);
    Symbols::paint(p, QRectF(g.tick), done ? u"checkmark.circle.fill" : u"circle", kTickSide, tick);

    p.setFont(titleFont(done));
    p.setPen(done ? DSColor::gray400() : DSColor::gray900());
    // The lines are already broken to the column, so they are joined with line feeds and drawn
    // without a wrap flag; wrapping again here could give more lines than the title's rectangle
    // has room for.
    p.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, ddlTitleLines(item, g.middleWidth).join(u'\n'));

    // Pills, left to right, as far as the column reaches.
    const QFont pillFont = ddlPillFont();
    double x = g.middleX;
    p.save();
    // Pills are not shortened. One that is too long is cut at the column's edge instead of running
    // over the chip and the due day, and the restore below lifts the clip again for the rest of
    // the card.
    p.setClipRect(QRect(g.middleX, 0, g.middleWidth, g.height));
    for (const ddl::DDLPillFace& pill : row.tags) {
        const QSizeF size = ddlPillSize(pill.text);
        ddlPaintCapsule(p, QRectF(QPointF(x, g.tagsY), size), pill, pillFont);
        x += size.width() + ds::spacingCompact;
    }
    p.restore();

    if (!row.details.empty()) {
        const QFont font = ddlSmallFont();
        const QFontMetrics m(font);
        const int lineHeight = m.height();
        int dx = g.middleX;
        const int end = g.middleX + g.middleWidth;
        p.setFont(font);
        for (const ddl::DDLDetail& detail : row.details) {
            // A detail that would start at or past the column's end is left out with those after
            // it; one that starts before the end has its text elided to the room left.
            if (dx >= end)
                break;
            Symbols::paint(p, QRectF(dx, g.detailsY, ds::fontCaption, lineHeight), detail.icon, ds::fontCaption,
                           DSColor::gray500());
            dx += ds::fontCaption + ds::spacingTight;
            // The icon and its gap may already have used up the rest of the column, so the room is
            // held at 0 or more.
            const QString text = m.elidedText(detail.text, Qt::ElideRight, std::max(0, end - dx));
            p.setPen(DSColor::gray500());
            p.drawText(QRect(dx, g.detailsY, end - dx, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       text);
            // The advance is that of the elided text, so the next detail follows what was drawn.
            dx += m.horizontalAdvance(text) + ds::spacing;
        }
    }

    // The trailing column, right-aligned: chip, due day, menu button.
    const int right = width - ds::spacing;
    // y goes down the column in the steps of geometry(): the chip's height is rounded up in the
    // same way, so the due day falls into the line kept for it, right above the menu button.
    int y = ds::spacing;
    if (row.chip) {
        const QSizeF size = ddlChipSize(row.chip->text);
        ddlPaintCapsule(p, QRectF(QPointF(right - size.width(), y), size), *row.chip, ddlChipFont());
        y += int(std::ceil(size.height())) + kTrailingSpacing;
    }
    p.setFont(ddlDueFont());
    p.setPen(DSColor::gray400());
    p.drawText(QRect(g.trailingX, y, g.trailingWidth, QFontMetrics(ddlDueFont()).height()),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, item.due_at);
    if (row.menu) {
        QColor menu = DSColor::gray400();
        if (menuDown)
            menu = menu.darker(130);
        Symbols::paint(p, QRectF(g.menu), u"ellipsis", ds::fontFootnote, menu);
    }
}

bool DDLItemCard::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index)
{
    const DDLSectionModel::Row* row = rowAt(index);
    if (!row || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect card = cardRect(option.rect, index.row() == 0);
    // The event's position is in the viewport, so the card's corner is subtracted to compare it
    // with geometry(). The tip gives the whole title, of which the card shows at most two lines.
    if (geometry(*row, card.width()).title.contains(event->pos() - card.topLeft())) {
        QToolTip::showText(event->globalPos(), plainToolTip(row->item.title), view);
        return true;
    }
    // Off the title, a tip still showing is taken down. Returning true without asking the base
    // class keeps its own tooltip handling out.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// ---- the list ---------------------------------------------------------------------------------

DDLCardList::DDLCardList(DDLSectionModel* model, DDLStore& store, bool dimmed, QWidget* parent)
    : QListView(parent), m_model(model), m_store(store), m_card(new DDLItemCard(dimmed, this))
{
    setObjectName(dimmed ? QStringLiteral("ddlDoneList") : QStringLiteral("ddlOpenList"));
    setAccessibleName(dimmed ? QStringLiteral("已完成") : QStringLiteral("待办"));
    // Connected before the view's own handlers, so that none of them reads a height gone stale.
    // Rows that come, go or change lose their heights, and the first row (its card has no gap
    // above it); the rest keep theirs.
    const auto dropHeights = [this] { m_heights.clear(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, dropHeights);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, dropHeights);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (auto& [width, heights] : m_heights) {
            // -1 marks a height not yet measured. Inserting rows 0 and 1 before three known ones
            // gives five entries, the first two -1; entry 2, the former first row, is then reset
            // as well because it gains a gap. The position is clamped since a kept list may be
            // shorter than the model.
            heights.insert(heights.begin() + std::min<std::ptrdiff_t>(first, std::ptrdiff_t(heights.size())),
                           std::size_t(last - first + 1), -1);
            // The row that was first is now below the new ones.
            if (first == 0 && std::size_t(last + 1) < heights.size())
                heights[std::size_t(last + 1)] = -1;
        }
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (auto& [width, heights] : m_heights) {
            const auto from = std::min<std::ptrdiff_t>(first, std::ptrdiff_t(heights.size()));
            // `last` is inclusive while erase() stops before its end, hence the + 1: removing rows
            // 1 to 2 of five erases entries 1 and 2 and leaves three.
            const auto to = std::min<std::ptrdiff_t>(last + 1, std::ptrdiff_t(heights.size()));
            heights.erase(heights.begin() + from, heights.begin() + to);
            // If row 0 went, the row that is now first loses its gap. The entry is reset after any
            // removal, which costs at most one measurement at each width.
            if (!heights.empty())
                heights.front() = -1;
        }
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (auto& [width, heights] : m_heights)
                    for (int i = std::max(0, topLeft.row()); i <= bottomRight.row() && i < int(heights.size()); ++i)
                        heights[std::size_t(i)] = -1;
            });
    // The view makes its own connections to the model in here, after those above, and Qt calls
    // slots in the order they were connected.
    setModel(m_model);
    setItemDelegate(m_card);
    setFrameShape(QFrame::NoFrame);
    // The list asks its layout for the height of all its rows, so it has nothing to scroll by
    // itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    // Move events have to come without a button held, or mouseMoveEvent() could not show the hand
    // over a button.
    setMouseTracking(true);
    // Reached with Tab as the buttons of the cards were; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    viewport()->setAutoFillBackground(false);
    connect(&Theme::shared(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
    // Rows come and go and change their heights: the section's height follows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DDLCardList::fitRows);
    // Connected after setModel(), so the view has taken in the change before the new height is
    // asked for.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DDLCardList::fitRows);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DDLCardList::fitRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DDLCardList::fitRows);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        // A changed row may have become taller or shorter, so the rows below it need new places as
        // well as the list a new height.
        scheduleDelayedItemsLayout();
        fitRows();
    });
}

int DDLCardList::rowHeightAt(int row, int width) const
{
    const int count = m_model->rowCount();
    // A layout tries a few widths; a resize by hand may go through many.
    if (m_heights.size() >= kWidthsKept && !m_heights.count(width))
        m_heights.clear();
    // A new width gets an empty list here, which the size check below fills with -1. A ninth width
    // has emptied the map just before, while a width already held does not.
    std::vector<int>& heights = m_heights[width];
    if (int(heights.size()) != count)
        heights.assign(std::size_t(count), -1);
    int& height = heights[std::size_t(row)];
    if (height < 0) {
        const auto measure = [&] { return DDLItemCard::geometry(m_model->row(row), width).height; };
        // cardHeight() gets the measurement as a function, so geometry() runs here only if the
        // model calls it. The gap is added afterwards: the card's own height does not depend on
        // its place, while the height kept in this list does.
        height = m_model->cardHeight(row, width, measure) + (row == 0 ? 0 : kCardSpacing);
    }
    return height;
}

// The frame is taken off the width to get the viewport's, the width sizeHint() of the delegate
// also uses, so both read the same kept heights.
int DDLCardList::heightForWidth(int width) const
{
    const int inner = width - 2 * frameWidth();
    int height = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        height += rowHeightAt(i, inner);
    return height + 2 * frameWidth();
}

// The width is the base class's and the height comes from the rows at the list's present width;
// fitRows() makes the layout ask for it again after each change of the model.
QSize DDLCardList::sizeHint() const
{
    // Before the layout gives the list its width, its rows' heights at another would go to waste.
    return {QListView::sizeHint().width(), m_fittedWidth < 0 ? 0 : heightForWidth(width())};
}

void DDLCardList::fitRows()
{
    // Nothing is measured here. The layout is told that the size hint is out of date and the
    // heights are read when it asks.
    updateGeometry();
}

void DDLCardList::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the viewport has its new width when it is compared below.
    QListView::resizeEvent(event);
    // Titles wrap to the width: the heights of the rows follow it.
    if (viewport()->width() != m_fittedWidth) {
        // A resize of the height alone, as follows from fitRows(), does not get here, so it does
        // not start another layout of the rows.
        m_fittedWidth = viewport()->width();
        scheduleDelayedItemsLayout();
    }
}

// `part` points to a member of DDLCardGeometry, so one function finds the tick, the title and the
// menu button. The result is in viewport coordinates, as mouse positions are.
QRect DDLCardList::cardPartRect(int row, QRect DDLCardGeometry::*part) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QRect card = DDLItemCard::cardRect(visualRect(m_model->index(row)), row == 0);
    const QRect r = DDLItemCard::geometry(m_model->row(row), card.width()).*part;
    // A row without a menu has an empty rectangle there; it is returned as a null one, which
    // contains no point, so partAt() cannot hit it.
    return r.isEmpty() ? QRect() : r.translated(card.topLeft());
}

QRect DDLCardList::tickRect(int row) const
{
    return cardPartRect(row, &DDLCardGeometry::tick);
}

QRect DDLCardList::titleRect(int row) const
{
    return cardPartRect(row, &DDLCardGeometry::title);
}

QRect DDLCardList::menuButtonRect(int row) const
{
    return cardPartRect(row, &DDLCardGeometry::menu);
}

DDLCardList::Part DDLCardList::partAt(const QModelIndex& index, const QPoint& at) const
{
    if (!index.isValid())
        return Part::None;
    if (tickRect(index.row()).contains(at))
        return Part::Tick;
    if (menuButtonRect(index.row()).contains(at))
        return Part::Menu;
    return Part::None;
}

QMenu* DDLCardList::menuFor(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->row(row).menu)
        return nullptr;
    // A copy, because the model may change while the menu is open and the row number may then
    // stand for another item; both actions keep to the item the menu was opened on.
    const DDLItem item = m_model->row(row).item;
    auto* menu = new QMenu(this);
    // onEdit is tested when the action is triggered and not when the menu is built, so a handler
    // set in between still counts.
    connect(menu->addAction(QStringLiteral("编辑")), &QAction::triggered, this, [this, item] {
        if (onEdit)
            onEdit(item);
    });
    menu->addSeparator();
    // The user's own deadline goes at once, as ticking does; the store puts it back on a refusal.
    DDLStore* store = &m_store;
    connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            [store, id = item.id] { store->deleteManual(id); });
    return menu;
}

void DDLCardList::popUpMenu(int row, const QPoint& global)
{
    QMenu* menu = menuFor(row);
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu has to delete itself on closing;
    // otherwise each opening would leave one more child on the list until the list goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void DDLCardList::tick(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const DDLItem& item = m_model->row(row).item;
    // The list does not touch its model; it asks the store for the opposite of the state the row
    // shows, so the same call marks an item done and takes it back.
    m_store.markDone(item.id, !item.isDone());
}

void DDLCardList::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const Part part = event->button() == Qt::LeftButton ? partAt(index, event->position().toPoint()) : Part::None;
    // A press on no button, or with another mouse button, leaves an invalid index, and the release
    // then does nothing.
    m_pressed = part == Part::None ? QModelIndex() : index;
    m_pressedPart = part;
    m_card->setPressed(m_pressed, part == Part::Menu);
    if (index.isValid())
        viewport()->update(visualRect(index));
}

void DDLCardList::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(partAt(indexAt(at), at) == Part::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void DDLCardList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // Copied and cleared before the tests below can return, so a release anywhere ends the pressed
    // look, and before tick() or the menu can lead to changes in the model.
    const QPersistentModelIndex pressed = m_pressed;
    const Part part = m_pressedPart;
    m_pressed = QModelIndex();
    m_pressedPart = Part::None;
    m_card->setPressed({}, false);
    if (pressed.isValid())
        viewport()->update(visualRect(pressed));
    // A click is a press and a release on the same button.
    if (event->button() != Qt::LeftButton || !pressed.isValid() || pressed != index || partAt(index, at) != part)
        return;
    // `part` is not None here: a press beside the buttons left the index invalid and the test
    // above has returned.
    if (part == Part::Tick)
        tick(index.row());
    else if (part == Part::Menu)
        popUpMenu(index.row(), viewport()->mapToGlobal(menuButtonRect(index.row()).bottomLeft()));
}

void DDLCardList::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    // Only the plain space bar ticks; with a modifier the key goes on to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        tick(row);
        return;
    }
    if ((event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) &&
        currentIndex().isValid()) {
        // For a card without a menu button the rectangle is null and popUpMenu() opens nothing,
        // yet the key counts as handled.
        popUpMenu(row, viewport()->mapToGlobal(menuButtonRect(row).bottomLeft()));
        return;
    }
    QListView::keyPressEvent(event);
}

void DDLCardList::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key stands for the card's menu button, which the keyboard does not reach; a mouse
    // has the button itself.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QListView::contextMenuEvent(event);
        return;
    }
    // Without a current row this is -1; menuButtonRect() then gives a null rectangle and menuFor()
    // no menu, so nothing opens.
    const int row = currentIndex().row();
    popUpMenu(row, viewport()->mapToGlobal(menuButtonRect(row).bottomLeft()));
}

} // namespace kovalt
