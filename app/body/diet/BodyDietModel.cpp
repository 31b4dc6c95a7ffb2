// SPDX-License-Identifier: MIT
#include "app/body/diet/BodyDietModel.h"

#include "app/body/BodyComponentsModel.h"
#include "core/records/BodyFormat.h"
#include "core/records/DietV1Seed.h"
#include "core/store/Detach.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace diet {

namespace {

struct WorkspaceTexts {
    DietWorkspace workspace;
    const char* title;
    const char* subtitle;
    const char* symbol;
};

constexpr std::array<WorkspaceTexts, 8> kWorkspaces{{
    {DietWorkspace::Today, "今日执行", "现在怎么吃", "target"},
    {DietWorkspace::Records, "饮食记录", "正式落库", "list.clipboard"},
    {DietWorkspace::Library, "大食物库", "食物/原料/外卖", "books.vertical"},
    {DietWorkspace::Recipes, "食谱", "做法和组成", "frying.pan"},
    {DietWorkspace::Plan, "每日食谱", "一天怎么安排", "calendar"},
    {DietWorkspace::Shopping, "采购计划", "从食谱生成", "cart"},
    {DietWorkspace::Inventory, "库存", "先留入口", "refrigerator"},
    {DietWorkspace::Signals, "饮食信号", "给状态分析调用", "waveform.path.ecg"},
}};

const WorkspaceTexts& textsOf(DietWorkspace workspace)
{
    return kWorkspaces[std::size_t(workspace)];
}

QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString grouped(double value)
{
    return BodyFormat::grouped(value, 0);
}

} // namespace

QString title(DietWorkspace workspace)
{
    return QString::fromUtf8(textsOf(workspace).title);
}

QString subtitle(DietWorkspace workspace)
{
    return QString::fromUtf8(textsOf(workspace).subtitle);
}

QString systemImage(DietWorkspace workspace)
{
    return QString::fromLatin1(textsOf(workspace).symbol);
}

std::optional<DietWorkspace> workspaceFrom(const QString& raw)
{
    return json::fromText<DietWorkspace>(raw);
}

const std::vector<DietWorkspace>& availableWorkspaces()
{
    static const std::vector<DietWorkspace> offered{DietWorkspace::Records,  DietWorkspace::Library,
                                                    DietWorkspace::Recipes,  DietWorkspace::Plan,
                                                    DietWorkspace::Shopping, DietWorkspace::Inventory,
                                                    DietWorkspace::Signals};
    return offered;
}

bool isOffered(DietWorkspace workspace)
{
    const std::vector<DietWorkspace>& offered = availableWorkspaces();
    return std::find(offered.begin(), offered.end(), workspace) != offered.end();
}

QString headerSubtitle(const QDate& viewing, const QDate& today)
{
    const QLocale zh = chinese();
    if (viewing == today)
        return QStringLiteral("今天 · ") + zh.toString(viewing, QStringLiteral("M月d日"));
    if (viewing == today.addDays(-1))
        return QStringLiteral("昨天 · ") + zh.toString(viewing, QStringLiteral("M月d日"));
    return zh.toString(viewing, QStringLiteral("M月d日 dddd"));
}

QString pageSubtitle(const QDate& viewing, const QDate& today)
{
    return headerSubtitle(viewing, today) + QStringLiteral(" · 饮食工作台");
}

DietDashboardV2 mergeDashboard(const DietDashboardV2& server, const DietDashboardV2& seed)
{
    DietDashboardV2 merged;
    merged.habit_profile = server.habit_profile;
    merged.food_items = mergeByID(server.food_items, seed.food_items);
    merged.meal_templates = mergeByID(server.meal_templates, seed.meal_templates);
    merged.pending_cards = server.pending_cards.empty() ? seed.pending_cards : server.pending_cards;
    merged.rescue_plans = mergeByID(server.rescue_plans, seed.rescue_plans);
    merged.source_priority = server.source_priority.empty() ? seed.source_priority : server.source_priority;
    merged.meal_plans = mergeOptionalByID(server.meal_plans, seed.meal_plans);
    merged.shopping_plans = mergeOptionalByID(server.shopping_plans, seed.shopping_plans);
    merged.inventory_items = mergeOptionalByID(server.inventory_items, seed.inventory_items);
    merged.signal_summary = server.signal_summary ? server.signal_summary : seed.signal_summary;
    return merged;
}

CalorieFigures calorieFigures(const NutritionTotals& totals, const BodyTargets& targets)
{
    CalorieFigures f;
    f.consumed = totals.calories_kcal;
    f.target = targets.calorie_target_kcal;
    f.over = f.consumed > f.target;
    f.remaining = f.target - f.consumed;
    f.progress = f.target > 0 ? f.consumed / f.target : 0;
    const QString rest = grouped(std::abs(f.remaining));
    f.centerValue = rest;
    f.centerLabel = f.over ? QStringLiteral("超标 kcal") : QStringLiteral("剩余 kcal");
    f.consumedText = grouped(f.consumed);
    f.targetText = grouped(f.target);
    f.restLabel = f.over ? QStringLiteral("超出") : QStringLiteral("剩余");
    f.restText = rest;
    return f;
}

QString MealGroup::kcalText() const
{
    return kcal > 0 ? grouped(kcal) + QStringLiteral(" kcal") : QString();
}

std::array<MealGroup, 4> mealGroups(const std::vector<DietEntry>& entries)
{
    std::array<MealGroup, 4> groups;
    for (const auto& [meal, raw] : enumTexts(Meal{}))
        groups[std::size_t(sortOrder(meal))].meal = meal;
    for (const DietEntry& entry : entries)
        groups[std::size_t(sortOrder(entry.mealType()))].entries.push_back(entry);
    for (MealGroup& group : groups) {
        std::stable_sort(group.entries.begin(), group.entries.end(),
                         [](const DietEntry& a, const DietEntry& b) { return a.id < b.id; });
        for (const DietEntry& entry : group.entries)
            group.kcal += entry.calories_kcal;
    }
    return groups;
}

} // namespace diet

BodyDietModel::BodyDietModel(BodyStore& store, BodyScreenContext context, QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context)), m_seenVersion(store.directBodyChangeVersion())
{
    m_today = today();
    m_viewingDate = m_today;
    m_todayTimer.setInterval(std::chrono::minutes(1));
    connect(&m_todayTimer, &QTimer::timeout, this, &BodyDietModel::checkToday);
    connect(&m_store, &StoreBase::changed, this, &BodyDietModel::onStoreChanged);
    // Also a refusal that came while no page of this kind was there.
    m_store.showRefusals(BodyStore::WriteOf::Diet, this, [this](const QString& message) {
        m_refusal = message;
        emit changed();
    });
}

QDateTime BodyDietModel::now() const
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    return clock.now();
}

QDate BodyDietModel::today() const
{
    return now().toTimeZone(m_context.zone).date();
}

QString BodyDietModel::viewingDateString() const
{
    return BodyDateHelpers::ymd(m_viewingDate);
}

void BodyDietModel::previousDay()
{
    userActed();
    setViewingDate(m_viewingDate.addDays(-1));
    reload(false);
}

void BodyDietModel::nextDay()
{
    userActed();
    const QDate candidate = m_viewingDate.addDays(1);
    // The limit is today as it is at the tap: a page left open past midnight moves once more.
    if (candidate > today())
        return;
    setViewingDate(candidate);
    reload(false);
}

void BodyDietModel::setViewingDate(const QDate& day)
{
    m_viewingDate = day;
    if (!diet::isOffered(m_selected))
        m_selected = DietWorkspace::Records;
}

void BodyDietModel::select(DietWorkspace workspace)
{
    userActed();
    m_selected = workspace;
    emit changed();
}

bool BodyDietModel::holdsViewedDay() const
{
    return viewedDay() != nullptr;
}

const DietDay* BodyDietModel::viewedDay() const
{
    const std::optional<DietDay>& day = m_store.diet();
    return day && day->date == viewingDateString() ? &*day : nullptr;
}

const DietDashboardV2& BodyDietModel::dashboard() const
{
    // The page changes many times per step (the day, the busy row, each answer of the store)
    // while the dashboard changes only with the day and the server's answer: seed and merge of
    // thousands of foods are built once for each of those.
    const QString day = viewingDateString();
    if (!m_merged || m_merged->day != day || m_merged->loaded != m_loadedRevision) {
        DietDashboardV2 seed = DietV1Seed::dashboard(day);
        DietDashboardV2 shown = m_loadedDashboard && m_loadedDashboardDate == day
                                    ? diet::mergeDashboard(*m_loadedDashboard, seed)
                                    : std::move(seed);
        // An answer equal to the one shown keeps its revision: the views need not rebuild.
        const bool same = m_merged && m_merged->dashboard == shown;
        const std::uint64_t revision = same ? m_merged->revision : ++m_mergedRevision;
        m_merged = MergedDashboard{day, m_loadedRevision, revision, std::move(shown)};
    }
    return m_merged->dashboard;
}

std::uint64_t BodyDietModel::dashboardRevision() const
{
    dashboard();
    return m_merged->revision;
}

void BodyDietModel::appear()
{
    reload(holdsViewedDay());
}

void BodyDietModel::retry()
{
    userActed();
    reload(false);
}

void BodyDietModel::remove(const DietEntry& entry)
{
    userActed();
    m_store.deleteDiet(entry.id, viewingDateString());
}

void BodyDietModel::userActed()
{
    if (m_refusal) {
        m_refusal.reset();
        emit changed();
    }
}

void BodyDietModel::checkToday()
{
    const QDate now = today();
    if (now == m_today)
        return;
    m_today = now;
    emit changed();
}

void BodyDietModel::setShown(bool shown)
{
    if (!shown) {
        m_todayTimer.stop();
        return;
    }
    checkToday();
    m_todayTimer.start();
}

void BodyDietModel::reload(bool quiet)
{
    detach(runReload(quiet), "reloading the diet page");
}

QCoro::Task<void> BodyDietModel::runReload(bool quiet)
{
    QPointer<BodyDietModel> self(this);
    const std::uint64_t reload = ++m_reloadsBegun;
    if (!quiet)
        ++m_loadingReloads;
    m_errorText.reset();
    // Both loads are of the day viewed now, whatever the user steps to meanwhile. They go out
    // before the page shows the change: the answers travel, and the dashboard decodes, while the
    // page builds.
    const QString date = viewingDateString();
    auto dieting = m_store.loadDiet(date);
    auto peeking = m_store.peekDietDashboard(date);
    emit changed();
    // This load's own outcome: the store's message may be another page's refusal by the end.
    std::optional<QString> failure = co_await std::move(dieting);
    StoreReply<DietDashboardV2> board = co_await std::move(peeking);
    if (!self)
        co_return;
    // An answer, or a failure, for a day stepped away from says nothing about the day viewed.
    // Reloads of the viewed day overlap (each write starts two), and an older one may end last:
    // its dashboard would show what the newer one no longer holds. A dashboard of the viewed day
    // still replaces another day's.
    if (date == viewingDateString()) {
        const bool otherDayHeld = m_loadedDashboardDate != date;
        if (board.value && (m_dashboardFrom.isNewer(reload) || otherDayHeld)) {
            m_loadedDashboard = std::move(board.value);
            m_loadedDashboardDate = date;
            m_dashboardFrom.show(reload);
            ++m_loadedRevision;
        } else if (!board.value && otherDayHeld && m_dashboardFrom.take(reload)) {
            m_loadedDashboard.reset();
            m_loadedDashboardDate.reset();
            ++m_loadedRevision;
        }
    }
    if (!quiet)
        --m_loadingReloads;
    // Only the newest reload shows its failure: an older one ending after a newer one began would
    // put back a message that the newer one has cleared.
    if (reload == m_reloadsBegun && failure)
        m_errorText = std::move(failure);
    emit changed();
}

void BodyDietModel::onStoreChanged()
{
    const std::int64_t version = m_store.directBodyChangeVersion();
    if (version != m_seenVersion) {
        m_seenVersion = version;
        reload(holdsViewedDay());
    }
    emit changed();
}

} // namespace kovalt
