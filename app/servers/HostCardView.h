// SPDX-License-Identifier: MIT
// One host of the servers overview as a painted card (the host list's delegate draws it): status
// dot, name and provider tag, the meta line, CPU, memory and disk usage, load, up-time and the age
// of the last report, and the service chips, each as wide as its name, in rows that wrap.
// Also the tone dot the servers screens' widgets share.
#pragma once

#include "app/servers/HostCardModel.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

namespace kovalt::servers {

//! A filled circle in a tone's colour.
class ToneDot : public QWidget {
    Q_OBJECT
public:
    ToneDot(Tone tone, int side, QWidget* parent = nullptr);
    Tone tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
};

//! The fonts of a host card and the line heights that follow from them (made once per list).
struct HostCardFonts {
    HostCardFonts();
    //! A service chip's name: the width it takes whole, and the name as it fits `width`. Hosts
    //! share their services' names, so each is measured once for the list, not at every paint of
    //! every card.
    int chipNameWidth(const QString& name) const;
    QString elidedChipName(const QString& name, int width) const;
    //! A chip of `size` painted as a card shows it, on the card's surface, at `pixelRatio`. Hosts
    //! share their services, so a chip is drawn once for the list and copied at each paint.
    const QPixmap& chipImage(const ServiceChip& chip, QSize size, qreal pixelRatio) const;

    QFont name;
    QFont tag;
    QFont meta;
    QFont caption;
    QFont figures;
    int nameHeight;
    int tagHeight;
    int metaHeight;
    int captionHeight;
    int usageHeight;
    int chipHeight;

private:
    struct ChipImage {
        QRgb tone;
        QSize size;
        qreal pixelRatio;
        QPixmap pixmap;
    };
    struct ChipName {
        int width = 0;
        int elidedTo = -1; //!< the width `elided` fits, or -1
        QString elided;
        std::vector<ChipImage> images;
    };
    ChipName& chipName(const QString& name) const;

    mutable QHash<QString, ChipName> m_chipNames;
    //! The surface, fill and text colours the chip images were drawn in.
    mutable std::array<QRgb, 3> m_chipColours{};
};

//! A card laid out at a width. Every rectangle is relative to the card's top-left corner.
class HostCardView {
public:
    HostCardView(const HostCard& card, int width, const HostCardFonts& fonts);

    //! The card's height at `width`, without laying out its pieces.
    static int heightAt(const HostCard& card, int width, const HostCardFonts& fonts);

    int height() const { return m_height; }
    QRectF statusDot() const { return m_statusDot; }
    QRect nameRect() const { return m_name; }
    QRect tagRect() const { return m_tag; }
    //! The meta line's place, kept also when the line is empty.
    QRect metaRect() const { return m_meta; }
    //! The usage rows (none without metrics), a bar's track, and its fill's width, which has no
    //! upper bound: past the track it runs on under the percentage, up to the row's end.
    const std::vector<QRect>& usageRows() const { return m_usage; }
    QRectF usageTrack(int row) const;
    double usageFillWidth(int row) const;
    //! The row of load, up-time and age with metrics, of the no-data text without.
    QRect bottomRect() const { return m_bottom; }
    //! A service chip's place: its measured width, and a row of its own, cut to it, only when
    //! the name is wider than the card.
    QRect chipRect(int index) const { return m_chips.at(std::size_t(index)); }

    //! Paints the card at `topLeft`, the age of its last report read at `now`.
    void paint(QPainter& painter, QPoint topLeft, const QDateTime& now, bool focusRing) const;

private:
    const HostCard& m_card;
    const HostCardFonts& m_fonts;
    int m_width;
    int m_height = 0;
    QRectF m_statusDot;
    QRect m_name;
    QRect m_tag;
    QRect m_meta;
    std::vector<QRect> m_usage;
    QRect m_bottom;
    std::vector<QRect> m_chips;
};

} // namespace kovalt::servers
