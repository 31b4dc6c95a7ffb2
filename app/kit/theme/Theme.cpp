// SPDX-License-Identifier: MIT
#include "app/kit/theme/Theme.h"

#include "app/kit/theme/ColorText.h"
#include "platform/PortalSettings.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kovalt {
namespace {

QColor hex(const char* text)
{
    return QColor(QString::fromLatin1(text));
}


} // namespace

QColor DynamicColor::operator()() const
{
    return resolve(Theme::shared().appearance());
}

const DynamicColor DSColor::indigo{hex("#4F46E5"), hex("#6366F1")};
const DynamicColor DSColor::indigoDeep{hex("#4338CA")};
const DynamicColor DSColor::indigoSoft{hex("#EEF2FF"), hex("#2A2845")};
const DynamicColor DSColor::indigoRing{hex("#A5B4FC")};
const DynamicColor DSColor::arvel{hex("#4F46E5")};
const DynamicColor DSColor::selka{hex("#EC4899")};
const DynamicColor DSColor::shared{hex("#06B6D4")};
const DynamicColor DSColor::gray900{hex("#111827"), hex("#F2F2F7")};
const DynamicColor DSColor::gray800{hex("#1F2937"), hex("#E5E5EA")};
const DynamicColor DSColor::gray700{hex("#374151"), hex("#D1D1D6")};
const DynamicColor DSColor::gray600{hex("#4B5563"), hex("#AEAEB2")};
const DynamicColor DSColor::gray500{hex("#6B7280"), hex("#98989F")};
const DynamicColor DSColor::gray400{hex("#9CA3AF"), hex("#7C7C82")};
const DynamicColor DSColor::gray300{hex("#D1D5DB"), hex("#5A5A5F")};
const DynamicColor DSColor::gray200{hex("#E5E7EB"), hex("#3A3A3C")};
const DynamicColor DSColor::gray100{hex("#F3F4F6"), hex("#2C2C2E")};
const DynamicColor DSColor::gray50{hex("#F9FAFB"), hex("#1C1C1E")};
const DynamicColor DSColor::income{hex("#16A34A")};
const DynamicColor DSColor::expense{hex("#EF4444")};
const DynamicColor DSColor::warning{hex("#F59E0B")};
const DynamicColor DSColor::success{hex("#10B981")};

const DynamicColor& DSColor::spender(const std::optional<QString>& name)
{
    if (!name)
        return gray400;
    if (*name == u"Arvel")
        return arvel;
    if (*name == u"Selka")
        return selka;
    if (*name == u"split" || *name == u"公共")
        return shared;
    return gray400;
}

const DynamicColor SystemColor::controlBackground{hex("#FFFFFF"), hex("#1E1E1E")};
const DynamicColor SystemColor::windowBackground{hex("#ECECEC"), hex("#323232")};
const DynamicColor SystemColor::orange{hex("#FF9500"), hex("#FF9F0A")};
const DynamicColor SystemColor::label{QColor(0, 0, 0, 217), QColor(255, 255, 255, 217)};
const DynamicColor SystemColor::secondaryLabel{QColor(0, 0, 0, 128), QColor(255, 255, 255, 140)};

QColor SystemColor::standardGray()
{
    return toQColor(RgbColor::standardGray());
}

QColor toQColor(RgbColor color)
{
    return QColor(color.red, color.green, color.blue);
}

QColor colorFromHex(QStringView text)
{
    const std::optional<RgbColor> rgb = parseHexColor(text);
    return rgb ? toQColor(*rgb) : SystemColor::standardGray();
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

namespace {

//! One ring of the shadow: the card's shape grown by `grow`, 1 px down, less the card itself.
struct ShadowRing {
    double grow;
    int alpha;
};

//! A blur of radius r approximated by r+1 concentric rings whose alphas add up to the opacity,
//! outermost first: black 6 % blurred 3 px, then black 4 % blurred 1 px.
const std::vector<ShadowRing>& shadowRings()
{
    static const std::vector<ShadowRing> rings = [] {
        std::vector<ShadowRing> out;
        for (const auto& [opacity, blur] : {std::pair{0.06, 3.0}, std::pair{0.04, 1.0}}) {
            const int steps = int(blur) + 1;
            for (int i = steps; i >= 1; --i)
                out.push_back({blur * double(i) / double(steps), int(255 * opacity / steps + 0.5)});
        }
        return out;
    }();
    return rings;
}

void paintShadowRing(QPainter& painter, const QRectF& rect, double radius, const ShadowRing& ring)
{
    // Each ring leaves out the card's own shape, which the card then paints over: filling it
    // too blended every pixel of a tall card six times for nothing.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRoundedRect(rect.translated(0, 1).adjusted(-ring.grow, -ring.grow, ring.grow, ring.grow),
                        radius + ring.grow, radius + ring.grow);
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, QColor(0, 0, 0, ring.alpha));
}

//! The rings painted together onto transparency around the smallest card of a radius whose sides
//! still have a straight middle: a card of any larger size is the same corners with that middle
//! row and column repeated. Drawn in one pass where the rings blended six, the tiles give the
//! rings' pixels to within the rounding of those passes.
struct ShadowTiles {
    double radius = 0;
    int corner = 0; //!< from the card's edge to its straight middle
    int side = 0;   //!< the smallest card: two corners and the middle
    QImage image;
    //! The part of each of the nine patches with any pixel painted, row by row.
    std::array<QRect, 9> painted;
};

//! Where one of three patches goes along an axis, and where it starts in the tile.
struct Span {
    int from;
    int length;
    int source;
};

//! The corner, the middle pixel stretched, the other corner, along a card side at `from`.
std::array<Span, 3> tileSpans(const ShadowTiles& tiles, int from, int length)
{
    const int lead = kCardShadowReach + tiles.corner;
    const int trail = tiles.side - tiles.corner - 1 + kCardShadowReach;
    return {{{from - kCardShadowReach, lead, 0},
             {from + tiles.corner, length - tiles.side + 1, lead},
             {from + length - tiles.side + tiles.corner + 1, trail, lead + 1}}};
}

//! The smallest rectangle of `area` holding every pixel of `image` that is not transparent.
QRect paintedPart(const QImage& image, const QRect& area)
{
    QRect painted;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(line[x]) != 0)
                painted |= QRect(x, y, 1, 1);
    }
    return painted;
}

const ShadowTiles& shadowTiles(double radius)
{
    // Painted on the GUI thread only; a handful of radii are in use.
    static std::vector<ShadowTiles> kept;
    for (const ShadowTiles& tiles : kept)
        if (tiles.radius == radius)
            return tiles;
    if (kept.size() >= 8)
        kept.erase(kept.begin());
    ShadowTiles tiles;
    tiles.radius = radius;
    tiles.corner = int(std::ceil(radius)) + 2;
    tiles.side = 2 * tiles.corner + 1;
    const QRectF card(kCardShadowReach, kCardShadowReach, tiles.side, tiles.side);
    const int whole = tiles.side + 2 * kCardShadowReach;
    tiles.image = QImage(whole, whole, QImage::Format_ARGB32_Premultiplied);
    tiles.image.fill(Qt::transparent);
    {
        QPainter p(&tiles.image);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardShadowRings(p, card, radius);
    }
    const std::array<Span, 3> spans = tileSpans(tiles, kCardShadowReach, tiles.side);
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            tiles.painted[row * 3 + column] =
                paintedPart(tiles.image, QRect(spans[column].source, spans[row].source,
                                               std::min(spans[column].length, whole - spans[column].source),
                                               std::min(spans[row].length, whole - spans[row].source)));
    kept.push_back(std::move(tiles));
    return kept.back();
}

//! Whether `rect` falls on whole device pixels of a raster painter that blends as filled paths
//! do, so the tiles give the same pixels.
bool tilesFit(const QPainter& painter, const QRectF& rect, int side)
{
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const auto whole = [](double v) { return v == std::floor(v); };
    return whole(t.dx()) && whole(t.dy()) && whole(rect.x()) && whole(rect.y()) && whole(rect.width()) &&
           whole(rect.height()) && rect.width() >= side && rect.height() >= side;
}

} // namespace

void paintCardShadowRings(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const ShadowRing& ring : shadowRings())
        paintShadowRing(painter, rect, radius, ring);
    painter.restore();
}

void paintCardShadow(QPainter& painter, const QRectF& rect, double radius)
{
    const ShadowTiles& tiles = shadowTiles(radius);
    if (!tilesFit(painter, rect, tiles.side)) {
        paintCardShadowRings(painter, rect, radius);
        return;
    }
    const std::array<Span, 3> across = tileSpans(tiles, int(rect.x()), int(rect.width()));
    const std::array<Span, 3> down = tileSpans(tiles, int(rect.y()), int(rect.height()));
    // The stretched middle repeats its pixel: filtering would blend it with its neighbours.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect& from = tiles.painted[std::size_t(row * 3 + column)];
            if (from.isEmpty())
                continue;
            // Only the painted part: along a straight side most of a tile is inside the card.
            const auto place = [](const Span& target, int patch, int start, int length) {
                return patch == 1 ? target : Span{target.from + start - target.source, length, 0};
            };
            const Span x = place(across[std::size_t(column)], column, from.x(), from.width());
            const Span y = place(down[std::size_t(row)], row, from.y(), from.height());
            painter.drawImage(QRect(x.from, y.from, x.length, y.length), tiles.image, from);
        }
    }
    painter.restore();
}

Theme& Theme::shared()
{
    static Theme* theme = new Theme; // lives as long as the process; the app object outlives no widget
    return *theme;
}

Theme::Theme() = default;

void Theme::install()
{
    if (m_installed)
        return;
    m_installed = true;
    m_desktopPalette = QGuiApplication::palette();
    qApp->installEventFilter(this);
    auto* scheme = new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this);
    connect(scheme, &PortalSetting::valueChanged, this, [this](const QVariant& value) {
        bool ok = false;
        const uint number = value.toUInt(&ok);
        m_portalScheme = ok ? std::optional<std::uint32_t>(number) : std::nullopt;
        recompute();
    });
    scheme->follow();
    recompute();
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_applying) {
        // The desktop changed its palette (not us re-colouring it): read it again. A desktop that
        // re-themes also resends the application palette, which is then still one of our own:
        // taken for the desktop's, a dark one would keep a desktop without a portal dark.
        const QPalette now = QGuiApplication::palette();
        if (now != palette(Appearance::Light) && now != palette(Appearance::Dark)) {
            m_desktopPalette = now;
            recompute();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Theme::setOverride(std::optional<Appearance> appearance)
{
    m_override = appearance;
    recompute();
}

void Theme::recompute()
{
    const Appearance next = m_override ? *m_override
                                       : resolveAppearance(m_portalScheme, m_desktopPalette.color(QPalette::Window).lightness());
    apply(next);
}

void Theme::apply(Appearance appearance)
{
    const bool differs = appearance != m_appearance;
    m_appearance = appearance;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QPalette next = palette(appearance);
        if (QApplication::palette() != next) {
            m_applying = true;
            QApplication::setPalette(next);
            m_applying = false;
        }
    }
    if (differs)
        emit changed();
}

QPalette Theme::palette(Appearance a)
{
    QPalette p;
    const QColor window = SystemColor::windowBackground.resolve(a);
    const QColor base = SystemColor::controlBackground.resolve(a);
    const QColor text = DSColor::gray900.resolve(a);
    const QColor dim = DSColor::gray400.resolve(a);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, DSColor::gray50.resolve(a));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, DSColor::gray100.resolve(a));
        p.setColor(group, QPalette::ButtonText, DSColor::gray700.resolve(a));
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, DSColor::indigo.resolve(a));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::Link, DSColor::indigo.resolve(a));
        p.setColor(group, QPalette::Light, DSColor::gray50.resolve(a));
        p.setColor(group, QPalette::Midlight, DSColor::gray100.resolve(a));
        p.setColor(group, QPalette::Mid, DSColor::gray300.resolve(a));
        p.setColor(group, QPalette::Dark, DSColor::gray400.resolve(a));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, DSColor::gray100.resolve(a));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    p.setColor(QPalette::Disabled, QPalette::Text, dim);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, dim);
    p.setColor(QPalette::Disabled, QPalette::Highlight, DSColor::gray300.resolve(a));
    return p;
}

void fillWithWindowBackground(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    const auto apply = [widget] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, SystemColor::windowBackground());
        widget->setPalette(p);
    };
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, widget, apply);
}

} // namespace kovalt
