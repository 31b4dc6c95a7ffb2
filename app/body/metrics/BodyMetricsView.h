// SPDX-License-Identifier: MIT
// The health organ's metrics page: header, the Apple Health notice, the grid of the twelve
// metrics (those with a latest value first, each with its seven-day sparkline), "手动补录", the
// toolbar's refresh; a filled cell opens the metric's detail.
#pragma once

#include "app/body/metrics/BodyMetricsModel.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/body/metrics/MetricEntryEditor.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <tuple>
#include <vector>

namespace kovalt {

class BodyEmptyState;
class BodySectionShell;
class DSButton;
class HealthKitCTACard;
class MetricEmptyCell;
class MetricGridCell;
class PageHeader;

class BodyMetricsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnMinimum = 150;
    static constexpr int kColumnMaximum = 260;

    explicit BodyMetricsView(BodyStore& store, BodyScreenContext context = {}, QWidget* parent = nullptr);

    BodyMetricsModel& model() { return m_model; }
    BodySectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }
    DSButton* refreshButton() const { return m_refresh; }
    HealthKitCTACard* notice() const { return m_notice; }
    //! The grid now shown; null with the empty state.
    QWidget* grid() const { return m_grid; }
    //! The cells in grid order: a MetricGridCell or a MetricEmptyCell each.
    const std::vector<QWidget*>& cells() const { return m_cells; }
    MetricGridCell* gridCell(const QString& key) const;
    //! "还没有身体数据", shown with nothing held once no reload runs.
    BodyEmptyState* pageEmpty() const { return m_pageEmpty; }
    //! The row's "手动补录"; null while nothing is held.
    DSButton* entryButton() const { return m_entryButton; }
    //! The sheets while open.
    MetricEntryEditor* entryEditor() const { return m_editor; }
    MetricDetailView* detailView() const { return m_detail; }

    void openEntryEditor();
    //! Opens "手动补录" as it was when the backend refused its save; false while one is open.
    bool openUnsaved(const UnsavedEntry& entry);
    void openDetail(const BodyMetric& metric);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present(MetricEntryEditor* editor);
    enum class Shown { Grid, Empty };

    void sync();
    void rebuild(Shown shown, const std::vector<MetricCell>& cells);

    BodyMetricsModel m_model;
    BodySectionShell* m_shell;
    PageHeader* m_header;
    DSButton* m_refresh;
    HealthKitCTACard* m_notice;
    QWidget* m_blocks = nullptr;
    QWidget* m_grid = nullptr;
    std::vector<QWidget*> m_cells;
    BodyEmptyState* m_pageEmpty = nullptr;
    DSButton* m_entryButton = nullptr;
    QPointer<MetricEntryEditor> m_editor;
    QPointer<MetricDetailView> m_detail;
    //! What the blocks were last built for: rebuilt only when it changes.
    std::optional<std::tuple<Shown, std::vector<MetricCell>, bool>> m_built;
};

} // namespace kovalt
