// SPDX-License-Identifier: MIT
#include "app/servers/host/HostDetailView.h"

#include "app/kit/charts/XYCharts.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/HostCardView.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"
#include "core/Clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace kovalt::servers {

namespace {

// Builds a scrolling page for one host, entirely in the constructor, from the record copied into
// m_host. Free functions turn pieces of that record into cards and rows under a common body
// widget, and the constructor stacks them from top to bottom, leaving out metrics, report time or
// services when the record has none. Once built, the page sends news one way: a click or
// activation key on a ServiceRow runs its stored callback, which emits serviceOpened with the
// row's position. Nothing here updates the widgets afterwards, so another record needs another
// view.
constexpr int kTileValueSize = 19;
constexpr int kTileRadius = 12;
constexpr int kRowLabelWidth = 40;
constexpr int kServiceDot = 9;
constexpr int kChartHeight = 48;
constexpr double kChartLow = 0;
constexpr double kChartHigh = 100;

//! One big tile: the value with its suffix over the label, centred on the card.
QWidget* bigTile(const MetricTile& tile, QWidget* parent)
{
    auto* card = new ServersCard(ds::margins(0, ds::spacing), ds::spacingHairline, parent, kTileRadius);
    card->setObjectName(QStringLiteral("hostMetricTile"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* line = new QHBoxLayout;
    line->setSpacing(ds::spacingPixel);
    // This stretch and its twin after the suffix take equal shares of the spare width, which keeps
    // value and suffix centred as a pair. Bottom alignment lets the small suffix sit low beside
    // the larger value.
    line->addStretch(1);
    line->addWidget(named(new KitLabel(tile.value, Fonts::ui(kTileValueSize, QFont::Bold), DSColor::gray900, card),
                          "hostTileValue"),
                    0, Qt::AlignBottom);
    // Without a suffix no label is made at all, as an empty one would still add the line's spacing
    // and push the value off centre.
    if (!tile.suffix.isEmpty())
        line->addWidget(named(uiLabel(tile.suffix, ds::fontCaption, DSColor::gray600, card), "hostTileSuffix"), 0,
                        Qt::AlignBottom);
    line->addStretch(1);
    card->column()->addLayout(line);
    card->column()->addWidget(named(uiLabel(tile.label, ds::fontCaption, DSColor::gray600, card), "hostTileLabel"), 0,
                              Qt::AlignHCenter);
    return card;
}

//! The three tiles, sharing the row's width equally.
QWidget* bigMetricRow(const HostMetrics& metrics, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    for (const MetricTile& tile : metricTiles(metrics))
        layout->addWidget(bigTile(tile, row), 1);
    return row;
}

//! "load" or "网络" in its column, then the figures in the monospaced font.
QLayout* figuresRow(const QString& label, const QString& text, const char* name, QWidget* parent)
{
    // The layout is made without a parent, so the caller must add it to another layout, which then
    // owns it. The two labels belong to `parent`; the row only positions them.
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    auto* key = uiLabel(label, ds::fontCaption, DSColor::gray600, parent);
    // Each row is a separate layout, so only this fixed width makes the load and network figures
    // start at the same x position.
    key->setFixedWidth(kRowLabelWidth);
    row->addWidget(key, 0, Qt::AlignVCenter);
    row->addWidget(named(new KitLabel(text, Fonts::mono(ds::fontSmall), DSColor::gray800, parent), name), 1,
                   Qt::AlignVCenter);
    return row;
}

//! A trend card: title and the host's current figure over a 48 px line on a fixed 0–100 scale.
QWidget* sparkline(const TrendCard& trend, QWidget* parent)
{
    auto* card = new ServersCard(ds::margins(ds::spacingSmall), ds::spacingTight, parent, kTileRadius);
    card->setObjectName(QStringLiteral("hostTrendCard"));
    auto* header = new QHBoxLayout;
    header->addWidget(named(uiLabel(trend.title, ds::fontCaption, DSColor::gray600, card), "hostTrendTitle"));
    header->addStretch(1);
    header->addWidget(named(new KitLabel(trend.latest, Fonts::figures(ds::fontCaption, QFont::DemiBold),
                                         DSColor::gray800, card),
                            "hostTrendLatest"));
    card->column()->addLayout(header);
    auto* chart = new charts::LineChart(card);
    chart->setObjectName(QStringLiteral("hostTrendChart"));
    chart->setAxesHidden(true);
    // Values outside 0–100 are cut off at the chart's edges.
    chart->setValueDomain(std::pair{kChartLow, kChartHigh});
    chart->setFixedHeight(kChartHeight);
    // Sets no explicit minimum, so the chart can narrow with its card. The page has no horizontal
    // scroll bar, and anything wider than the viewport would be out of reach.
    chart->setMinimumWidth(0);
    charts::LineChart::Series series;
    series.name = trend.title;
    // toneColor returns a function; the second pair of parentheses calls it, so the series
    // receives the colour as it is at this moment.
    series.color = toneColor(trend.line)();
    series.values = trend.values;
    series.smooth = true;
    chart->setSeries({std::move(series)});
    card->column()->addWidget(chart);
    return card;
}

// The card has no margins or spacing of its own because each row brings its padding. Dividers
// depend on the isLast flag in the data, not on the position in the list, so code that reorders or
// appends rows must keep that flag on the final one. Values are held to a single line.
QWidget* infoCard(const std::vector<HostInfoRow>& rows, QWidget* parent)
{
    auto* card = new ServersCard(QMargins(), ds::spacingNone, parent);
    card->setObjectName(QStringLiteral("hostInfoCard"));
    for (const HostInfoRow& info : rows) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(ds::marginCompact);
        row->addWidget(named(uiLabel(info.key, ds::fontSmall, DSColor::gray600, card), "hostInfoKey"));
        row->addStretch(1);
        auto* value = new LineLimitedLabel(info.value, Fonts::mono(ds::fontSmall), DSColor::gray800, 1, card);
        value->setObjectName(QStringLiteral("hostInfoValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value, 1);
        card->column()->addLayout(row);
        if (!info.isLast) {
            addRowDivider(card->column(), card);
        }
    }
    return card;
}

//! A service row: the whole padded row is one button.
class ServiceRow : public QWidget {
public:
    // A plain QWidget has no button behaviour, so focus policy, cursor, accessible name and the
    // handlers below supply it together. The port label is added only when portText gives some
    // text.
    ServiceRow(const HostService& service, std::function<void()> open, QWidget* parent)
        : QWidget(parent), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("hostServiceRow"));
        setAccessibleName(service.name);
        // StrongFocus accepts focus by Tab as well as by click; without a focus policy the row
        // would not be reached by Tab, and keyPressEvent would have nothing to act on.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        trackKeyboardFocus(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(ds::marginCompact);
        row->addWidget(new ToneDot(serviceTone(service.ok), kServiceDot, this), 0, Qt::AlignVCenter);
        row->addWidget(named(uiLabel(service.name, ds::fontSmall, DSColor::gray800, this), "hostServiceName"), 0,
                       Qt::AlignVCenter);
        row->addStretch(1);
        const QString port = portText(service);
        if (!port.isEmpty())
            row->addWidget(named(new KitLabel(port, Fonts::mono(ds::fontCaption), DSColor::gray600, this), "hostServicePort"),
                           0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
    }
    // Accepting the left press makes this row receive the matching release. Other buttons are
    // marked as ignored, so Qt offers them to the parent widget.
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still fall inside the row, so pressing here, dragging off and letting
        // go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Other keys go to the base class, which ignores them, so they travel up to the scroll
        // area and Page Down, for example, still scrolls the page.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_open();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Called without a test for emptiness, so the constructor must be given a callable target. The
    // lambda from servicesCard captures the view, which outlives the row because it owns it
    // through the body and the card.
    std::function<void()> m_open;
};

} // namespace

// The host is copied first and the sections read from m_host, so the caller's record need not
// outlive this call. The clock is used only during construction and no reference to it is kept.
HostDetailView::HostDetailView(const ServerHost& host, const Clock& clock, QWidget* parent)
    : QScrollArea(parent), m_host(host)
{
    setObjectName(QStringLiteral("hostDetail"));
    setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width instead of keeping its own size hint, which the page
    // relies on since the horizontal bar is off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fillWithWindowBackground(this);
    viewport()->setAutoFillBackground(false);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(ds::marginSheet);
    column->setSpacing(ds::spacing);

    if (m_host.metrics) {
        const HostMetrics& metrics = *m_host.metrics;
        column->addWidget(sectionHeader(QStringLiteral("实时指标"), body));
        column->addWidget(bigMetricRow(metrics, body));
        column->addLayout(figuresRow(QStringLiteral("load"), loadAverages(metrics), "hostLoad", body));
        // The network line appears only when networkText returns a value; the load line above it
        // is shown whenever there are metrics.
        if (const std::optional<QString> network = networkText(metrics))
            column->addLayout(figuresRow(QStringLiteral("网络"), *network, "hostNetwork", body));
        const std::vector<TrendCard> trends = trendCards(metrics);
        if (!trends.empty()) {
            // The trend cards get a nested layout so that the gap between them is spacingSmall,
            // while the group as a whole keeps the column's wider spacing rule.
            auto* section = new QVBoxLayout;
            section->setSpacing(ds::spacingSmall);
            for (const TrendCard& trend : trends)
                section->addWidget(sparkline(trend, body));
            column->addLayout(section);
        }
    }
    // The age is worked out once from clock.now(), so the text does not advance while the page
    // stays open.
    if (m_host.reported_at) {
        auto* line = new QHBoxLayout;
        line->setSpacing(ds::spacingTight);
        line->addWidget(new SymbolLabel(QStringLiteral("clock"), ds::fontCaption, DSColor::gray400, body));
        line->addWidget(named(uiLabel(QStringLiteral("上报于 ") + relativeTime(m_host.reported_at, clock.now()),
                                      ds::fontCaption, DSColor::gray400, body),
                              "hostReported"));
        line->addStretch(1);
        column->addLayout(line);
    }
    column->addWidget(sectionHeader(QStringLiteral("基本信息"), body));
    column->addWidget(infoCard(hostInfoRows(m_host), body));
    if (!m_host.services.empty()) {
        column->addWidget(sectionHeader(servicesHeader(m_host.services.size()), body));
        column->addWidget(servicesCard(body));
    }
    column->addSpacing(ds::spacingSmall);
    auto* note = uiLabel(QStringLiteral("🔒 只读 · 无重启/命令入口"), ds::fontCaption, DSColor::gray400, body);
    note->setObjectName(QStringLiteral("hostReadOnlyNote"));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    // Takes up the spare height when the content is shorter than the viewport; otherwise the
    // sections would be spread apart.
    column->addStretch(1);
    // Comes last because QScrollArea needs the body's layout to be in place when it is handed
    // over. The body was created without a parent, and this call gives it an owner.
    setWidget(body);
}

QWidget* HostDetailView::servicesCard(QWidget* parent)
{
    auto* card = new ServersCard(QMargins(), ds::spacingNone, parent);
    card->setObjectName(QStringLiteral("hostServicesCard"));
    const int count = int(m_host.services.size());
    for (int i = 0; i < count; ++i) {
        // Rows are keyed by position: two services of one name each open their own.
        card->column()->addWidget(new ServiceRow(m_host.services[std::size_t(i)], [this, i] { emit serviceOpened(i); }, card));
        if (i + 1 < count) {
            addRowDivider(card->column(), card);
        }
    }
    return card;
}

} // namespace kovalt::servers
