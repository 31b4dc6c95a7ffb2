// SPDX-License-Identifier: MIT
// The diet workbench's read-only workspaces (food library, recipes, day plans, shopping, inventory,
// signals) and the small cards they and the today workspace share. All of them are stateless:
// a workspace is rebuilt from the dashboard the diet page hands it and talks to no store.
#pragma once

#include "app/body/diet/BodyDietWorkbenchCardsModel.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/text/CapsuleLabel.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace kovalt {

class KitLabel;
class TimeActionGrid;

// ---- shared pieces --------------------------------------------------------------------------------

namespace DietCards {
//! A plain-text line that wraps onto as many lines as it needs; an empty one keeps a line's height.
KitLabel* textLine(const QString& text, int size, const DynamicColor& color, QFont::Weight weight = QFont::Normal);
//! A vertical layout without margins, its items `spacing` apart.
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);
//! DSColor success, warning or gray500.
const DynamicColor& toneColor(DietWorkbench::Tone tone);
} // namespace DietCards

// ---- shared cards ---------------------------------------------------------------------------------

//! A badge's pill: 11 px text in the tone's colour on the same colour at 11 %.
class DietBadge : public CapsuleLabel {
    Q_OBJECT
public:
    DietBadge(const QString& text, DietWorkbench::Tone tone, QWidget* parent = nullptr);
    DietWorkbench::Tone tone() const { return m_tone; }

private:
    DietWorkbench::Tone m_tone;
};

//! Where a nutrition fact comes from and how sure it is ("FSANZ 95%").
class DietSourceBadge : public DietBadge {
    Q_OBJECT
public:
    DietSourceBadge(DietNutritionSource source, double confidence, QWidget* parent = nullptr);
};

//! How precise a fact is ("已精确", "待拍标签", "估算中").
class DietStatusBadge : public DietBadge {
    Q_OBJECT
public:
    explicit DietStatusBadge(DietFactStatus status, QWidget* parent = nullptr);
};

//! One labelled value beside its symbol on an indigo tile; the value wraps.
class DietFactRow : public QWidget {
    Q_OBJECT
public:
    DietFactRow(const QString& label, const QString& value, const QString& icon, QWidget* parent = nullptr);
    explicit DietFactRow(const DietWorkbench::Fact& fact, QWidget* parent = nullptr)
        : DietFactRow(fact.label, fact.value, fact.icon, parent)
    {
    }
};

//! Energy, protein, carbohydrate and fat as four painted pills in one row.
class DietMacroCapsule : public QWidget {
    Q_OBJECT
public:
    explicit DietMacroCapsule(const NutritionTotals& totals, QWidget* parent = nullptr);
    const std::array<DietWorkbench::MacroPill, 4>& pills() const { return m_pills; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<DietWorkbench::MacroPill, 4> m_pills;
};

//! One food of the library: name, serving, badges and capsules; when expanded also its summary,
//! meta line and composition; its note in any case.
class DietFoodFactRow : public TintedPanel {
    Q_OBJECT
public:
    DietFoodFactRow(const DietFoodItem& item, bool expanded, QWidget* parent = nullptr);
};

// ---- lazily built rows ----------------------------------------------------------------------------

//! A column of rows built only when they come near the view of the scroll area that holds it
//! (all of them when no scroll area does); a row not built yet keeps an estimated height.
class DietLazyColumn : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(std::size_t index)>;
    DietLazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent = nullptr);

    std::size_t count() const { return m_rows.size(); }
    //! The row at `index`, or null while it is not built.
    QWidget* rowAt(std::size_t index) const { return m_rows[index]; }
    std::size_t builtCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    int rowHeight(std::size_t index, int width) const;
    void arrange();
    //! Builds the rows within a view's height of what the view shows.
    void buildNearView();
    void scheduleBuild();

    std::vector<QWidget*> m_rows;
    int m_spacing;
    int m_estimate;
    Build m_build;
    QWidget* m_viewport = nullptr;
    bool m_scheduled = false;
};

// ---- workspaces -----------------------------------------------------------------------------------

//! The column every workspace stacks its cards in, 20 px apart; a new dashboard replaces them all.
class DietWorkspaceColumn : public QWidget {
    Q_OBJECT
public:
    explicit DietWorkspaceColumn(QWidget* parent = nullptr);
    virtual void setDashboard(const DietDashboardV2& dashboard) = 0;

protected:
    //! Removes every card.
    void clear();
    void addCard(QWidget* card);
    //! Adds a titled card whose content is a column of `facts`, 8 px apart, and gives that column.
    QVBoxLayout* factsCard(const QString& title, const std::vector<DietWorkbench::Fact>& facts);

private:
    QVBoxLayout* m_column;
};

//! The foods of the dashboard grouped by type, one card per group, after the library's rules.
class DietFoodLibraryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietFoodLibraryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;

private:
    std::vector<DietFoodItem> m_foods; //!< what the shown groups point into
    bool m_filled = false;
};

//! The home-cooked recipes of the dashboard, one template card each, after the cookbook's rules.
class DietRecipeCookbookView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietRecipeCookbookView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;

private:
    std::vector<DietMealTemplate> m_recipes;
    bool m_filled = false;
};

//! One recipe: subtitle, components, macros, the cooking steps and the substitution rules.
class DietTemplateCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietTemplateCard(const DietMealTemplate& meal, QWidget* parent = nullptr);
    TimeActionGrid* componentGrid() const { return m_grid; }

private:
    TimeActionGrid* m_grid;
};

//! The day plans of the dashboard after the explanation card.
class DietMealPlanView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietMealPlanView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

//! One day plan: goal, planned meals and their totals, its raw status as the badge.
class DietDayPlanCard : public TitledCard {
    Q_OBJECT
public:
    explicit DietDayPlanCard(const DietDayPlan& plan, QWidget* parent = nullptr);
    static QString mealTitle(const QString& meal) { return DietWorkbench::mealTitle(meal); }
};

//! The shopping lists of the dashboard after the explanation card.
class DietShoppingPlanView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietShoppingPlanView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

//! The explanation card and the pantry's items, in stock or needing attention.
class DietInventoryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietInventoryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

//! A figure of the signal summary on its accent at 8 %.
class DietSignalMetric : public TintedPanel {
    Q_OBJECT
public:
    DietSignalMetric(const QString& label, const QString& value, const QString& unit, const DynamicColor& accent,
                     QWidget* parent = nullptr);
};

//! A flag line: its label beside a warning triangle while raised, a green check otherwise.
class DietFlagRow : public QWidget {
    Q_OBJECT
public:
    DietFlagRow(bool active, const QString& label, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }

private:
    bool m_active;
};

//! The day's signal summary, when there is one, and what the signals are for.
class DietSignalSummaryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietSignalSummaryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
    //! The metric grid of the summary card; null without a summary.
    TimeActionGrid* metricGrid() const { return m_grid; }

private:
    TimeActionGrid* m_grid = nullptr;
};

} // namespace kovalt
