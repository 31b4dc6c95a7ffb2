// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionRowLayout.h"

#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QFontMetrics>

#include <algorithm>

namespace kovalt::txrow {

int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

QFont badgeGlyphFont() { return Fonts::ui(8, QFont::DemiBold); }
QFont badgeCountFont() { return Fonts::figures(10, QFont::DemiBold); }

namespace {

// The row's measures: paddings, column widths and gaps of the two layouts.
constexpr int kPadH = 12;
constexpr int kPadVRegular = 10;
constexpr int kPadVCompact = 12;
constexpr int kColumnGap = 16;
constexpr int kDateWidth = 88;
constexpr int kCategoryWidth = 130;
constexpr int kAccountWidth = 100;
constexpr int kAmountWidth = 120;
constexpr int kCompactLineGap = 6;
// How far the columns beside the merchant give way, in that order, before it goes below its minimum:
// the account to its dot and a short first word with "…", the category to its dot, a two-character
// leaf and a nature tag, then the gaps, and last the owner column to one tag.
constexpr int kAccountMinWidth = 48;
constexpr int kCategoryMinWidth = 96;
// The owner column's bounds: as wide as its header; an odd long owner name is left out.
constexpr int kOwnerMinWidth = 56;
constexpr int kOwnerMaxWidth = 160;
constexpr int kOwnerTagGap = 5;
constexpr int kColumnGapMin = 8;
constexpr int kPadResultH = 16; // the search sheet's inset

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QSizeF badgeSize(const QString& count)
{
    const int glyph = textWidth(badgeGlyphFont(), QStringLiteral("≡"));
    const int digits = textWidth(badgeCountFont(), count);
    return {double(5 + glyph + 3 + digits + 5),
            double(2 + std::max(lineHeight(badgeGlyphFont()), lineHeight(badgeCountFont())) + 2)};
}

//! A one-line text cut at the end (or the middle) to `width`; the whole text is its tooltip when cut.
Pieces::Text oneLine(const QString& text, const QFont& font, const QColor& color, QRectF rect,
                     Qt::TextElideMode mode = Qt::ElideRight, bool tooltip = true)
{
    const QString shown = QFontMetrics(font).elidedText(text, mode, int(rect.width()));
    return {rect, shown, tooltip ? text : QString(), font, color};
}

//! The category as `width` shows it: the whole breadcrumb, else its leaf, which tells the rows of
//! one group apart, cut only when the leaf itself does not fit.
QString categoryShown(const QFontMetrics& metrics, const TransactionRowModel& m, int width)
{
    if (metrics.horizontalAdvance(m.categoryBreadcrumb) <= width)
        return m.categoryBreadcrumb;
    return elideWords(metrics, m.categoryLeaf, width);
}

//! The account chip: a 6 px dot and the name cut in the middle, at most `maxWidth` wide.
void accountChip(Pieces& out, const TransactionListModel::Account& account, double x, double centerY, double maxWidth)
{
    const QFont font = Fonts::ui(11);
    out.dots.push_back({QRectF(x, centerY - 3, 6, 6), colorFromHex(account.colorHex)});
    const double room = maxWidth - 10;
    const QString shown = elideWords(QFontMetrics(font), account.name, int(room));
    const double h = lineHeight(font);
    out.texts.push_back({QRectF(x + 10, centerY - h / 2, room, h), shown, QString(), font, DSColor::gray500()});
}

} // namespace

double ownerColumnWidth(const std::vector<TransactionListModel::Row>& rows)
{
    // A list holds a handful of distinct tags: each is measured once.
    std::vector<std::pair<TagSpec, int>> measured;
    const auto widthOf = [&measured](const TagSpec& spec) {
        const auto kept = std::find_if(measured.begin(), measured.end(), [&](const auto& m) { return m.first == spec; });
        if (kept != measured.end())
            return kept->second;
        measured.emplace_back(spec, tagPillSize(spec).width());
        return measured.back().second;
    };
    double widest = 0;
    for (const TransactionListModel::Row& r : rows) {
        double tags = 0;
        for (const std::optional<TagSpec>* spec : {&r.direction, &r.owner})
            if (*spec)
                tags += (tags > 0 ? kOwnerTagGap : 0) + widthOf(**spec);
        widest = std::max(widest, tags);
    }
    return std::clamp<double>(widest, kOwnerMinWidth, kOwnerMaxWidth);
}

Columns regularColumns(double width, double ownerWidth)
{
    const double date = kDateWidth;
    double category = kCategoryWidth, account = kAccountWidth;
    double owner = ownerWidth;
    double gap = kColumnGap;
    const double amount = kAmountWidth;
    const auto room = [&] { return width - 2 * kPadH - date - category - account - owner - amount - 5 * gap; };
    const auto giveWay = [&](double& column, double least) {
        column -= std::clamp(kDescriptionMinWidth - room(), 0.0, column - least);
    };
    giveWay(account, kAccountMinWidth);
    giveWay(category, kCategoryMinWidth);
    gap -= std::clamp((kDescriptionMinWidth - room()) / 5, 0.0, gap - kColumnGapMin);
    giveWay(owner, std::min(owner, double(kOwnerMinWidth)));

    Columns c;
    double x = kPadH;
    const auto next = [&](Columns::Span& span, double w) {
        span = {x, w};
        x += w + gap;
    };
    next(c.date, date);
    next(c.description, std::max(0.0, room()));
    next(c.category, category);
    next(c.account, account);
    next(c.owner, owner);
    next(c.amount, amount);
    return c;
}

namespace {

Pieces regularPieces(const TransactionListModel::Row& r, double width, double ownerWidth)
{
    const Columns columns = regularColumns(width, ownerWidth);
    const TransactionRowModel& m = r.texts;
    Pieces out;
    const QFont dateFont = Fonts::figures(12, QFont::Medium);
    const QFont primaryFont = Fonts::ui(15);
    const QFont secondaryFont = Fonts::ui(11);
    const QFont categoryFont = Fonts::ui(12, QFont::Medium);
    const QFont mainFont = Fonts::figures(14, QFont::DemiBold);
    const QFont secondFont = Fonts::figures(10);
    const QString badgeCount = m.itemsBadge ? QString::number(*m.itemsBadge) : QString();

    // Heights of the columns; the row is as tall as the tallest, each column centred in it.
    const int pillHeight = tagPillSize(TagSpec{QStringLiteral("支出")}).height();
    const int descHeight = std::max(lineHeight(primaryFont), m.itemsBadge ? int(badgeSize(badgeCount).height()) : 0) +
                           (m.secondaryDesc ? 1 + lineHeight(secondaryFont) : 0);
    const int amountHeight = lineHeight(mainFont) + (m.secondAmount ? 1 + lineHeight(secondFont) : 0);
    const int content = std::max({descHeight, amountHeight, lineHeight(dateFont), lineHeight(categoryFont), pillHeight,
                                  lineHeight(secondaryFont)});
    out.height = content + 2 * kPadVRegular;
    const double top = kPadVRegular;
    const double mid = top + content / 2.0;

    out.texts.push_back({QRectF(columns.date.x, top, columns.date.width, content), m.displayDate, QString(), dateFont,
                         DSColor::gray500()});

    double x = columns.description.x;
    const double descWidth = columns.description.width;
    double y = mid - descHeight / 2.0;
    const int primaryLine = std::max(lineHeight(primaryFont), m.itemsBadge ? int(badgeSize(badgeCount).height()) : 0);
    double primaryWidth = descWidth;
    if (m.itemsBadge) {
        const QSizeF badge = badgeSize(badgeCount);
        primaryWidth = std::max(0.0, descWidth - 6 - badge.width());
        const double shownWidth =
            std::min<double>(primaryWidth, textWidth(primaryFont, QFontMetrics(primaryFont).elidedText(m.primaryDesc, Qt::ElideRight, int(primaryWidth))));
        out.badge = QRectF(x + shownWidth + 6, y + (primaryLine - badge.height()) / 2, badge.width(), badge.height());
        out.badgeCount = badgeCount;
    }
    out.texts.push_back(oneLine(m.primaryDesc, primaryFont, DSColor::gray900(), QRectF(x, y, primaryWidth, primaryLine)));
    y += primaryLine + 1;
    if (m.secondaryDesc)
        out.texts.push_back(oneLine(*m.secondaryDesc, secondaryFont, DSColor::gray400(),
                                    QRectF(x, y, descWidth, lineHeight(secondaryFont))));

    // The category: dot, breadcrumb, the nature tag.
    x = columns.category.x;
    const double categoryWidth = columns.category.width;
    const double categoryRight = x + categoryWidth;
    out.dots.push_back({QRectF(x, mid - 4, 8, 8), r.categoryColorHex ? colorFromHex(*r.categoryColorHex) : DSColor::gray400()});
    double natureWidth = 0;
    if (r.nature) {
        const QSize pill = tagPillSize(*r.nature);
        natureWidth = pill.width() + 6;
        out.pills.push_back({QRectF(categoryRight - pill.width(), mid - pill.height() / 2.0, pill.width(), pill.height()), *r.nature});
    }
    const QRectF crumb(x + 14, mid - lineHeight(categoryFont) / 2.0, std::max(0.0, categoryWidth - 14 - natureWidth),
                       lineHeight(categoryFont));
    out.texts.push_back({crumb, categoryShown(QFontMetrics(categoryFont), m, int(crumb.width())), m.categoryBreadcrumb,
                         categoryFont, DSColor::gray700()});
    if (r.nature) {
        // The tag follows the breadcrumb rather than the column's end when the breadcrumb is short.
        const double crumbEnd = crumb.left() + std::min<double>(crumb.width(), textWidth(categoryFont, out.texts.back().shown));
        out.pills.back().rect.moveLeft(crumbEnd + 6);
    }

    x = columns.account.x;
    if (r.account) {
        accountChip(out, *r.account, x, mid, columns.account.width);
    } else {
        const QFont dash = Fonts::ui(12);
        out.texts.push_back({QRectF(x, top, columns.account.width, content), QStringLiteral("—"), QString(), dash,
                             DSColor::gray300()});
    }

    // The tags at their measured width: a cut one read "elk" for Selka. Where both do not fit, the
    // direction goes first (the amount's colour says it too); only an owner name wider than the
    // column is left out.
    x = columns.owner.x;
    double px = x;
    std::optional<TagSpec> direction = r.direction;
    if (direction && r.owner &&
        tagPillSize(*direction).width() + kOwnerTagGap + tagPillSize(*r.owner).width() > columns.owner.width + 0.5)
        direction.reset();
    for (const std::optional<TagSpec>& spec : {direction, r.owner}) {
        if (!spec)
            continue;
        const QSize pill = tagPillSize(*spec);
        if (px + pill.width() > x + columns.owner.width + 0.5)
            break;
        out.pills.push_back({QRectF(px, mid - pill.height() / 2.0, pill.width(), pill.height()), *spec});
        px += pill.width() + kOwnerTagGap;
    }
    x = columns.amount.x;

    const QColor amountColor = m.isIncome ? DSColor::income() : DSColor::gray900();
    y = mid - amountHeight / 2.0;
    out.texts.push_back({QRectF(x, y, columns.amount.width, lineHeight(mainFont)), m.mainAmount, QString(), mainFont, amountColor,
                         Qt::AlignRight | Qt::AlignVCenter});
    if (m.secondAmount)
        out.texts.push_back({QRectF(x, y + lineHeight(mainFont) + 1, columns.amount.width, lineHeight(secondFont)), *m.secondAmount,
                             QString(), secondFont, DSColor::gray400(), Qt::AlignRight | Qt::AlignVCenter});
    return out;
}

//! The compact layout's fonts.
struct CompactFonts {
    QFont primary = Fonts::ui(15);
    QFont small = Fonts::ui(11);
    QFont main = Fonts::figures(15, QFont::DemiBold);
    QFont second = Fonts::figures(10);
    QFont date = Fonts::figures(11);
};

//! The compact layout's first line: the descriptions (the first up to two lines) and, on the
//! right, the amounts.
struct CompactLine1 {
    double rightWidth = 0;
    double leftWidth = 0;
    int primaryHeight = 0;
    int height = 0;
};

CompactLine1 compactLine1(const TransactionRowModel& m, const CompactFonts& f, double inner)
{
    CompactLine1 l;
    l.rightWidth = std::max(textWidth(f.main, m.mainAmount), m.secondAmount ? textWidth(f.second, *m.secondAmount) : 0);
    l.leftWidth = std::max(0.0, inner - 12 - l.rightWidth);
    const QFontMetrics primary(f.primary);
    const QRect wrapped = primary.boundingRect(QRect(0, 0, int(l.leftWidth), 2 * primary.lineSpacing()),
                                               Qt::TextWordWrap, m.primaryDesc);
    l.primaryHeight = std::min(wrapped.height(), 2 * primary.lineSpacing());
    const int leftHeight = l.primaryHeight + (m.secondaryDesc ? 1 + lineHeight(f.small) : 0);
    const int rightHeight = lineHeight(f.main) + (m.secondAmount ? 1 + lineHeight(f.second) : 0);
    l.height = std::max(leftHeight, rightHeight);
    return l;
}

//! The compact layout's second line (the tags, the category and the items badge) and third (the
//! date and the account): as tall whatever their texts.
int compactLine2(const TransactionRowModel& m, const CompactFonts& f)
{
    const int pillHeight = tagPillSize(TagSpec{QStringLiteral("支出")}).height();
    const QString badgeCount = m.itemsBadge ? QString::number(*m.itemsBadge) : QString();
    return std::max({pillHeight, lineHeight(f.small), m.itemsBadge ? int(badgeSize(badgeCount).height()) : 0});
}

int compactLine3(const CompactFonts& f)
{
    return std::max(lineHeight(f.date), lineHeight(f.small));
}

//! compactPieces(…).height without placing the texts: what a list measures every row for.
int compactHeight(const TransactionListModel::Row& r, double width)
{
    const CompactFonts f;
    const double inner = std::max(0.0, width - 2 * kPadH);
    double y = kPadVCompact;
    y += compactLine1(r.texts, f, inner).height + kCompactLineGap;
    y += compactLine2(r.texts, f) + kCompactLineGap;
    return int(y + compactLine3(f) + kPadVCompact);
}

Pieces compactPieces(const TransactionListModel::Row& r, double width)
{
    const TransactionRowModel& m = r.texts;
    Pieces out;
    const CompactFonts f;
    const QFont& primaryFont = f.primary;
    const QFont& smallFont = f.small;
    const QFont& mainFont = f.main;
    const QFont& secondFont = f.second;
    const QFont& dateFont = f.date;
    const double inner = std::max(0.0, width - 2 * kPadH);
    double y = kPadVCompact;

    // Line 1: the descriptions (the first up to two lines) and, on the right, the amounts.
    const CompactLine1 l1 = compactLine1(m, f, inner);
    const double rightWidth = l1.rightWidth;
    const double leftWidth = l1.leftWidth;
    const int primaryHeight = l1.primaryHeight;
    const int line1 = l1.height;
    out.texts.push_back({QRectF(kPadH, y, leftWidth, primaryHeight), m.primaryDesc, QString(), primaryFont, DSColor::gray900(),
                         Qt::AlignLeft | Qt::AlignTop, Qt::TextWordWrap});
    if (m.secondaryDesc)
        out.texts.push_back(oneLine(*m.secondaryDesc, smallFont, DSColor::gray400(),
                                    QRectF(kPadH, y + primaryHeight + 1, leftWidth, lineHeight(smallFont))));
    const QColor amountColor = m.isIncome ? DSColor::income() : DSColor::gray900();
    const double right = kPadH + inner;
    out.texts.push_back({QRectF(right - rightWidth, y, rightWidth, lineHeight(mainFont)), m.mainAmount, QString(), mainFont,
                         amountColor, Qt::AlignRight | Qt::AlignVCenter});
    if (m.secondAmount)
        out.texts.push_back({QRectF(right - rightWidth, y + lineHeight(mainFont) + 1, rightWidth, lineHeight(secondFont)),
                             *m.secondAmount, QString(), secondFont, DSColor::gray400(), Qt::AlignRight | Qt::AlignVCenter});
    y += line1 + kCompactLineGap;

    // Line 2: direction, nature, the category, the items badge and, whole at the end, the owner.
    const QString badgeCount = m.itemsBadge ? QString::number(*m.itemsBadge) : QString();
    const int line2 = compactLine2(m, f);
    const double mid2 = y + line2 / 2.0;
    double x = kPadH;
    for (const std::optional<TagSpec>& spec : {r.direction, r.nature}) {
        if (!spec)
            continue;
        const QSize pill = tagPillSize(*spec);
        out.pills.push_back({QRectF(x, mid2 - pill.height() / 2.0, pill.width(), pill.height()), *spec});
        x += pill.width() + 5;
    }
    out.dots.push_back({QRectF(x, mid2 - 3.5, 7, 7), r.categoryColorHex ? colorFromHex(*r.categoryColorHex) : DSColor::gray400()});
    x += 7 + 4;
    double end = right;
    if (r.owner) {
        const QSize pill = tagPillSize(*r.owner);
        out.pills.push_back({QRectF(end - pill.width(), mid2 - pill.height() / 2.0, pill.width(), pill.height()), *r.owner});
        end -= pill.width() + 4;
    }
    if (m.itemsBadge) {
        const QSizeF badge = badgeSize(badgeCount);
        out.badge = QRectF(end - badge.width(), mid2 - badge.height() / 2, badge.width(), badge.height());
        out.badgeCount = badgeCount;
        end -= badge.width() + 5;
    }
    const QRectF crumb(x, mid2 - lineHeight(smallFont) / 2.0, std::max(0.0, end - x), lineHeight(smallFont));
    out.texts.push_back({crumb, categoryShown(QFontMetrics(smallFont), m, int(crumb.width())), m.categoryBreadcrumb, smallFont,
                         DSColor::gray700()});
    y += line2 + kCompactLineGap;

    // Line 3: the date and the account.
    const int line3 = compactLine3(f);
    const double mid3 = y + line3 / 2.0;
    const int dateWidth = textWidth(dateFont, m.displayDate);
    out.texts.push_back({QRectF(kPadH, y, dateWidth + 1, line3), m.displayDate, QString(), dateFont, DSColor::gray500()});
    if (r.account) {
        x = kPadH + dateWidth + 8;
        out.dots.push_back({QRectF(x, mid3 - 1.5, 3, 3), DSColor::gray300()});
        accountChip(out, *r.account, x + 3 + 8, mid3, std::min(110.0, right - (x + 11)));
    }
    out.height = int(y + line3 + kPadVCompact);
    return out;
}

//! Line 1: the title (up to two lines; one in the analysis list) and the amounts; line 2: the
//! date, the category and, at the end of a search result, the spender tag.
Pieces resultPieces(const TransactionListModel::Row& r, double width, bool analysis)
{
    const int titleLines = analysis ? 1 : 2;
    const TransactionRowModel& m = r.texts;
    Pieces out;
    const QFont titleFont = Fonts::ui(ds::fontCallout);
    const QFont mainFont = Fonts::figures(ds::fontBody, QFont::DemiBold);
    const QFont secondFont = Fonts::figures(ds::fontCaption2);
    const QFont dateFont = Fonts::figures(ds::fontCaption);
    const QFont smallFont = Fonts::ui(ds::fontCaption);
    const double left = kPadResultH;
    const double right = std::max(left, width - kPadResultH);
    double y = kPadVRegular;

    const double rightWidth = std::max(textWidth(mainFont, m.mainAmount), m.secondAmount ? textWidth(secondFont, *m.secondAmount) : 0);
    const double titleWidth = std::max(0.0, right - left - ds::spacing - rightWidth);
    const QFontMetrics title(titleFont);
    const QRect wrapped = title.boundingRect(QRect(0, 0, int(titleWidth), titleLines * title.lineSpacing()),
                                            analysis ? 0 : int(Qt::TextWordWrap), m.primaryDesc);
    const int titleHeight = std::clamp(wrapped.height(), title.height(), titleLines * title.lineSpacing());
    // The amount sits on the title's first baseline.
    const double amountTop = y + title.ascent() - QFontMetrics(mainFont).ascent();
    const int rightHeight = int(amountTop - y) + lineHeight(mainFont) + (m.secondAmount ? ds::spacingHairline + lineHeight(secondFont) : 0);
    if (analysis)
        out.texts.push_back(oneLine(m.primaryDesc, titleFont, DSColor::gray900(), QRectF(left, y, titleWidth, titleHeight)));
    else
        out.texts.push_back({QRectF(left, y, titleWidth, titleHeight), m.primaryDesc, QString(), titleFont,
                             DSColor::gray900(), Qt::AlignLeft | Qt::AlignTop, Qt::TextWordWrap});
    const QColor amountColor = m.isIncome ? DSColor::income() : DSColor::gray900();
    out.texts.push_back({QRectF(right - rightWidth, amountTop, rightWidth, lineHeight(mainFont)), m.mainAmount, QString(),
                         mainFont, amountColor, Qt::AlignRight | Qt::AlignVCenter});
    if (m.secondAmount)
        out.texts.push_back({QRectF(right - rightWidth, amountTop + lineHeight(mainFont) + ds::spacingHairline, rightWidth,
                                    lineHeight(secondFont)),
                             *m.secondAmount, QString(), secondFont, DSColor::gray400(), Qt::AlignRight | Qt::AlignVCenter});
    y += std::max(titleHeight, rightHeight) + kCompactLineGap;

    const QSize tag = analysis ? QSize(0, 0) : spenderTagSize(r.spender, true);
    const int line2 = std::max({lineHeight(dateFont), lineHeight(smallFont), tag.height()});
    const double mid = y + line2 / 2.0;
    double x = left;
    const int dateWidth = std::min<int>(textWidth(dateFont, m.displayDate), int(right - left) / 2);
    out.texts.push_back(oneLine(m.displayDate, dateFont, DSColor::gray500(), QRectF(x, y, dateWidth + 1, line2)));
    x += dateWidth + ds::spacingCompact;
    out.dots.push_back({QRectF(x, mid - 1.5, 3, 3), DSColor::gray300()});
    x += 3 + ds::spacingCompact;
    out.dots.push_back({QRectF(x, mid - 3.5, 7, 7), r.categoryColorHex ? colorFromHex(*r.categoryColorHex) : DSColor::gray400()});
    x += 7 + ds::spacingTight;
    const double tagLeft = right - tag.width();
    if (!analysis)
        out.spender = std::pair{QRectF(tagLeft, mid - tag.height() / 2.0, tag.width(), tag.height()), r.spender};
    out.texts.push_back(oneLine(m.categoryBreadcrumb, smallFont, DSColor::gray700(),
                                QRectF(x, y, std::max(0.0, tagLeft - ds::spacingSmall - x), line2)));
    out.height = int(y + line2 + kPadVRegular);
    return out;
}

} // namespace

QString heightKey(const TransactionListModel::Row& row, Layout layout)
{
    const TransactionRowModel& m = row.texts;
    // The regular layout's columns are each one line, whatever their texts; the others wrap or
    // cut the title beside the amounts, and a title's fonts set its line's height.
    // Built in one piece: a long list asks it for every row.
    const QString noAmount;
    const QString& secondAmount = m.secondAmount ? *m.secondAmount : noAmount;
    QString key;
    key.reserve(3 + (layout == Layout::regular ? 0 : 1 + m.primaryDesc.size()) +
                (layout == Layout::compact || layout == Layout::result ? 2 + m.mainAmount.size() + secondAmount.size() : 0) +
                (layout == Layout::result ? 1 + row.spender.size() : 0));
    key += QChar(m.secondaryDesc ? u'd' : u'-');
    key += QChar(m.itemsBadge ? u'b' : u'-');
    key += QChar(m.secondAmount ? u'a' : u'-');
    if (layout == Layout::regular)
        return key;
    key += QChar(u'\x1f');
    key += m.primaryDesc;
    // The analysis list cuts its one-line title: the amounts beside it only narrow it.
    if (layout == Layout::analysis)
        return key;
    key += QChar(u'\x1f');
    key += m.mainAmount;
    key += QChar(u'\x1f');
    key += secondAmount;
    if (layout == Layout::result) {
        key += QChar(u'\x1f');
        key += row.spender;
    }
    return key;
}

int heightOf(const TransactionListModel::Row& row, double width, Layout layout)
{
    return layout == Layout::compact ? compactHeight(row, width) : piecesOf(row, width, layout).height;
}

Pieces piecesOf(const TransactionListModel::Row& row, double width, Layout layout, double ownerWidth)
{
    switch (layout) {
    case Layout::compact:
        return compactPieces(row, width);
    case Layout::result:
        return resultPieces(row, width, false);
    case Layout::analysis:
        return resultPieces(row, width, true);
    case Layout::regular:
        break;
    }
    return regularPieces(row, width, ownerWidth);
}

} // namespace kovalt::txrow
