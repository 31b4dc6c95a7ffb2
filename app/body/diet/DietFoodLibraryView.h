// SPDX-License-Identifier: MIT
// The diet workbench's food library: the foods of the dashboard grouped by type, each a fact row
// built as it comes near the view.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/TintedPanel.h"

#include <optional>
#include <vector>

namespace kovalt {

class LazyColumn;

//! One food of the library: name, serving, badges and capsules; when expanded also its summary,
//! meta line and composition; its note in any case.
class DietFoodFactRow : public TintedPanel {
    Q_OBJECT
public:
    DietFoodFactRow(const DietFoodItem& item, bool expanded, QWidget* parent = nullptr);
};

//! The foods of the dashboard grouped by type, one card per group, after the library's rules.
class DietFoodLibraryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietFoodLibraryView(QWidget* parent = nullptr);
    ~DietFoodLibraryView() override;
    void setDashboard(const DietDashboardV2& dashboard) override;
    //! Shows `dashboard` until an answer comes, and sets the cards shown now aside for it: a day
    //! step shows the seed's few foods, then the server's answer mostly brings back the list shown
    //! before, whose cards (and the rows they built) need not be built again. The cards it brings
    //! back from aside trade places with those shown, for the next step.
    void showUntilAnswered(const DietDashboardV2& dashboard);
    //! No answer is on its way any more: cards set aside for one go.
    void settled();

private:
    //! The cards of one list of foods, in one column, the list their rows point into and the
    //! columns of rows in the cards.
    struct Listing {
        std::vector<DietFoodItem> foods;
        QWidget* cards = nullptr;
        std::vector<LazyColumn*> columns;
    };
    //! Shows the cards set aside again when they list `foods`; those shown take their place,
    //! waiting for an answer when `awaiting`.
    bool bringBack(const std::vector<DietFoodItem>& foods, bool awaiting);
    void setShownAside(bool awaiting);
    void dropSetAside();
    //! Builds the cards of `foods`; while `untilAnswered`, only the rows in sight.
    void build(const std::vector<DietFoodItem>& foods, bool untilAnswered);
    //! The rows around the view are built for the cards shown unless they wait for an answer.
    void setShownUntilAnswered(bool untilAnswered);

    std::optional<Listing> m_shown;
    //! Out of the column, and parentless so that no search of the view finds it.
    std::optional<Listing> m_setAside;
    //! The cards set aside wait for an answer (and go when none comes).
    bool m_awaiting = false;
};

} // namespace kovalt
