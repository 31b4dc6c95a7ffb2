// SPDX-License-Identifier: MIT
#include "app/servers/HostCardView.h"

#include "app/kit/layout/FlowLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kovalt::servers {

namespace {

// Sizes of the card's own pieces.
constexpr int kStatusDot = 9;
constexpr int kChipDot = 6;
constexpr int kChipPadX = 7;
constexpr int kChipPadY = 3;
constexpr int kChipRadius = 6;
constexpr int kTagPadX = 8;
constexpr int kTagPadY = 2;
constexpr int kTagRadius = 6;
constexpr int kUsageLabelWidth = 30;
constexpr int kUsagePercentWidth = 34;
constexpr int kUsageBarHeight = 6;
// heightAt reserves this many rows and the constructor lays out as many, while paint and
// usageFillWidth use a row's index to read `card.usage`. A card with metrics must therefore carry
// at least three usage entries.
constexpr int kUsageRows = 3;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

//! Every chip at its measured width, cut only where even a row of its own is narrower.
std::vector<QSizeF> chipSizes(const HostCard& card, int rowWidth, const HostCardFonts& fonts)
{
    std::vector<QSizeF> sizes;
    sizes.reserve(card.chips.size());
    for (const ServiceChip& chip : card.chips) {
        // Padding on both sides, the dot, the gap and the name: a name 40 wide needs 14 + 6 + 40 =
        // 60 plus `spacingTight`. chipImage takes the same pieces off again to find the name's
        // room, so the two must change together.
        const int natural = 2 * kChipPadX + kChipDot + ds::spacingTight + fonts.chipNameWidth(chip.name);
        sizes.emplace_back(std::min(natural, rowWidth), fonts.chipHeight);
    }
    return sizes;
}

//! The chips' rows: a chip starts a new one where it would pass the card's edge.
int chipsHeight(const std::vector<QSizeF>& sizes, int rowWidth)
{
    // The spacings must equal those the constructor gives to `placements`, or the height kept for
    // the chips would not match the rows they are placed in.
    return int(FlowLayout::sizeThatFits(double(rowWidth), sizes, ds::spacingTight, ds::spacingTight).height());
}

//! The width a label takes for `text` in `font`.
int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft, text).width();
}

} // namespace

// ---- dot ----------------------------------------------------------------------------------------

ToneDot::ToneDot(Tone tone, int side, QWidget* parent) : QWidget(parent), m_tone(tone)
{
    setFixedSize(side, side);
    followTheme(this);
}

void ToneDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is looked up at each paint instead of being stored, so a repaint uses the one
    // that applies then.
    painter.setBrush(toneColor(m_tone)());
    painter.drawEllipse(QRectF(rect()));
}

// ---- card ---------------------------------------------------------------------------------------

HostCardFonts::HostCardFonts()
    : name(Fonts::ui(ds::fontCallout, QFont::Medium)), tag(Fonts::ui(ds::fontCaption, QFont::DemiBold)),
      meta(Fonts::mono(ds::fontCaption)), caption(Fonts::ui(ds::fontCaption)), figures(Fonts::figures(ds::fontCaption)),
      nameHeight(QFontMetrics(name).height()), tagHeight(QFontMetrics(tag).height() + 2 * kTagPadY),
      metaHeight(QFontMetrics(meta).height()), captionHeight(QFontMetrics(caption).height()),
      usageHeight(std::max(captionHeight, kUsageBarHeight)), chipHeight(captionHeight + 2 * kChipPadY)
{
}

// Finds the name's entry or measures it and adds one. The result refers into the hash, and adding
// another name may move the entries, so it must not be kept across a lookup of a different name.
// The advance is rounded up (40.2 becomes 41), so a chip at its natural width has room for the
// whole name.
HostCardFonts::ChipName& HostCardFonts::chipName(const QString& name) const
{
    auto at = m_chipNames.find(name);
    if (at == m_chipNames.end())
        at = m_chipNames.insert(name, ChipName{int(std::ceil(QFontMetricsF(caption).horizontalAdvance(name)))});
    return *at;
}

int HostCardFonts::chipNameWidth(const QString& name) const
{
    return chipName(name).width;
}

QString HostCardFonts::elidedChipName(const QString& name, int width) const
{
    ChipName& measured = chipName(name);
    // Only the latest width is remembered: the same width again returns the stored text, another
    // one elides anew and replaces it. The initial -1 makes a first request for a real width
    // compute the text.
    if (measured.elidedTo != width) {
        measured.elided = QFontMetrics(caption).elidedText(name, Qt::ElideRight, width);
        measured.elidedTo = width;
    }
    return measured.elided;
}

// Looks for an image of this name with the same tone colour, size and pixel ratio, and paints one
// when there is none. The returned reference points into the name's image list, which a later call
// may clear or regrow, so use it before asking for the next chip.
const QPixmap& HostCardFonts::chipImage(const ServiceChip& chip, QSize size, qreal pixelRatio) const
{
    const QColor surface = SystemColor::controlBackground();
    const QColor fill = DSColor::gray100();
    const QColor text = DSColor::gray800();
    // The tone's colour is compared per image, not with the three shared colours below, because
    // chips of one name can differ in tone between hosts.
    const QColor tone = toneColor(chip.tone)();
    // Another theme: every chip is drawn again.
    const std::array<QRgb, 3> colours{surface.rgba(), fill.rgba(), text.rgba()};
    if (colours != m_chipColours) {
        for (ChipName& name : m_chipNames)
            name.images.clear();
        m_chipColours = colours;
    }
    ChipName& named = chipName(chip.name);
    for (const ChipImage& image : named.images) {
        if (image.tone == tone.rgba() && image.size == size && image.pixelRatio == pixelRatio)
            return image.pixmap;
    }
    // The pixmap is allocated in device pixels, then given its ratio so that the painter works in
    // card units: a 60 by 21 chip at ratio 2 has 120 by 42 pixels and is still drawn as 60 by 21.
    // The ratio has to be set before the painter starts.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // The corners outside the rounded fill keep this colour, so the chip blends into the card it
    // is copied onto; this is why the surface colour also decides whether cached images are still
    // usable.
    pixmap.fill(surface);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box(QPoint(0, 0), size);
    painter.fillPath(roundedPath(QRectF(box), kChipRadius), fill);
    // QRect::center gives a whole row, and the added 0.5 moves to that row's middle: in a box 21
    // high the centre is row 10, so the dot starts at 10 - 3 + 0.5 = 7.5, with 7.5 left below it.
    const QRectF dot(box.left() + kChipPadX, box.center().y() - kChipDot / 2.0 + 0.5, kChipDot, kChipDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    painter.drawEllipse(dot);
    const int textLeft = int(dot.right()) + ds::spacingTight;
    // QRect::right is the last column inside the box, hence the + 1. For a chip 60 plus
    // `spacingTight` wide the line comes out 40 wide, exactly the name width chipSizes started
    // from.
    const QRect line(textLeft, box.top(), box.right() - kChipPadX - textLeft + 1, box.height());
    painter.setFont(caption);
    painter.setPen(text);
    // This looks up the same name again, which is already in the hash, so nothing is inserted and
    // `named` stays valid.
    painter.drawText(line, kLeft, elidedChipName(chip.name, line.width()));
    painter.end();
    // A chip of another size is one of a width the list no longer has.
    std::erase_if(named.images, [&](const ChipImage& image) { return image.size != size || image.pixelRatio != pixelRatio; });
    named.images.push_back({tone.rgba(), size, pixelRatio, pixmap});
    return named.images.back().pixmap;
}

// Adds up the same heights and gaps as the constructor, in the same order. Any change to the
// vertical layout has to be made in both, or the height reported here and that of the painted card
// drift apart.
int HostCardView::heightAt(const HostCard& card, int width, const HostCardFonts& fonts)
{
    const QMargins margins = ds::marginCard;
    const int inner = width - margins.left() - margins.right();
    int height = margins.top() + std::max({kStatusDot, fonts.nameHeight, fonts.tagHeight}) + ds::spacingSmall +
                 fonts.metaHeight + ds::spacingSmall;
    if (card.hasMetrics)
        height += kUsageRows * (fonts.usageHeight + ds::spacingSmall) + ds::spacingTight + fonts.captionHeight;
    else
        height += fonts.captionHeight;
    if (!card.chips.empty())
        height += ds::spacingSmall + chipsHeight(chipSizes(card, inner, fonts), inner);
    return height + margins.bottom();
}

// The view keeps references to `card` and `fonts`, not copies, so both must outlive it.
HostCardView::HostCardView(const HostCard& card, int width, const HostCardFonts& fonts)
    : m_card(card), m_fonts(fonts), m_width(width)
{
    const QMargins margins = ds::marginCard;
    const int left = margins.left();
    const int inner = width - margins.left() - margins.right();
    int y = margins.top();

    // The header row, each piece centred in it: dot, name, and the tag at the row's end.
    const int header = std::max({kStatusDot, fonts.nameHeight, fonts.tagHeight});
    m_statusDot = QRectF(left, y + (header - kStatusDot) / 2, kStatusDot, kStatusDot);
    const QSize tag(QFontMetrics(fonts.tag).horizontalAdvance(card.tag) + 2 * kTagPadX, fonts.tagHeight);
    // The tag is placed before the name, because the name gets only what the tag leaves.
    m_tag = QRect(QPoint(left + inner - tag.width(), y + (header - tag.height()) / 2), tag);
    const int nameLeft = left + kStatusDot + ds::spacingSmall;
    const int nameRoom = std::max(0, m_tag.left() - ds::spacingSmall - nameLeft);
    // The box ends with the name when it is short and at the free room when it is long: a name 120
    // wide with 90 free gets 90, and paint elides it to that. With no room left the width is 0,
    // never negative.
    m_name = QRect(nameLeft, y + (header - fonts.nameHeight) / 2, std::min(textWidth(fonts.name, card.name), nameRoom),
                   fonts.nameHeight);
    y += header + ds::spacingSmall;

    m_meta = QRect(left, y, inner, fonts.metaHeight);
    y += fonts.metaHeight + ds::spacingSmall;

    if (card.hasMetrics) {
        for (int i = 0; i < kUsageRows; ++i) {
            m_usage.emplace_back(left, y, inner, fonts.usageHeight);
            y += fonts.usageHeight + ds::spacingSmall;
        }
        m_bottom = QRect(left, y + ds::spacingTight, inner, fonts.captionHeight);
    } else {
        m_bottom = QRect(left, y, inner, fonts.captionHeight);
    }
    // QRect::bottom is the last row inside the rectangle: a row at 100 that is 14 high ends at
    // 113, so the next piece starts at 114.
    y = m_bottom.bottom() + 1;

    if (!card.chips.empty()) {
        y += ds::spacingSmall;
        const std::vector<QSizeF> sizes = chipSizes(card, inner, fonts);
        // The places come back in the order of the sizes, so `m_chips` runs parallel to
        // `card.chips`, which paint relies on.
        const std::vector<QPointF> places =
            FlowLayout::placements(QRectF(left, y, inner, 0), sizes, ds::spacingTight, ds::spacingTight);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            m_chips.emplace_back(places[i].toPoint(), sizes[i].toSize());
        y += chipsHeight(sizes, inner);
    }
    m_height = y + margins.bottom();
}

QRectF HostCardView::usageTrack(int row) const
{
    const QRect r = m_usage.at(std::size_t(row));
    const double left = r.left() + kUsageLabelWidth + ds::spacingSmall;
    // What is left between the label and percentage columns and their gaps: a row 300 wide leaves
    // 300 - 30 - 34 = 236 less two `spacingSmall`. A card too narrow for the columns gets an empty
    // track, not a negative one.
    const double width = std::max(0.0, double(r.right() + 1) - left - ds::spacingSmall - kUsagePercentWidth);
    return {left, r.top() + (r.height() - kUsageBarHeight) / 2.0, width, double(kUsageBarHeight)};
}

double HostCardView::usageFillWidth(int row) const
{
    // At 50 % a track of 200 is filled to 100; at 120 % the result is 240, past the track's end.
    // paint passes the row's right edge along with it.
    return usageTrack(row).width() * usageFill(m_card.usage.at(std::size_t(row)).pct);
}

void HostCardView::paint(QPainter& painter, QPoint topLeft, const QDateTime& now, bool focusRing) const
{
    painter.save();
    // From here on everything is drawn in the card's own coordinates, as the constructor laid it
    // out; the final restore undoes this shift and the pens, brushes and fonts set on the way.
    painter.translate(topLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface(0, 0, m_width, m_height);
    paintCardSurface(painter, surface);
    if (focusRing)
        strokeInside(painter, surface, ds::radiusEmpty, DSColor::indigo(), 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(toneColor(m_card.status)());
    painter.drawEllipse(m_statusDot);
    painter.setFont(m_fonts.name);
    painter.setPen(DSColor::gray900());
    painter.drawText(m_name, kLeft, QFontMetrics(m_fonts.name).elidedText(m_card.name, Qt::ElideRight, m_name.width()));
    painter.fillPath(roundedPath(QRectF(m_tag), kTagRadius), DSColor::indigoSoft());
    painter.setFont(m_fonts.tag);
    painter.setPen(DSColor::indigo());
    painter.drawText(m_tag, Qt::AlignCenter, m_card.tag);

    painter.setFont(m_fonts.meta);
    painter.setPen(DSColor::gray700());
    painter.drawText(m_meta, kLeft, m_card.meta);

    for (int i = 0; i < int(m_usage.size()); ++i) {
        const QRect row = m_usage[std::size_t(i)];
        const UsageRow& usage = m_card.usage[std::size_t(i)];
        // The bar goes first because a fill above 100 % reaches under the percentage, which must
        // be drawn over it.
        paintLevel(painter, usageTrack(i), usageFillWidth(i), row.right() + 1, toneColor(usageTone(usage.pct))());
        painter.setFont(m_fonts.caption);
        painter.setPen(DSColor::gray600());
        painter.drawText(QRect(row.left(), row.top(), kUsageLabelWidth, row.height()), kLeft, usage.label);
        painter.setFont(m_fonts.figures);
        painter.setPen(DSColor::gray800());
        painter.drawText(QRect(row.right() + 1 - kUsagePercentWidth, row.top(), kUsagePercentWidth, row.height()),
                         Qt::AlignRight | Qt::AlignVCenter, percentText(usage.pct));
    }

    painter.setFont(m_fonts.caption);
    if (m_card.hasMetrics) {
        // Load and up-time from the start, the age at the end.
        painter.setPen(DSColor::gray600());
        const int uptimeLeft = m_bottom.left() + textWidth(m_fonts.caption, m_card.load) + ds::spacingLarge;
        painter.drawText(m_bottom, kLeft, m_card.load);
        // Only the left edge moves, to where the load text ends plus `spacingLarge`, so the
        // up-time follows a load of any length.
        painter.drawText(m_bottom.adjusted(uptimeLeft - m_bottom.left(), 0, 0, 0), kLeft, m_card.uptime);
        const QString age = relativeTime(m_card.reportedAt, now);
        painter.setPen(DSColor::gray400());
        // The rectangle is narrowed from the left to the age's own width: in a row 300 wide an age
        // of 60 moves the edge by 240, so the text ends at the row's right edge.
        painter.drawText(m_bottom.adjusted(m_bottom.width() - textWidth(m_fonts.caption, age), 0, 0, 0), kLeft, age);
    } else {
        painter.setPen(DSColor::gray400());
        painter.drawText(m_bottom, kLeft, m_card.noMetrics);
    }

    // The chips are cached bitmaps, so they must be made for the density of the device painted on;
    // without a device the ratio is 1.
    const qreal pixelRatio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    for (int i = 0; i < int(m_card.chips.size()); ++i) {
        const QRect& chip = m_chips[std::size_t(i)];
        painter.drawPixmap(chip.topLeft(), m_fonts.chipImage(m_card.chips[std::size_t(i)], chip.size(), pixelRatio));
    }
    painter.restore();
}

} // namespace kovalt::servers
