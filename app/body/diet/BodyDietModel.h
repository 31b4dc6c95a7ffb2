// SPDX-License-Identifier: MIT
// The diet page: one day at a time, stepped back and forth up to today; its diet from the body
// store and the backend's workbench dashboard of the same day laid over the local seed; the
// workspace shown; the records workspace's figures. QtCore only: colours are flags the view maps.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/body/BodyStore.h"
#include "core/records/DietV2Models.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kovalt {

//! The eight workspaces of the diet workbench; the page offers seven (never `Today`).
enum class DietWorkspace { Today, Records, Library, Recipes, Plan, Shopping, Inventory, Signals };

constexpr auto enumTexts(DietWorkspace)
{
    using P = std::pair<DietWorkspace, std::string_view>;
    return std::array{P{DietWorkspace::Today, "today"},       P{DietWorkspace::Records, "records"},
                      P{DietWorkspace::Library, "library"},   P{DietWorkspace::Recipes, "recipes"},
                      P{DietWorkspace::Plan, "plan"},         P{DietWorkspace::Shopping, "shopping"},
                      P{DietWorkspace::Inventory, "inventory"}, P{DietWorkspace::Signals, "signals"}};
}

namespace diet {

QString title(DietWorkspace workspace);
QString subtitle(DietWorkspace workspace);
QString systemImage(DietWorkspace workspace);
//! The workspace of a raw value, compared exactly; none for any other text.
std::optional<DietWorkspace> workspaceFrom(const QString& raw);
//! What the page's switcher offers, in its order.
const std::vector<DietWorkspace>& availableWorkspaces();
bool isOffered(DietWorkspace workspace);

//! "今天 · 3月4日", "昨天 · 3月3日", else "3月2日 星期一".
QString headerSubtitle(const QDate& viewing, const QDate& today);
//! The header's line: the subtitle and " · 饮食工作台".
QString pageSubtitle(const QDate& viewing, const QDate& today);

//! Every primary item in its order (duplicates kept), then each fallback item whose id is not
//! yet there, the first of a repeated id only.
template <class T>
std::vector<T> mergeByID(const std::vector<T>& primary, const std::vector<T>& fallback)
{
    std::vector<T> merged = primary;
    QSet<QString> ids;
    ids.reserve(qsizetype(primary.size() + fallback.size()));
    for (const T& item : primary)
        ids.insert(item.id);
    for (const T& item : fallback) {
        if (ids.contains(item.id))
            continue;
        ids.insert(item.id);
        merged.push_back(item);
    }
    return merged;
}

//! As mergeByID, an absent list read as empty; none when the result is empty.
template <class T>
std::optional<std::vector<T>> mergeOptionalByID(const std::optional<std::vector<T>>& primary,
                                                const std::optional<std::vector<T>>& fallback)
{
    static const std::vector<T> none;
    std::vector<T> merged = mergeByID(primary ? *primary : none, fallback ? *fallback : none);
    if (merged.empty())
        return std::nullopt;
    return merged;
}

//! The server's dashboard laid over the seed of the same day.
DietDashboardV2 mergeDashboard(const DietDashboardV2& server, const DietDashboardV2& seed);

//! The calorie card of a day: what was eaten against the target.
struct CalorieFigures {
    double consumed = 0;
    double target = 0;
    bool over = false;    //!< strictly above the target
    double remaining = 0; //!< target − consumed; negative when over
    double progress = 0;  //!< consumed / target, 0 without a positive target; not clamped
    QString centerValue;  //!< |remaining|, grouped
    QString centerLabel;  //!< "超标 kcal" or "剩余 kcal"
    QString consumedText;
    QString targetText;
    QString restLabel;    //!< "超出" or "剩余"
    QString restText;     //!< |remaining|, grouped
};
CalorieFigures calorieFigures(const NutritionTotals& totals, const BodyTargets& targets);

//! One meal of the records workspace.
struct MealGroup {
    Meal meal = Meal::Snack;
    std::vector<DietEntry> entries; //!< by id, ascending
    double kcal = 0;                //!< the entries' calories, in list order
    //! "1,234 kcal"; empty when the meal adds up to nothing.
    QString kcalText() const;
};
//! The four meals in meal order, each with its entries (an unknown meal text counts as a snack).
std::array<MealGroup, 4> mealGroups(const std::vector<DietEntry>& entries);

} // namespace diet

class BodyDietModel : public QObject {
    Q_OBJECT
public:
    explicit BodyDietModel(BodyStore& store, BodyScreenContext context = {}, QObject* parent = nullptr);

    BodyStore& store() const { return m_store; }
    QDateTime now() const;
    QDate today() const;

    // ---- the day ----
    const QDate& viewingDate() const { return m_viewingDate; }
    QString viewingDateString() const;
    QString headerSubtitle() const { return diet::headerSubtitle(m_viewingDate, today()); }
    QString pageSubtitle() const { return diet::pageSubtitle(m_viewingDate, today()); }
    bool canGoNext() const { return m_viewingDate < today(); }
    //! Each step reloads, not quietly; a step past today does nothing.
    void previousDay();
    void nextDay();

    // ---- the workspace ----
    DietWorkspace selectedWorkspace() const { return m_selected; }
    void select(DietWorkspace workspace);

    // ---- what the page shows ----
    //! A reload that is not quiet is running.
    bool loading() const { return m_loadingReloads > 0; }
    //! The store holds the viewed day's diet.
    bool holdsViewedDay() const;
    //! The viewed day's diet; none when the store holds another day.
    const DietDay* viewedDay() const;
    //! The status row's busy state: loading without the viewed day.
    bool isBusy() const { return loading() && !holdsViewedDay(); }
    //! A refused edit's message until the user's next action here, else the last reload's.
    std::optional<QString> errorText() const { return m_refusal ? m_refusal : m_errorText; }
    //! The merged dashboard of the viewed day: the seed of that day, and the server's answer for
    //! it laid over the seed. Kept until the day or the answer changes; an answer for a day no
    //! longer viewed is dropped. Of reloads of the viewed day that overlap, the answer of the
    //! newest stays, whatever the order they end in.
    const DietDashboardV2& dashboard() const;
    //! Moves whenever dashboard() changes, so a view tells an unchanged one without comparing.
    std::uint64_t dashboardRevision() const;
    const std::optional<DietDashboardV2>& loadedDashboard() const { return m_loadedDashboard; }
    const std::optional<QString>& loadedDashboardDate() const { return m_loadedDashboardDate; }

    // ---- actions ----
    //! The page came on screen: quiet when the store already holds the viewed day.
    void appear();
    //! The status row's retry: not quiet.
    void retry();
    //! Deletes at once through the store.
    void remove(const DietEntry& entry);
    //! The user opened a sheet or acted otherwise on the page: a refused edit's message goes.
    void userActed();
    //! Reads today again (a timer does each minute while the page is shown): past midnight the
    //! viewed day is yesterday, and the header and the next-day button follow.
    void checkToday();
    //! Shown: today is read at once and then each minute. Hidden: the check stops.
    void setShown(bool shown);
    //! Whether the one-minute check of today runs.
    bool checksToday() const { return m_todayTimer.isActive(); }

signals:
    void changed();

private:
    //! The reload that follows a step tells the page.
    void setViewingDate(const QDate& day);
    void reload(bool quiet);
    QCoro::Task<void> runReload(bool quiet);
    void onStoreChanged();

    BodyStore& m_store;
    BodyScreenContext m_context;
    QDate m_viewingDate;
    //! The reloads that are not quiet still running.
    int m_loadingReloads = 0;
    //! Reloads begun, and the reload whose answer the loaded dashboard is.
    std::uint64_t m_reloadsBegun = 0;
    NewestAnswer m_dashboardFrom;
    std::optional<QString> m_errorText;
    std::optional<QString> m_refusal;
    DietWorkspace m_selected = DietWorkspace::Records;
    std::optional<DietDashboardV2> m_loadedDashboard;
    std::optional<QString> m_loadedDashboardDate;
    //! Moves with each answer kept or dropped.
    std::uint64_t m_loadedRevision = 0;
    //! dashboard()'s last result, the day and answer it was built from, and its own revision.
    struct MergedDashboard {
        QString day;
        std::uint64_t loaded = 0;
        std::uint64_t revision = 0;
        DietDashboardV2 dashboard;
    };
    mutable std::optional<MergedDashboard> m_merged;
    mutable std::uint64_t m_mergedRevision = 0;
    std::int64_t m_seenVersion;
    QDate m_today;
    QTimer m_todayTimer;
};

} // namespace kovalt
