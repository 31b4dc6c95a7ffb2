// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLItemCard.h"

#include "app/kit/AccountWidgets.h"
#include "app/kit/Fonts.h"
#include "app/kit/LineLimitedLabel.h"
#include "app/kit/Paint.h"
#include "app/kit/Symbols.h"
#include "app/kit/Theme.h"
#include "core/deadlines/DDLStore.h"

#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

constexpr int kTickSide = 22;
constexpr int kCardRadius = 12;
constexpr int kMenuSide = 24;
constexpr int kColumnSpacing = 5;
constexpr int kTrailingSpacing = ds::spacingTight;
constexpr double kPillPadX = 7;
constexpr double kPillPadY = 2.5;
constexpr double kChipPadX = 8;
constexpr double kChipPadY = 3;

QFont ddlTitleFont(bool done)
{
    QFont font = Fonts::ui(ds::fontCallout, QFont::Medium);
    font.setStrikeOut(done);
    return font;
}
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

DynamicColor ddlDimmed(const DynamicColor& colour, double opacity)
{
    if (opacity >= 1)
        return colour;
    return DynamicColor(withAlpha(colour.light(), opacity), withAlpha(colour.dark(), opacity));
}

} // namespace

QColor ddlColour(const ddl::Colour& colour)
{
    static const std::pair<const char*, const DynamicColor*> tokens[] = {
        {"gray100", &DSColor::gray100}, {"gray200", &DSColor::gray200}, {"gray400", &DSColor::gray400},
        {"gray500", &DSColor::gray500}, {"indigo", &DSColor::indigo},   {"indigoSoft", &DSColor::indigoSoft},
    };
    if (!colour.token.isEmpty()) {
        for (const auto& [name, token] : tokens)
            if (colour.token == QLatin1String(name))
                return withAlpha((*token)(), colour.opacity);
        return SystemColor::standardGray();
    }
    const QString& hex = Theme::shared().isDark() ? colour.dark : colour.light;
    return withAlpha(colorFromHex(hex), colour.opacity);
}

DDLItemCard::DDLItemCard(const DDLItem& item, DDLStore& store, std::function<void(const DDLItem&)> onEdit,
                         bool dimmed, QWidget* parent)
    : QWidget(parent), m_store(store), m_onEdit(std::move(onEdit)), m_opacity(dimmed ? 0.55 : 1.0)
{
    setObjectName(QStringLiteral("ddlItemCard"));
    followTheme(this);
    setItem(item);
}

void DDLItemCard::setItem(const DDLItem& item)
{
    const bool tickChanged = !m_tick || item.isDone() != m_item.isDone();
    const bool titleChanged = tickChanged || item.title != m_item.title;
    m_item = item;
    const bool done = item.isDone();
    m_chip = ddl::countdownChip(item.days_left, done);
    m_border = ddl::urgencyBorder(item);
    m_tags = ddl::tagRow(item);
    m_details = done ? std::vector<ddl::DDLDetail>{} : ddl::secondaryRow(item);
    if (titleChanged) {
        // The label breaks its text once, when made.
        delete m_title;
        m_title = new LineLimitedLabel(item.title, ddlTitleFont(done),
                                       ddlDimmed(done ? DSColor::gray400 : DSColor::gray900, m_opacity), 2, this);
        m_title->setObjectName(QStringLiteral("ddlItemTitle"));
        m_title->show();
    }
    if (tickChanged)
        rebuildTick();
    if (ddl::showsMenu(item, bool(m_onEdit)) && !m_menu) {
        m_menuButton = new SymbolButton(QStringLiteral("ellipsis"), ds::fontFootnote, DSColor::gray400, this);
        m_menuButton->setObjectName(QStringLiteral("ddlItemMenuButton"));
        m_menuButton->setAccessibleName(QStringLiteral("更多操作"));
        m_menuButton->setFixedSize(kMenuSide, kMenuSide);
        m_menu = new QMenu(this);
        QAction* edit = m_menu->addAction(QStringLiteral("编辑"));
        m_menu->addSeparator();
        QAction* remove = m_menu->addAction(QStringLiteral("删除"));
        // The user's own deadline goes at once, as ticking does; the store puts it back on a refusal.
        connect(edit, &QAction::triggered, this, [this] { m_onEdit(m_item); });
        connect(remove, &QAction::triggered, this, [this] { m_store.deleteManual(m_item.id); });
        connect(m_menuButton, &QAbstractButton::clicked, this,
                [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
        m_menuButton->show();
    }
    setAccessibleName(item.title);
    m_heightCache = {-1, 0};
    updateGeometry();
    layOut();
    update();
}

void DDLItemCard::rebuildTick()
{
    delete m_tick;
    const bool done = m_item.isDone();
    m_tick = new SymbolButton(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), kTickSide,
                              ddlDimmed(done ? DSColor::success : DSColor::gray300, m_opacity), this);
    m_tick->setObjectName(QStringLiteral("ddlTickBox"));
    m_tick->setAccessibleName(done ? QStringLiteral("标记未完成") : QStringLiteral("标记完成"));
    connect(m_tick, &QAbstractButton::clicked, this, [this] { m_store.markDone(m_item.id, !m_item.isDone()); });
    m_tick->show();
}

int DDLItemCard::trailingWidth() const
{
    double w = QFontMetricsF(ddlDueFont()).horizontalAdvance(m_item.due_at);
    if (m_chip)
        w = std::max(w, ddlCapsuleSize(m_chip->text, ddlChipFont(), kChipPadX, kChipPadY).width());
    if (m_menuButton)
        w = std::max<double>(w, kMenuSide);
    return int(std::ceil(w));
}

DDLItemCard::Geometry DDLItemCard::geometryFor(int width) const
{
    Geometry g;
    const int pad = ds::spacing;
    const int tickWidth = m_tick ? m_tick->width() : kTickSide;
    g.middleX = pad + tickWidth + ds::spacing;
    g.trailingWidth = trailingWidth();
    g.trailingX = width - pad - g.trailingWidth;
    g.middleWidth = std::max(1, g.trailingX - ds::spacing - g.middleX);
    const int titleHeight = m_title->heightForWidth(g.middleWidth);
    g.title = QRect(g.middleX, pad, g.middleWidth, titleHeight);
    g.tagsY = g.title.bottom() + 1 + kColumnSpacing;
    const int pillHeight = int(std::ceil(ddlCapsuleSize(QString(), ddlPillFont(), kPillPadX, kPillPadY).height()));
    int middleBottom = g.tagsY + pillHeight;
    if (!m_details.empty()) {
        g.detailsY = middleBottom + kColumnSpacing + ds::spacingHairline;
        middleBottom = g.detailsY + QFontMetrics(ddlSmallFont()).height();
    }
    int trailing = QFontMetrics(ddlDueFont()).height();
    if (m_chip)
        trailing += int(std::ceil(ddlCapsuleSize(m_chip->text, ddlChipFont(), kChipPadX, kChipPadY).height())) +
                    kTrailingSpacing;
    if (m_menuButton)
        trailing += kTrailingSpacing + kMenuSide;
    const int tickBottom = pad + 1 + (m_tick ? m_tick->height() : kTickSide);
    g.height = std::max({middleBottom + pad, pad + trailing + pad, tickBottom + pad});
    return g;
}

int DDLItemCard::heightForWidth(int width) const
{
    // Layouts ask often; the title's line breaking is the costly part.
    if (m_heightCache.first != width)
        m_heightCache = {width, geometryFor(width).height};
    return m_heightCache.second;
}

QSize DDLItemCard::sizeHint() const
{
    const int w = std::max(width(), 400);
    return {w, heightForWidth(w)};
}

void DDLItemCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DDLItemCard::layOut()
{
    const Geometry g = geometryFor(width());
    m_title->setGeometry(g.title);
    if (m_tick)
        m_tick->move(ds::spacing, ds::spacing + 1 - (m_tick->height() - kTickSide) / 2);
    if (m_menuButton) {
        int y = ds::spacing + QFontMetrics(ddlDueFont()).height() + kTrailingSpacing;
        if (m_chip)
            y += int(std::ceil(ddlCapsuleSize(m_chip->text, ddlChipFont(), kChipPadX, kChipPadY).height())) +
                 kTrailingSpacing;
        m_menuButton->move(width() - ds::spacing - kMenuSide, y);
    }
}

void DDLItemCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r(rect());
    p.fillPath(roundedPath(r, kCardRadius), SystemColor::controlBackground());
    strokeInside(p, r, kCardRadius, ddlColour(m_border.colour), m_border.width);

    const Geometry g = geometryFor(width());
    // Pills, left to right, as far as the column reaches.
    const QFont pillFont = ddlPillFont();
    double x = g.middleX;
    p.save();
    p.setClipRect(QRect(g.middleX, 0, g.middleWidth, height()));
    for (const ddl::DDLPillFace& pill : m_tags) {
        const QSizeF size = ddlCapsuleSize(pill.text, pillFont, kPillPadX, kPillPadY);
        ddlPaintCapsule(p, QRectF(QPointF(x, g.tagsY), size), pill, pillFont);
        x += size.width() + ds::spacingCompact;
    }
    p.restore();

    if (!m_details.empty()) {
        const QFont font = ddlSmallFont();
        const QFontMetrics m(font);
        const int lineHeight = m.height();
        int dx = g.middleX;
        const int end = g.middleX + g.middleWidth;
        p.setFont(font);
        for (const ddl::DDLDetail& detail : m_details) {
            if (dx >= end)
                break;
            Symbols::paint(p, QRectF(dx, g.detailsY, ds::fontCaption, lineHeight), detail.icon, ds::fontCaption,
                           DSColor::gray500());
            dx += ds::fontCaption + ds::spacingTight;
            const QString text = m.elidedText(detail.text, Qt::ElideRight, std::max(0, end - dx));
            p.setPen(DSColor::gray500());
            p.drawText(QRect(dx, g.detailsY, end - dx, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       text);
            dx += m.horizontalAdvance(text) + ds::spacing;
        }
    }

    // The trailing column, right-aligned: chip, due day.
    const int right = width() - ds::spacing;
    int y = ds::spacing;
    if (m_chip) {
        const QSizeF size = ddlCapsuleSize(m_chip->text, ddlChipFont(), kChipPadX, kChipPadY);
        ddlPaintCapsule(p, QRectF(QPointF(right - size.width(), y), size), *m_chip, ddlChipFont());
        y += int(std::ceil(size.height())) + kTrailingSpacing;
    }
    p.setFont(ddlDueFont());
    p.setPen(DSColor::gray400());
    p.drawText(QRect(g.trailingX, y, g.trailingWidth, QFontMetrics(ddlDueFont()).height()),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_item.due_at);
}

} // namespace kovalt
