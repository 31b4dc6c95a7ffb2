// SPDX-License-Identifier: MIT
// Design tokens of every screen: colours in light and dark, radii, spacing, font sizes, the card
// shadow, and the appearance that follows the desktop's colour scheme.
#pragma once

#include "app/kit/ThemeModel.h"
#include "core/records/RgbColor.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

#include <optional>

class QDBusConnection;
class QDBusMessage;
class QPainter;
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
    static const DynamicColor gray700;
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

//! Lengths in logical pixels.
namespace ds {
inline constexpr int radiusSmall = 8;   //!< ghost and icon buttons, segments, custom colour row
inline constexpr int radiusField = 10;  //!< fields, banners, segmented picker
inline constexpr int radiusButton = 12; //!< primary/secondary buttons, shell cards, colour panel
inline constexpr int radiusEmpty = 14;  //!< empty-state card
inline constexpr int radiusCard = 16;   //!< cards and stat cards
inline constexpr int spacingTight = 4;
inline constexpr int spacingSmall = 8;
inline constexpr int spacing = 12;
inline constexpr int spacingLarge = 16;
inline constexpr int spacingSection = 24;
inline constexpr int fontCaption2 = 10;
inline constexpr int fontCaption = 11;
inline constexpr int fontFootnote = 12;
inline constexpr int fontSmall = 13;
inline constexpr int fontBody = 14;
inline constexpr int fontCallout = 15;
inline constexpr int fontHeadline = 17;
inline constexpr int fontLarge = 20;
inline constexpr int fontTitle = 22;
inline constexpr int fontDisplay = 28;
inline constexpr int fontLargeTitle = 26;
} // namespace ds

//! Paints the card shadow under a rounded rectangle: black 6 % blurred 3 px and black 4 % blurred
//! 1 px, both 1 px down. Painted by hand, since an effect per card is slow.
void paintCardShadow(QPainter& painter, const QRectF& rect, double radius);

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

private slots:
    //! The portal's SettingChanged signal: group, key and the value in a variant.
    void onPortalSettingChanged(const QDBusMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    void queryPortal(QDBusConnection& bus);
    void recompute();
    void apply(Appearance appearance);

    Appearance m_appearance = Appearance::Light;
    std::optional<Appearance> m_override;
    std::optional<std::uint32_t> m_portalScheme;
    QPalette m_desktopPalette;
    bool m_installed = false;
    bool m_applying = false;
};

} // namespace kovalt
