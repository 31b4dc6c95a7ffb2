// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountComponents.h"

#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QPainter>

namespace kovalt {
namespace {

//! Draws `text` on one line inside `rect`, shrinking the font down to `minScale` before eliding.
void drawFitted(QPainter& p, const QRectF& rect, const QString& text, QFont font, double minScale, int flags)
{
    // Works in whole pixels, so the font must have been given a pixel size: for one set in points
    // pixelSize() is -1, the loop does not run and the text is only elided. With 16 px and a scale
    // of 0.6 the lower bound is int(9.6) = 9, so sizes 16 down to 9 are tried.
    const int full = font.pixelSize();
    for (int size = full; size >= int(full * minScale); --size) {
        font.setPixelSize(size);
        // Stops at the largest size that fits. If none does, the font stays at the smallest size
        // tried and the elision below cuts the text.
        if (QFontMetricsF(font).horizontalAdvance(text) <= rect.width())
            break;
    }
    p.setFont(font);
    p.drawText(rect, flags, QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width())));
}

} // namespace

// Gives back the theme token, not a finished colour. Painters call it on the spot, as in
// toneColor(s.tone)(), so the colour is looked up again at each paint.
const DynamicColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Gray900:
        return DSColor::gray900;
    case Tone::Gray500:
        return DSColor::gray500;
    case Tone::Gray400:
        return DSColor::gray400;
    case Tone::Success:
        return DSColor::success;
    case Tone::Warning:
        return DSColor::warning;
    case Tone::Indigo:
        return DSColor::indigo;
    case Tone::Expense:
        return DSColor::expense;
    case Tone::Income:
        return DSColor::income;
    case Tone::Shared:
        return DSColor::shared;
    // Leaves the switch for the return below, which also covers a value outside the enum. With no
    // default label, a compiler can warn when a new tone is not handled.
    case Tone::Selka:
        break;
    }
    return DSColor::selka;
}

// ---- AccountIcon --------------------------------------------------------------------------------

AccountIcon::AccountIcon(const Account& account, int size, QWidget* parent)
    : QWidget(parent), m_account(account), m_size(size)
{
    setFixedSize(size, size);
    followTheme(this);
}

void AccountIcon::setAccount(const Account& account)
{
    // A repaint is enough: the tile's size comes from m_size, not from the account, so the layout
    // is not affected.
    m_account = account;
    update();
}

// Static, so that AccountRow::paint can draw the same tile without a child widget. All measures
// scale with the width of the rect: at 32 the corner radius is 8.96, icon text is 16 px and a
// symbol int(14.08) = 14. The save and restore pair hands the caller's painter back unchanged.
void AccountIcon::paint(QPainter& p, const QRectF& r, const Account& account)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double size = r.width();
    const QColor color = colorFromHex(account.color);
    p.fillPath(roundedPath(r, 0.28 * size), withAlpha(color, 0.16));
    // The account's own icon text wins and is drawn in the label colour; only the fallback symbol
    // takes the account colour.
    if (!account.icon.isEmpty()) {
        p.setFont(Fonts::ui(int(0.5 * size)));
        p.setPen(SystemColor::label());
        p.drawText(r, Qt::AlignCenter, account.icon);
    } else {
        Symbols::paint(p, r, account.fallbackSymbol(), int(0.44 * size), color);
    }
    p.restore();
}

void AccountIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_account);
}

// ---- AccountRow ---------------------------------------------------------------------------------

AccountRow::AccountRow(const Account& account, const QString& subtitle, bool showChevron, QWidget* parent)
    : QWidget(parent), m_account(account), m_subtitle(subtitle), m_showChevron(showChevron)
{
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

// Lays the row out from the right: the chevron first, then the balance at its full width, and the
// name and subtitle share what is left. A long name is therefore elided while the balance is not.
void AccountRow::paint(QPainter& p, const QRect& rect, const Account& account, const QString& subtitle, bool showChevron)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect.adjusted(12, 8, -12, -8);
    // The icon, the chevron and both text blocks are centred on this line. In a 64 high rect at y
    // 0, r covers 8 to 55, its integer centre is 31 and mid becomes 31.5.
    const double mid = r.center().y() + 0.5;
    AccountIcon::paint(p, QRectF(r.left(), mid - 16, 32, 32), account);
    // QRect::right() is left + width - 1, so one is added to get the outer edge.
    double right = r.right() + 1;
    if (showChevron) {
        Symbols::paint(p, QRectF(right - 14, mid - 7, 14, 14), u"chevron.right", 12, DSColor::gray300());
        // The chevron's 14 px and a 12 px gap; without a chevron the balance moves out to the
        // edge.
        right -= 14 + 12;
    }
    const QFont balanceFont = Fonts::figures(14, QFont::DemiBold);
    const QString balance = DSFormat::amountGrouped(account.system_balance, account.currency);
    const QFont statusFont = Fonts::ui(10); // 10.5 in the design, rounded to whole pixels
    const QString status = account.has_baseline ? QString() : QStringLiteral("未校准基准");
    // The wider of the two lines sets the column, so neither the balance nor the status can run
    // into the name.
    const double balanceWidth = std::max(QFontMetricsF(balanceFont).horizontalAdvance(balance),
                                         status.isEmpty() ? 0.0 : QFontMetricsF(statusFont).horizontalAdvance(status));
    const double balanceHeight = QFontMetricsF(balanceFont).height();
    // Includes the 1 px gap between the lines, which is why the status rect below takes 1 off
    // again. With no status the height is 0 and the balance is centred alone.
    const double statusHeight = status.isEmpty() ? 0 : QFontMetricsF(statusFont).height() + 1;
    const double trailingTop = mid - (balanceHeight + statusHeight) / 2;
    p.setPen(DSColor::gray900());
    p.setFont(balanceFont);
    p.drawText(QRectF(right - balanceWidth, trailingTop, balanceWidth, balanceHeight), Qt::AlignRight | Qt::AlignVCenter,
               balance);
    if (!status.isEmpty()) {
        p.setFont(statusFont);
        p.setPen(DSColor::gray400());
        p.drawText(QRectF(right - balanceWidth, trailingTop + balanceHeight + 1, balanceWidth, statusHeight - 1),
                   Qt::AlignRight | Qt::AlignVCenter, status);
    }
    const double left = r.left() + 32 + 12;
    // In a 360 wide row with a chevron and a 90 px balance, right is 322 and left is 56, which
    // leaves 322 - 90 - 12 - 56 = 164. The lower bound keeps a very narrow row from giving a
    // negative width.
    const double textWidth = std::max(0.0, right - balanceWidth - 12 - left);
    const QFont nameFont = Fonts::ui(15, QFont::Medium);
    const QFont subFont = Fonts::ui(11);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double subHeight = QFontMetricsF(subFont).height();
    const double top = mid - (nameHeight + 1 + subHeight) / 2;
    p.setFont(nameFont);
    p.setPen(DSColor::gray900());
    p.drawText(QRectF(left, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(account.name, Qt::ElideRight, int(textWidth)));
    p.setFont(subFont);
    p.setPen(DSColor::gray400());
    p.drawText(QRectF(left, top + nameHeight + 1, textWidth, subHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(subFont).elidedText(subtitle, Qt::ElideRight, int(textWidth)));
    p.restore();
}

void AccountRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), m_account, m_subtitle, m_showChevron);
}

// ---- NetWorthHeroCard ---------------------------------------------------------------------------

NetWorthHeroCard::NetWorthHeroCard(const NetWorth& netWorth, std::optional<QString> caption, QWidget* parent)
    : QWidget(parent), m_netWorth(netWorth), m_caption(std::move(caption))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followTheme(this);
}

int NetWorthHeroCard::heightForWidth(int) const
{
    // Adds up the same steps paintEvent takes, so a spacing changed in one must be changed in the
    // other or the last row is cut off or leaves a gap. The width plays no part because every text
    // stays on one line.
    const int title = QFontMetrics(Fonts::ui(12, QFont::Medium)).height();
    const int caption = m_caption ? QFontMetrics(Fonts::ui(11)).height() + 12 : 0;
    const int row = 9 + QFontMetrics(Fonts::figures(16, QFont::DemiBold)).height() + 1 +
                    QFontMetrics(Fonts::figures(11)).height() + 9;
    // In painting order: top margin, title and caption, the gap after the title, 2 above the bar,
    // the 9 px bar, 12 + 4 below it, three rows, two 1 px dividers and the bottom margin.
    return 16 + title + caption + 12 + 2 + 9 + 12 + 4 + 3 * row + 2 + 16;
}

QSize NetWorthHeroCard::sizeHint() const
{
    return {420, heightForWidth(420)};
}

void NetWorthHeroCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill is half a pixel smaller on each side than the rect the border is stroked on, so its
    // edge does not show outside the border.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(roundedPath(card, 16), SystemColor::controlBackground());
    strokeInside(p, QRectF(rect()), 16, DSColor::gray200(), 1);
    const QRectF c = QRectF(rect()).adjusted(16, 16, -16, -16);
    double y = c.top();
    QFont titleFont = Fonts::ui(12, QFont::Medium);
    // Letter spacing changes only the width, so heightForWidth can measure the title without it.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(titleFont);
    p.setPen(DSColor::gray400());
    const double titleHeight = QFontMetricsF(titleFont).height();
    p.drawText(QRectF(c.left(), y, c.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("资产构成"));
    y += titleHeight + 12;
    // Tests presence, not content, as heightForWidth does: a caption that is set but empty still
    // takes up its line.
    if (m_caption) {
        const QFont f = Fonts::ui(11);
        p.setFont(f);
        const double h = QFontMetricsF(f).height();
        p.drawText(QRectF(c.left(), y, c.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(*m_caption, Qt::ElideRight, int(c.width())));
        y += h + 12;
    }
    const auto segments = netWorthSegments(m_netWorth);
    y += 2;
    const QRectF bar(c.left(), y, c.width(), 9);
    p.save();
    // The clip rounds the ends of the bar, so the parts can be plain rectangles. It has to be
    // lifted by the restore below before the rows are drawn, or they would be clipped away.
    p.setClipPath(capsulePath(bar));
    double total = 0;
    for (const NetWorthSegment& s : segments)
        total += s.fraction;
    // The fractions add up to about 1, or to 0 when no part has a positive value; then the whole
    // bar is grey.
    if (total <= 0) {
        p.fillRect(bar, DSColor::gray200());
    } else {
        double x = bar.left();
        for (const NetWorthSegment& s : segments) {
            // With a 388 px bar, fractions of 0.5, 0.3 and 0.2 give 194, 116.4 and 77.6 px, each
            // starting where the last ended.
            const double w = s.fraction * bar.width();
            p.fillRect(QRectF(x, bar.top(), w, bar.height()), toneColor(s.tone)());
            x += w;
        }
    }
    p.restore();
    y += 9 + 12 + 4;
    const QFont labelFont = Fonts::ui(15, QFont::Medium);
    const QFont audFont = Fonts::figures(16, QFont::DemiBold);
    const QFont cnyFont = Fonts::figures(11);
    const double audHeight = QFontMetricsF(audFont).height();
    const double cnyHeight = QFontMetricsF(cnyFont).height();
    const double rowHeight = 9 + audHeight + 1 + cnyHeight + 9;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const NetWorthSegment& s = segments[i];
        // Dividers go between rows only, two for three parts, which is the lone 2 after the rows
        // in heightForWidth.
        if (i > 0) {
            p.fillRect(QRectF(c.left(), y, c.width(), 1), DSColor::gray100());
            y += 1;
        }
        const double mid = y + rowHeight / 2;
        // drawPath would otherwise outline the swatch with the pen left from the previous text.
        // The pen is set again before the label is drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(toneColor(s.tone)());
        p.drawPath(roundedPath(QRectF(c.left(), mid - 5, 10, 10), 3));
        p.setFont(labelFont);
        p.setPen(DSColor::gray700());
        const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(s.label) + 2;
        p.drawText(QRectF(c.left() + 20, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, s.label);
        // The figures get everything right of the label: with a labelWidth of 62 in a 388 px wide
        // content area, 388 - 20 - 62 - 8 = 298.
        const QRectF figures(c.left() + 20 + labelWidth + 8, y + 9, c.right() - (c.left() + 20 + labelWidth + 8), audHeight);
        p.setPen(DSColor::gray900());
        drawFitted(p, figures, DSFormat::amountGrouped(s.value, QStringLiteral("AUD")), audFont, 0.6,
                   Qt::AlignRight | Qt::AlignVCenter);
        p.setPen(DSColor::gray400());
        // The same box moved down one line. Without a usable rate the text is a single blank, so
        // the row looks empty here but keeps its height.
        drawFitted(p, figures.translated(0, audHeight + 1), netWorthYuanLine(s.value, m_netWorth.fx_cny_aud), cnyFont, 0.6,
                   Qt::AlignRight | Qt::AlignVCenter);
        y += rowHeight;
    }
}

// ---- BalanceReconRow ----------------------------------------------------------------------------

BalanceReconRow::BalanceReconRow(const Account& account, QWidget* parent)
    : QWidget(parent), m_columns(balanceReconColumns(account))
{
    // The columns are worked out once, in the initialiser above, and there is no setter; a changed
    // account needs a new row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    followTheme(this);
}

void BalanceReconRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QPainterPath shape = roundedPath(r, 12);
    p.fillPath(shape, SystemColor::controlBackground());
    p.save();
    // Keeps the square tint of an emphasized outer column inside the rounded corners. The border
    // is stroked after the restore so that this clip does not cut it.
    p.setClipPath(shape);
    // Two pixels are set aside for the dividers: at 420 wide each cell is 139.33, and the cells
    // start at 0, 140.33 and 280.67.
    const double w = (r.width() - 2) / 3;
    const QFont labelFont = Fonts::ui(10);
    const QFont valueFont = Fonts::figures(17, QFont::DemiBold);
    for (int i = 0; i < 3; ++i) {
        const ReconColumn& col = m_columns[std::size_t(i)];
        const QRectF cell(r.left() + i * (w + 1), r.top(), w, r.height());
        if (col.emphasized)
            p.fillRect(cell, withAlpha(DSColor::warning(), 0.08));
        const QRectF inner = cell.adjusted(8, 12, -8, -12);
        // Room for two lines, since a label may wrap. Bottom alignment keeps a one-line label
        // close to its value, and the values stay level across the columns.
        const double labelHeight = QFontMetricsF(labelFont).height() * 2;
        p.setFont(labelFont);
        p.setPen(DSColor::gray500());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), labelHeight), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                   col.label);
        p.setPen(toneColor(col.tone)());
        drawFitted(p, QRectF(inner.left(), inner.top() + labelHeight + 3, inner.width(), inner.height() - labelHeight - 3), col.value,
                   valueFont, 0.7, Qt::AlignHCenter | Qt::AlignVCenter);
        // QRectF::right() is left + width, without QRect's minus one, so the line fills exactly
        // the pixel left between two cells.
        if (i < 2)
            p.fillRect(QRectF(cell.right(), r.top(), 1, r.height()), DSColor::gray200());
    }
    p.restore();
    strokeInside(p, r, 12, DSColor::gray200(), 1);
}

// ---- CashFlowStatRow ----------------------------------------------------------------------------

CashFlowStatRow::CashFlowStatRow(double inflow, double outflow, double net, const QString& currency, QWidget* parent)
    : QWidget(parent), m_tiles(cashFlowTiles(inflow, outflow, net, currency))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    followTheme(this);
}

void CashFlowStatRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three tiles with two 12 px gaps: at 420 wide each is 132 and they start at 0, 144 and 288.
    const double w = (width() - 2 * 12.0) / 3;
    const QFont labelFont = Fonts::ui(11);
    const QFont valueFont = Fonts::figures(17, QFont::DemiBold);
    for (int i = 0; i < 3; ++i) {
        const FlowTile& tile = m_tiles[std::size_t(i)];
        const QRectF cell(i * (w + 12), 0, w, height());
        p.fillPath(roundedPath(cell, 10), SystemColor::controlBackground());
        strokeInside(p, cell, 10, DSColor::gray200(), 1);
        const QRectF inner = cell.adjusted(13, 10, -13, -10);
        const double labelHeight = QFontMetricsF(labelFont).height();
        p.setFont(labelFont);
        p.setPen(DSColor::gray500());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter, tile.label);
        p.setPen(toneColor(tile.tone)());
        // The value takes the height left under the label and may shrink from 17 px to int(10.2) =
        // 10 before it is elided.
        drawFitted(p, QRectF(inner.left(), inner.top() + labelHeight + 3, inner.width(), inner.height() - labelHeight - 3),
                   tile.value, valueFont, 0.6, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

} // namespace kovalt
