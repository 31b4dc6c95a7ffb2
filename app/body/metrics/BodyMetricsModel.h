// SPDX-License-Identifier: MIT
// The metrics page's state: the twelve registry types in grid order with each one's latest
// sample, the reloads (when shown, on every later local body change, on request), the seven-day
// sparklines by metric key, and the status row's message. QtCore only.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/body/metrics/BodyMetricsComponentsModel.h"
#include "core/body/BodyStore.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

//! The registry in grid order: the types that have a latest sample first, each group in registry
//! order.
std::vector<MetricType> sortedRegistryTypes(const std::vector<BodyMetric>& latest);

//! One cell of the grid: a type and its first latest sample (none: the empty cell).
struct MetricCell {
    MetricType type;
    std::optional<BodyMetric> metric;

    const QString& id() const { return type.key; }
    bool operator==(const MetricCell&) const = default;
};

class BodyMetricsModel : public QObject {
    Q_OBJECT
public:
    explicit BodyMetricsModel(BodyStore& store, BodyScreenContext context = {}, QObject* parent = nullptr);

    BodyStore& store() const { return m_store; }
    const BodyScreenContext& context() const { return m_context; }
    //! Twelve cells in grid order; a sample of a key outside the registry gets none.
    std::vector<MetricCell> cells() const;
    //! A reload runs that began while no latest sample was held.
    bool loading() const { return m_loading; }
    //! The shell's busy state: loading while nothing is held.
    bool isBusy() const { return m_loading && m_store.metricsLatest().empty(); }
    //! The store's message of the last reload that ended with nothing held.
    const std::optional<QString>& errorText() const { return m_errorText; }
    //! What the status row shows: the reload's message, else the message of a write the store
    //! refused, kept until the user's next action on the page.
    std::optional<QString> statusError() const;
    //! Nothing held and no reload running: the empty state instead of the grid.
    bool showsEmptyState() const { return m_store.metricsLatest().empty() && !m_loading; }
    //! The row with "手动补录" under the grid: whenever a latest sample is held.
    bool showsButtonRow() const { return !m_store.metricsLatest().empty(); }

    //! The seven days last loaded for `key`, kept through a reload until its answer replaces them
    //! (a failed one keeps them); none before the first answer.
    const std::vector<SeriesPoint>* sparkPoints(const QString& key) const;

    //! The page came on screen: a reload, which leaves a refused write's message.
    void appear();
    //! The user's reload (toolbar, F5, retry): one more beside any under way.
    void reload();
    //! The user acted on the page (opened a sheet): a refused write's message goes.
    void userActed();

signals:
    void changed();

private:
    void startReload();
    QCoro::Task<void> runReload();
    void onStoreChanged();
    //! Asks for the seven days of every filled cell not answered or asked for since the last reload.
    void askSparklines();
    //! Another user's sparklines go, with the answers still out for them.
    void forgetOtherUsersSparklines();
    QCoro::Task<void> loadSparkline(MetricType type, DayRange days, std::uint64_t reload);

    BodyStore& m_store;
    BodyScreenContext m_context;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<QString> m_writeError;
    std::int64_t m_seenVersion;
    //! Reloads begun: only an answer asked in the newest reload is taken.
    std::uint64_t m_reloads = 0;
    QHash<QString, std::vector<SeriesPoint>> m_sparkCache;
    //! The user whose sparklines the cache holds.
    UserScope m_sparkUser;
    //! The keys asked for, or answered, since the last reload began.
    QSet<QString> m_sparkAsked;
};

} // namespace kovalt
