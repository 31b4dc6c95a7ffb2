// SPDX-License-Identifier: MIT
// The health organ's start page: header with today's date, the energy card (rings, balance,
// legend), the five key tiles, the weight trend, the macros, today's meals and workouts; the
// toolbar's refresh. It only reads.
#pragma once

#include "app/body/overview/BodyOverviewModel.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace kovalt {

class ActivityRingView;
class BodyEmptyState;
class BodySectionShell;
class DSButton;
class KitLabel;
class MetricTile;
class PageHeader;
class TrendChartCard;
class WorkoutRow;

class BodyOverviewView : public QWidget {
    Q_OBJECT
public:
    explicit BodyOverviewView(BodyStore& store, BodyScreenContext context = {}, QWidget* parent = nullptr);

    BodyOverviewModel& model() { return m_model; }
    BodySectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }
    DSButton* refreshButton() const { return m_refresh; }

    //! The blocks now shown; null (or empty) when absent.
    QWidget* blocks() const { return m_blocks; }
    ActivityRingView* energyRingView() const { return m_energyRings; }
    //! The value labels of "摄入", "消耗", "运动".
    const std::vector<KitLabel*>& energyLegendValues() const { return m_legendValues; }
    const std::vector<MetricTile*>& tiles() const { return m_tiles; }
    TrendChartCard* weightTrend() const { return m_trend; }
    //! The trend card's "目标 … kg"; null without a goal.
    KitLabel* weightGoal() const { return m_goal; }
    ActivityRingView* mealsRing() const { return m_mealsRing; }
    //! The values of "目标", "已摄入", "剩余".
    const std::vector<KitLabel*>& mealsValues() const { return m_mealsValues; }
    BodyEmptyState* mealsEmpty() const { return m_mealsEmpty; }
    const std::vector<WorkoutRow*>& workoutRows() const { return m_workoutRows; }
    //! The dividers between the workout rows.
    int workoutDividerCount() const { return m_workoutDividers; }
    BodyEmptyState* workoutsEmpty() const { return m_workoutsEmpty; }
    //! "还没有今日数据", shown without an overview once no reload is running.
    BodyEmptyState* pageEmpty() const { return m_pageEmpty; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Shown { Nothing, Empty, Overview };

    void sync();
    void rebuild(Shown shown);
    void clearBlocks();
    QWidget* energyCard(const BodyOverview& overview);
    QWidget* keyMetricsSection(const BodyOverview& overview);
    QWidget* weightTrendCard(const BodyOverview& overview);
    QWidget* mealsPreview(const BodyOverview& overview);
    QWidget* workoutsPreview(const BodyOverview& overview);

    BodyOverviewModel m_model;
    BodySectionShell* m_shell;
    PageHeader* m_header;
    DSButton* m_refresh;
    QWidget* m_blocks = nullptr;
    //! What the blocks were last built for: rebuilt only when it changes.
    std::optional<std::pair<Shown, std::optional<BodyOverview>>> m_built;

    ActivityRingView* m_energyRings = nullptr;
    std::vector<KitLabel*> m_legendValues;
    std::vector<MetricTile*> m_tiles;
    TrendChartCard* m_trend = nullptr;
    KitLabel* m_goal = nullptr;
    ActivityRingView* m_mealsRing = nullptr;
    std::vector<KitLabel*> m_mealsValues;
    BodyEmptyState* m_mealsEmpty = nullptr;
    std::vector<WorkoutRow*> m_workoutRows;
    int m_workoutDividers = 0;
    BodyEmptyState* m_workoutsEmpty = nullptr;
    BodyEmptyState* m_pageEmpty = nullptr;
};

} // namespace kovalt
