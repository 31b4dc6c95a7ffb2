// SPDX-License-Identifier: MIT
#include "app/servers/service/ServiceDetailView.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/HostCardView.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt::servers {

namespace {

// Builds a scrolling page for one service: a tinted status block, a deployment card and a closing
// note. The constructor passes the record through serviceStatus and infoRows, and the two local
// widget classes lay out the results without looking at the record themselves. Only the title, and
// the tone used for painting, are stored in members here; the remaining text lives in the labels.
constexpr int kServiceStatusDot = 14;
constexpr int kKeyWidth = 70;
constexpr int kRowGap = 0; // rows meet at their dividers
constexpr double kStatusFill = 0.08;
constexpr double kStatusStroke = 0.25;

//! The status dot and word on a faint tint of the status colour with a stronger outline.
class StatusBlock : public QWidget {
public:
    // The tone is used twice: the dot and word take it here, and m_tone keeps it for the
    // background drawn in paintEvent.
    StatusBlock(const ServiceStatus& status, QWidget* parent) : QWidget(parent), m_tone(status.tone)
    {
        setObjectName(QStringLiteral("serviceStatusBlock"));
        followTheme(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(ds::marginCard);
        row->setSpacing(ds::spacing);
        row->addWidget(new ToneDot(status.tone, kServiceStatusDot, this), 0, Qt::AlignVCenter);
        auto* text = uiLabel(status.text, ds::fontTitle, toneColor(status.tone), this, QFont::DemiBold);
        text->setObjectName(QStringLiteral("serviceStatusText"));
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up on each paint and never cached, so a repaint is enough to pick
        // up a changed one.
        const QColor colour = toneColor(m_tone)();
        painter.fillPath(roundedPath(QRectF(rect()), ds::radiusEmpty), withAlpha(colour, kStatusFill));
        // Drawn after the fill so that it lies over the tint; its alpha of 0.25 is about three
        // times the fill's 0.08.
        strokeInside(painter, QRectF(rect()), ds::radiusEmpty, withAlpha(colour, kStatusStroke), 1);
    }

private:
    Tone m_tone;
};

//! The deployment card: one row per entry, a divider between rows.
class InfoCard : public ServersCard {
public:
    // Margins and row gap are zero because each line carries its own padding. Four rows get three
    // dividers, after indexes 0, 1 and 2, and a single row gets none.
    InfoCard(const std::vector<KVRow>& rows, QWidget* parent) : ServersCard(QMargins(), kRowGap, parent)
    {
        setObjectName(QStringLiteral("serviceInfoCard"));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(ds::margins(ds::spacing, ds::spacingSmall));
            auto* key = uiLabel(rows[i].key, ds::fontSmall, DSColor::gray600, this);
            key->setObjectName(QStringLiteral("serviceInfoKey"));
            // Every row is its own layout, so the fixed width is what lines the values up as a
            // column. Top alignment keeps the key beside the first line of a value that wraps.
            key->setFixedWidth(kKeyWidth);
            line->addWidget(key, 0, Qt::AlignTop);
            auto* value = uiLabel(rows[i].value, ds::fontSmall, DSColor::gray800, this);
            value->setObjectName(QStringLiteral("serviceInfoValue"));
            // Long descriptions grow downwards instead of widening the card, which matters as the
            // page cannot scroll sideways.
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignRight | Qt::AlignTop);
            line->addWidget(value, 1);
            column()->addLayout(line);
            if (i + 1 < rows.size())
                addRowDivider(column(), this);
        }
    }
};

} // namespace

// The service is read only during construction. Its name is copied because title() returns a
// reference that must stay valid after the caller's record is gone.
ServiceDetailView::ServiceDetailView(const HostService& service, const QString& hostName, QWidget* parent)
    : QScrollArea(parent), m_title(service.name)
{
    setObjectName(QStringLiteral("serviceDetail"));
    setFrameShape(QFrame::NoFrame);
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
    column->addWidget(new StatusBlock(serviceStatus(service.ok), body));

    KitLabel* header = sectionHeader(QStringLiteral("部署信息"), body);
    header->setObjectName(QStringLiteral("serviceSectionHeader"));
    column->addWidget(header);
    column->addWidget(new InfoCard(infoRows(service, hostName), body));

    column->addSpacing(ds::spacingSmall);
    auto* note = uiLabel(QStringLiteral("🔒 只读 · 无日志/命令入口"), ds::fontCaption, DSColor::gray500, body);
    note->setObjectName(QStringLiteral("serviceReadOnlyNote"));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    // Hands the parentless body to the scroll area, which owns it from here on; its layout has to
    // be set before this call.
    setWidget(body);
}

} // namespace kovalt::servers
