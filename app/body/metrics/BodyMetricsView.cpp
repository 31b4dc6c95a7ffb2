// SPDX-License-Identifier: MIT
#include "app/body/metrics/BodyMetricsView.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodySectionShell.h"
#include "app/body/metrics/BodyMetricsComponents.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {

// Shows the body metrics page and keeps it in step with its model. Every changed signal of the
// model runs sync(), which compares what is to be shown with m_built and calls rebuild() only when
// the two differ, while sparkline points go into the existing cells each time. The closing sync()
// call makes the first build, so the shell and header must exist before it. The entry sheet and
// the detail sheet sit in guarded pointers that also keep a second one of the same kind from
// opening.
BodyMetricsView::BodyMetricsView(BodyStore& store, BodyScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(store, std::move(context))
{
    setObjectName(QStringLiteral("bodyMetricsView"));
    m_refresh = DSButton::secondary(QStringLiteral("刷新"), ControlSize::Small);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("bodyMetricsRefresh"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    connect(m_refresh, &QAbstractButton::clicked, &m_model, &BodyMetricsModel::reload);

    m_shell = new BodySectionShell([this] { m_model.reload(); });
    m_shell->addBanner(new UnsavedEntryBanner(m_model.store(), {kUnsavedMetric},
                                              [this](const UnsavedEntry& entry) { return openUnsaved(entry); },
                                              SectionStatusLook::time()));
    placeBodyPage(this, m_refresh, m_shell);
    m_header = new PageHeader(QStringLiteral("身体数据"),
                              PageHeaderOptions{QStringLiteral("Apple 健康指标 · 趋势 · 手动补录"), {}, {}, {}, nullptr});
    m_header->setObjectName(QStringLiteral("bodyMetricsHeader"));
    m_shell->addContent(m_header);
    m_notice = new HealthKitCTACard;
    m_shell->addContent(m_notice);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, &m_model, &BodyMetricsModel::reload);
    connect(&m_model, &BodyMetricsModel::changed, this, &BodyMetricsView::sync);
    sync();
}

MetricGridCell* BodyMetricsView::gridCell(const QString& key) const
{
    for (QWidget* cell : m_cells) {
        // The cast skips empty cells, so a metric that has only a placeholder yields null, just
        // like an unknown key.
        if (auto* filled = qobject_cast<MetricGridCell*>(cell); filled && filled->property("metricKey") == key)
            return filled;
    }
    return nullptr;
}

void BodyMetricsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show made by the program counts as the page appearing.
    if (!event->spontaneous())
        m_model.appear();
}

void BodyMetricsView::openEntryEditor()
{
    // Comes before the guard, so the act is reported to the model even when a sheet is already
    // open and nothing new is presented.
    m_model.userActed();
    if (m_editor)
        return;
    present(new MetricEntryEditor(m_model.store(), m_model.context(), this));
}

bool BodyMetricsView::openUnsaved(const UnsavedEntry& entry)
{
    // The pointer form of any_cast gives null for a draft of another type instead of throwing.
    const auto* typed = std::any_cast<MetricEntryModel>(&entry.draft);
    // Both refusals come before any change, so a false result leaves the page and an open editor
    // as they were.
    if (m_editor || !typed)
        return false;
    m_model.userActed();
    // The editor takes its model by value and so works on a copy; the entry itself stays
    // unchanged.
    present(new MetricEntryEditor(m_model.store(), *typed, this));
    return true;
}

void BodyMetricsView::present(MetricEntryEditor* editor)
{
    m_editor = editor;
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    // However it closes, the sheet is gone for the page at once (its deletion follows later).
    connect(editor, &QDialog::finished, this, [this] { m_editor = nullptr; });
    m_editor->open();
}

void BodyMetricsView::openDetail(const BodyMetric& metric)
{
    m_model.userActed();
    // The pointer turns null once the closed sheet is deleted; until then further taps open
    // nothing.
    if (m_detail)
        return;
    m_detail = new MetricDetailView(m_model.store(), metric, m_model.context(), this);
    m_detail->setAttribute(Qt::WA_DeleteOnClose);
    m_detail->open();
}

void BodyMetricsView::sync()
{
    m_shell->setState(m_model.isBusy(), m_model.statusError());
    const std::vector<MetricCell> cells = m_model.cells();
    const Shown shown = m_model.showsEmptyState() ? Shown::Empty : Shown::Grid;
    // Holds copies of the state, the cells and the button row flag, so moving it into m_built
    // leaves shown and cells intact for rebuild(). Anything rebuild() lays out differently must be
    // part of this key, or a change to it would not reach the page.
    auto key = std::tuple{shown, cells, m_model.showsButtonRow()};
    // An empty m_built equals no key, which is why the first call always builds.
    if (m_built != key) {
        m_built = std::move(key);
        rebuild(shown, cells);
    }
    // Sparkline points are not part of the key, so they are handed over here even when the cells
    // stay. A metric without points gets an empty series, which also clears an earlier one.
    for (QWidget* cell : m_cells) {
        if (auto* filled = qobject_cast<MetricGridCell*>(cell)) {
            const std::vector<SeriesPoint>* points = m_model.sparkPoints(filled->property("metricKey").toString());
            filled->setSparkPoints(points ? *points : std::vector<SeriesPoint>());
        }
    }
}

void BodyMetricsView::rebuild(Shown shown, const std::vector<MetricCell>& cells)
{
    if (m_blocks) {
        // The old blocks vanish at once but are freed only back in the event loop, so a cell or
        // button whose click is still being handled is not destroyed under it.
        m_blocks->hide();
        m_blocks->deleteLater();
    }
    // All of these point into the old blocks and must be cleared with them, since each branch
    // below sets only some of them again.
    m_grid = nullptr;
    m_cells.clear();
    m_pageEmpty = nullptr;
    m_entryButton = nullptr;

    m_blocks = new QWidget;
    m_blocks->setObjectName(QStringLiteral("bodyMetricsBlocks"));
    auto* column = new QVBoxLayout(m_blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingColumn);
    if (shown == Shown::Empty) {
        m_pageEmpty = new BodyEmptyState(
            QStringLiteral("figure.walk"), QStringLiteral("还没有身体数据"),
            QStringLiteral("连接 Apple 健康同步，或点击下方「手动补录」添加第一条记录"), BodyPalette::steps(), false,
            BodyEmptyState::Action{QStringLiteral("手动补录"), [this] { openEntryEditor(); }});
        m_pageEmpty->setObjectName(QStringLiteral("bodyMetricsEmpty"));
        column->addWidget(m_pageEmpty);
    } else {
        m_grid = new QWidget;
        m_grid->setObjectName(QStringLiteral("bodyMetricsGrid"));
        auto* grid = new TimeActionGrid(kColumnMinimum, ds::spacing, m_grid);
        grid->setMaximumColumnWidth(kColumnMaximum);
        for (const MetricCell& cell : cells) {
            QWidget* widget = nullptr;
            if (cell.metric) {
                const std::vector<SeriesPoint>* points = m_model.sparkPoints(cell.id());
                auto* filled = new MetricGridCell(*cell.metric, points ? *points : std::vector<SeriesPoint>());
                // Copied into the handler because the cells belong to the running sync() call and
                // are gone by the time of a tap.
                const BodyMetric metric = *cell.metric;
                connect(filled, &MetricGridCell::tapped, this, [this, metric] { openDetail(metric); });
                widget = filled;
            } else {
                widget = new MetricEmptyCell(cell.type);
            }
            grid->addWidget(widget);
            // Filled and empty cells alike are kept, in the order of the model's list.
            m_cells.push_back(widget);
        }
        column->addWidget(m_grid);
    }
    // Independent of the branch above; the flag is in the key, so a change of it alone rebuilds
    // the blocks.
    if (m_model.showsButtonRow()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_entryButton = DSButton::secondary(QStringLiteral("手动补录"), ControlSize::Small);
        m_entryButton->setSymbol(QStringLiteral("plus.circle"));
        m_entryButton->setObjectName(QStringLiteral("bodyMetricsEntry"));
        m_entryButton->setAccessibleName(QStringLiteral("手动补录"));
        connect(m_entryButton, &QAbstractButton::clicked, this, &BodyMetricsView::openEntryEditor);
        row->addWidget(m_entryButton);
        column->addLayout(row);
    }
    m_shell->addContent(m_blocks);
}

} // namespace kovalt
