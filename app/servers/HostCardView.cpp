// SPDX-License-Identifier: MIT
#include "app/servers/HostCardView.h"

#include "app/kit/Fonts.h"
#include "app/kit/Paint.h"
#include "app/kit/TimeActionGrid.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"
#include "core/Clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt::servers {

namespace {

// Sizes of the card's own pieces.
constexpr int kStatusDot = 9;
constexpr int kChipDot = 6;
constexpr int kChipColumn = 80;     // narrowest column of the chip grid
constexpr int kChipPadX = 7;
constexpr int kChipPadY = 3;
constexpr int kChipRadius = 6;
constexpr int kTagPadX = 8;
constexpr int kTagPadY = 2;
constexpr int kTagRadius = 6;
constexpr int kUsageLabelWidth = 30;
constexpr int kUsagePercentWidth = 34;
constexpr int kUsageBarHeight = 6;

//! The provider tag: indigo text on its soft fill.
class ProviderTag : public QWidget {
public:
    ProviderTag(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setObjectName(QStringLiteral("hostCardTag"));
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        followTheme(this);
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(tagFont());
        return {metrics.horizontalAdvance(m_text) + 2 * kTagPadX, metrics.height() + 2 * kTagPadY};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), kTagRadius), DSColor::indigoSoft());
        painter.setFont(tagFont());
        painter.setPen(DSColor::indigo());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    static QFont tagFont() { return Fonts::ui(ds::fontCaption, QFont::DemiBold); }
    QString m_text;
};

QFont captionFont()
{
    return Fonts::ui(ds::fontCaption);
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
    painter.setBrush(toneColor(m_tone)());
    painter.drawEllipse(QRectF(rect()));
}

// ---- usage row ----------------------------------------------------------------------------------

UsageBar::UsageBar(UsageRow row, QWidget* parent) : QWidget(parent), m_row(std::move(row))
{
    setObjectName(QStringLiteral("hostCardUsage"));
    setAccessibleName(m_row.label + QLatin1Char(' ') + percent());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

QSize UsageBar::sizeHint() const
{
    const QFontMetrics metrics(captionFont());
    return {kUsageLabelWidth + kUsagePercentWidth + 2 * ds::spacingSmall + kChipColumn,
            std::max(metrics.height(), kUsageBarHeight)};
}

QRectF UsageBar::trackRect() const
{
    const double left = kUsageLabelWidth + ds::spacingSmall;
    const double width = std::max(0.0, double(this->width()) - left - ds::spacingSmall - kUsagePercentWidth);
    return {left, (height() - kUsageBarHeight) / 2.0, width, double(kUsageBarHeight)};
}

double UsageBar::fillWidth() const
{
    return trackRect().width() * usageFill(m_row.pct);
}

void UsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No upper bound: above 100 % the fill runs past the track, up to the row's edge.
    paintLevel(painter, trackRect(), fillWidth(), width(), toneColor(tone())());
    painter.setFont(captionFont());
    painter.setPen(DSColor::gray600());
    painter.drawText(QRectF(0, 0, kUsageLabelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_row.label);
    painter.setFont(Fonts::figures(ds::fontCaption));
    painter.setPen(DSColor::gray800());
    painter.drawText(QRectF(width() - kUsagePercentWidth, 0, kUsagePercentWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter, percent());
}

// ---- service chips ------------------------------------------------------------------------------

ServiceChipGrid::ServiceChipGrid(const std::vector<HostService>& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hostCardServices"));
    m_chips.reserve(services.size());
    for (const HostService& service : services)
        m_chips.push_back({service.name, serviceTone(service.ok)});
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTheme(this);
}

int ServiceChipGrid::chipHeight() const
{
    return QFontMetrics(captionFont()).height() + 2 * kChipPadY;
}

int ServiceChipGrid::columnsAt(int width) const
{
    return TimeActionGrid::columnCount(width, kChipColumn, ds::spacingTight);
}

int ServiceChipGrid::heightForWidth(int width) const
{
    if (m_chips.empty())
        return 0;
    const int columns = columnsAt(width);
    const int rows = int((m_chips.size() + columns - 1) / columns);
    return rows * chipHeight() + (rows - 1) * ds::spacingTight;
}

QSize ServiceChipGrid::sizeHint() const
{
    const int width = std::max(this->width(), kChipColumn);
    return {width, heightForWidth(width)};
}

QSize ServiceChipGrid::minimumSizeHint() const
{
    return {kChipColumn, heightForWidth(kChipColumn)};
}

QRect ServiceChipGrid::chipRect(int index) const
{
    const int columns = columnsAt(width());
    const int cell = std::max(1, (width() - (columns - 1) * ds::spacingTight) / columns);
    const int row = index / columns;
    const int column = index % columns;
    const QFontMetrics metrics(captionFont());
    const int natural =
        2 * kChipPadX + kChipDot + ds::spacingTight + metrics.horizontalAdvance(m_chips[std::size_t(index)].name);
    return {column * (cell + ds::spacingTight), row * (chipHeight() + ds::spacingTight), std::min(natural, cell),
            chipHeight()};
}

void ServiceChipGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(captionFont());
    const QFontMetrics metrics(captionFont());
    const QColor fill = DSColor::gray100();
    const QColor text = DSColor::gray800();
    for (int i = 0; i < int(m_chips.size()); ++i) {
        const QRect chip = chipRect(i);
        if (!event->rect().intersects(chip))
            continue;
        painter.fillPath(roundedPath(QRectF(chip), kChipRadius), fill);
        const QRectF dot(chip.left() + kChipPadX, chip.center().y() - kChipDot / 2.0 + 0.5, kChipDot, kChipDot);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toneColor(m_chips[std::size_t(i)].tone)());
        painter.drawEllipse(dot);
        const int textLeft = int(dot.right()) + ds::spacingTight;
        const QRect textRect(textLeft, chip.top(), chip.right() - kChipPadX - textLeft + 1, chip.height());
        painter.setPen(text);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_chips[std::size_t(i)].name, Qt::ElideRight, textRect.width()));
    }
}

// ---- card ---------------------------------------------------------------------------------------

HostCardView::HostCardView(const ServerHost& host, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_id(host.id)
{
    setObjectName(QStringLiteral("hostCard"));
    setAccessibleName(host.name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    trackKeyboardFocus(this);
    followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ds::marginCard);
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingSmall);
    auto* dot = new ToneDot(statusTone(host.status), kStatusDot, this);
    dot->setObjectName(QStringLiteral("hostCardStatus"));
    header->addWidget(dot, 0, Qt::AlignVCenter);
    auto* name = uiLabel(host.name, ds::fontCallout, DSColor::gray900, this, QFont::Medium);
    name->setObjectName(QStringLiteral("hostCardName"));
    header->addWidget(name, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new ProviderTag(providerTag(host), this), 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* meta = new KitLabel(metaLine(host), Fonts::mono(ds::fontCaption), DSColor::gray700, this);
    meta->setObjectName(QStringLiteral("hostCardMeta"));
    // An empty line still keeps its place.
    meta->setMinimumHeight(meta->fontMetrics().height());
    column->addWidget(meta);

    if (host.metrics) {
        for (UsageRow& row : usageRows(*host.metrics))
            column->addWidget(new UsageBar(std::move(row), this));
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(ds::spacingLarge);
        bottom->setContentsMargins(0, ds::spacingTight, 0, 0);
        auto* load = uiLabel(loadText(*host.metrics), ds::fontCaption, DSColor::gray600, this);
        load->setObjectName(QStringLiteral("hostCardLoad"));
        auto* uptime = uiLabel(uptimeText(*host.metrics), ds::fontCaption, DSColor::gray600, this);
        uptime->setObjectName(QStringLiteral("hostCardUptime"));
        auto* age = uiLabel(relativeTime(host.reported_at, clock.now()), ds::fontCaption, DSColor::gray400, this);
        age->setObjectName(QStringLiteral("hostCardAge"));
        bottom->addWidget(load);
        bottom->addWidget(uptime);
        bottom->addStretch(1);
        bottom->addWidget(age);
        column->addLayout(bottom);
    } else {
        auto* none = uiLabel(noMetricsText(host), ds::fontCaption, DSColor::gray400, this);
        none->setObjectName(QStringLiteral("hostCardNoMetrics"));
        column->addWidget(none);
    }
    if (!host.services.empty())
        column->addWidget(new ServiceChipGrid(host.services, this));
}

void HostCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface(rect());
    painter.fillPath(roundedPath(surface, ds::radiusEmpty), SystemColor::controlBackground());
    strokeInside(painter, surface, ds::radiusEmpty, DSColor::gray200(), 1);
    if (showsFocusRing(this))
        strokeInside(painter, surface, ds::radiusEmpty, DSColor::indigo(), 2);
}

void HostCardView::mousePressEvent(QMouseEvent* event)
{
    // Taken, so the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HostCardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void HostCardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kovalt::servers
