// SPDX-License-Identifier: MIT
// Design tokens of every screen: colours in light and dark, radii, spacing, font sizes, the card
// shadow, and the appearance that follows the desktop's colour scheme.
#pragma once

#include "app/kit/theme/ThemeModel.h"
#include "core/records/RgbColor.h"

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <optional>

class QPainter;
class QWidget;
class QRectF;

namespace kovalt {

//! A colour with a light and a dark value; `operator()` gives the value of the current appearance.
class DynamicColor {
public:
    DynamicColor(QColor light, QColor dark) : m_light(light), m_dark(dark) {}
    explicit DynamicColor(QColor both) : m_light(both), m_dark(both) {}

    QColor resolve(Appearance appearance) const { return appearance == Appearance::Dark ? m_dark : m_light; }
    QColor operator()() const;
    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }

private:
    QColor m_light;
    QColor m_dark;
};

//! The named design colours.
struct DSColor {
    static const DynamicColor indigo;
    static const DynamicColor indigoDeep;
    static const DynamicColor indigoSoft;
    static const DynamicColor indigoRing;
    static const DynamicColor arvel;
    static const DynamicColor selka;
    static const DynamicColor shared;
    static const DynamicColor gray900;
    static const DynamicColor gray800; //!< servers: usage figures, chip and value text
    static const DynamicColor gray700;
    static const DynamicColor gray600; //!< servers, mail and workout chips: labels and secondary text
    static const DynamicColor gray500;
    static const DynamicColor gray400;
    static const DynamicColor gray300;
    static const DynamicColor gray200;
    static const DynamicColor gray100;
    static const DynamicColor gray50;
    static const DynamicColor income;
    static const DynamicColor expense;
    static const DynamicColor warning;
    static const DynamicColor success;

    //! The colour of a spender name: "Arvel", "Selka", "split"/"公共" (shared), else gray400.
    static const DynamicColor& spender(const std::optional<QString>& name);
};

//! The desktop's own semantic colours that the design uses beside the tokens.
struct SystemColor {
    static const DynamicColor controlBackground; //!< cards, fields, unlit pills, icon buttons
    static const DynamicColor windowBackground;  //!< behind sheets
    static const DynamicColor orange;            //!< the error banner's symbol and tint
    static const DynamicColor label;             //!< primary text
    static const DynamicColor secondaryLabel;    //!< dimmed text and quiet fills
    //! The toolkit's standard grey, drawn for a colour text that does not parse.
    static QColor standardGray();
};

//! A colour text drawn as a colour; unreadable text gives the standard grey (see parseHexColor).
QColor colorFromHex(QStringView text);
QColor toQColor(RgbColor color);
//! `color` at the given opacity (0..1).
QColor withAlpha(QColor color, double opacity);

//! Lengths in logical pixels. Views take every radius, spacing, margin and font size that one of
//! these names from here; a value a single screen needs once stays beside it.
namespace ds {
inline constexpr int radiusSmall = 8;   //!< ghost and icon buttons, segments, custom colour row
inline constexpr int radiusField = 10;  //!< fields, banners, segmented picker
inline constexpr int radiusButton = 12; //!< primary/secondary buttons, shell cards, colour panel
inline constexpr int radiusEmpty = 14;  //!< empty-state card
inline constexpr int radiusCard = 16;   //!< cards and stat cards

// Spacing between the items of a layout, smallest first.
inline constexpr int spacingNone = 0;     //!< rows that draw their own separators; blocks stacked edge to edge
inline constexpr int spacingPixel = 1;    //!< a title over its one-line detail in a dense row
inline constexpr int spacingHairline = 2; //!< stacked lines of a row: a name over its detail, an amount over its conversion
inline constexpr int spacingTight = 4;    //!< a symbol inside a pill or chip beside its text; a hint above its field
inline constexpr int spacingCompact = 6;  //!< a symbol beside its label; a title over its subtitle; a short list's rows
inline constexpr int spacingList = 7;     //!< rows of a dashboard card's list; a chip's vertical padding
inline constexpr int spacingSmall = 8;    //!< buttons of one row; items inside a card or field box; pills of a picker
inline constexpr int spacingMedium = 10;  //!< fields of a form; a status symbol beside its block of text; bar items
inline constexpr int spacing = 12;        //!< cards side by side; sections inside a card; a header's title and actions
inline constexpr int spacingLarge = 16;   //!< sections of a sheet; a card's title over its content; row columns
inline constexpr int spacingColumn = 20;  //!< the cards of a page or sheet column
inline constexpr int spacingSection = 24; //!< sections of a sheet's form; groups of a login column

//! The same margin on every side.
constexpr QMargins margins(int all)
{
    return {all, all, all, all};
}
//! `horizontal` left and right, `vertical` top and bottom.
constexpr QMargins margins(int horizontal, int vertical)
{
    return {horizontal, vertical, horizontal, vertical};
}

// Margins around the content of a layout, by what the layout is.
//! A page's scrolling column (overview, ledger, review inbox, import).
inline constexpr QMargins marginPage = margins(spacingSection);
//! The body of a sheet or of a detail pane.
inline constexpr QMargins marginSheet = margins(spacingColumn);
//! A narrow pane's column; the inside of a dashboard or analysis card.
inline constexpr QMargins marginPanel = margins(spacingLarge);
//! A sheet's title bar; the field boxes of a sheet's form.
inline constexpr QMargins marginBar = margins(spacingLarge, spacing);
//! The inside of a small card, field or tinted block.
inline constexpr QMargins marginCard = margins(spacing);
//! A list row, a banner, a sheet's footer.
inline constexpr QMargins marginRow = margins(spacing, spacingMedium);
//! A toolbar, the composer's box, a compact notice.
inline constexpr QMargins marginCompact = margins(spacing, spacingSmall);
//! A centred loading or empty state.
inline constexpr QMargins marginEmpty = margins(40);

// Font sizes (QFont::setPixelSize), smallest first.
inline constexpr int fontCaption2 = 10;    //!< a conversion under an amount; tiny badges and counters
inline constexpr int fontCaption = 11;     //!< secondary lines of a row; tags; notes and errors under a field
inline constexpr int fontFootnote = 12;    //!< field labels; meta lines; dates of a row; banner buttons
inline constexpr int fontSmall = 13;       //!< text of cards and hints; a sheet's bar buttons; chat side texts
inline constexpr int fontBody = 14;        //!< text fields; list and form text
inline constexpr int fontCallout = 15;     //!< the main line of a row; field text in sheets; primary buttons
inline constexpr int fontSubheadline = 16; //!< figures leading a row (account balances, the running timer); banner symbols
inline constexpr int fontHeadline = 17;    //!< titles of sheets and cards; an owner tile's amount
inline constexpr int fontSymbol = 18;      //!< symbols of toolbar, close and result buttons; an amount field's currency sign
inline constexpr int fontLarge = 20;       //!< large figures of tags and previews; file and icon previews
inline constexpr int fontTitle = 22;       //!< page and sheet headings; the amount being typed in a form
inline constexpr int fontLargeTitle = 26;  //!< the amount of a review row and of the dashboard finance card
inline constexpr int fontDisplay = 28;     //!< stat card values; a draft's amount; empty-state symbols
} // namespace ds

//! Paints the card shadow under a rounded rectangle: black 6 % blurred 3 px and black 4 % blurred
//! 1 px, both 1 px down. Painted by hand, since an effect per card is slow.
//! The pixels come from tiles kept per radius wherever the card lies on whole device pixels.
void paintCardShadow(QPainter& painter, const QRectF& rect, double radius);
//! How far the card shadow reaches out of its rectangle (the largest blur and the 1 px down), with
//! a pixel of antialiasing.
inline constexpr int kCardShadowReach = 5;
//! The same shadow filled ring by ring, at any transform: what the tiles are painted from.
void paintCardShadowRings(QPainter& painter, const QRectF& rect, double radius);

//! The current appearance. It follows the desktop: the portal's colour-scheme setting over D-Bus,
//! else the lightness of the desktop palette, re-read on palette changes; tests and screenshots
//! pin it with setOverride. A change re-colours the application palette, so standard widgets
//! follow, and emits changed().
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& shared();

    Appearance appearance() const { return m_appearance; }
    bool isDark() const { return m_appearance == Appearance::Dark; }

    //! Starts following the desktop (call once, after the QApplication exists).
    void install();
    //! Pins the appearance (none follows the desktop again).
    void setOverride(std::optional<Appearance> appearance);

    //! The application palette of an appearance, built from the tokens.
    static QPalette palette(Appearance appearance);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    void recompute();
    void apply(Appearance appearance);

    Appearance m_appearance = Appearance::Light;
    std::optional<Appearance> m_override;
    std::optional<std::uint32_t> m_portalScheme;
    QPalette m_desktopPalette;
    bool m_installed = false;
    bool m_applying = false;
};

//! `widget` fills its background with the window colour of the current appearance, and follows
//! a change of appearance.
void fillWithWindowBackground(QWidget* widget);

} // namespace kovalt
