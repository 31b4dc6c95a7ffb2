// SPDX-License-Identifier: MIT
#include "app/servers/dashboard/ServerHealthWidget.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/servers/HostCardView.h"
#include "app/servers/ServersTone.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt::servers {

namespace {

// Draws the server health card from a model it owns. The card's activation callback starts and
// stops the model's loop, and each change signal leads to sync(), which updates the header in
// place and rebuilds the rows only when the hosts differ from the copy in m_rowHosts. Loads
// therefore run without the widget asking, apart from those started with the refresh button.
constexpr int kRowDot = 7;
constexpr double kErrorOpacity = 0.7;
constexpr double kLoadingOpacity = 0.6;

} // namespace

// Members are initialised in the order they are declared, so m_rows has to stay declared before
// m_rowsColumn, whose layout is installed on it.
ServerHealthWidget::ServerHealthWidget(ServersStore& store, QWidget* parent)
    : DashboardCard(parent, 1.0, 0), m_model(store),
      m_count(uiLabel(QString(), ds::fontFootnote, DSColor::gray600, this, QFont::Medium)),
      m_error(new SymbolLabel(QStringLiteral("exclamationmark.circle.fill"), ds::fontCaption2,
                              DynamicColor(withAlpha(DSColor::expense(), kErrorOpacity)), this)),
      m_refresh(DSButton::ghost(QString(), DSColor::gray500, this)),
      m_empty(uiLabel(QStringLiteral("无数据"), ds::fontFootnote, DSColor::gray400, this, QFont::Medium)),
      m_rows(new QWidget(this)),
      m_rowsColumn(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("serverHealthWidget"));
    setActivation([this](bool shown) { m_model.setShown(shown); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ds::marginCard);
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->addWidget(uiLabel(QStringLiteral("服务器"), ds::fontCallout, DSColor::gray900, this, QFont::Medium));
    header->addStretch(1);
    m_count->setObjectName(QStringLiteral("serverHealthCount"));
    header->addWidget(m_count);
    m_error->setObjectName(QStringLiteral("serverHealthError"));
    // The icon must receive mouse events itself, or hovering over it would not bring up the
    // tooltip that holds the error text.
    m_error->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    header->addWidget(m_error);
    m_refresh->setObjectName(QStringLiteral("serverHealthRefresh"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(m_refresh, &QAbstractButton::clicked, &m_model, &ServerHealthModel::refresh);
    header->addWidget(m_refresh);
    column->addLayout(header);
    column->addWidget(new Hairline(this));

    m_empty->setObjectName(QStringLiteral("serverHealthEmpty"));
    m_empty->setContentsMargins(0, ds::spacingTight, 0, ds::spacingTight);
    column->addWidget(m_empty);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(ds::spacingTight);
    column->addWidget(m_rows);
    connect(&m_model, &ServerHealthModel::changed, this, &ServerHealthWidget::sync);
    // Sets the starting look: the model has no hosts yet, so the count is hidden and the empty
    // label shows.
    sync();
}

void ServerHealthWidget::sync()
{
    // With 2 of 3 online the text is "服务器 2/3 在线"; with a total of 0 there is no text and the
    // label is hidden.
    const std::optional<QString> count = countText(m_model.onlineCount(), m_model.totalCount());
    m_count->setVisible(count.has_value());
    m_count->setText(count.value_or(QString()));
    m_count->setColor(toneColor(countTone(m_model.onlineCount(), m_model.totalCount())));
    m_error->setVisible(m_model.error().has_value());
    m_error->setToolTip(plainToolTip(m_model.error().value_or(QString())));
    // The model signals at the start and at the end of a load, so the icon turns indigo at 0.6
    // opacity and then back to grey. The button stays enabled meanwhile.
    m_refresh->setTint(m_model.isLoading() ? DynamicColor(withAlpha(DSColor::indigo.light(), kLoadingOpacity),
                                                          withAlpha(DSColor::indigo.dark(), kLoadingOpacity))
                                           : DSColor::gray500);

    const bool none = m_model.hosts().empty();
    m_empty->setVisible(none);
    m_rows->setVisible(!none);
    // The comparison covers id, name, status and order, so a refresh that brings the same hosts
    // leaves the row widgets alone.
    if (m_model.hosts() != m_rowHosts)
        buildRows();
}

void ServerHealthWidget::buildRows()
{
    // The copy is taken first, as the loop below reads from it and the next sync() compares
    // against it.
    m_rowHosts = m_model.hosts();
    clearLayout(m_rowsColumn);
    for (const WidgetHost& host : m_rowHosts) {
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("serverHealthRow"));
        row->setProperty("hostId", host.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(ds::spacingSmall);
        auto* dot = new ToneDot(rowTone(host.status), kRowDot, row);
        dot->setObjectName(QStringLiteral("serverHealthDot"));
        line->addWidget(dot, 0, Qt::AlignVCenter);
        auto* name = uiLabel(host.name, ds::fontFootnote, DSColor::gray700, row, QFont::Medium);
        name->setObjectName(QStringLiteral("serverHealthName"));
        line->addWidget(name);
        line->addStretch(1);
        // An "ok" host has only its dot and name. "warn" adds "警告" in the warning colour, and any
        // other status, such as the "down" given to stale hosts, adds "离线" in the expense colour.
        if (const std::optional<QString> label = rowLabel(host.status)) {
            auto* status = uiLabel(*label, ds::fontFootnote, toneColor(rowTone(host.status)), row, QFont::Medium);
            status->setObjectName(QStringLiteral("serverHealthLabel"));
            line->addWidget(status);
        }
        m_rowsColumn->addWidget(row);
        // A widget added to a shown parent's layout would appear only on the next event-loop turn.
        row->show();
    }
}

} // namespace kovalt::servers
